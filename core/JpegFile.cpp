#include "core/JpegFile.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <QThread>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/JpegParts.h"
#include "core/ParallelRows.h"
#include "core/PictureLimits.h"
#include "core/PixelRows.h"

namespace ravo {

namespace jpegparts {

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg's warnings of corrupt data ("Corrupt JPEG data: ...", and scans out of
// order): it decodes on, filling what it lost with grey or wrong blocks, and would
// report success.
bool isCorruptDataWarning(j_common_ptr cinfo) {
    const int code = cinfo->err->msg_code;
    if (code == JWRN_NOT_SEQUENTIAL || code == JWRN_BOGUS_PROGRESSION) return true;
    const jpeg_error_mgr* err = cinfo->err;
    if (code < 0 || code > err->last_jpeg_message || !err->jpeg_message_table[code]) return false;
    static constexpr char kCorrupt[] = "Corrupt JPEG data";
    return std::strncmp(err->jpeg_message_table[code], kCorrupt, sizeof kCorrupt - 1) == 0;
}

// Other warnings are ignored (many cameras write slightly odd files that decode
// fine). Corrupt data marks the picture damaged: it still shows, and the caller
// tells the user. Running out of data ends the decode: libjpeg would fill the rest
// with grey and report success, and a half picture must not pass for a good one.
// Running out while the last two rows of blocks are decoded is accepted: that is a
// file whose end marker alone is missing, and its picture is whole.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (isCorruptDataWarning(cinfo)) {
        err->damaged = true;
        return;
    }
    if (cinfo->err->msg_code != JWRN_JPEG_EOF) return;
    if (err->readingRows && cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        const long rowsPerBlockRow =
            static_cast<long>(d->max_v_samp_factor) * d->min_DCT_scaled_size;
        if (static_cast<long>(d->output_scanline) + 2 * rowsPerBlockRow >=
            static_cast<long>(d->output_height))
            return;
    }
    onError(cinfo);
}

void silentOutput(j_common_ptr) {}

void installErrorManager(ErrorManager& em) {
    jpeg_std_error(&em.pub);
    em.pub.error_exit = onError;
    em.pub.emit_message = onMessage;
    em.pub.output_message = silentOutput;
    em.message[0] = '\0';
    em.readingRows = false;
    em.damaged = false;
}

void setError(std::string* error, const char* text) {
    if (error) *error = text;
}

bool isJpegScale(int d) {
    return d == 1 || d == 2 || d == 4 || d == 8;
}

// Adobe-style CMYK (and YCCK converted by libjpeg to CMYK) to BGR.
void cmykRowToBgr(const std::uint8_t* src, std::uint8_t* dst, int width, bool inverted) {
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[2] = static_cast<std::uint8_t>(c * k / 255);
        dst[1] = static_cast<std::uint8_t>(m * k / 255);
        dst[0] = static_cast<std::uint8_t>(y * k / 255);
    }
}

// Everything touched after setjmp lives in this struct so no local is
// clobbered by the longjmp.
struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager em{};
    std::vector<std::uint8_t> cmykRow;
};

