// The frames of Motion-JPEG clips: decoded whole, and re-encoded at another quality
// without going through pixels. A frame whose restart intervals are whole rows of MCUs
// (as encodeJpeg writes them) is taken apart at its restart markers: each interval is a
// JPEG of its own, decoded or re-encoded on its own core, with the very result of the
// frame taken whole.
#include <cstdio>

// jpeglib.h (through JpegParts.h) needs FILE and size_t declared first.
#include <jerror.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/JpegFile.h"
#include "core/JpegParts.h"
#include "core/ParallelRows.h"
#include "core/PictureLimits.h"
#include "core/PixelRows.h"

namespace ravo {

namespace {

using namespace jpegparts;

// One block's coefficients times each step's scale, rounded half away from zero and kept
// within limit (the same arithmetic for every coefficient, zero included, so the loop
// becomes vector code: the sign taken by copysign and the range by min and max, which
// have vector instructions of their own; the scale is positive, so a product is never
// -0 and copysign gives what a comparison with 0 would).
RAVO_VECTOR_CLONES
void requantiseBlock(JCOEF* __restrict coef, const float* __restrict scale,
                     const float* __restrict limit) {
    for (int k = 0; k < DCTSIZE2; ++k) {
        const float v = float(coef[k]) * scale[k];
        const float r = v + std::copysign(0.5f, v);
        const float l = limit[k];
        coef[k] = static_cast<JCOEF>(static_cast<int>(std::min(l, std::max(-l, r))));
    }
}

// The restart intervals of a frame whose intervals are whole rows of MCUs.
struct FrameIntervals {
    JpegLayout layout;
    std::vector<std::size_t> starts;  // where each interval's entropy-coded data begins
    std::size_t scanEnd = 0;          // the marker that ends the scan
    int rows = 0;                     // picture rows of an interval (the last may hold fewer)

