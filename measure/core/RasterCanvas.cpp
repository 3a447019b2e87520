#include "measure/core/RasterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ravo::measure {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// 5 x 7 glyphs of printable ASCII (0x20..0x7E), one byte per column, bit 0 at the top.
constexpr std::uint8_t kGlyphs[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x00, 0x08, 0x14, 0x22, 0x41}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x41, 0x22, 0x14, 0x08, 0x00}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x00, 0x7F, 0x41, 0x41},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x41, 0x41, 0x7F, 0x00, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x10, 0x08, 0x08, 0x10, 0x08},
};
constexpr std::uint8_t kDegree[5] = {0x00, 0x06, 0x09, 0x09, 0x06};
constexpr std::uint8_t kTheta[5] = {0x3E, 0x49, 0x49, 0x49, 0x3E};
constexpr std::uint8_t kSuperTwo[5] = {0x00, 0x19, 0x15, 0x12, 0x00};
constexpr std::uint8_t kUnknown[5] = {0x7F, 0x41, 0x41, 0x41, 0x7F};

const std::uint8_t* glyphFor(char16_t c) {
    if (c >= 0x20 && c <= 0x7E) return kGlyphs[c - 0x20];
    if (c == 0x00B0) return kDegree;
    if (c == 0x03B8) return kTheta;
    if (c == 0x00B2) return kSuperTwo;
    return kUnknown;
}

int glyphScale(const Font& f) {
    return std::clamp(f.size / 9, 1, 8);
}

// On/off run lengths of the dashed pen styles (pixels), as thin cosmetic pens draw them.
bool patternOn(PenStyle style, long long pos) {
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {3, 3};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    const int* runs = nullptr;
    int n = 0, total = 0;
    switch (style) {
        case PenStyle::Solid:
            return true;
        case PenStyle::Dash:
            runs = kDash, n = 2, total = 24;
            break;
        case PenStyle::Dot:
            runs = kDot, n = 2, total = 6;
            break;
        case PenStyle::DashDot:
            runs = kDashDot, n = 4, total = 24;
            break;
        case PenStyle::DashDotDot:
            runs = kDashDotDot, n = 6, total = 24;
            break;
    }
    long long p = pos % total;
    if (p < 0) p += total;
    for (int i = 0; i < n; ++i) {
        if (p < runs[i]) return i % 2 == 0;
        p -= runs[i];
    }
    return true;
}

long long roundToLong(double v) {
    if (!(v == v)) return 0;
    if (v > 4e18) return 4000000000000000000LL;
    if (v < -4e18) return -4000000000000000000LL;
    return std::llround(v);
}

}  // namespace

int rasterTextWidth(const Font& font, const std::u16string& text) {
    const int s = glyphScale(font);
    return static_cast<int>(text.size()) * (6 * s + (font.bold ? 1 : 0));
}

int rasterTextHeight(const Font& font) {
    return 8 * glyphScale(font);
}

void RasterCanvas::plot(int x, int y, long long patternPos) {
    // Patterns apply to thin pens only; wider pens are always solid.
    if (pen.width <= 1 && !patternOn(pen.style, patternPos)) return;
    const int w = std::max(1, pen.width);
    const int lo = -(w - 1) / 2;
    for (int dy = lo; dy < lo + w; ++dy)
        for (int dx = lo; dx < lo + w; ++dx) image_.setPixel(x + dx, y + dy, pen.colour);
}

void RasterCanvas::fillSpan(int y, int x1, int x2, Colour c) {
    if (y < 0 || y >= image_.height()) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, image_.width() - 1);
    for (int x = x1; x <= x2; ++x) image_.setPixel(x, y, c);
}

void RasterCanvas::line(int x1, int y1, int x2, int y2) {
    if (image_.empty()) return;
    // Clip to the picture (widened by the pen) first, so huge coordinates cost nothing.
    const double m = pen.width + 1;
    const double xmin = -m, ymin = -m, xmax = image_.width() - 1 + m,
                 ymax = image_.height() - 1 + m;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return;
            t1 = std::min(t1, r);
        }
    }
    const double major = std::max(std::fabs(dx), std::fabs(dy));
    long long ax = roundToLong(x1 + t0 * dx), ay = roundToLong(y1 + t0 * dy);
    const long long bx = roundToLong(x1 + t1 * dx), by = roundToLong(y1 + t1 * dy);
    long long pos = roundToLong(t0 * major);
    const long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const long long ddx = std::llabs(bx - ax), ddy = -std::llabs(by - ay);
    long long err = ddx + ddy;
    for (;;) {
        plot(static_cast<int>(ax), static_cast<int>(ay), pos++);
        if (ax == bx && ay == by) break;
        const long long e2 = 2 * err;
        if (e2 >= ddy) {
            err += ddy;
            ax += sx;
        }
        if (e2 <= ddx) {
            err += ddx;
            ay += sy;
        }
    }
}

