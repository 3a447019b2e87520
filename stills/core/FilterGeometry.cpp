#include "stills/core/FilterGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ParallelRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ravo::stills {

namespace {
// A row written right to left, pixel by pixel; four pixels at a time move as three
// 32-bit words.
void mirrorRow(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        // Source pixels x..x+3 become destination pixels w-4-x..w-1-x in reverse order.
        const std::uint8_t* s = src + 3 * x;
        std::uint8_t* d = dst + 3 * (width - 4 - x);
        std::uint8_t t[12];
        for (int k = 0; k < 4; ++k) {
            t[3 * (3 - k)] = s[3 * k];
            t[3 * (3 - k) + 1] = s[3 * k + 1];
            t[3 * (3 - k) + 2] = s[3 * k + 2];
        }
        std::memcpy(d, t, 12);
    }
    for (; x < width; ++x) {
        const std::uint8_t* s = src + 3 * x;
        std::uint8_t* d = dst + 3 * (width - 1 - x);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// Quarter turns. Destination pixel (dx, dy) comes from source pixel
//   left:  (W - 1 - dy, dx)        right: (dy, H - 1 - dx)
// of the W x H source. A destination row is a source column, so the turn moves blocks of
// 4 x 4 pixels: four 12-byte pieces of four source rows are read as whole words, their
// pixels regrouped in registers and written as four 12-byte pieces of four destination
// rows. A block's source pieces lie `step` bytes apart (one source row down for a left
// turn, up for a right one), its destination pieces one destination row apart.
template <bool Left>
inline void turnBlock(const std::uint8_t* src, std::ptrdiff_t step, std::uint8_t* dst,
                      std::ptrdiff_t dstStride) {
    static_assert(std::endian::native == std::endian::little, "pixels are read as words");
    std::uint32_t p[4][4];  // p[i][k]: pixel k of source piece i, as 0x00RRGGBB
    for (int i = 0; i < 4; ++i) {
        std::uint64_t lo = 0;
        std::uint32_t hi = 0;
        std::memcpy(&lo, src + i * step, 8);
        std::memcpy(&hi, src + i * step + 8, 4);
        p[i][0] = static_cast<std::uint32_t>(lo) & 0xFFFFFF;
        p[i][1] = static_cast<std::uint32_t>(lo >> 24) & 0xFFFFFF;
        p[i][2] = static_cast<std::uint32_t>(lo >> 48) | ((hi & 0xFF) << 16);
        p[i][3] = hi >> 8;
    }
    for (int j = 0; j < 4; ++j) {
        // Destination piece j holds pixel k of each source piece, in source piece order.
        const int k = Left ? 3 - j : j;
        const std::uint64_t lo =
            std::uint64_t{p[0][k]} | std::uint64_t{p[1][k]} << 24 | std::uint64_t{p[2][k]} << 48;
        const std::uint32_t hi = (p[2][k] >> 16) | (p[3][k] << 8);
        std::memcpy(dst + j * dstStride, &lo, 8);
        std::memcpy(dst + j * dstStride + 8, &hi, 4);
    }
}

// Destination rows [first, end) of a quarter turn of src into out. Blocks
// go in tiles of kTile x kTile destination pixels, so a tile's source and destination
// bytes (48 KB each) stay in the core's own caches while it is turned, and the next
// tile's are fetched meanwhile. Along a destination row the block's pointers only step
// on, and the blocks that fetch ahead or may write wide are separate loops, so a block
// costs little more than its loads, shuffles and stores. Block moves one 4 x 4 block:
// block(src, step, dst, dstStride, wideRead, wideWrite), where wideRead and wideWrite say
// whether the 4 bytes after each source and destination piece may be read and written
// over (they lie inside the same row and are written later); wideWrite is a
// std::bool_constant.
template <bool Left, class Block>
__attribute__((always_inline)) inline void turnRows(const Image24& src, Image24& out, int first,
                                                    int end, Block&& block) {
    constexpr int kTile = 128;
    const int w = src.width(), h = src.height();
    const int outW = h;
    const std::ptrdiff_t step = Left ? src.stride() : -static_cast<std::ptrdiff_t>(src.stride());
    const std::ptrdiff_t dstStride = out.stride();
    auto pixelFrom = [&](int dx, int dy) {
        return Left ? src.row(dx) + 3 * (w - 1 - dy) : src.row(h - 1 - dx) + 3 * dy;
    };
    const int blockEnd = first + (end - first) / 4 * 4;  // rows in whole groups of 4
    for (int ty = first; ty < blockEnd; ty += kTile) {
        const int tyEnd = std::min(blockEnd, ty + kTile);
        for (int tx = 0; tx < outW; tx += kTile) {
            const int txEnd = std::min(outW, tx + kTile);
            const int txBlockEnd = tx + (txEnd - tx) / 4 * 4;
            // Blocks before aheadEnd ask for the same block of the next tile (dx + kTile + 4
            // <= outW); blocks before wideEnd may write wide (dx + 6 <= outW).
            const int aheadEnd = std::clamp(outW - kTile - 3, tx, txBlockEnd);
            const int wideEnd = std::clamp(outW - 5, aheadEnd, txBlockEnd);
            for (int dy = ty; dy < tyEnd; dy += 4) {
                // The source column of the block's first pixel in each piece.
                const int column = Left ? w - 4 - dy : dy;
                const bool wideRead = column + 6 <= w;
                const std::uint8_t* s = (Left ? src.row(tx) : src.row(h - 1 - tx)) + 3 * column;
                std::uint8_t* d = out.row(dy) + 3 * tx;
                int dx = tx;
                for (; dx < aheadEnd; dx += 4, s += 4 * step, d += 12) {
                    // The next tile's source rows lie in other pages, which the hardware
                    // does not fetch ahead by itself.
                    for (int i = 0; i < 4; ++i) __builtin_prefetch(s + (kTile + i) * step);
                    for (int j = 0; j < 4; ++j)
                        __builtin_prefetch(d + j * dstStride + 3 * kTile, 1);
                    block(s, step, d, dstStride, wideRead, std::true_type{});
                }
                for (; dx < wideEnd; dx += 4, s += 4 * step, d += 12)
                    block(s, step, d, dstStride, wideRead, std::true_type{});
                for (; dx < txBlockEnd; dx += 4, s += 4 * step, d += 12)
                    block(s, step, d, dstStride, wideRead, std::false_type{});
                for (; dx < txEnd; ++dx)
                    for (int j = 0; j < 4; ++j)
                        std::memcpy(out.row(dy + j) + 3 * dx, pixelFrom(dx, dy + j), 3);
            }
        }
    }
    for (int dy = blockEnd; dy < end; ++dy)
        for (int dx = 0; dx < outW; ++dx) std::memcpy(out.row(dy) + 3 * dx, pixelFrom(dx, dy), 3);
}

template <bool Left>
void turnRowsPlain(const Image24& src, Image24& out, int first, int end) {
    turnRows<Left>(
        src, out, first, end,
        [](const std::uint8_t* s, std::ptrdiff_t step, std::uint8_t* d, std::ptrdiff_t dstStride,
           bool, auto) { turnBlock<Left>(s, step, d, dstStride); });
}

#if defined(__x86_64__) || defined(__i386__)
// The same turn with 16-byte registers: each 12-byte piece is spread to four 32-bit lanes
// (one pixel each), the 4 x 4 lanes are transposed, and each row of lanes is packed back
// to 12 bytes. Needs the byte shuffle of SSSE3, chosen at run time. The block, built for
// SSSE3, can only be inlined into a function built for it too, so everything is inlined
// here (flatten).
template <bool Left>
__attribute__((target("ssse3"), flatten)) void turnRowsSsse3(const Image24& src, Image24& out,
                                                             int first, int end) {
    turnRows<Left>(
        src, out, first, end,
        [](const std::uint8_t* s, std::ptrdiff_t step, std::uint8_t* d, std::ptrdiff_t dstStride,
           bool wideRead, auto wideWrite) __attribute__((target("ssse3"))) {
            const __m128i spread =
                _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
            const __m128i pack =
                _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
            __m128i p[4];
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t* piece = s + i * step;
                __m128i v;
                if (wideRead) {
                    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
                } else {
                    std::uint32_t hi;
                    std::memcpy(&hi, piece + 8, 4);
                    v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(piece)),
                                           _mm_cvtsi32_si128(static_cast<int>(hi)));
                }
                p[i] = _mm_shuffle_epi8(v, spread);
            }
            const __m128i t0 = _mm_unpacklo_epi32(p[0], p[1]), t1 = _mm_unpacklo_epi32(p[2], p[3]);
            const __m128i t2 = _mm_unpackhi_epi32(p[0], p[1]), t3 = _mm_unpackhi_epi32(p[2], p[3]);
            // r[k]: pixel k of every source piece, in source piece order.
            const __m128i r[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                  _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
            for (int j = 0; j < 4; ++j) {
                const __m128i v = _mm_shuffle_epi8(r[Left ? 3 - j : j], pack);
                std::uint8_t* piece = d + j * dstStride;
                if constexpr (decltype(wideWrite)::value) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), v);
                } else {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(piece), v);
                    const std::uint32_t hi =
                        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
                    std::memcpy(piece + 8, &hi, 4);
                }
            }
        });
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// The turned picture is built in the memory the last turn left behind (a turn back and
// forth needs no new memory), then swapped in. The turn runs on the calling core alone:
// it waits on memory, and a second core, though it shortens the wait by about a third,
// waits on the same memory and costs more CPU in all than it saves.
template <bool Left>
void turn(Image24& bitmap) {
    const int w = bitmap.width(), h = bitmap.height();
    const int outW = h, outH = w;
    thread_local Image24 spare;
    Image24& out = spare;
    out.reshape(outW, outH);
    const Image24& src = bitmap;
#if defined(__x86_64__) || defined(__i386__)
    if (hasSsse3())
        turnRowsSsse3<Left>(src, out, 0, outH);
    else
#endif
        turnRowsPlain<Left>(src, out, 0, outH);
    // Reused memory may hold old pixels where the rows now have their padding.
    if (out.stride() > 3 * outW)
        for (int dy = 0; dy < outH; ++dy)
            std::memset(out.row(dy) + 3 * outW, 0, out.stride() - 3 * outW);
    std::swap(bitmap, out);
}
}  // namespace