// CMYK pictures go through one converted row.
bool decodeCore(const std::uint8_t* data, std::size_t size, ScaleChooser choose, int a, int b,
                JpegPixelLayout layout, JpegRowSink& sink, std::string* error, bool cameraFrame,
                bool* damaged) {
    if (damaged) *damaged = false;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        setError(error, "not a JPEG file");
        return false;
    }
    if (size > kMaxPictureFileBytes) {
        setError(error, "file too large");
        return false;
    }
    Decoder d;
    d.cinfo.err = &d.em.pub;
    installErrorManager(d.em);
    if (setjmp(d.em.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        if (error) *error = d.em.message[0] ? d.em.message : "corrupt JPEG data";
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    // Whole-picture buffers (progressive files) beyond this fail cleanly instead
    // of asking the system for gigabytes.
    d.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);

    const int fullWidth = static_cast<int>(d.cinfo.image_width);
    const int fullHeight = static_cast<int>(d.cinfo.image_height);
    d.cinfo.scale_num =
        static_cast<unsigned>(std::clamp(choose(fullWidth, fullHeight, a, b), 1, 16));
    d.cinfo.scale_denom = 8;

    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    const bool bgrx = layout == JpegPixelLayout::Bgrx;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : bgrx ? JCS_EXT_BGRX : JCS_EXT_BGR;
    if (cameraFrame) {
        // A camera's video frame, decoded the way a video decoder does: the fast integer
        // IDCT and plain chroma upsampling.
        d.cinfo.dct_method = JDCT_IFAST;
        d.cinfo.do_fancy_upsampling = FALSE;
    }
    jpeg_calc_output_dimensions(&d.cinfo);
    const int width = static_cast<int>(d.cinfo.output_width);
    const int height = static_cast<int>(d.cinfo.output_height);
    // Only the decoded size counts: a huge picture may still give a small thumbnail.
    if (!pictureSizeAllowed(width, height)) {
        jpeg_destroy_decompress(&d.cinfo);
        setError(error, "JPEG picture size out of range");
        return false;
    }
    if (!sink.begin(width, height)) {
        jpeg_destroy_decompress(&d.cinfo);
        setError(error, "no room for the picture");
        return false;
    }

    jpeg_start_decompress(&d.cinfo);
    if (cmyk) d.cmykRow.resize(static_cast<std::size_t>(width) * 4);
    const bool inverted = d.cinfo.saw_Adobe_marker;
    d.em.readingRows = true;
    // Without CMYK rows go straight into the sink, as many at a time as the upsampler makes
    // at once (two rows for 4:2:0 without smoothing: read one by one, each pair would be
    // made into a spare buffer and copied).
    const int perRead = cmyk ? 1 : std::clamp(d.cinfo.rec_outbuf_height, 1, 4);
    while (!cmyk && perRead > 1 && d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = static_cast<int>(d.cinfo.output_scanline);
        const int n = std::min(perRead, height - y);
        JSAMPROW rows[4];
        for (int i = 0; i < n; ++i) rows[i] = sink.row(y + i);
        const int got = static_cast<int>(jpeg_read_scanlines(&d.cinfo, rows, JDIMENSION(n)));
        if (got <= 0) break;
        for (int i = 0; i < got; ++i) sink.rowDone(y + i);
    }
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = static_cast<int>(d.cinfo.output_scanline);
        std::uint8_t* target = sink.row(y);
        JSAMPROW row = cmyk ? d.cmykRow.data() : target;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
        if (cmyk) {
            if (bgrx) {
                std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3);
                cmykRowToBgr(d.cmykRow.data(), bgr.data(), width, inverted);
                for (int x = 0; x < width; ++x) {
                    std::memcpy(target + x * 4, bgr.data() + x * 3, 3);
                    target[x * 4 + 3] = 0xFF;
                }
            } else {
                cmykRowToBgr(d.cmykRow.data(), target, width, inverted);
            }
        }
        sink.rowDone(y);
    }
    // Every row is in; whatever follows the picture data (a missing end marker,
    // trailing bytes) does not matter, so the decoder is dropped without reading on.
    jpeg_abort_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    if (damaged) *damaged = d.em.damaged;
    return true;
}

int eighthsForDenominator(int, int, int denominator, int) {
    return 8 / (isJpegScale(denominator) ? denominator : 1);
}

int eighthsToFit(int fullWidth, int fullHeight, int targetWidth, int targetHeight) {
    return 8 / jpegScaleDenominatorFor(fullWidth, fullHeight, targetWidth, targetHeight);
}

int fineEighthsToFit(int fullWidth, int fullHeight, int targetWidth, int targetHeight) {
    return jpegEighthsFor(fullWidth, fullHeight, targetWidth, targetHeight);
}

bool decodeImpl(const std::uint8_t* data, std::size_t size, int scaleDenominator, int fitWidth,
                int fitHeight, Image24& image, std::string* error, bool* damaged) {
    image.clear();
    JpegImageSink sink(image);
    const bool fit = fitWidth > 0 || fitHeight > 0;
    const bool ok = fit ? decodeCore(data, size, eighthsToFit, fitWidth, fitHeight,
                                     JpegPixelLayout::Bgr, sink, error, false, damaged)
                        : decodeCore(data, size, eighthsForDenominator, scaleDenominator, 0,
                                     JpegPixelLayout::Bgr, sink, error, false, damaged);
    if (!ok) image.clear();
    return ok;
}

