/*
 * Converts rows between 4-byte BGRX and 3-byte BGR pixels and box-averages them: 16-bit column
 * sums are built row by row, then each run of group pixels becomes one rounded pixel.
 */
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
        // Source pixel x lands at column n - 1 - x: with width 3, pixel 0 goes to column 2 and
        // pixel 2 to column 0.
        const int m = n - 1 - x;
        dst[3 * m] = src[4 * x];
        dst[3 * m + 1] = src[4 * x + 1];
        dst[3 * m + 2] = src[4 * x + 2];
    }
}

RAVO_VECTOR_CLONES
void bgrToBgrx(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width) {
    const int n = width;
    // Byte 0 (B) goes to the low byte and byte 2 (R) to bits 16..23, with 0xFF on top, so a
    // little-endian word stores B G R FF.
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
    // The cast wraps modulo 65536, so the sums stay exact only while rows x 255 fits 16 bits, up
    // to 257 rows.
    for (std::size_t i = 0; i < n; ++i) sums[i] = std::uint16_t(sums[i] + row[i]);
}

namespace {

// A square block (rows == G) divides by a constant, which the compiler turns into a multiply.
template <int G>
void averageGroupsOf(const std::uint16_t* __restrict s, std::uint8_t* __restrict out, int groups,
                     int rows) {
    const std::uint32_t n = std::uint32_t(G * rows);
    for (int g = 0; g < groups; ++g, s += 3 * G, out += 3) {
        std::uint32_t t0 = 0, t1 = 0, t2 = 0;
        for (int x = 0; x < G; ++x) {
            t0 += s[3 * x];
            t1 += s[3 * x + 1];
            t2 += s[3 * x + 2];
        }
        // Rounds to nearest: with G = 2 and two rows, a total of 5 becomes (5 + 2) / 4 = 1.
        if (rows == G) {
            constexpr std::uint32_t m = G * G;
            out[0] = std::uint8_t((t0 + m / 2) / m);
            out[1] = std::uint8_t((t1 + m / 2) / m);
            out[2] = std::uint8_t((t2 + m / 2) / m);
        } else {
            out[0] = std::uint8_t((t0 + n / 2) / n);
            out[1] = std::uint8_t((t1 + n / 2) / n);
            out[2] = std::uint8_t((t2 + n / 2) / n);
        }
    }
}

}  // namespace

void averagePixelGroups(const std::uint16_t* sums, std::uint8_t* out, int groups, int group,
                        int rows) {
    switch (group) {
        case 2:
            return averageGroupsOf<2>(sums, out, groups, rows);
        case 4:
            return averageGroupsOf<4>(sums, out, groups, rows);
        case 8:
            return averageGroupsOf<8>(sums, out, groups, rows);
        default:
            break;
    }
    // Any other group size takes this loop with a run-time divisor, e.g. group 3 over 3 rows: n =
    // 9, total 100 gives (100 + 4) / 9 = 11.
    const std::uint32_t n = std::uint32_t(group * rows);
    for (int g = 0; g < groups; ++g, sums += 3 * group, out += 3) {
        std::uint32_t t[3] = {0, 0, 0};
        for (int x = 0; x < group; ++x)
            for (int k = 0; k < 3; ++k) t[k] += sums[3 * x + k];
        for (int k = 0; k < 3; ++k) out[k] = std::uint8_t((t[k] + n / 2) / n);
    }
}

}  // namespace ravo::pixels
