// Image24: the toolkit-free picture type of the program.
//
// Pixels are 24-bit, top-down rows of B, G, R bytes. Each row is padded to a
// multiple of 4 bytes, which is both what a BMP file stores and what a QImage
// view in Format_BGR888 needs, so the UI layer can wrap the buffer without a
// copy. Colours handed in and out are 0x00BBGGRR values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ravo {

// Bytes that a vector's resize() leaves as they are rather than zeroing: memory a whole
// picture is written into next is not written twice.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr std::uint8_t colourRed(Colour c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t colourGreen(Colour c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t colourBlue(Colour c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}
constexpr Colour makeColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

class Image24 {
public:
    Image24() = default;
    Image24(int width, int height) { resize(width, height); }

    static int strideFor(int width) { return (width * 3 + 3) & ~3; }

    // Reallocates to width x height (contents black). Negative or zero sizes give an empty image.
    void resize(int width, int height);
    void clear() { resize(0, 0); }
    // Gives the picture width x height for a caller that writes every pixel next: memory
    // of the right byte size is kept as it is, other sizes reallocate; neither is cleared
    // (a row's padding after its pixels is zero all the same).
    void reshape(int width, int height);

    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    std::size_t byteSize() const { return data_.size(); }

    std::uint8_t* bits() { return data_.data(); }
    const std::uint8_t* bits() const { return data_.data(); }
    std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* row(int y) const {
        return data_.data() + static_cast<std::size_t>(y) * stride_;
    }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Reads and writes one pixel; outside the picture reads give 0 and writes do nothing.
    Colour pixel(int x, int y) const;
    void setPixel(int x, int y, Colour c);
    void fill(Colour c);

    bool operator==(const Image24& o) const {
        return width_ == o.width_ && height_ == o.height_ && data_ == o.data_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> data_;
};

// Rows of a picture held elsewhere: B G R (3 bytes a pixel, as an Image24) or B G R X
// (4 bytes, the X byte unused, as a toolkit's RGB32 picture).
struct PictureRows {
    const std::uint8_t* first = nullptr;  // row 0
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    int bytesPerPixel = 3;

    PictureRows() = default;
    PictureRows(const std::uint8_t* rows, std::ptrdiff_t rowStride, int w, int h, int bpp)
        : first(rows), stride(rowStride), width(w), height(h), bytesPerPixel(bpp) {}
    PictureRows(const Image24& picture)  // NOLINT: an Image24 is such rows
        : first(picture.bits()),
          stride(picture.stride()),
          width(picture.width()),
          height(picture.height()) {}
    bool empty() const { return !first || width <= 0 || height <= 0; }
    const std::uint8_t* row(int y) const { return first + std::ptrdiff_t(y) * stride; }
};

}  // namespace ravo
