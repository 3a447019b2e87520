/*
 * Averages each factor x factor block of a BGR or BGRX picture into one BGR pixel of a smaller
 * Image24, one band of block rows per call. For each band, the rows are first summed byte by byte
 * into a 16-bit buffer by the pixels helpers. Then each whole block's columns are summed and
 * rounded to a mean: 3-byte rows go to pixels::averagePixelGroups, 4-byte rows to the local BGRX
 * averaging. A narrower block at the right edge is averaged here, dividing by its real pixel
 * count. The sums buffer is local to a call, so calls on disjoint bands write only their own
 * output rows.
 */
#include "core/BlockAverage.h"

#include <algorithm>
#include <vector>

#include "core/PixelRows.h"

namespace ravo {

namespace {

// Groups of g BGRX sums (4 a pixel, the X sums passed over) to average BGR pixels.
template <int G>
void averageBgrxGroupsOf(const std::uint16_t* __restrict s, std::uint8_t* __restrict out,
                         int groups, int g, int rows) {
    // A G fixed at compile time lets the inner loop unroll for common groups; G of 0 takes the
    // run-time g.
    const int group = G > 0 ? G : g;
    // n is the pixel count of a full block; with group 4 and rows 3 it is 12, and (t + 6) / 12
    // rounds each channel's mean to nearest.
    const auto n = static_cast<std::uint32_t>(group * rows);
    for (int i = 0; i < groups; ++i, s += 4 * group, out += 3) {
        std::uint32_t t0 = 0, t1 = 0, t2 = 0;
        for (int x = 0; x < group; ++x) {
            t0 += s[4 * x];
            t1 += s[4 * x + 1];
            t2 += s[4 * x + 2];
        }
        out[0] = static_cast<std::uint8_t>((t0 + n / 2) / n);
        out[1] = static_cast<std::uint8_t>((t1 + n / 2) / n);
        out[2] = static_cast<std::uint8_t>((t2 + n / 2) / n);
    }
}

// Factors 2, 4 and 8 take unrolled instantiations; 3, 5, 6 and 7 take the generic loop.
void averageBgrxGroups(const std::uint16_t* s, std::uint8_t* out, int groups, int group, int rows) {
    switch (group) {
        case 2:
            return averageBgrxGroupsOf<2>(s, out, groups, group, rows);
        case 4:
            return averageBgrxGroupsOf<4>(s, out, groups, group, rows);
        case 8:
            return averageBgrxGroupsOf<8>(s, out, groups, group, rows);
        default:
            return averageBgrxGroupsOf<0>(s, out, groups, group, rows);
    }
}

}  // namespace

void averageBlocks(const PictureRows& picture, int factor, int firstRow, int endRow,
                   Image24& reduced) {
    const int w = picture.width, h = picture.height;
    const int bpp = picture.bytesPerPixel;
    // A bad factor, an empty picture, another pixel size or a reduced picture of the wrong size
    // makes the call do nothing, leaving reduced untouched.
    if (!isBlockFactor(factor) || picture.empty() || (bpp != 3 && bpp != 4) ||
        reduced.width() != reducedSide(w, factor) || reduced.height() != reducedSide(h, factor))
        return;
    // firstRow must still be a multiple of factor, since the output row is taken as y0 / factor.
    firstRow = std::max(0, firstRow);
    endRow = std::min(h, endRow);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    const int whole = w / factor;  // blocks of factor columns; a partial one may follow
    std::vector<std::uint16_t> sums(rowBytes);
    for (int y0 = firstRow; y0 < endRow; y0 += factor) {
        // The last band may be short: with height 10 and factor 4 the bands hold 4, 4 and 2 rows,
        // and the last is averaged over 2.
        const int y1 = std::min(h, y0 + factor);
        std::uint16_t* c = sums.data();
        // The block's rows summed byte by byte along whole rows (in vector code), then
        // each block's columns.
        pixels::startByteSums(c, picture.row(y0), rowBytes);
        for (int y = y0 + 1; y < y1; ++y) pixels::addByteSums(c, picture.row(y), rowBytes);
        std::uint8_t* out = reduced.row(y0 / factor);
        if (bpp == 3)
            pixels::averagePixelGroups(c, out, whole, factor, y1 - y0);
        else
            averageBgrxGroups(c, out, whole, factor, y1 - y0);
        if (whole * factor == w) continue;
        // The partial right block: with width 10 and factor 4, columns 8 and 9 remain, so n is 2
        // times the band's row count.
        std::uint32_t sum[3] = {0, 0, 0};
        for (int x = whole * factor; x < w; ++x)
            for (int k = 0; k < 3; ++k) sum[k] += c[static_cast<std::size_t>(x) * bpp + k];
        const auto n = static_cast<std::uint32_t>((w - whole * factor) * (y1 - y0));
        for (int k = 0; k < 3; ++k)
            out[whole * 3 + k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
    }
}

}  // namespace ravo