void RotateBitmapLeft(Image24& bitmap) {
    if (!bitmap.empty()) turn<true>(bitmap);
}

void RotateBitmapRight(Image24& bitmap) {
    if (!bitmap.empty()) turn<false>(bitmap);
}

void FlipBitmapVertical(Image24& bitmap) {
    const int h = bitmap.height();
    std::vector<std::uint8_t> tmp(static_cast<std::size_t>(bitmap.stride()));
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = bitmap.row(y);
        std::uint8_t* b = bitmap.row(h - 1 - y);
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}

void MirrorBitmapHorizontal(Image24& bitmap) {
    const int w = bitmap.width();
    parallelRows(bitmap.height(), [&](int first, int end) {
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(w) * 3);
        for (int y = first; y < end; ++y) {
            std::uint8_t* r = bitmap.row(y);
            std::memcpy(copy.data(), r, copy.size());
            mirrorRow(copy.data(), r, w);
        }
    });
}

void ConstrainToSquare(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) {
    const float dx = static_cast<float>(x2 - x1);
    const float dy = static_cast<float>(y2 - y1);
    const float side =
        std::abs(static_cast<std::int32_t>(dy)) < std::abs(static_cast<std::int32_t>(dx))
            ? std::fabs(dx)
            : std::fabs(dy);
    x2 = static_cast<std::int32_t>(static_cast<float>(x1) + (dx > 0 ? side : -side));
    y2 = static_cast<std::int32_t>(static_cast<float>(y1) + (dy > 0 ? side : -side));
}

void CentredSquare(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) {
    const float dx = static_cast<float>(x2 - x1);
    const float dy = static_cast<float>(y2 - y1);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx);
    const float cx = static_cast<float>(x1) + std::cos(a) * length / 2.0f;
    const float cy = static_cast<float>(y1) + std::sin(a) * length / 2.0f;
    const float hx = dx > 0 ? length / 2.0f : -length / 2.0f;
    const float hy = dy > 0 ? length / 2.0f : -length / 2.0f;
    x1 = static_cast<std::int32_t>(cx - hx);
    y1 = static_cast<std::int32_t>(cy - hy);
    x2 = static_cast<std::int32_t>(cx + hx);
    y2 = static_cast<std::int32_t>(cy + hy);
}

}  // namespace ravo::stills