struct Encoder {
    jpeg_compress_struct cinfo{};
    ErrorManager em{};
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    int quality = 75;
};

}  // namespace jpegparts

using namespace jpegparts;

int jpegEighthsFor(int width, int height, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 && targetHeight <= 0) return 8;
    for (int n = 1; n < 8; ++n) {
        const bool wideEnough = targetWidth <= 0 || (width * n + 7) / 8 >= targetWidth;
        const bool tallEnough = targetHeight <= 0 || (height * n + 7) / 8 >= targetHeight;
        if (wideEnough && tallEnough) return n;
    }
    return 8;
}

bool decodeJpegInto(const std::uint8_t* data, std::size_t size, int targetWidth, int targetHeight,
                    JpegPixelLayout layout, JpegRowSink& sink, std::string* error) {
    return decodeCore(data, size, fineEighthsToFit, targetWidth, targetHeight, layout, sink, error);
}

bool decodeVideoFrameInto(const std::uint8_t* data, std::size_t size, int targetWidth,
                          int targetHeight, JpegPixelLayout layout, JpegRowSink& sink,
                          std::string* error) {
    return decodeCore(data, size, fineEighthsToFit, targetWidth, targetHeight, layout, sink, error,
                      true);
}

int jpegScaledSide(int side, int denominator) {
    if (!isJpegScale(denominator)) denominator = 1;
    return (side + denominator - 1) / denominator;
}

int jpegScaleDenominatorFor(int width, int height, int targetWidth, int targetHeight) {
    for (int d : {8, 4, 2}) {
        const bool wideEnough = targetWidth <= 0 || jpegScaledSide(width, d) >= targetWidth;
        const bool tallEnough = targetHeight <= 0 || jpegScaledSide(height, d) >= targetHeight;
        if (wideEnough && tallEnough) return d;
    }
    return 1;
}

bool peekJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    Decoder d;
    d.cinfo.err = &d.em.pub;
    installErrorManager(d.em);
    if (setjmp(d.em.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    width = static_cast<int>(d.cinfo.image_width);
    height = static_cast<int>(d.cinfo.image_height);
    jpeg_destroy_decompress(&d.cinfo);
    return true;
}

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Image24& image, int scaleDenominator,
                std::string* error, bool* damaged) {
    return decodeImpl(data, size, scaleDenominator, 0, 0, image, error, damaged);
}

bool decodeJpegToFit(const std::uint8_t* data, std::size_t size, int targetWidth, int targetHeight,
                     Image24& image, std::string* error, bool* damaged) {
    if (targetWidth <= 0 && targetHeight <= 0)
        return decodeImpl(data, size, 1, 0, 0, image, error, damaged);
    return decodeImpl(data, size, 1, targetWidth, targetHeight, image, error, damaged);
}

namespace jpegparts {

// Encodes rows [firstRow, firstRow + rows) of image as a JPEG of their own, at the
// program's settings (4:2:0, standard Huffman tables): a band of a larger picture,
// or the whole picture.
bool encodeRows(const PictureRows& image, int firstRow, int rows, int quality,
                std::uint16_t restartMcus, std::vector<std::uint8_t>& out, std::string* error) {
    Encoder e;
    e.quality = std::clamp(quality, 1, 100);
    e.cinfo.err = &e.em.pub;
    installErrorManager(e.em);
    // Room for a well-compressed band up front, so the output is rarely moved while it grows.
    e.bufferSize = static_cast<unsigned long>(std::size_t(image.width) * std::size_t(rows)) + 4096;
    e.buffer = static_cast<unsigned char*>(std::malloc(e.bufferSize));
    if (!e.buffer) e.bufferSize = 0;
    // libjpeg moves the output into memory of its own when it outgrows this buffer, and
    // leaves this one to us.
    unsigned char* const first = e.buffer;
    if (setjmp(e.em.jump)) {
        jpeg_destroy_compress(&e.cinfo);
        std::free(first);
        if (error) *error = e.em.message[0] ? e.em.message : "JPEG encoding failed";
        return false;
    }
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.bufferSize);
    e.cinfo.image_width = static_cast<JDIMENSION>(image.width);
    e.cinfo.image_height = static_cast<JDIMENSION>(rows);
    e.cinfo.input_components = image.bytesPerPixel == 4 ? 4 : 3;
    e.cinfo.in_color_space = image.bytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, e.quality, TRUE);
    e.cinfo.restart_interval = restartMcus;
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // libjpeg does not write through the row pointer.
        JSAMPROW row = const_cast<std::uint8_t*>(
            image.row(firstRow + static_cast<int>(e.cinfo.next_scanline)));
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    out.assign(e.buffer, e.buffer + e.bufferSize);
    jpeg_destroy_compress(&e.cinfo);
    if (e.buffer != first) std::free(e.buffer);
    std::free(first);
    return true;
}

