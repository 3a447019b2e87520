#include "platform/avi/AviReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ravo::avi {
namespace {

std::uint32_t get32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
bool is(const unsigned char* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}
std::uint64_t padded(std::uint32_t size) {
    return std::uint64_t(size) + (size & 1);
}

bool readAt(int fd, std::uint64_t at, void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        at += std::uint64_t(got);
        n -= std::size_t(got);
    }
    return true;
}

constexpr std::uint32_t kMaxHeaderList = 1u << 20;

}  // namespace

bool hasAviSignature(const std::string& path) {
    // Not held up by a named pipe under an AVI name: only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char riff[12];
    const bool avi = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, 0, riff, 12) &&
                     is(riff, "RIFF") && is(riff + 8, "AVI ");
    ::close(fd);
    return avi;
}

AviFrameIndex::~AviFrameIndex() {
    close();
}

void AviFrameIndex::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fileSize_ = 0;
    stream_ = {};
    frames_.clear();
    lists_.clear();
    nextRiff_ = 0;
    walkEnded_ = false;
    sawEmptyFrame_ = false;
}

bool AviFrameIndex::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    unsigned char riff[12];
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !readAt(fd_, 0, riff, 12) ||
        !is(riff, "RIFF") || !is(riff + 8, "AVI ")) {
        close();
        return false;
    }
    fileSize_ = std::uint64_t(st.st_size);

    // The header list of the first segment: each "strl" is one stream, in number order.
    std::uint64_t at = 12;
    std::vector<unsigned char> hdrl;
    while (at + 12 <= fileSize_) {
        unsigned char h[12];
        if (!readAt(fd_, at, h, 12)) break;
        const std::uint32_t size = get32(h + 4);
        if (is(h, "LIST") && is(h + 8, "hdrl")) {
            if (size < 4 || size > kMaxHeaderList || at + 8 + size > fileSize_) break;
            hdrl.resize(size - 4);
            if (!readAt(fd_, at + 12, hdrl.data(), hdrl.size())) hdrl.clear();
            break;
        }
        if (is(h, "LIST") && is(h + 8, "movi")) break;
        at += 8 + padded(size);
    }
    int number = -1;
    for (std::size_t p = 0; p + 8 <= hdrl.size() && stream_.number < 0;) {
        const unsigned char* c = hdrl.data() + p;
        const std::uint32_t size = get32(c + 4);
        if (size > hdrl.size() - p - 8) break;
        if (is(c, "LIST") && size >= 4 && is(c + 8, "strl")) {
            ++number;
            const unsigned char* strh = nullptr;
            const unsigned char* strf = nullptr;
            std::uint32_t strfSize = 0;
            for (std::size_t q = 12; q + 8 <= 8 + std::size_t(size);) {
                const unsigned char* s = c + q;
                const std::uint32_t n = get32(s + 4);
                if (n > 8 + std::size_t(size) - q - 8) break;
                if (is(s, "strh") && n >= 36) strh = s + 8;
                // A format too short to hold a picture's size is passed over, as the
                // start-up repair passes it over, so the two find the same stream.
                if (is(s, "strf") && n >= 20) {
                    strf = s + 8;
                    strfSize = n;
                }
                q += 8 + padded(n);
            }
            if (strh && is(strh, "vids") && strf && strfSize >= 20) {
                stream_.number = number;
                stream_.scale = get32(strh + 20);
                stream_.rate = get32(strh + 24);
                stream_.start = get32(strh + 28);
                stream_.length = get32(strh + 32);
                stream_.width = static_cast<std::int32_t>(get32(strf + 4));
                stream_.height = static_cast<std::int32_t>(get32(strf + 8));
                stream_.bitCount = get16(strf + 14);
                if (get32(strf + 16) != 0) std::memcpy(stream_.compression, strf + 16, 4);
            }
        }
        p += 8 + padded(size);
    }
    if (stream_.number < 0 || stream_.number > 99) {
        close();
        return false;
    }
    nextRiff_ = 0;
    return true;
}

bool AviFrameIndex::nextMovi() {
    // The RIFF segments follow one another; each holds one "movi" list.
    while (nextRiff_ + 12 <= fileSize_) {
        unsigned char h[12];
        if (!readAt(fd_, nextRiff_, h, 12) || !is(h, "RIFF") ||
            !(is(h + 8, "AVI ") || is(h + 8, "AVIX")))
            return false;
        const std::uint32_t size = get32(h + 4);
        // A writer that stopped early leaves the size short or zero: the file's end bounds it.
        std::uint64_t end = size >= 4 ? nextRiff_ + 8 + size : fileSize_;
        if (end > fileSize_) end = fileSize_;
        const std::uint64_t riff = nextRiff_;
        nextRiff_ = end == fileSize_ ? fileSize_ : nextRiff_ + 8 + padded(size);
        for (std::uint64_t at = riff + 12; at + 12 <= end;) {
            unsigned char c[12];
            if (!readAt(fd_, at, c, 12)) return false;
            const std::uint32_t n = get32(c + 4);
            if (is(c, "LIST") && is(c + 8, "movi")) {
                std::uint64_t moviEnd = at + 8 + n;
                if (n < 4 || moviEnd > fileSize_) moviEnd = fileSize_;
                lists_.push_back({at + 12, moviEnd});
                return true;
            }
            at += 8 + padded(n);
        }
    }
    return false;
}

bool AviFrameIndex::walkOne() {
    const char tens = char('0' + stream_.number / 10), ones = char('0' + stream_.number % 10);
    while (!walkEnded_) {
        if (lists_.empty() && !nextMovi()) break;
        if (lists_.empty()) continue;
        const Span list = lists_.back();
        if (list.at + 8 > list.end) {
            lists_.pop_back();
            continue;
        }
        unsigned char h[12];
        if (!readAt(fd_, list.at, h, 8)) break;
        const std::uint32_t size = get32(h + 4);
        const std::uint64_t dataEnd = list.at + 8 + size;
        if (dataEnd > fileSize_) break;  // cut off: the frames before it are the whole file
        lists_.back().at = list.at + 8 + padded(size);
        if (is(h, "LIST")) {
            if (size >= 4 && readAt(fd_, list.at + 8, h + 8, 4) && is(h + 8, "rec "))
                lists_.push_back({list.at + 12, std::min(dataEnd, list.end)});
            continue;
        }
        const bool video = h[0] == std::uint8_t(tens) && h[1] == std::uint8_t(ones) &&
                           ((h[2] == 'd' && (h[3] == 'c' || h[3] == 'b')));
        if (video) {
            if (size == 0) sawEmptyFrame_ = true;
            frames_.push_back({list.at + 8, size});
            return true;
        }
    }
    walkEnded_ = true;
    return false;
}

bool AviFrameIndex::frame(int n, ChunkEntry& where) {
    if (fd_ < 0 || n < 0) return false;
    while (std::size_t(n) >= frames_.size())
        if (!walkOne()) return false;
    where = frames_[std::size_t(n)];
    return true;
}

bool AviFrameIndex::read(const ChunkEntry& where, std::vector<std::uint8_t>& bytes) const {
    if (fd_ < 0 || where.dataOffset + where.size > fileSize_) return false;
    bytes.resize(where.size);
    return where.size == 0 || readAt(fd_, where.dataOffset, bytes.data(), where.size);
}

}  // namespace ravo::avi
