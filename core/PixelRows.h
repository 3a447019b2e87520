// Row conversions between the program's pixel layouts, written so the compiler turns
// them into vector code (plain loops over restrict pointers, sizes in locals): the
// capture path converts whole 1600 x 1200 frames with them.
//
//   BGR    3 bytes a pixel, the layout of Image24
//   BGRX   4 bytes a pixel, B G R X in memory: decoded camera frames, and on
//          little-endian machines QImage::Format_RGB32 (0xFFRRGGBB words)
#pragma once

#include <cstddef>
#include <cstdint>

// A build of a function for AVX2 processors beside the baseline one, picked when the
// program starts: byte shuffles (3-byte pixels) need AVX2's (or SSSE3's) shuffle
// instruction to become vector code, and the baseline x86-64 has neither.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define RAVO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RAVO_VECTOR_CLONES
#endif

namespace ravo::pixels {

// BGRX -> BGR; mirrored writes the row right to left.
void bgrxToBgr(const std::uint8_t* src, std::uint8_t* dst, int width);
void bgrxToBgrMirrored(const std::uint8_t* src, std::uint8_t* dst, int width);
// BGR -> BGRX words with the X byte 0xFF (QImage::Format_RGB32).
void bgrToBgrx(const std::uint8_t* src, std::uint32_t* dst, int width);

// Column sums of rows of bytes (a box reduction's first pass): sums[i] = row[i], then
// sums[i] += row[i] for each further row. The caller keeps the sums within 16 bits.
void startByteSums(std::uint16_t* sums, const std::uint8_t* row, std::size_t count);
void addByteSums(std::uint16_t* sums, const std::uint8_t* row, std::size_t count);
// The second pass: each of `groups` runs of `group` BGR pixels of such sums (over `rows`
// rows) to its average pixel, each channel (total + n / 2) / n with n = group x rows.
void averagePixelGroups(const std::uint16_t* sums, std::uint8_t* out, int groups, int group,
                        int rows);

}  // namespace ravo::pixels
