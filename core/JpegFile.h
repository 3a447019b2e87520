// JPEG picture files and camera frames, through libjpeg-turbo (used by the stills, the media
// stand-ins and the tools alike).
//
// libjpeg's default error handling ends the process; every call here installs
// an error manager that jumps back instead, so a corrupt, truncated or
// unsupported file only makes the call return false with libjpeg's message.
// A file that ends before its picture data is complete counts as corrupt.
// Decoded pictures are 24-bit top-down BGR (grayscale and CMYK files are
// converted). Decoding can use libjpeg's DCT scaling (1/2, 1/4, 1/8), which
// makes thumbnails of large pictures several times cheaper than a full decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Image24.h"

namespace ravo {

using ravo::Image24;  // the picture type of the whole program, also reachable from here

// Encodes a non-empty picture at quality 1..100 (clamped) into out. A large picture is
// encoded in bands of rows on several cores, joined by restart markers: the bytes are
// exactly those of one encode with jpegRestartIntervalFor(image) as its restart interval.
bool encodeJpeg(const Image24& image, int quality, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);

// The restart interval (in MCUs) encodeJpeg gives image; 0 when it encodes it in one piece.
int jpegRestartIntervalFor(const Image24& image);

// One encode on the calling thread with the restart interval given (0: none).
bool encodeJpegWithRestartInterval(const Image24& image, int quality, int restartMcus,
                                   std::vector<std::uint8_t>& out, std::string* error = nullptr);

// A picture's JPEG bytes at a quality, made beside the picture (no bytes: none made).
struct EncodedJpeg {
    int quality = 0;
    std::vector<std::uint8_t> bytes;
};

// The encode of encodeJpeg, begun while the picture is still being filled: each band of
// rows goes to another core as soon as its last row is in, so a picture being decoded is
// mostly encoded by the time its decode ends. finish() gives encodeJpeg's bytes.
class JpegBandEncoder {
public:
    // picture has its final size already; it must outlive the encoder and each row must
    // stay as it is once reported ready. maxBands > 0 caps the bands (fewer, taller ones:
    // fewer hand-offs and encoders to set up; the restart interval follows), for pictures
    // whose rows come in one by one from a single decode, which only so many cores can
    // keep up with.
    // alongside, when given, runs on each band's thread once the band is encoded, with the
    // band's rows [first, end): more work on those rows while they are in that core's
    // cache. Band edges fall on multiples of 16 rows.
    JpegBandEncoder(const PictureRows& picture, int quality, int maxBands = 0,
                    std::function<void(int first, int end)> alongside = {});
    ~JpegBandEncoder();
    JpegBandEncoder(const JpegBandEncoder&) = delete;
    JpegBandEncoder& operator=(const JpegBandEncoder&) = delete;

