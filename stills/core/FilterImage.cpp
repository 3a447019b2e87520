#include "stills/core/FilterImage.h"

#include <algorithm>
#include <vector>

#include "core/ParallelRows.h"
#include "core/PixelRows.h"

namespace ravo::stills {

namespace {

// The gray value is defined by extended-precision arithmetic: R x 0.299 + G x 0.587 +
// B x 0.114 with the weights as doubles, the products exact and the two additions
// rounded to a 64-bit mantissa, then truncated. For 8-bit channels that equals
// floor((299 R + 587 G + 114 B) / 1000) except where the decimal sum is a whole number
// n >= 1: there the doubles' tiny error decides (R and G weights fall short of the
// decimal ones, B's exceeds it), giving n - 1 mostly and n for a few blue-heavy colours.
// The weights below, the decimal ones cut to 23 fraction bits and nudged the way of that
// error, give exactly these values for every one of the 2^24 colours in plain 32-bit
// integer arithmetic (found and checked by an exhaustive search; the tests check it
// against the definition for every colour). 255 x (their sum) stays below 2^31.
constexpr std::uint32_t kGrayRed = 2508189;
constexpr std::uint32_t kGrayGreen = 4924099;
constexpr std::uint32_t kGrayBlue = 956303;
constexpr int kGrayShift = 23;

// Gray of one B, G, R pixel (in memory order).
inline std::uint32_t grayOf(std::uint32_t blue, std::uint32_t green, std::uint32_t red) {
    return (red * kGrayRed + green * kGrayGreen + blue * kGrayBlue) >> kGrayShift;
}

// The gray value of each pixel into all three channels.
RAVO_VECTOR_CLONES
void grayRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) {
        const auto v = static_cast<std::uint8_t>(grayOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
        d[3 * x] = v;
        d[3 * x + 1] = v;
        d[3 * x + 2] = v;
    }
}

// White where the gray value is above level, black elsewhere.
RAVO_VECTOR_CLONES
void binaryRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int width, int level) {
    const int n = width;
    const auto above = static_cast<std::uint32_t>(std::clamp(level, -1, 255) + 1);
    for (int x = 0; x < n; ++x) {
        const std::uint8_t v = grayOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]) >= above ? 255 : 0;
        d[3 * x] = v;
        d[3 * x + 1] = v;
        d[3 * x + 2] = v;
    }
}

// The gray value of each pixel, one byte a pixel.
RAVO_VECTOR_CLONES
void grayBytes(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x)
        d[x] = static_cast<std::uint8_t>(grayOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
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

// Sums of each column over three gray rows, into sums[1..width].
RAVO_VECTOR_CLONES
void columnSums(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                const std::uint8_t* __restrict down, std::uint16_t* __restrict sums, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) sums[x + 1] = std::uint16_t(up[x] + mid[x] + down[x]);
}

// centreWeight x centre minus the eight neighbours, from the column sums of three rows
// (columns wrapped: sums[0] is the last column's, sums[width + 1] the first's), into all
// three channels of the output row.
RAVO_VECTOR_CLONES
void neighbourRow(const std::uint8_t* __restrict mid, const std::uint16_t* __restrict sums,
                  std::uint8_t* __restrict out, int width, int centreWeight) {
    const int n = width, centre = centreWeight + 1;
    for (int x = 0; x < n; ++x) {
        const int around = sums[x] + sums[x + 1] + sums[x + 2];
        const int v = centre * mid[x] - around;
        const auto c = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        out[3 * x] = c;
        out[3 * x + 1] = c;
        out[3 * x + 2] = c;
    }
}

// Makes out a picture of the source's size, keeping its memory when it has that size.
void shapeLike(const Image24& source, Image24& out) {
    if (out.width() != source.width() || out.height() != source.height())
        out.resize(source.width(), source.height());
}

// Each band of rows works on three gray rows that roll down with it: the band's first
// row finds the rows above and below it by computing their gray values itself (two extra
// rows a band), so the bands need nothing from each other and the gray rows stay in the
// cache.
void neighbourFilter(const Image24& source, int centreWeight, Image24& out) {
    const int w = source.width(), h = source.height();
    shapeLike(source, out);
    parallelRows(h, [&](int first, int end) {
        // Scratch rows kept per thread for the next band and the next run.
        thread_local std::vector<std::uint8_t> grayRows;
        thread_local std::vector<std::uint16_t> sums;
        grayRows.resize(static_cast<std::size_t>(w) * 3);
        sums.resize(static_cast<std::size_t>(w) + 2);
        std::uint8_t* up = grayRows.data();
        std::uint8_t* mid = up + w;
        std::uint8_t* down = mid + w;
        grayBytes(source.row(first == 0 ? h - 1 : first - 1), up, w);
        grayBytes(source.row(first), mid, w);
        for (int y = first; y < end; ++y) {
            grayBytes(source.row(y == h - 1 ? 0 : y + 1), down, w);
            columnSums(up, mid, down, sums.data(), w);
            sums[0] = sums[w];
            sums[w + 1] = sums[1];
            neighbourRow(mid, sums.data(), out.row(y), w, centreWeight);
            std::uint8_t* oldUp = up;
            up = mid;
            mid = down;
            down = oldUp;
        }
    });
}

}  // namespace

std::uint8_t grayValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>(grayOf(blue, green, red));
}

void applyImageFilter(int filter, int level, const Image24& source, Image24& out) {
    if (source.empty()) {
        out = Image24();
        return;
    }
    const int w = source.width();
    switch (filter) {
        case GrayLevelFilter:
            shapeLike(source, out);
            parallelRows(source.height(), [&](int first, int end) {
                for (int y = first; y < end; ++y) grayRow(source.row(y), out.row(y), w);
            });
            return;
        case BinaryFilter:
            shapeLike(source, out);
            parallelRows(source.height(), [&](int first, int end) {
                for (int y = first; y < end; ++y) binaryRow(source.row(y), out.row(y), w, level);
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
