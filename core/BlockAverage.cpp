#include "core/BlockAverage.h"

#include <algorithm>
#include <vector>

#include "core/PixelRows.h"

namespace ravo {

void averageBlocks(const Image24& picture, int factor, int firstRow, int endRow, Image24& reduced) {
    const int w = picture.width(), h = picture.height();
    if (!isBlockFactor(factor) || picture.empty() || reduced.width() != reducedSide(w, factor) ||
        reduced.height() != reducedSide(h, factor))
        return;
    firstRow = std::max(0, firstRow);
    endRow = std::min(h, endRow);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    const int whole = w / factor;  // blocks of factor columns; a partial one may follow
    std::vector<std::uint16_t> sums(rowBytes);
    for (int y0 = firstRow; y0 < endRow; y0 += factor) {
        const int y1 = std::min(h, y0 + factor);
        std::uint16_t* c = sums.data();
        // The block's rows summed byte by byte along whole rows (in vector code), then
        // each block's columns.
        pixels::startByteSums(c, picture.row(y0), rowBytes);
        for (int y = y0 + 1; y < y1; ++y) pixels::addByteSums(c, picture.row(y), rowBytes);
        std::uint8_t* out = reduced.row(y0 / factor);
        pixels::averagePixelGroups(c, out, whole, factor, y1 - y0);
        if (whole * factor == w) continue;
        std::uint32_t sum[3] = {0, 0, 0};
        for (int x = whole * factor; x < w; ++x)
            for (int k = 0; k < 3; ++k) sum[k] += c[static_cast<std::size_t>(x) * 3 + k];
        const auto n = static_cast<std::uint32_t>((w - whole * factor) * (y1 - y0));
        for (int k = 0; k < 3; ++k)
            out[whole * 3 + k] = static_cast<std::uint8_t>((sum[k] + n / 2) / n);
    }
}

}  // namespace ravo
