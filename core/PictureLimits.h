// Size limits every picture decoder of the program applies before it
// allocates pixels, so a corrupt or hostile header cannot ask for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravo {

constexpr int kMaxPictureSide = 32768;                   // pixels, either axis
constexpr std::int64_t kMaxPicturePixels = 100'000'000;  // width x height
constexpr std::size_t kMaxPictureFileBytes = 1u << 30;   // 1 GiB on disk

constexpr bool pictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace ravo
