#include "stills/core/FilterGeometry.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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

// Builds the turned picture: destination pixel (dx, dy) takes source pixel map(dx, dy).
// A quarter turn reads the source down its columns; square tiles keep the rows it
// touches in the cache, and bands of destination rows go to the cores.
// The turned picture is built in the memory the last turn left behind (a turn back and
// forth needs no new memory), then swapped in.
template <class Map>
void remap(Image24& bitmap, int width, int height, Map map) {
    constexpr int kTile = 32;
    thread_local Image24 spare;
    Image24& out = spare;
    out.reshape(width, height);
    const Image24& src = bitmap;
    parallelRows(height, [&](int first, int end) {
        for (int ty = first; ty < end; ty += kTile) {
            const int yEnd = std::min(end, ty + kTile);
            for (int tx = 0; tx < width; tx += kTile) {
                const int xEnd = std::min(width, tx + kTile);
                for (int dy = ty; dy < yEnd; ++dy) {
                    // Along a destination row the source walks down (or up) one column.
                    int sx = 0, sy = 0, sx2 = 0, sy2 = 0;
                    map(tx, dy, sx, sy);
                    map(tx + 1, dy, sx2, sy2);
                    const std::ptrdiff_t step =
                        static_cast<std::ptrdiff_t>(sy2 - sy) * src.stride() + 3 * (sx2 - sx);
                    const std::uint8_t* first = src.row(sy) + 3 * sx;
                    std::uint8_t* d = out.row(dy) + 3 * tx;
                    for (int dx = tx; dx < xEnd; ++dx, d += 3) {
                        const std::uint8_t* s = first + (dx - tx) * step;
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    }
                }
            }
        }
    });
    std::swap(bitmap, out);
}
}  // namespace

void RotateBitmapLeft(Image24& bitmap) {
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.empty()) return;
    // (x, y) -> (y, W - 1 - x), so destination (dx, dy) comes from (W - 1 - dy, dx).
    remap(bitmap, h, w, [w](int dx, int dy, int& sx, int& sy) {
        sx = w - 1 - dy;
        sy = dx;
    });
}

void RotateBitmapRight(Image24& bitmap) {
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.empty()) return;
    // (x, y) -> (H - 1 - y, x), so destination (dx, dy) comes from (dy, H - 1 - dx).
    remap(bitmap, h, w, [h](int dx, int dy, int& sx, int& sy) {
        sx = dy;
        sy = h - 1 - dx;
    });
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
