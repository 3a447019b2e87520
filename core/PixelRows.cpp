#include "core/PixelRows.h"

namespace ravo::pixels {

// A build for AVX2 processors beside the baseline one, picked when the program starts:
// the byte shuffles of these loops need AVX2's (or SSSE3's) shuffle instruction to
// become vector code, and the baseline x86-64 has neither.
#if defined(__GNUC__) && defined(__x86_64__)
#define RAVO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RAVO_VECTOR_CLONES
#endif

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

}  // namespace ravo::pixels
