/*
 * Writes pictures as bottom-up 24-bit BI_RGB BMP files and reads the common uncompressed BMP
 * variants into top-down BGR Image24 pictures. parseHeader validates the file and info headers
 * into a BmpHeader holding size, orientation, depth, masks, and palette and pixel offsets.
 * peekBmpSize stops there, while decodeBmp goes on: it checks that the pixel data fits, loads the
 * palette, derives Channel masks for 16 and 32-bit pixels and converts row by row. writeBmpFile
 * encodes the header of a one-row picture and patches in the real height and sizes. It then hands
 * the header and the picture's own rows to files::writeFileAtomically without building the whole
 * file in memory.
 */
#include "core/BmpFile.h"

#include <array>
#include <cstring>

#include "core/PictureLimits.h"

namespace ravo {

namespace {

// The sizes of the file header and the 40-byte info header, and the compression codes accepted.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Little-endian readers and writers; callers must already have checked that enough bytes exist.
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The common failure exit: it empties the picture so a failed decode leaves no stale pixels,
// stores the reason if asked, and returns false so callers can return it directly.
bool fail(std::string* error, const char* why, Image24& image) {
    image.clear();
    if (error) *error = why;
    return false;
}

// One colour channel described by a bit mask: where it sits and how to widen it to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Finds the lowest set bit, then counts the run of set bits from it; mask 0x03E0 gives shift 5
    // and bits 5. Bits above a gap in the mask are not counted. A zero mask gives a channel that
    // always reads 0.
    static Channel from(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (!mask) return c;
        while (!((mask >> c.shift) & 1u)) ++c.shift;
        while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u)) ++c.bits;
        return c;
    }
    std::uint8_t value(std::uint32_t pixel) const {
        if (!bits) return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        // A channel of more than 8 bits keeps its top 8; a narrower one scales to 0-255 with
        // rounding: 5 bits with v 16 gives (16*255 + 15) / 31 = 132.
        if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
        const std::uint32_t max = (1u << bits) - 1;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// Header fields after validation.
struct BmpHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    // Byte offsets from the start of the file; pixelOffset may still lie past the data, which
    // decodeBmp checks.
    std::size_t paletteOffset = 0;
    // 3 bytes for core headers, 4 (B, G, R, reserved) for the others.
    int paletteEntrySize = 4;
    std::size_t pixelOffset = 0;
};

bool parseHeader(const std::uint8_t* data, std::size_t size, BmpHeader& h, const char** why) {
    // 26 bytes cover the file header plus a 12-byte core header, the smallest form accepted;
    // larger headers are bounds-checked below.
    if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') {
        *why = "not a BMP file";
        return false;
    }
    // bfOffBits, at byte 10 of the file header.
    const std::uint32_t offBits = le32(data + 10);
    h.headerSize = le32(data + kFileHeaderSize);
    const std::uint8_t* ih = data + kFileHeaderSize;
    if (h.headerSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
        // Core sizes are unsigned 16-bit, so this form has no top-down variant.
        h.width = le16(ih + 4);
        h.height = le16(ih + 6);
        if (le16(ih + 8) != 1) {
            *why = "corrupt BMP header";
            return false;
        }
        h.bitCount = le16(ih + 10);
        h.paletteEntrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 124) {
        if (size < kFileHeaderSize + h.headerSize) {
            *why = "truncated BMP header";
            return false;
        }
        h.width = static_cast<std::int32_t>(le32(ih + 4));
        const std::int32_t rawHeight = static_cast<std::int32_t>(le32(ih + 8));
        h.topDown = rawHeight < 0;
        // A negative height means top-down rows; widening to 64 bits before negating keeps
        // INT32_MIN from overflowing.
        h.height = h.topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
        // The plane count must be 1.
        if (le16(ih + 12) != 1) {
            *why = "corrupt BMP header";
            return false;
        }
        h.bitCount = le16(ih + 14);
        h.compression = le32(ih + 16);
        h.colorsUsed = le32(ih + 32);
        if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
            // Masks follow a 40-byte header, or are part of a V2+ header.
            const std::size_t at = kFileHeaderSize + 40;
            // The masks sit at byte 40 of the info header whether they follow a 40-byte header or
            // lie inside a larger one, so one read covers both.
            if (size < at + 12) {
                *why = "truncated BMP header";
                return false;
            }
            for (int i = 0; i < 3; ++i) h.masks[i] = le32(data + at + 4 * i);
        }
    } else {
        *why = "unsupported BMP header";
        return false;
    }

    // Checked after both header forms have set compression; a core header leaves it BI_RGB.
    if (h.compression != kBiRgb && h.compression != kBiBitfields &&
        h.compression != kBiAlphaBitfields) {
        *why = "compressed BMP files are not supported";
        return false;
    }
    switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
            // Bit-field compression is accepted only with 16 and 32-bit pixels.
            if (h.compression != kBiRgb) {
                *why = "corrupt BMP header";
                return false;
            }
            break;
        case 16:
        case 32:
            break;
        default:
            *why = "unsupported BMP bit depth";
            return false;
    }
    // Checked before any buffer size is derived from width and height.
    if (!pictureSizeAllowed(h.width, h.height)) {
        *why = "BMP picture size out of range";
        return false;
    }

    // The palette follows the info header; after a 40-byte header with bit fields it follows the
    // masks, 12 bytes or 16 with an alpha mask.
    h.paletteOffset = kFileHeaderSize + h.headerSize;
    if (h.headerSize == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields))
        h.paletteOffset += h.compression == kBiAlphaBitfields ? 16 : 12;
    std::size_t paletteBytes = 0;
    if (h.bitCount > 8) {
        h.colorsUsed = 0;  // a colour table of a true-colour file is only a hint; not used
    } else {
        // With 4 bits there are 16 entries at most: a biClrUsed of 0 means the full table, and a
        // larger one is cut to 16. This also keeps the 256-entry palette array in decodeBmp in
        // range.
        const std::uint32_t maxColours = 1u << h.bitCount;
        std::uint32_t colours = h.colorsUsed ? h.colorsUsed : maxColours;
        if (colours > maxColours) colours = maxColours;
        h.colorsUsed = colours;
        paletteBytes = static_cast<std::size_t>(colours) * h.paletteEntrySize;
        if (h.paletteOffset + paletteBytes > size) {
            *why = "truncated BMP palette";
            return false;
        }
    }
    // Some writers leave the pixel offset at 0; the pixels then follow the palette.
    const std::size_t minOffset = h.paletteOffset + paletteBytes;
    // An offset pointing inside the headers is treated as unset, and the pixels are taken to
    // follow the palette.
    h.pixelOffset = offBits >= kFileHeaderSize + h.headerSize ? offBits : minOffset;
    return true;
}

}  // namespace