    int count() const { return static_cast<int>(starts.size()); }
    // Where interval i's data ends (its restart marker, or the scan's end).
    std::size_t end(int i) const {
        return i + 1 < count() ? starts[std::size_t(i) + 1] - 2 : scanEnd;
    }
    int firstRow(int i) const { return i * rows; }
    int endRow(int i) const { return std::min(layout.height, (i + 1) * rows); }
};

// False unless the frame is a baseline one whose restart interval is whole rows of MCUs,
// and its restart markers come in their order, as many as the picture's rows need.
bool findIntervals(const std::uint8_t* data, std::size_t size, FrameIntervals& f) {
    JpegLayout& l = f.layout;
    if (!data || size > kMaxPictureFileBytes || !findLayout(data, size, l) ||
        !pictureSizeAllowed(l.width, l.height) || l.restartInterval <= 0)
        return false;
    const int mcusPerRow = (l.width + l.mcuWidth - 1) / l.mcuWidth;
    const int mcuRows = (l.height + l.mcuHeight - 1) / l.mcuHeight;
    if (l.restartInterval % mcusPerRow != 0) return false;
    const int intervalMcuRows = l.restartInterval / mcusPerRow;
    f.rows = intervalMcuRows * l.mcuHeight;
    f.starts.assign(1, l.scan);
    f.scanEnd = 0;
    for (std::size_t p = l.scan; p + 1 < size; ++p) {
        const void* ff = std::memchr(data + p, 0xFF, size - 1 - p);
        if (!ff) break;
        p = std::size_t(static_cast<const std::uint8_t*>(ff) - data);
        const std::uint8_t m = data[p + 1];
        if (m == 0x00 || m == 0xFF) continue;
        if (m >= 0xD0 && m <= 0xD7 && ((m - 0xD0) & 7) == int((f.starts.size() - 1) & 7)) {
            f.starts.push_back(p + 2);
            ++p;
            continue;
        }
        f.scanEnd = p;  // the end marker, or a marker that ends the scan
        break;
    }
    return f.scanEnd != 0 && f.count() == (mcuRows + intervalMcuRows - 1) / intervalMcuRows;
}

// Intervals i0..i1-1 of the frame as a JPEG of their own: the frame's headers with the
// intervals' height, their data with the restart markers between them numbered from 0,
// the end marker. A single interval has its restart interval set to none (the last DRI
// segment before the scan is the one that counts): libjpeg decodes any scan that has one
// with its slower Huffman decoder throughout.
void intervalsAsJpeg(const std::uint8_t* data, const FrameIntervals& f, int i0, int i1,
                     std::vector<std::uint8_t>& piece) {
    const JpegLayout& l = f.layout;
    piece.clear();
    piece.reserve(l.scan + (f.end(i1 - 1) - f.starts[std::size_t(i0)]) + 2);
    piece.insert(piece.end(), data, data + l.scan);
    if (i1 - i0 == 1 && l.dri != 0) {
        // DRI: FF DD, length (2), the interval (2)
        piece[l.dri + 4] = 0;
        piece[l.dri + 5] = 0;
    }
    const int rows = f.endRow(i1 - 1) - f.firstRow(i0);
    // SOF0: FF C0, length (2), precision (1), height (2), width (2), ...
    piece[l.sof + 5] = static_cast<std::uint8_t>(rows >> 8);
    piece[l.sof + 6] = static_cast<std::uint8_t>(rows);
    for (int i = i0; i < i1; ++i) {
        if (i > i0) {
            piece.push_back(0xFF);
            piece.push_back(static_cast<std::uint8_t>(0xD0 + ((i - 1 - i0) & 7)));
        }
        piece.insert(piece.end(), data + f.starts[std::size_t(i)], data + f.end(i));
    }
    piece.push_back(0xFF);
    piece.push_back(0xD9);
}

// The cores a frame's pieces are spread over. Each further core shortens the wait for the
// frame, but on a machine whose cores share their caches and memory (or are a virtual
// machine's) the same work takes more CPU time in all from the third core on: two halve
// the wait for hardly any more CPU.
constexpr int kFrameCores = 2;

// Calls work(k) for k = 0..count-1 on up to threads threads (the calling one among them),
// each taking the next piece not taken yet until none is left or one has failed; false
// when one failed.
template <class Work>
bool eachPiece(int count, int threads, const Work& work) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    parallelFor(std::clamp(threads, 1, count), [&](int) {
        for (int k = next.fetch_add(1); k < count && !failed.load(std::memory_order_relaxed);
             k = next.fetch_add(1))
            if (!work(k)) failed = true;
    });
    return !failed;
}

// The coefficients of a JPEG in the program's own layout carried from its quantisation
// steps to those of quality, and written with restartMcus as the restart interval (less
// than 0: the interval encodeJpeg gives a picture of its size).
bool requantise(const std::uint8_t* data, std::size_t size, int quality, int restartMcus,
                std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    // One error manager for both sides: a failure on either ends the whole call.
    ErrorManager em{};
    jpeg_decompress_struct in{};
    jpeg_compress_struct enc{};
    in.err = &em.pub;
    installErrorManager(em);
    enc.err = &em.pub;
    // What the error path needs, kept in memory libjpeg is given the address of. The
    // output starts in a buffer of ours with room for the usual result, so it is rarely
    // moved while it grows; libjpeg moves it into memory of its own when it outgrows it.
    struct Output {
        unsigned char* first = nullptr;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        bool encoderMade = false;
    } o;
    if (setjmp(em.jump)) {
        if (o.encoderMade) jpeg_destroy_compress(&enc);
        jpeg_destroy_decompress(&in);
        std::free(o.first);
        if (error) *error = em.message[0] ? em.message : "corrupt JPEG data";
        out.clear();
        return false;
    }
    jpeg_create_decompress(&in);
    in.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&in, data, static_cast<unsigned long>(size));
    jpeg_read_header(&in, TRUE);
    // Only the program's own layout: 8-bit baseline YCbCr at 4:2:0 (the layout encodeJpeg
    // writes), so the coefficients carry over as they are. Anything else is the caller's
    // to decode and encode.
    const jpeg_component_info* c = in.comp_info;
    const bool layout = in.jpeg_color_space == JCS_YCbCr && in.num_components == 3 &&
                        in.data_precision == 8 && !in.progressive_mode && !in.arith_code &&
                        c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 &&
                        c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 &&
                        c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
    const int width = static_cast<int>(in.image_width), height = static_cast<int>(in.image_height);
    if (!layout || !pictureSizeAllowed(width, height)) {
        jpeg_destroy_decompress(&in);
        setError(error, "not a frame of the program's JPEG layout");
        return false;
    }
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    // Corrupt data, or data that ends early, leaves blocks made up (grey): not the frame.
    if (em.damaged) {
        jpeg_destroy_decompress(&in);
        setError(error, "corrupt JPEG data");
        return false;
    }

