#include "stills/core/FilterImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace ravo::stills {

namespace {

// The gray value is defined by extended-precision arithmetic: each product is exact
// in a 64-bit mantissa and only the two additions round. That is slow per pixel, so
// the value is first found exactly in fixed point (the weights are binary fractions
// whose last bit is 2^-56, so 2^56 times each is an integer); only when the exact sum
// lies within 2^-44 of a whole number, where the two roundings could decide the
// truncation, is the extended-precision sum formed itself.
struct GrayWeights {
    std::array<long double, 256> red{}, green{}, blue{};
    std::array<std::uint64_t, 256> redFixed{}, greenFixed{}, blueFixed{};
    GrayWeights() {
        const long double scale = 72057594037927936.0L;  // 2^56
        for (int v = 0; v < 256; ++v) {
            red[v] = static_cast<long double>(v) * static_cast<long double>(0.299);
            green[v] = static_cast<long double>(v) * static_cast<long double>(0.587);
            blue[v] = static_cast<long double>(v) * static_cast<long double>(0.114);
            redFixed[v] = static_cast<std::uint64_t>(v) *
                          static_cast<std::uint64_t>(static_cast<long double>(0.299) * scale);
            greenFixed[v] = static_cast<std::uint64_t>(v) *
                            static_cast<std::uint64_t>(static_cast<long double>(0.587) * scale);
            blueFixed[v] = static_cast<std::uint64_t>(v) *
                           static_cast<std::uint64_t>(static_cast<long double>(0.114) * scale);
        }
    }
    std::uint8_t gray(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
        const unsigned __int128 sum =
            static_cast<unsigned __int128>(redFixed[r]) + greenFixed[g] + blueFixed[b];
        const auto fraction = static_cast<std::uint64_t>(sum) & ((std::uint64_t{1} << 56) - 1);
        constexpr std::uint64_t margin = std::uint64_t{1} << 12;
        if (fraction > margin && fraction < (std::uint64_t{1} << 56) - margin)
            return static_cast<std::uint8_t>(sum >> 56);
        return static_cast<std::uint8_t>(red[r] + green[g] + blue[b]);
    }
};
const GrayWeights& weights() {
    static const GrayWeights w;
    return w;
}

std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The gray picture: g in all three channels.
Image24 grayPicture(const Image24& source) {
    const GrayWeights& w = weights();
    Image24 out(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < source.width(); ++x, s += 3, d += 3) {
            d[0] = d[1] = d[2] = w.gray(s[2], s[1], s[0]);
        }
    }
    return out;
}

// centreWeight x centre minus the eight wrapped neighbours, on the first byte of the
// gray picture (all three bytes of a gray pixel are equal), written to all channels.
Image24 neighbourFilter(const Image24& gray, int centreWeight) {
    const int w = gray.width();
    const int h = gray.height();
    Image24 out(w, h);
    std::vector<int> left(w), right(w);
    for (int x = 0; x < w; ++x) {
        left[x] = 3 * (x == 0 ? w - 1 : x - 1);
        right[x] = 3 * (x == w - 1 ? 0 : x + 1);
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* up = gray.row(y == 0 ? h - 1 : y - 1);
        const std::uint8_t* mid = gray.row(y);
        const std::uint8_t* down = gray.row(y == h - 1 ? 0 : y + 1);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < w; ++x, d += 3) {
            const int c = 3 * x, l = left[x], r = right[x];
            const int around =
                up[l] + up[c] + up[r] + mid[l] + mid[r] + down[l] + down[c] + down[r];
            d[0] = d[1] = d[2] = clampByte(centreWeight * mid[c] - around);
        }
    }
    return out;
}

}  // namespace

std::uint8_t grayValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return weights().gray(red, green, blue);
}

Image24 applyImageFilter(int filter, int level, const Image24& source) {
    if (source.empty()) return Image24();
    switch (filter) {
        case GrayLevelFilter:
            return grayPicture(source);
        case ComplementFilter: {
            Image24 out(source.width(), source.height());
            std::array<std::uint8_t, 256> table{};
            for (int c = 0; c < 256; ++c) table[c] = clampByte(std::abs(255 - level - c));
            for (int y = 0; y < source.height(); ++y) {
                const std::uint8_t* s = source.row(y);
                std::uint8_t* d = out.row(y);
                for (int i = 0; i < source.width() * 3; ++i) d[i] = table[s[i]];
            }
            return out;
        }
        case BinaryFilter: {
            Image24 out = grayPicture(source);
            for (int y = 0; y < out.height(); ++y) {
                std::uint8_t* d = out.row(y);
                for (int i = 0; i < out.width() * 3; ++i) d[i] = d[i] > level ? 255 : 0;
            }
            return out;
        }
        case EdgeDetectionFilter:
            return neighbourFilter(grayPicture(source), 8);
        case HightPassFilter:
            return neighbourFilter(grayPicture(source), 9);
        default:
            return source;
    }
}

}  // namespace ravo::stills