// A 54-byte header followed by the rows. It fails with empty output for an empty picture or a file
// over 4 GiB, which the 32-bit size field cannot hold.
bool encodeBmp(const Image24& image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (image.empty()) return false;
    const std::size_t stride = static_cast<std::size_t>(image.stride());
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(image.height());
    const std::size_t total = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    if (total > 0xFFFFFFFFull) return false;
    out.assign(total, 0);
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<std::uint32_t>(total));
    put32(p + 10, kFileHeaderSize + kInfoHeaderSize);
    std::uint8_t* ih = p + kFileHeaderSize;
    put32(ih + 0, kInfoHeaderSize);
    put32(ih + 4, static_cast<std::uint32_t>(image.width()));
    put32(ih + 8, static_cast<std::uint32_t>(image.height()));  // positive: bottom-up
    put16(ih + 12, 1);
    put16(ih + 14, 24);
    put32(ih + 16, kBiRgb);
    // biSizeImage; the resolution and palette count fields stay zero from assign.
    put32(ih + 20, static_cast<std::uint32_t>(pixelBytes));
    // Image24 rows already have the BMP layout (BGR, padded to 4 bytes); only the order flips.
    std::uint8_t* dst = ih + kInfoHeaderSize;
    // Output row 0 is the picture's last row.
    for (int y = image.height() - 1; y >= 0; --y, dst += stride)
        std::memcpy(dst, image.row(y), stride);
    return true;
}

// Runs the full header validation, so any size it reports has passed decodeBmp's header checks;
// the pixel data is not looked at.
bool peekBmpSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    BmpHeader h;
    const char* why = nullptr;
    if (!parseHeader(data, size, h, &why)) return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return true;
}