    jpeg_create_compress(&enc);
    o.encoderMade = true;
    jpeg_copy_critical_parameters(&in, &enc);
    jpeg_set_quality(&enc, std::clamp(quality, 1, 100), TRUE);
    enc.comp_info[0].quant_tbl_no = 0;
    enc.comp_info[1].quant_tbl_no = 1;
    enc.comp_info[2].quant_tbl_no = 1;
    enc.optimize_coding = FALSE;
    enc.restart_interval = static_cast<unsigned>(
        restartMcus >= 0 ? restartMcus
                         : bandMcuRowsFor(width, height) * ((width + kMcuSide - 1) / kMcuSide));
    // Each coefficient from the frame's quantisation step to the new one, rounded to the
    // nearest, within the range a baseline coefficient may take.
    for (int ci = 0; ci < 3; ++ci) {
        const jpeg_component_info& comp = in.comp_info[ci];
        const JQUANT_TBL* from = comp.quant_table;
        const JQUANT_TBL* to = enc.quant_tbl_ptrs[enc.comp_info[ci].quant_tbl_no];
        if (!from || !to) ERREXIT(&in, JERR_NO_QUANT_TABLE);
        float scale[DCTSIZE2], limit[DCTSIZE2];
        bool same = true;
        for (int k = 0; k < DCTSIZE2; ++k) {
            scale[k] = float(from->quantval[k]) / float(to->quantval[k]);
            limit[k] = k == 0 ? 2047.f : 1023.f;
            same = same && from->quantval[k] == to->quantval[k];
        }
        if (same) continue;
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
            JBLOCKARRAY blocks = (*in.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&in),
                                                               coefficients[ci], row, 1, TRUE);
            JCOEFPTR coef = blocks[0][0];
            for (JDIMENSION b = 0; b < comp.width_in_blocks; ++b, coef += DCTSIZE2) {
                requantiseBlock(coef, scale, limit);
            }
        }
    }
    o.size = static_cast<unsigned long>(size + size / 2 + 4096);
    o.first = o.buffer = static_cast<unsigned char*>(std::malloc(o.size));
    if (!o.buffer) o.size = 0;
    jpeg_mem_dest(&enc, &o.buffer, &o.size);
    jpeg_write_coefficients(&enc, coefficients);
    jpeg_finish_compress(&enc);
    out.assign(o.buffer, o.buffer + o.size);
    jpeg_destroy_compress(&enc);
    jpeg_abort_decompress(&in);
    jpeg_destroy_decompress(&in);
    if (o.buffer != o.first) std::free(o.buffer);
    std::free(o.first);
    return true;
}

}  // namespace

bool decodeVideoFrame(const std::uint8_t* data, std::size_t size, Image24& image,
                      std::string* error, bool oneCore, bool* damaged) {
    if (damaged) *damaged = false;
    auto onePass = [&] {
        image.clear();
        JpegImageSink sink(image);
        bool bad = false;
        const bool ok = decodeCore(data, size, fineEighthsToFit, 0, 0, JpegPixelLayout::Bgr, sink,
                                   error, true, &bad);
        if (!ok) image.clear();
        if (damaged) *damaged = ok && bad;
        return ok;
    };
    FrameIntervals f;
    if (!findIntervals(data, size, f) || f.count() < 2 || bandsFor(f.layout.height) < 2)
        return onePass();

    // An interval a piece; a frame of many short intervals in pieces of several (each
    // piece's decoder costs its set-up).
    constexpr int kMostPieces = 32;
    const int intervals = f.count();
    const int threads = oneCore ? 1 : std::min({intervals, bandsFor(f.layout.height), kFrameCores});
    const int perPiece = (intervals + kMostPieces - 1) / kMostPieces;
    const int pieces = (intervals + perPiece - 1) / perPiece;
    image.reshape(f.layout.width, f.layout.height);  // every row is decoded into
    std::atomic<bool> anyDamaged{false};
    const bool ok = eachPiece(pieces, threads, [&](int k) {
        std::vector<std::uint8_t> piece;
        const int i0 = k * perPiece, i1 = std::min(intervals, i0 + perPiece);
        intervalsAsJpeg(data, f, i0, i1, piece);
        BandSink sink(image, f.firstRow(i0), f.endRow(i1 - 1) - f.firstRow(i0));
        bool bad = false;
        const bool decoded = decodeCore(piece.data(), piece.size(), fineEighthsToFit, 0, 0,
                                        JpegPixelLayout::Bgr, sink, nullptr, true, &bad);
        if (bad) anyDamaged = true;
        return decoded;
    });
    if (ok && damaged) *damaged = anyDamaged.load();
    // A piece its decoder refused: the frame as one pass decodes it (or fails to).
    return ok || onePass();
}

bool transcodeVideoFrame(const std::uint8_t* data, std::size_t size, int quality,
                         std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8 || size > kMaxPictureFileBytes) {
        setError(error, "not a JPEG file");
        return false;
    }
    // A frame whose restart interval is the one the result gets (a frame encodeJpeg wrote
    // on this machine): each interval re-encoded on its own and the results joined with
    // their restart markers, the bytes of the frame re-encoded whole.
    FrameIntervals f;
    const JpegLayout& l = f.layout;
    if (findIntervals(data, size, f) && f.count() >= 2 && l.mcuWidth == kMcuSide &&
        l.mcuHeight == kMcuSide &&
        l.restartInterval ==
            bandMcuRowsFor(l.width, l.height) * ((l.width + kMcuSide - 1) / kMcuSide)) {
        std::vector<std::vector<std::uint8_t>> encoded(std::size_t(f.count()));
        const bool ok = eachPiece(f.count(), std::min(bandsFor(l.height), kFrameCores), [&](int i) {
            std::vector<std::uint8_t> piece;
            intervalsAsJpeg(data, f, i, i + 1, piece);
            return requantise(piece.data(), piece.size(), quality, 0, encoded[std::size_t(i)],
                              nullptr);
        });
        if (ok && joinBands(encoded, l.height, l.restartInterval, out)) return true;
        out.clear();  // any other fault is found again, and told, by the whole frame's
    }
    return requantise(data, size, quality, -1, out, error);
}

}  // namespace ravo
