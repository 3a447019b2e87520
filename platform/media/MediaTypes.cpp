/*
 * Converts and flips the media layer's pictures: a BGRx Frame becomes a 24-bit Image24 with the
 * flip done during the copy, single pixels are read as colours, an OwnedFrame allocates zeroed
 * BGRx rows, and applyFlip flips an Image24 in place. Flip modes: 0 mirrors, 2 turns upside down,
 * 1 does both (a 180-degree turn), any other value neither.
 */
#include "platform/media/MediaTypes.h"

#include "core/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace ravo::media {

QString VideoFormat::describe() const {
    return QStringLiteral("%1 %2x%3").arg(fourcc).arg(width).arg(height);
}

Image24 Frame::toImage24(int flipMode) const {
    Image24 out(width_, height_);
    if (out.empty() || !data_) return out;
    // The flip is done while converting, so the picture is written once.
    const bool mirror = flipMode == 0 || flipMode == 1;
    const bool upside = flipMode == 1 || flipMode == 2;
    const int w = width_, h = height_;
    const std::size_t stride = static_cast<std::size_t>(stride_);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = data_ + static_cast<std::size_t>(y) * stride;
        // Upside down writes source row y to row h-1-y: with h = 4, row 0 goes to row 3.
        std::uint8_t* d = out.row(upside ? h - 1 - y : y);
        if (mirror)
            pixels::bgrxToBgrMirrored(s, d, w);
        else
            pixels::bgrxToBgr(s, d, w);
    }
    return out;
}

Colour Frame::pixel(int x, int y) const {
    if (!data_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Bytes lie B, G, R, X in memory; they are passed red, green, blue.
    const std::uint8_t* p = data_ + static_cast<std::size_t>(y) * stride_ + x * 4;
    return makeColour(p[2], p[1], p[0]);
}

OwnedFrame::OwnedFrame(int width, int height, std::uint64_t number) {
    // Negative sizes become 0, so the storage size never goes negative.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    stride_ = width_ * 4;
    storage_.assign(static_cast<std::size_t>(stride_) * height_, 0);
    data_ = storage_.data();
    number_ = number;
}

void applyFlip(Image24& image, int flipMode) {
    if (image.empty()) return;
    const int w = image.width(), h = image.height();
    const bool mirror = flipMode == 0 || flipMode == 1;
    const bool upside = flipMode == 1 || flipMode == 2;
    if (mirror) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* r = image.row(y);
            // Swaps pixels from both ends towards the middle; the middle pixel of an odd width
            // stays.
            for (int a = 0, b = w - 1; a < b; ++a, --b) {
                std::swap(r[a * 3], r[b * 3]);
                std::swap(r[a * 3 + 1], r[b * 3 + 1]);
                std::swap(r[a * 3 + 2], r[b * 3 + 2]);
            }
        }
    }
    if (upside) {
        std::vector<std::uint8_t> tmp(image.stride());
        for (int a = 0, b = h - 1; a < b; ++a, --b) {
            std::memcpy(tmp.data(), image.row(a), tmp.size());
            std::memcpy(image.row(a), image.row(b), tmp.size());
            std::memcpy(image.row(b), tmp.data(), tmp.size());
        }
    }
}

}  // namespace ravo::media
