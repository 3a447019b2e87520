#include "stills/core/FilterImage.h"

#include "core/ParallelRows.h"
#include "core/PixelRows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace ravo::stills {

namespace {

// The gray value is defined by extended-precision arithmetic: each product is exact
// in a 64-bit mantissa and only the two additions round. That is slow per pixel, so
// the value is first found exactly in fixed point (the weights are binary fractions
// whose last bit is 2^-56, so 2^56 times each is an integer); only when the exact sum
// lies within 2^-44 of a whole number, where the two roundings could decide the
// truncation, is the extended-precision sum formed itself.
struct GrayWeights {
    std::array<long double, 256> red{}, green{}, blue{};
    std::array<std::uint64_t, 256> redFixed{}, greenFixed{}, blueFixed{};
    GrayWeights() {
        const long double scale = 72057594037927936.0L;  // 2^56
        for (int v = 0; v < 256; ++v) {
            red[v] = static_cast<long double>(v) * static_cast<long double>(0.299);
            green[v] = static_cast<long double>(v) * static_cast<long double>(0.587);
            blue[v] = static_cast<long double>(v) * static_cast<long double>(0.114);
            redFixed[v] = static_cast<std::uint64_t>(v) *
                          static_cast<std::uint64_t>(static_cast<long double>(0.299) * scale);
            greenFixed[v] = static_cast<std::uint64_t>(v) *
                            static_cast<std::uint64_t>(static_cast<long double>(0.587) * scale);
            blueFixed[v] = static_cast<std::uint64_t>(v) *
                           static_cast<std::uint64_t>(static_cast<long double>(0.114) * scale);
        }
    }
    std::uint8_t gray(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
        const unsigned __int128 sum =
            static_cast<unsigned __int128>(redFixed[r]) + greenFixed[g] + blueFixed[b];
        const auto fraction = static_cast<std::uint64_t>(sum) & ((std::uint64_t{1} << 56) - 1);
        constexpr std::uint64_t margin = std::uint64_t{1} << 12;
        if (fraction > margin && fraction < (std::uint64_t{1} << 56) - margin)
            return static_cast<std::uint8_t>(sum >> 56);
        return static_cast<std::uint8_t>(red[r] + green[g] + blue[b]);
    }
};
const GrayWeights& weights() {
    static const GrayWeights w;
    return w;
}

// The gray value in 32-bit arithmetic, for whole rows. The weights are the exact ones
// cut to 24 fraction bits, so the estimate s falls short of the exact sum (times 2^24)
// by less than r + g + b <= 765: whenever s's fraction is more than 765 below the next
// whole number, s's whole part is the exact result. The few pixels closer to it than
// that take the exact path. Returns whether any pixel of the row did.
struct GrayEstimate {
    std::uint32_t red, green, blue;
};
const GrayEstimate& estimate() {
    static const GrayEstimate e{static_cast<std::uint32_t>(weights().redFixed[1] >> 32),
                                static_cast<std::uint32_t>(weights().greenFixed[1] >> 32),
                                static_cast<std::uint32_t>(weights().blueFixed[1] >> 32)};
    return e;
}
constexpr std::uint32_t kFractionMask = (1u << 24) - 1;
constexpr std::uint32_t kSureBelow = (1u << 24) - 765;

RAVO_VECTOR_CLONES
bool grayRowEstimate(const std::uint8_t* __restrict bgr, std::uint8_t* __restrict gray, int width,
                     std::uint32_t wr, std::uint32_t wg, std::uint32_t wb) {
    const int n = width;
    std::uint32_t unsure = 0;
    for (int x = 0; x < n; ++x) {
        const std::uint32_t sum = bgr[3 * x] * wb + bgr[3 * x + 1] * wg + bgr[3 * x + 2] * wr;
        gray[x] = static_cast<std::uint8_t>(sum >> 24);
        unsure |= (sum & kFractionMask) >= kSureBelow;
    }
    return unsure != 0;
}

void grayRow(const std::uint8_t* bgr, std::uint8_t* gray, int width) {
    const GrayEstimate& e = estimate();
    if (!grayRowEstimate(bgr, gray, width, e.red, e.green, e.blue)) return;
    const GrayWeights& w = weights();
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = bgr + 3 * x;
        const std::uint32_t sum = p[0] * e.blue + p[1] * e.green + p[2] * e.red;
        if ((sum & kFractionMask) >= kSureBelow) gray[x] = w.gray(p[2], p[1], p[0]);
    }
}

// One byte a pixel into all three channels of a 24-bit row.
RAVO_VECTOR_CLONES
void spreadRow(const std::uint8_t* __restrict v, std::uint8_t* __restrict bgr, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = v[x];
}

