#include "core/PixelRows.h"

namespace ravo::pixels {

RAVO_VECTOR_CLONES
void bgrxToBgr(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
    }
}

void bgrxToBgrMirrored(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst,
                       int width) {
    const int n = width;
    for (int x = 0; x < n; ++x) {
        const int m = n - 1 - x;
        dst[3 * m] = src[4 * x];
        dst[3 * m + 1] = src[4 * x + 1];
        dst[3 * m + 2] = src[4 * x + 2];
    }
}

RAVO_VECTOR_CLONES
void bgrToBgrx(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width) {
    const int n = width;
    for (int x = 0; x < n; ++x)
        dst[x] = 0xFF000000u | std::uint32_t(src[3 * x + 2]) << 16 |
                 std::uint32_t(src[3 * x + 1]) << 8 | std::uint32_t(src[3 * x]);
}

void startByteSums(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row,
                   std::size_t count) {
    const std::size_t n = count;
    for (std::size_t i = 0; i < n; ++i) sums[i] = row[i];
}

void addByteSums(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row,
                 std::size_t count) {
    const std::size_t n = count;
    for (std::size_t i = 0; i < n; ++i) sums[i] = std::uint16_t(sums[i] + row[i]);
}

}  // namespace ravo::pixels
