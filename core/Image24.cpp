/*
 * Sizes, fills and reads pixels in Image24's padded BGR buffer. resize zeroes the whole buffer,
 * while reshape keeps memory of the same byte count unzeroed and clears only each row's padding.
 * Either way, the padding bytes that operator== compares are zero. pixel and setPixel convert
 * between B, G, R bytes and Colour values, and ignore coordinates outside the picture.
 */
#include "core/Image24.h"

#include <cstring>

namespace ravo {

void Image24::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        width_ = height_ = stride_ = 0;
        data_.clear();
        // Releases the memory of an emptied picture rather than keeping its capacity.
        data_.shrink_to_fit();
        return;
    }
    width_ = width;
    height_ = height;
    stride_ = strideFor(width);
    // assign zeroes every byte, padding included.
    data_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
}

void Image24::reshape(int width, int height) {
    if (width <= 0 || height <= 0) {
        resize(width, height);
        return;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(strideFor(width)) * static_cast<std::size_t>(height);
    // Only the byte count matters: 4x6 and 8x3 both come to 72 bytes (strides 12 and 24), so one
    // keeps the other's memory.
    if (bytes != data_.size()) {
        // Clearing first means the resize allocates fresh memory without copying the old bytes
        // over.
        data_.clear();
        data_.shrink_to_fit();
        data_.resize(bytes);  // not cleared: the caller writes every pixel
    }
    width_ = width;
    height_ = height;
    stride_ = strideFor(width);
    const std::size_t used = static_cast<std::size_t>(width) * 3;
    // Padding is zeroed on every call, since kept or newly allocated memory may hold anything
    // there.
    if (static_cast<std::size_t>(stride_) > used)
        for (int y = 0; y < height_; ++y) std::memset(row(y) + used, 0, stride_ - used);
}

Colour Image24::pixel(int x, int y) const {
    if (!contains(x, y)) return 0;
    const std::uint8_t* p = row(y) + x * 3;
    return makeColour(p[2], p[1], p[0]);
}

void Image24::setPixel(int x, int y, Colour c) {
    if (!contains(x, y)) return;
    std::uint8_t* p = row(y) + x * 3;
    p[0] = colourBlue(c);
    p[1] = colourGreen(c);
    p[2] = colourRed(c);
}

void Image24::fill(Colour c) {
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = row(y);
        for (int x = 0; x < width_; ++x, p += 3) {
            p[0] = colourBlue(c);
            p[1] = colourGreen(c);
            p[2] = colourRed(c);
        }
    }
}

}  // namespace ravo