int be16(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

bool findLayout(const std::uint8_t* d, std::size_t n, JpegLayout& l) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    std::size_t p = 2;
    while (p + 4 <= n) {
        if (d[p] != 0xFF) return false;
        const std::uint8_t m = d[p + 1];
        if (m == 0xFF) {
            ++p;
            continue;
        }
        const std::size_t len = static_cast<std::size_t>(be16(d + p + 2));
        if (len < 2 || p + 2 + len > n) return false;
        if (m == 0xC0 || m == 0xC1) {
            if (len < 8) return false;
            const std::uint8_t* f = d + p + 4;
            l.sof = p;
            l.sofLength = 2 + len;
            l.height = be16(f + 1);
            l.width = be16(f + 3);
            const int components = f[5];
            if (len < std::size_t(8 + 3 * components) || components < 1) return false;
            int maxH = 1, maxV = 1;
            for (int c = 0; c < components; ++c) {
                maxH = std::max(maxH, f[6 + 3 * c + 1] >> 4);
                maxV = std::max(maxV, f[6 + 3 * c + 1] & 15);
            }
            // One component makes a scan of single blocks, whatever its sampling says.
            l.mcuWidth = components == 1 ? 8 : 8 * maxH;
            l.mcuHeight = components == 1 ? 8 : 8 * maxV;
            l.components = components;
        } else if ((m >= 0xC2 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)) {
            return false;  // progressive, lossless, arithmetic: not cut into bands
        } else if (m == 0xDD && len == 4) {
            l.dri = p;
            l.restartInterval = be16(d + p + 4);
        } else if (m == 0xDA) {
            l.sos = p;
            l.scan = p + 2 + len;
            // The one scan holds every component (not the first of several scans).
            return l.sof != 0 && l.width > 0 && l.height > 0 && len >= 3 &&
                   d[p + 4] == l.components;
        }
        p += 2 + len;
    }
    return false;
}

int bandsFor(int rows) {
    return std::clamp(rows / 128, 1, std::min(8, std::max(1, QThread::idealThreadCount())));
}

// Where the parts of an encoded band's bytes lie: its headers up to the start-of-scan
// marker, the start-of-scan segment, and the entropy-coded data (up to the end marker).
struct BandLayout {
    std::size_t sof = 0;      // offset of the SOF0 marker
    std::size_t sos = 0;      // offset of the SOS marker
    std::size_t data = 0;     // first byte of entropy-coded data
    std::size_t dataEnd = 0;  // offset of the EOI marker
};

bool findBandLayout(const std::vector<std::uint8_t>& b, BandLayout& layout) {
    JpegLayout l;
    if (b.size() < 4 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9 ||
        !findLayout(b.data(), b.size(), l))
        return false;
    layout.sof = l.sof;
    layout.sos = l.sos;
    layout.data = l.scan;
    layout.dataEnd = b.size() - 2;
    return layout.data <= layout.dataEnd;
}

// Bands of whole rows of MCUs (16 pixel rows at 4:2:0) encoded side by side and joined
// with restart markers: the bytes are those of a single encode with that restart
// interval, made several times faster on a multi-core machine. Pictures too small to
// gain, or too wide for a band's MCU count to fit the restart interval, take one encode.
constexpr int kMinBandMcuRows = 4;
constexpr int kMinParallelPixels = 512 * 384;

