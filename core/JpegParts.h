// What the JPEG codec's source files share (JpegFile.cpp: files, pictures, the banded
// encoder; JpegVideoFrame.cpp: the frames of MJPG clips): the error manager, the one
// decode loop, where the parts of a baseline file lie and how pictures are cut into bands.
// Not for use outside the codec.
#pragma once

// jpeglib.h needs FILE and size_t declared first.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "core/JpegFile.h"

namespace ravo::jpegparts {

// Error manager that returns control to the caller instead of exiting.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool readingRows;  // set while scanlines are read
    bool damaged;      // libjpeg warned of corrupt data; the picture may show with faults
};

void installErrorManager(ErrorManager& em);
void setError(std::string* error, const char* text);

// What a decoder may take of memory: whole-picture buffers beyond it fail cleanly.
constexpr long kMaxDecoderMemory = 1L << 30;

// Sets the decoder's scale once the header has told the full size.
using ScaleChooser = int (*)(int fullWidth, int fullHeight, int a, int b);
int fineEighthsToFit(int fullWidth, int fullHeight, int targetWidth, int targetHeight);

// The one decode loop: header, scale (in eighths, 1..16), rows straight into the sink
// in the sink's layout. A camera frame is decoded as a video decoder does.
bool decodeCore(const std::uint8_t* data, std::size_t size, ScaleChooser choose, int a, int b,
                JpegPixelLayout layout, JpegRowSink& sink, std::string* error,
                bool cameraFrame = false, bool* damaged = nullptr);

// Where the parts of a baseline JPEG lie: the frame header (SOF), the restart interval
// (DRI, if any) and the first byte of the scan's entropy-coded data.
struct JpegLayout {
    std::size_t sof = 0, sofLength = 0;
    std::size_t sos = 0;
    std::size_t dri = 0;
    std::size_t scan = 0;
    int width = 0, height = 0;
    int mcuWidth = 8, mcuHeight = 8;
    int components = 0;
    int restartInterval = 0;
};

// False for anything but a baseline (or extended sequential) picture whose first scan
// holds every component, after well-formed markers.
bool findLayout(const std::uint8_t* d, std::size_t n, JpegLayout& l);

// How many bands a picture of rows rows is decoded in: each at least 128 rows high, one
// per core at most.
int bandsFor(int rows);

// Rows into an Image24 that holds the whole picture, from row first on: one band of it.
class BandSink final : public JpegRowSink {
public:
    BandSink(Image24& image, int first, int rows) : image_(image), first_(first), rows_(rows) {}
    bool begin(int width, int height) override {
        return width == image_.width() && height == rows_;
    }
    std::uint8_t* row(int y) override { return image_.row(first_ + y); }

private:
    Image24& image_;
    int first_, rows_;
};

// The MCU of the program's own layout (4:2:0) is 16 x 16 pixels.
constexpr int kMcuSide = 16;

// The rows of MCUs of a band encodeJpeg cuts a width x height picture into (its restart
// interval is that many rows of MCUs); 0 when it encodes the picture in one piece.
int bandMcuRowsFor(int width, int height);

// One JPEG of bands encoded on their own (each a JPEG of its rows, without a restart
// interval, the same tables in each): the first band's headers with the whole picture's
// height and a restart interval of restartMcus, then each band's data after the restart
// marker that numbers it. The bytes are those of one encode with that restart interval,
// every band being one interval. False when a band is not such a JPEG.
bool joinBands(const std::vector<std::vector<std::uint8_t>>& bands, int height, int restartMcus,
               std::vector<std::uint8_t>& out);

}  // namespace ravo::jpegparts