bool decodeBmp(const std::uint8_t* data, std::size_t size, Image24& image, std::string* error) {
    BmpHeader h;
    const char* why = nullptr;
    // A null data pointer skips parsing, so why stays null and the reason given is "no data".
    if (!data || !parseHeader(data, size, h, &why))
        return fail(error, why ? why : "no data", image);

    // Rows are padded to 4 bytes: width 5 at 4 bits is 20 bits, and (20 + 31) / 32 * 4 gives 4
    // bytes. The product is computed in 64 bits, since width is 64-bit here.
    const std::size_t srcStride = static_cast<std::size_t>(((h.width * h.bitCount + 31) / 32) * 4);
    const std::size_t needed = srcStride * static_cast<std::size_t>(h.height);
    // Written as a subtraction so a large needed value cannot wrap the comparison.
    if (h.pixelOffset > size || size - h.pixelOffset < needed)
        return fail(error, "truncated BMP pixel data", image);

    std::array<std::uint8_t, 256 * 3> palette{};  // B, G, R per entry; unused entries black
    // colorsUsed is at most 1 << bitCount, never over 256, and parseHeader checked that its bytes
    // lie in the file, so both the reads and the array writes stay in range.
    for (std::uint32_t i = 0; i < h.colorsUsed; ++i) {
        const std::uint8_t* e = data + h.paletteOffset + i * h.paletteEntrySize;
        palette[i * 3 + 0] = e[0];
        palette[i * 3 + 1] = e[1];
        palette[i * 3 + 2] = e[2];
    }
    Channel red, green, blue;
    if (h.bitCount == 16 || h.bitCount == 32) {
        std::uint32_t r = h.masks[0], g = h.masks[1], b = h.masks[2];
        // BI_RGB 16 and 32-bit pixels, and bit fields whose masks are all zero, use the default
        // 5-5-5 and 8-8-8 layouts.
        if (h.compression == kBiRgb || (!r && !g && !b)) {
            if (h.bitCount == 16) {
                r = 0x7C00;
                g = 0x03E0;
                b = 0x001F;
            } else {
                r = 0x00FF0000;
                g = 0x0000FF00;
                b = 0x000000FF;
            }
        }
        red = Channel::from(r);
        green = Channel::from(g);
        blue = Channel::from(b);
    }

    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(h.height);
    image.resize(width, height);
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the picture's last row first.
        const int fileRow = h.topDown ? y : height - 1 - y;
        const std::uint8_t* src =
            data + h.pixelOffset + static_cast<std::size_t>(fileRow) * srcStride;
        std::uint8_t* dst = image.row(y);
        switch (h.bitCount) {
            case 24:
                // 24-bit rows already have the B, G, R order of Image24.
                std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
                break;
            case 32:
                for (int x = 0; x < width; ++x, src += 4, dst += 3) {
                    const std::uint32_t px = le32(src);
                    dst[0] = blue.value(px);
                    dst[1] = green.value(px);
                    dst[2] = red.value(px);
                }
                break;
            case 16:
                for (int x = 0; x < width; ++x, src += 2, dst += 3) {
                    const std::uint32_t px = le16(src);
                    dst[0] = blue.value(px);
                    dst[1] = green.value(px);
                    dst[2] = red.value(px);
                }
                break;
            default: {  // 1, 4, 8: palette indexes, most significant bits first
                const int bits = h.bitCount;
                const int perByte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (int x = 0; x < width; ++x, dst += 3) {
                    const std::uint8_t byte = src[x / perByte];
                    // Each index sits from the top of its byte: with 4 bits and x = 3, the byte is
                    // 1 and the shift is 8 - 4*2 = 0, the low nibble.
                    const int shift = 8 - bits * (x % perByte + 1);
                    const unsigned index = (byte >> shift) & mask;
                    const std::uint8_t* e = &palette[index * 3];
                    dst[0] = e[0];
                    dst[1] = e[1];
                    dst[2] = e[2];
                }
            }
        }
    }
    return true;
}

bool writeBmpFile(const std::string& path, const Image24& image, files::ExistingFile existing,
                  std::string* error, files::Durability durability) {
    // The headers of a one-row picture of the same width, with the real height and sizes.
    Image24 headerOnly(image.width(), 1);
    std::vector<std::uint8_t> header;
    // An empty picture is refused before encoding, so its reason is the one reported.
    if (image.empty() || !encodeBmp(headerOnly, header)) {
        if (error) *error = "empty picture";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(image.stride());
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(image.height());
    const std::size_t total = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    if (total > 0xFFFFFFFFull) {
        if (error) *error = "picture too large for BMP";
        return false;
    }
    // Only the 54 header bytes are kept; the pixel bytes of the one-row picture are dropped.
    header.resize(kFileHeaderSize + kInfoHeaderSize);
    // The file size, the height and the image size are the only header fields that depend on the
    // height.
    put32(header.data() + 2, static_cast<std::uint32_t>(total));
    put32(header.data() + kFileHeaderSize + 8, static_cast<std::uint32_t>(image.height()));
    put32(header.data() + kFileHeaderSize + 20, static_cast<std::uint32_t>(pixelBytes));
    // Bottom-up: the last row first.
    std::vector<files::ByteSpan> pieces;
    pieces.reserve(static_cast<std::size_t>(image.height()) + 1);
    pieces.push_back({header.data(), header.size()});
    // Each row goes out with its full stride, padding included, which is the BMP row padding.
    for (int y = image.height() - 1; y >= 0; --y) pieces.push_back({image.row(y), stride});
    return files::writeFileAtomically(path, pieces, existing, error, nullptr, durability);
}

bool readBmpFile(const std::string& path, Image24& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // Reading is capped at kMaxPictureFileBytes; decodeBmp clears the picture itself on its own
    // failures.
    if (!files::readWholeFile(path, bytes, kMaxPictureFileBytes, error)) {
        image.clear();
        return false;
    }
    return decodeBmp(bytes.data(), bytes.size(), image, error);
}

}  // namespace ravo
