#include "platform/avi/AviKeyFrames.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace ravo::avi {
namespace {

bool sameCode(const unsigned char* code, const char* name) {
    if (!code) return false;
    for (int i = 0; i < 4; ++i)
        if (std::toupper(code[i]) != std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool anyOf(const unsigned char* code, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (sameCode(code, n)) return true;
    return false;
}

KeyFrameRule::Kind kindOf(const unsigned char* code) {
    using Kind = KeyFrameRule::Kind;
    if (!code) return Kind::Unknown;
    static const unsigned char zero[4] = {0, 0, 0, 0};
    if (std::memcmp(code, zero, 4) == 0) return Kind::IntraOnly;  // plain RGB rows
    // Every frame a whole picture: uncompressed rows in any layout, JPEG and lossless
    // intra codes, DV.
    if (anyOf(code,
              {"DIB ", "RGB ", "RAW ", "YUY2", "YUYV", "UYVY", "YVYU", "I420", "IYUV", "YV12",
               "NV12", "Y800", "Y8  ", "GREY", "v210", "MJPG", "JPEG", "AVRN", "DMB1", "LJPG",
               "MJLS", "PNG ", "MPNG", "HFYU", "FFVH", "MAGY", "ULRG", "ULRA", "ULY0", "ULY2",
               "ULY4", "ULH0", "ULH2", "ULH4", "DVSD", "DV25", "DV50", "DVHD", "CDVC", "DVH1"}))
        return Kind::IntraOnly;
    if (anyOf(code, {"FMP4", "DIVX", "DX50", "XVID", "MP4V", "M4S2", "MP4S", "3IV2", "DIV5", "DIV6",
                     "DM4V", "BLZ0"}))
        return Kind::Mpeg4Part2;
    if (anyOf(code, {"MP42", "MP43", "DIV3", "DIV4", "WMV1"})) return Kind::MsMpeg4;
    if (sameCode(code, "WMV2")) return Kind::Wmv2;
    if (anyOf(code, {"H263", "U263", "M263", "S263", "X263", "L263"})) return Kind::H263;
    if (anyOf(code, {"H264", "X264", "AVC1", "DAVC", "VSSH"})) return Kind::H264;
    if (anyOf(code, {"MPEG", "MPG1", "MPG2", "PIM1", "MP2V", "MPGV", "MMES"})) return Kind::Mpeg12;
    if (sameCode(code, "VP80")) return Kind::Vp8;
    return Kind::Unknown;
}

// Reads bits from most significant first.
struct Bits {
    const std::uint8_t* p;
    std::size_t size;
    std::size_t at = 0;  // in bits
    bool has(std::size_t n) const { return at + n <= size * 8; }
    unsigned get(std::size_t n) {
        unsigned v = 0;
        for (std::size_t i = 0; i < n; ++i, ++at) v = (v << 1) | ((p[at / 8] >> (7 - at % 8)) & 1u);
        return v;
    }
};

// The offset just after the first start code 00 00 01 <code> (any code when code < 0).
std::size_t afterStartCode(const std::uint8_t* p, std::size_t size, int code,
                           std::size_t from = 0) {
    for (std::size_t i = from; i + 3 < size; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && (code < 0 || p[i + 3] == code))
            return i + 4;
    return 0;
}

}  // namespace

KeyFrameRule::KeyFrameRule(const unsigned char* handler, const unsigned char* compression) {
    // The format's compression code names the bitstream; the handler is a second opinion
    // (some writers leave one of them empty or generic).
    kind_ = kindOf(compression);
    if (kind_ == Kind::Unknown) kind_ = kindOf(handler);
}

std::size_t KeyFrameRule::headBytes() const {
    switch (kind_) {
        case Kind::IntraOnly:
        case Kind::Unknown:
            return 0;
        case Kind::MsMpeg4:
        case Kind::Wmv2:
        case Kind::Vp8:
        case Kind::H263:
            return 16;
        case Kind::Mpeg4Part2:
        case Kind::Mpeg12:
            return 512;
        case Kind::H264:
            return kHeadBytes;
    }
    return kHeadBytes;
}

bool KeyFrameRule::isKeyFrame(const std::uint8_t* head, std::size_t size, bool first) const {
    // Decided by the code alone: every frame a whole picture, or a code not understood
    // here, whose first frame alone is flagged.
    if (kind_ == Kind::IntraOnly) return true;
    if (kind_ == Kind::Unknown) return first;
    if (size == 0) return false;
    switch (kind_) {
        case Kind::Mpeg4Part2: {
            // The first video object plane's coding type: 0 = intra.
            const std::size_t at = afterStartCode(head, size, 0xB6);
            return at != 0 && at < size && (head[at] >> 6) == 0;
        }
        case Kind::MsMpeg4: {
            // The picture header opens with the picture type in 2 bits: 0 = intra.
            return (head[0] >> 6) == 0;
        }
        case Kind::Wmv2:
            // One bit: 0 = intra.
            return (head[0] >> 7) == 0;
        case Kind::H263: {
            // Picture start code (22 bits: 16 zeros, 1, 5 zeros), temporal reference (8), then
            // the picture type: bit 1 "1", bit 2 "0", three flags, the source format (3).
            Bits b{head, size};
            if (!b.has(22 + 8 + 8 + 1) || b.get(17) != 1 || b.get(5) != 0) return false;
            b.get(8);
            if (b.get(2) != 2) return false;
            b.get(3);
            const unsigned format = b.get(3);
            if (format != 7) return b.get(1) == 0;  // picture coding type: 0 = intra
            // Extended type: the update flag (3 bits), optional part (18 bits) when it is 1,
            // then the picture type in 3 bits: 0 = intra.
            if (!b.has(3)) return false;
            const unsigned ufep = b.get(3);
            if (ufep == 1) {
                if (!b.has(18)) return false;
                b.get(18);
            } else if (ufep != 0) {
                return false;
            }
            return b.has(3) && b.get(3) == 0;
        }
        case Kind::H264: {
            // Annex B units: an IDR slice (type 5) before any other slice.
            for (std::size_t at = afterStartCode(head, size, -1); at != 0 && at < size;
                 at = afterStartCode(head, size, -1, at)) {
                const int nal = head[at - 1] & 0x1F;
                if (nal == 5) return true;
                if (nal == 1) return false;
            }
            return false;
        }
        case Kind::Mpeg12: {
            // Picture header: temporal reference (10 bits), coding type (3 bits): 1 = intra.
            const std::size_t at = afterStartCode(head, size, 0x00);
            if (at == 0 || at + 2 > size) return false;
            return ((head[at + 1] >> 3) & 7) == 1;
        }
        case Kind::Vp8:
            // The frame tag's lowest bit: 0 = key frame.
            return (head[0] & 1) == 0;
        case Kind::IntraOnly:
        case Kind::Unknown:
            break;
    }
    return first;
}

}  // namespace ravo::avi