int bandMcuRowsFor(int width, int height) {
    const int mcuRows = (height + kMcuSide - 1) / kMcuSide;
    const int mcusPerRow = (width + kMcuSide - 1) / kMcuSide;
    if (std::int64_t(width) * height < kMinParallelPixels) return 0;
    const int workers = std::min(8, std::max(1, QThread::idealThreadCount()));
    if (workers < 2) return 0;
    // Two bands a core: a picture encoded while it is decoded waits at its end for one
    // band only, and a core held up by other work delays a smaller share.
    const int bands = 2 * workers;
    const int bandRows = std::max(kMinBandMcuRows, (mcuRows + bands - 1) / bands);
    if (bandRows >= mcuRows) return 0;
    if (std::int64_t(bandRows) * mcusPerRow > 65535) return 0;
    return bandRows;
}

bool joinBands(const std::vector<std::vector<std::uint8_t>>& bands, int height, int restartMcus,
               std::vector<std::uint8_t>& out) {
    out.clear();
    if (bands.empty()) return false;
    std::vector<BandLayout> layouts(bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b)
        if (!findBandLayout(bands[b], layouts[b])) return false;
    const std::vector<std::uint8_t>& head = bands[0];
    const BandLayout& h = layouts[0];
    std::size_t total = head.size() + 6;
    for (std::size_t b = 1; b < bands.size(); ++b)
        total += layouts[b].dataEnd - layouts[b].data + 2;
    out.reserve(total);
    out.insert(out.end(), head.begin(), head.begin() + std::ptrdiff_t(h.sos));
    // SOF0: FF C0, length (2), precision (1), height (2), width (2), ...
    out[h.sof + 5] = std::uint8_t(height >> 8);
    out[h.sof + 6] = std::uint8_t(height & 0xFF);
    const std::uint8_t dri[] = {
        0xFF, 0xDD, 0x00, 0x04, std::uint8_t(restartMcus >> 8), std::uint8_t(restartMcus & 0xFF)};
    out.insert(out.end(), std::begin(dri), std::end(dri));
    out.insert(out.end(), head.begin() + std::ptrdiff_t(h.sos),
               head.begin() + std::ptrdiff_t(h.dataEnd));
    for (std::size_t b = 1; b < bands.size(); ++b) {
        out.push_back(0xFF);
        out.push_back(std::uint8_t(0xD0 + (b - 1) % 8));
        const std::vector<std::uint8_t>& band = bands[b];
        out.insert(out.end(), band.begin() + std::ptrdiff_t(layouts[b].data),
                   band.begin() + std::ptrdiff_t(layouts[b].dataEnd));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return true;
}

}  // namespace jpegparts

struct JpegBandEncoder::Impl {
    PictureRows picture;
    int quality;
    int bandRows;  // rows of a band; the whole picture when it is encoded in one piece
    int bands;
    std::vector<int> missing;  // rows of each band not reported yet
    std::vector<std::vector<std::uint8_t>> encoded;
    std::vector<std::string> errors;
    std::vector<char> ok;
    std::vector<char> started;
    std::function<void(int, int)> alongside;
    TaskGroup group;

    Impl(const PictureRows& p, int q, int maxBands, std::function<void(int, int)> also)
        : picture(p), quality(q), alongside(std::move(also)) {
        int bandMcuRows = bandMcuRowsFor(picture.width, picture.height);
        if (bandMcuRows > 0 && maxBands > 0) {
            const int mcuRows = (picture.height + kMcuSide - 1) / kMcuSide;
            const int mcusPerRow = (picture.width + kMcuSide - 1) / kMcuSide;
            const int taller = std::max(bandMcuRows, (mcuRows + maxBands - 1) / maxBands);
            // A restart interval holds at most 65535 blocks; one band is one encode.
            bandMcuRows =
                taller >= mcuRows || std::int64_t(taller) * mcusPerRow > 65535 ? 0 : taller;
        }
        bandRows = bandMcuRows > 0 ? bandMcuRows * kMcuSide : std::max(1, picture.height);
        bands = picture.empty() ? 0 : (picture.height + bandRows - 1) / bandRows;
        const auto count = static_cast<std::size_t>(bands);
        missing.resize(count);
        for (int b = 0; b < bands; ++b) missing[std::size_t(b)] = rowsOf(b);
        encoded.resize(count);
        errors.resize(count);
        ok.assign(count, 0);
        started.assign(count, 0);
    }
    int rowsOf(int band) const { return std::min(bandRows, picture.height - band * bandRows); }
    void start(int band) {
        const auto b = std::size_t(band);
        if (started[b]) return;
        started[b] = 1;
        group.run([this, band, b] {
            ok[b] = encodeRows(picture, band * bandRows, rowsOf(band), quality, 0, encoded[b],
                               &errors[b]);
            if (alongside) alongside(band * bandRows, band * bandRows + rowsOf(band));
        });
    }
};

