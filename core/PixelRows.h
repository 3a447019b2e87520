// Row conversions between the program's pixel layouts, written so the compiler turns
// them into vector code (plain loops over restrict pointers, sizes in locals): the
// capture path converts whole 1600 x 1200 frames with them.
//
//   BGR    3 bytes a pixel, the layout of Image24
//   BGRX   4 bytes a pixel, B G R X in memory: decoded camera frames, and on
//          little-endian machines QImage::Format_RGB32 (0xFFRRGGBB words)
#pragma once

#include <cstdint>

namespace ravo::pixels {

// BGRX -> BGR; mirrored writes the row right to left.
void bgrxToBgr(const std::uint8_t* src, std::uint8_t* dst, int width);
void bgrxToBgrMirrored(const std::uint8_t* src, std::uint8_t* dst, int width);
// BGR -> BGRX words with the X byte 0xFF (QImage::Format_RGB32).
void bgrToBgrx(const std::uint8_t* src, std::uint32_t* dst, int width);

}  // namespace ravo::pixels