void RasterCanvas::curve(int left, int top, int right, int bottom, bool partial, double a0,
                         double span) {
    if (image_.empty()) return;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const double cx = (static_cast<double>(left) + right - 1) / 2.0;
    const double cy = (static_cast<double>(top) + bottom - 1) / 2.0;
    const double a = (static_cast<double>(right) - left - 1) / 2.0;
    const double b = (static_cast<double>(bottom) - top - 1) / 2.0;
    if (a < 0.5 || b < 0.5) {
        line(left, top, std::max(left, right - 1), std::max(top, bottom - 1));
        return;
    }
    const double m = pen.width + 1;
    const double halfPerimeter = (a + b) / 2.0;
    auto visit = [&](double x, double y) {
        const double ang = std::atan2(-(y - cy), x - cx);
        double rel = std::fmod(ang - a0 + 2 * kTwoPi, kTwoPi);
        if (partial && rel > span + 1e-9) return;
        if (!partial) rel = std::fmod(std::atan2(-(y - cy) / b, (x - cx) / a) + kTwoPi, kTwoPi);
        plot(static_cast<int>(roundToLong(x)), static_cast<int>(roundToLong(y)),
             roundToLong(rel * halfPerimeter));
    };
    const double xlo = std::max(std::ceil(cx - a), -m),
                 xhi = std::min(std::floor(cx + a), image_.width() - 1 + m);
    for (double x = xlo; x <= xhi; x += 1) {
        const double t = (x - cx) / a;
        const double d = b * std::sqrt(std::max(0.0, 1 - t * t));
        visit(x, cy - d);
        visit(x, cy + d);
    }
    const double ylo = std::max(std::ceil(cy - b), -m),
                 yhi = std::min(std::floor(cy + b), image_.height() - 1 + m);
    for (double y = ylo; y <= yhi; y += 1) {
        const double t = (y - cy) / b;
        const double d = a * std::sqrt(std::max(0.0, 1 - t * t));
        visit(cx - d, y);
        visit(cx + d, y);
    }
}

void RasterCanvas::ellipse(int left, int top, int right, int bottom) {
    if (image_.empty()) return;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!brush.clear) {
        const double cx = (static_cast<double>(left) + right - 1) / 2.0;
        const double cy = (static_cast<double>(top) + bottom - 1) / 2.0;
        const double a = (static_cast<double>(right) - left - 1) / 2.0;
        const double b = (static_cast<double>(bottom) - top - 1) / 2.0;
        const double ylo = std::max(std::ceil(cy - b), 0.0);
        const double yhi = std::min(std::floor(cy + b), image_.height() - 1.0);
        for (double y = ylo; y <= yhi; y += 1) {
            const double t = b > 0 ? (y - cy) / b : 0;
            const double d = a * std::sqrt(std::max(0.0, 1 - t * t));
            const double xl = std::max(cx - d, -1.0),
                         xr = std::min(cx + d, static_cast<double>(image_.width()));
            fillSpan(static_cast<int>(y), static_cast<int>(roundToLong(xl)),
                     static_cast<int>(roundToLong(xr)), brush.colour);
        }
    }
    curve(left, top, right, bottom, false, 0, 0);
}

void RasterCanvas::arc(int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) {
    const double cx = (static_cast<double>(left) + right - 1) / 2.0;
    const double cy = (static_cast<double>(top) + bottom - 1) / 2.0;
    const double a0 = std::atan2(-(sy - cy), sx - cx);
    const double a1 = std::atan2(-(ey - cy), ex - cx);
    const double span = std::fmod(a1 - a0 + 2 * kTwoPi, kTwoPi);
    curve(left, top, right, bottom, span > 1e-12, a0, span);
}

void RasterCanvas::rectangle(int left, int top, int right, int bottom) {
    if (image_.empty()) return;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;
    if (!brush.clear) {
        const int y0 = std::max(top, 0), y1 = std::min(bottom - 1, image_.height() - 1);
        for (int y = y0; y <= y1; ++y) fillSpan(y, left, right - 1, brush.colour);
    }
    line(left, top, right - 1, top);
    line(right - 1, top, right - 1, bottom - 1);
    line(right - 1, bottom - 1, left, bottom - 1);
    line(left, bottom - 1, left, top);
}

void RasterCanvas::textOut(int x, int y, const std::u16string& text) {
    const int s = glyphScale(font);
    const int advance = 6 * s + (font.bold ? 1 : 0);
    long long penX = x;
    for (char16_t ch : text) {
        if (penX > image_.width() || y > image_.height()) break;
        const std::uint8_t* g = glyphFor(ch);
        if (penX + advance >= 0 && y + 8 * s >= 0) {
            for (int col = 0; col < 5; ++col)
                for (int row = 0; row < 7; ++row) {
                    if (!(g[col] >> row & 1)) continue;
                    for (int by = 0; by < s; ++by)
                        for (int bx = 0; bx < s + (font.bold ? 1 : 0); ++bx)
                            image_.setPixel(static_cast<int>(penX) + col * s + bx, y + row * s + by,
                                            font.colour);
                }
        }
        penX += advance;
    }
}

}  // namespace ravo::measure
