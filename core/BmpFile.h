// BMP picture files (used by the stills, the media stand-ins and the tools alike).
//
// Writing always produces the classic form every viewer reads: a 14-byte file
// header, a 40-byte info header, BI_RGB, 24 bits per pixel, rows bottom-up and
// padded to 4 bytes. Reading accepts what users commonly have: 1, 4 and 8-bit
// palette pictures, 16-bit (5-5-5 or bit-field masks), 24-bit and 32-bit
// (plain or bit-field masks), bottom-up or top-down, with the core, info and
// V2-V5 headers. Compressed (RLE, embedded PNG/JPEG) files, corrupt headers,
// truncated pixel data and absurd sizes are refused with a reason; nothing
// here crashes or reads past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Image24.h"

namespace ravo {

using ravo::Image24;  // the picture type of the whole program, also reachable from here

// Encodes a non-empty picture as a 24-bit BMP into out. False for an empty picture.
bool encodeBmp(const Image24& image, std::vector<std::uint8_t>& out);

// Decodes BMP bytes into image (24-bit, top-down). On failure image is
// left empty and error (optional) says why.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Image24& image,
               std::string* error = nullptr);

// Reads the width and height from a BMP header without decoding the pixels.
bool peekBmpSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// Writes image as a 24-bit BMP through a temporary file (see AtomicFile.h). The rows go
// to the file straight from the picture (Image24 rows have the BMP row layout).
bool writeBmpFile(const std::string& path, const Image24& image,
                  files::ExistingFile existing = files::ExistingFile::Replace,
                  std::string* error = nullptr,
                  files::Durability durability = files::Durability::Now);

// Reads a BMP file; false (image empty, reason in error) for any fault.
bool readBmpFile(const std::string& path, Image24& image, std::string* error = nullptr);

}  // namespace ravo