    // Row y holds its final pixels. Each row once, in any order, from one thread.
    void rowReady(int y);
    // Waits for every band (encoding any not yet started, and the rows never reported)
    // and joins them.
    bool finish(std::vector<std::uint8_t>& out, std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Reads the picture's full size from the JPEG headers without decoding pixels.
bool peekJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// The scale denominator (1, 2, 4 or 8) for decoding a width x height picture
// so that it still covers targetWidth x targetHeight: the largest reduction
// whose result is at least the target on both axes. A target of 0 or less on
// an axis puts no bound on that axis.
int jpegScaleDenominatorFor(int width, int height, int targetWidth, int targetHeight);

// Size of a width x height picture decoded at 1/denominator (libjpeg rounds up).
int jpegScaledSide(int side, int denominator);

// Decodes JPEG bytes at 1/scaleDenominator (1, 2, 4 or 8; other values act as 1).
bool decodeJpeg(const std::uint8_t* data, std::size_t size, Image24& image,
                int scaleDenominator = 1, std::string* error = nullptr, bool* damaged = nullptr);

// Decodes at the largest reduction that still covers targetWidth x targetHeight.
bool decodeJpegToFit(const std::uint8_t* data, std::size_t size, int targetWidth, int targetHeight,
                     Image24& image, std::string* error = nullptr, bool* damaged = nullptr);

// Where a decode puts its rows. begin() learns the decoded size and says whether to go on;
// row(y) gives the memory for output row y (width x 3 bytes for Bgr, width x 4 for Bgrx,
// B G R X); rowDone(y) follows once that row is filled.
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    virtual bool begin(int width, int height) = 0;
    virtual std::uint8_t* row(int y) = 0;
    virtual void rowDone(int) {}
};
enum class JpegPixelLayout { Bgr, Bgrx };

// Rows (Bgr layout) into an Image24 resized to the decoded size.
class JpegImageSink final : public JpegRowSink {
public:
    explicit JpegImageSink(Image24& image) : image_(image) {}
    bool begin(int width, int height) override;
    std::uint8_t* row(int y) override;

private:
    Image24& image_;
};

// The smallest scale n/8 (n = 1..8) at which a width x height picture still covers
// targetWidth x targetHeight (a target of 0 or less puts no bound on that axis; no
// bound on either axis gives 8, the full size).
int jpegEighthsFor(int width, int height, int targetWidth, int targetHeight);

// Decodes JPEG bytes straight into the sink, at the smallest scale n/8 that still covers
// targetWidth x targetHeight (0 x 0: full size). The DCT scaling makes a view-sized
// decode of a large frame several times cheaper than a full decode and a scale.
bool decodeJpegInto(const std::uint8_t* data, std::size_t size, int targetWidth, int targetHeight,
                    JpegPixelLayout layout, JpegRowSink& sink, std::string* error = nullptr);

// The same for a frame of an MJPG video stream: decoded as a video decoder does, with the
// fast integer IDCT and plain chroma upsampling (quicker; pictures differ from the
// accurate decode by a level or two).
bool decodeVideoFrameInto(const std::uint8_t* data, std::size_t size, int targetWidth,
                          int targetHeight, JpegPixelLayout layout, JpegRowSink& sink,
                          std::string* error = nullptr);

// A whole frame of an MJPG video stream into image, decoded as decodeVideoFrameInto does.
// A frame whose restart intervals are whole rows of blocks (as encodeJpeg writes them) is
// decoded in bands, giving the very pixels of a one-pass decode: on two cores, or on the
// calling thread alone when oneCore (a decode made ahead, in the background, whose wait
// matters less than its CPU time).
// damaged (optional) tells a frame decoded from corrupt data, or from data that ends early
// (a marker met before the last row): its picture then has made-up, grey parts.
bool decodeVideoFrame(const std::uint8_t* data, std::size_t size, Image24& image,
                      std::string* error = nullptr, bool oneCore = false, bool* damaged = nullptr);

// A frame of an MJPG video stream re-encoded at quality 1..100 (clamped) without going
// through pixels: its quantised coefficients are carried from the frame's quantisation
// steps to those of quality, and written with the tables and restart interval encodeJpeg
// uses (the picture is the frame's, with only the new quality's rounding). Only for a
// frame in encodeJpeg's own layout (8-bit baseline YCbCr at 4:2:0); false for any other
// frame or corrupt bytes (data that ends early among them), which the caller then decodes
// and encodes.
bool transcodeVideoFrame(const std::uint8_t* data, std::size_t size, int quality,
                         std::vector<std::uint8_t>& out, std::string* error = nullptr);

// Writes image as JPEG through a temporary file (see AtomicFile.h).
bool writeJpegFile(const std::string& path, const Image24& image, int quality,
                   files::ExistingFile existing = files::ExistingFile::Replace,
                   std::string* error = nullptr,
                   files::Durability durability = files::Durability::Now);

// Reads a JPEG file at full size.
bool readJpegFile(const std::string& path, Image24& image, std::string* error = nullptr,
                  bool* damaged = nullptr);

// Reads a JPEG file at the largest reduction that still covers the target size.
bool readJpegFileToFit(const std::string& path, int targetWidth, int targetHeight, Image24& image,
                       std::string* error = nullptr);

}  // namespace ravo
