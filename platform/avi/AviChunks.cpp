/*
 * Reads the header of an AVI file to find its first video stream. RiffBytes gives bounds-checked
 * reads from either a memory buffer or a file descriptor. RiffWalk steps through the chunks in a
 * byte range, and into() narrows a walk to the contents of one list. readAviHead checks the RIFF
 * "AVI " signature, uses walkAviHead to find the first hdrl list and the movi list, and copies
 * hdrl into memory. findVideoStream then walks that copy for the video stream's header and format.
 */
#include "platform/avi/AviChunks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ravo::avi {
namespace {

// A header list larger than this is no header list a writer made: it is not read.
constexpr std::uint32_t kMaxHeaderList = 1u << 20;

// The first stream list whose stream header says "vids" and whose format holds a picture's
// size. A stream list's last stream header and last format count, as for players.
AviVideoStream findVideoStream(const std::vector<unsigned char>& headerList, std::size_t& list) {
    // The copy begins with the 8-byte chunk header and the 4-byte "hdrl" type, so the stream lists
    // start at offset 12.
    const RiffBytes bytes(headerList.data(), headerList.size());
    RiffWalk streams(bytes, 12, headerList.size());
    int number = -1;
    for (RiffChunk strl; streams.nextWhole(strl);) {
        if (!strl.isList("strl") || strl.size < 4) continue;
        // Every stream list is counted, video or not, so number is the stream's index as frame
        // chunk ids spell it.
        ++number;
        const unsigned char* strh = nullptr;
        const unsigned char* strf = nullptr;
        RiffWalk parts = streams.into(strl);
        for (RiffChunk c; parts.nextWhole(c);) {
            if (c.is("strh") && c.size >= 36) strh = headerList.data() + c.data();
            // A format too short to hold a picture's size is passed over.
            if (c.is("strf") && c.size >= 20) strf = headerList.data() + c.data();
        }
        if (!strh || !strf || !isFourcc(strh, "vids")) continue;
        AviVideoStream v;
        if (number > 99) return v;  // chunk ids have two digits for the stream
        v.number = number;
        // Fields sit at fixed offsets. The stream header has the handler at 4 and scale, rate,
        // start and length at 20 to 32. The format has width at 4, height at 8, bit count at 14
        // and compression at 16.
        std::memcpy(v.handler, strh + 4, 4);
        v.scale = le32(strh + 20);
        v.rate = le32(strh + 24);
        v.start = le32(strh + 28);
        v.length = le32(strh + 32);
        v.width = static_cast<std::int32_t>(le32(strf + 4));
        v.height = static_cast<std::int32_t>(le32(strf + 8));
        v.bitCount = le16(strf + 14);
        std::memcpy(v.compression, strf + 16, 4);
        // list receives the stream list's offset within the header copy, and only when a stream is
        // returned.
        list = strl.at;
        return v;
    }
    return {};
}

}  // namespace

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
bool isFourcc(const unsigned char* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

bool RiffBytes::read(std::uint64_t at, void* out, std::size_t n) const {
    // The subtraction keeps at + n from overflowing: with size 100, at 90 and n 20, the read fails
    // because 20 > 10.
    if (at > size_ || n > size_ - at) return false;
    if (data_) {
        if (n > 0) std::memcpy(out, data_ + at, n);
        return true;
    }
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        // pread may return fewer bytes than asked, so the loop continues from where it stopped. It
        // retries on EINTR and fails on end of file (0) or any other error.
        const ssize_t got = ::pread(fd_, p, n, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        at += std::uint64_t(got);
        n -= std::size_t(got);
    }
    return true;
}

RiffWalk::RiffWalk(const RiffBytes& bytes, std::uint64_t begin, std::uint64_t end)
    : bytes_(bytes), at_(begin), end_(std::min(end, bytes.size())) {}

bool RiffWalk::next(RiffChunk& chunk) {
    unsigned char h[12];
    // at_ > end_ is tested first because end_ - at_ would wrap. A chunk needs its 8-byte id and
    // size inside the range.
    if (at_ > end_ || end_ - at_ < 8 || !bytes_.read(at_, h, 8)) return false;
    chunk = {};
    chunk.at = at_;
    std::memcpy(chunk.id, h, 4);
    chunk.size = le32(h + 4);
    // Only LIST and RIFF chunks carry a four-character type after the size; for other chunks the
    // type stays as reset.
    if (end_ - at_ >= 12 && (isFourcc(h, "LIST") || isFourcc(h, "RIFF")) &&
        bytes_.read(at_ + 8, h + 8, 4))
        std::memcpy(chunk.type, h + 8, 4);
    at_ = chunk.next();
    return true;
}

bool RiffWalk::nextWhole(RiffChunk& chunk) {
    if (!next(chunk)) return false;
    // A chunk whose data runs past the range ends the walk: at_ moves to end_, so every later next
    // fails.
    if (chunk.dataEnd() <= end_) return true;
    at_ = end_;
    return false;
}

RiffWalk RiffWalk::into(const RiffChunk& list) const {
    RiffWalk inner = *this;
    // Skips the list's 8-byte header and 4-byte type. The end is clamped so that an inner walk
    // never passes the outer range.
    inner.at_ = list.at + 12;
    inner.end_ = std::min(list.dataEnd(), end_);
    return inner;
}

bool isFrameChunk(const unsigned char* id, int stream) {
    // For example, stream 7 matches "07dc" or "07db".
    return stream >= 0 && stream <= 99 && id[0] == '0' + stream / 10 &&
           id[1] == '0' + stream % 10 && id[2] == 'd' && (id[3] == 'c' || id[3] == 'b');
}

bool isAviRiff(const RiffBytes& bytes) {
    unsigned char h[12];
    return bytes.read(0, h, 12) && isFourcc(h, "RIFF") && isFourcc(h + 8, "AVI ");
}

AviHead readAviHead(const RiffBytes& bytes) {
    AviHead head;
    head.avi = isAviRiff(bytes);
    bool sawHdrl = false;
    walkAviHead(bytes, [&](const RiffChunk& c) {
        // Only the first hdrl list counts. One outside the size bounds or past the data leaves
        // hdrl empty.
        if (c.isList("hdrl") && !sawHdrl) {
            sawHdrl = true;
            if (c.size >= 4 && c.size <= kMaxHeaderList && c.dataEnd() <= bytes.size())
                head.hdrl = c;
        } else if (c.isList("movi")) {
            head.movi = c;
            // The callback returns false only here, once movi is found.
            return false;
        }
        return true;
    });
    if (head.hdrl) {
        // 8 + size bytes hold the list with its chunk header. Size is at most kMaxHeaderList, so
        // the allocation is bounded.
        head.headerList.resize(8 + std::size_t(head.hdrl->size));
        // A failed read leaves headerList empty and video at its defaults.
        if (bytes.read(head.hdrl->at, head.headerList.data(), head.headerList.size()))
            head.video = findVideoStream(head.headerList, head.videoList);
        else
            head.headerList.clear();
    }
    return head;
}

}  // namespace ravo::avi
