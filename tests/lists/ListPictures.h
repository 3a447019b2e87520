// A small picture whose pixels differ with their place and with seed, so two pictures
// listed or saved by the tests can be told apart.
#pragma once

#include <cstdint>

#include "core/Image24.h"

namespace lists_test {

inline ravo::Image24 pattern(int w, int h, int seed) {
    ravo::Image24 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         ravo::makeColour(static_cast<std::uint8_t>(x * 7 + seed),
                                          static_cast<std::uint8_t>(y * 5 + seed * 3),
                                          static_cast<std::uint8_t>(seed * 40)));
    return img;
}

}  // namespace lists_test