RAVO_VECTOR_CLONES
void thresholdRow(std::uint8_t* __restrict v, int width, int level) {
    const int n = width;
    for (int x = 0; x < n; ++x) v[x] = v[x] > level ? 255 : 0;
}

RAVO_VECTOR_CLONES
void complementRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int bytes,
                   int level) {
    const int n = bytes, base = 255 - level;
    for (int i = 0; i < n; ++i) {
        const int v = base - s[i];
        d[i] = static_cast<std::uint8_t>(std::min(v < 0 ? -v : v, 255));
    }
}

// centreWeight x centre minus the eight neighbours, from the column sums of three rows
// (columns wrapped: sums[0] is the last column's, sums[width + 1] the first's).
RAVO_VECTOR_CLONES
void neighbourRow(const std::uint8_t* __restrict mid, const std::uint16_t* __restrict sums,
                  std::uint8_t* __restrict out, int width, int centreWeight) {
    const int n = width, centre = centreWeight + 1;
    for (int x = 0; x < n; ++x) {
        const int around = sums[x] + sums[x + 1] + sums[x + 2];
        const int v = centre * mid[x] - around;
        out[x] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

RAVO_VECTOR_CLONES
void columnSums(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                const std::uint8_t* __restrict down, std::uint16_t* __restrict sums, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) sums[x + 1] = std::uint16_t(up[x] + mid[x] + down[x]);
}

// Makes out a picture of the source's size, keeping its memory when it has that size.
void shapeLike(const Image24& source, Image24& out) {
    if (out.width() != source.width() || out.height() != source.height())
        out.resize(source.width(), source.height());
}

// The gray plane of the whole picture (one byte a pixel), rows over the cores.
void grayPlane(const Image24& source, std::vector<std::uint8_t>& plane) {
    const int w = source.width();
    plane.resize(static_cast<std::size_t>(w) * source.height());
    parallelRows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y)
            grayRow(source.row(y), plane.data() + static_cast<std::size_t>(y) * w, w);
    });
}

void neighbourFilter(const Image24& source, int centreWeight, Image24& out) {
    const int w = source.width(), h = source.height();
    // The gray plane's memory is kept for the next run (a thread_local is named through a
    // reference here: the bands run on other threads).
    thread_local std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t>& plane = kept;
    grayPlane(source, plane);
    shapeLike(source, out);
    parallelRows(h, [&](int first, int end) {
        std::vector<std::uint16_t> sums(static_cast<std::size_t>(w) + 2);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
        auto at = [&](int y) { return plane.data() + static_cast<std::size_t>(y) * w; };
        for (int y = first; y < end; ++y) {
            const std::uint8_t* mid = at(y);
            columnSums(at(y == 0 ? h - 1 : y - 1), mid, at(y == h - 1 ? 0 : y + 1), sums.data(),
                       w);
            sums[0] = sums[w];
            sums[w + 1] = sums[1];
            neighbourRow(mid, sums.data(), row.data(), w, centreWeight);
            spreadRow(row.data(), out.row(y), w);
        }
    });
}

}  // namespace

std::uint8_t grayValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return weights().gray(red, green, blue);
}

void applyImageFilter(int filter, int level, const Image24& source, Image24& out) {
    if (source.empty()) {
        out = Image24();
        return;
    }
    const int w = source.width();
    switch (filter) {
        case GrayLevelFilter:
        case BinaryFilter:
            shapeLike(source, out);
            parallelRows(source.height(), [&](int first, int end) {
                std::vector<std::uint8_t> gray(static_cast<std::size_t>(w));
                for (int y = first; y < end; ++y) {
                    grayRow(source.row(y), gray.data(), w);
                    if (filter == BinaryFilter) thresholdRow(gray.data(), w, level);
                    spreadRow(gray.data(), out.row(y), w);
                }
            });
            return;
        case ComplementFilter:
            shapeLike(source, out);
            parallelRows(source.height(), [&](int first, int end) {
                for (int y = first; y < end; ++y)
                    complementRow(source.row(y), out.row(y), w * 3, level);
            });
            return;
        case EdgeDetectionFilter:
            neighbourFilter(source, 8, out);
            return;
        case HightPassFilter:
            neighbourFilter(source, 9, out);
            return;
        default:
            if (&out != &source) out = source;
            return;
    }
}

Image24 applyImageFilter(int filter, int level, const Image24& source) {
    Image24 out;
    applyImageFilter(filter, level, source, out);
    return out;
}

}  // namespace ravo::stills
