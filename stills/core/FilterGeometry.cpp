#include "stills/core/FilterGeometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ravo::stills {

namespace {
// Builds the turned picture: destination pixel (dx, dy) takes source pixel map(dx, dy).
template <class Map>
Image24 remap(const Image24& src, int width, int height, Map map) {
    Image24 out(width, height);
    for (int dy = 0; dy < height; ++dy) {
        std::uint8_t* d = out.row(dy);
        for (int dx = 0; dx < width; ++dx, d += 3) {
            int sx = 0, sy = 0;
            map(dx, dy, sx, sy);
            const std::uint8_t* s = src.row(sy) + 3 * sx;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}
}  // namespace

void RotateBitmapLeft(Image24& bitmap) {
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.empty()) return;
    // (x, y) -> (y, W - 1 - x), so destination (dx, dy) comes from (W - 1 - dy, dx).
    bitmap = remap(bitmap, h, w, [w](int dx, int dy, int& sx, int& sy) {
        sx = w - 1 - dy;
        sy = dx;
    });
}

void RotateBitmapRight(Image24& bitmap) {
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.empty()) return;
    // (x, y) -> (H - 1 - y, x), so destination (dx, dy) comes from (dy, H - 1 - dx).
    bitmap = remap(bitmap, h, w, [h](int dx, int dy, int& sx, int& sy) {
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
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* r = bitmap.row(y);
        for (int x = 0; x < w / 2; ++x) {
            std::uint8_t* a = r + 3 * x;
            std::uint8_t* b = r + 3 * (w - 1 - x);
            for (int c = 0; c < 3; ++c) std::swap(a[c], b[c]);
        }
    }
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