JpegBandEncoder::JpegBandEncoder(const PictureRows& picture, int quality, int maxBands,
                                 std::function<void(int, int)> alongside)
    : d_(std::make_unique<Impl>(picture, quality, maxBands, std::move(alongside))) {}

JpegBandEncoder::~JpegBandEncoder() {
    d_->group.wait();
}

void JpegBandEncoder::rowReady(int y) {
    if (y < 0 || y >= d_->picture.height) return;
    const int band = y / d_->bandRows;
    if (--d_->missing[std::size_t(band)] == 0) d_->start(band);
}

bool JpegBandEncoder::finish(std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    const PictureRows& image = d_->picture;
    if (image.empty()) {
        setError(error, "empty picture");
        return false;
    }
    if (image.width > 65500 || image.height > 65500) {
        setError(error, "picture too large for JPEG");
        return false;
    }
    for (int b = 0; b < d_->bands; ++b) d_->start(b);
    d_->group.wait();
    const int bands = d_->bands;
    for (int b = 0; b < bands; ++b) {
        if (!d_->ok[std::size_t(b)]) {
            if (error) *error = d_->errors[std::size_t(b)];
            return false;
        }
    }
    if (bands == 1) {
        out = std::move(d_->encoded[0]);
        return true;
    }
    const int interval = (d_->bandRows / kMcuSide) * ((image.width + kMcuSide - 1) / kMcuSide);
    if (!joinBands(d_->encoded, image.height, interval, out)) {
        setError(error, "JPEG encoding failed");
        return false;
    }
    return true;
}

bool encodeJpeg(const Image24& image, int quality, std::vector<std::uint8_t>& out,
                std::string* error) {
    JpegBandEncoder encoder(image, quality);
    return encoder.finish(out, error);
}

int jpegRestartIntervalFor(const Image24& image) {
    const int bandMcuRows = bandMcuRowsFor(image.width(), image.height());
    return bandMcuRows * ((image.width() + kMcuSide - 1) / kMcuSide);
}

bool encodeJpegWithRestartInterval(const Image24& image, int quality, int restartMcus,
                                   std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    if (image.empty()) return false;
    return encodeRows(image, 0, image.height(), quality, std::uint16_t(restartMcus), out, error);
}

bool writeJpegFile(const std::string& path, const Image24& image, int quality,
                   files::ExistingFile existing, std::string* error, files::Durability durability) {
    std::vector<std::uint8_t> bytes;
    if (!encodeJpeg(image, quality, bytes, error)) return false;
    return files::writeFileAtomically(path, bytes.data(), bytes.size(), existing, error, nullptr,
                                      durability);
}

bool readJpegFile(const std::string& path, Image24& image, std::string* error, bool* damaged) {
    std::vector<std::uint8_t> bytes;
    if (damaged) *damaged = false;
    if (!files::readWholeFile(path, bytes, kMaxPictureFileBytes, error)) {
        image.clear();
        return false;
    }
    return decodeJpeg(bytes.data(), bytes.size(), image, 1, error, damaged);
}

bool readJpegFileToFit(const std::string& path, int targetWidth, int targetHeight, Image24& image,
                       std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!files::readWholeFile(path, bytes, kMaxPictureFileBytes, error)) {
        image.clear();
        return false;
    }
    return decodeJpegToFit(bytes.data(), bytes.size(), targetWidth, targetHeight, image, error);
}

bool JpegImageSink::begin(int width, int height) {
    image_.resize(width, height);
    return !image_.empty();
}

std::uint8_t* JpegImageSink::row(int y) {
    return image_.row(y);
}

}  // namespace ravo
