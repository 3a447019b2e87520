#include "platform/avi/AviFinalise.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ravo::avi {
namespace {

constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t kHasIndex = 0x10;  // AVIF_HASINDEX

std::uint32_t get32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
bool is(const unsigned char* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}
// "00db", "00dc", "01wb"...: two digits and two letters.
bool isStreamChunk(const unsigned char* p) {
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return digit(p[0]) && digit(p[1]) && letter(p[2]) && letter(p[3]);
}

bool readAt(int fd, std::int64_t at, void* out, std::size_t n) {
    return ::pread(fd, out, n, at) == ssize_t(n);
}
bool writeAt(int fd, std::int64_t at, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return false;
        }
        p += w;
        at += w;
        n -= std::size_t(w);
    }
    return true;
}

struct Chunk {
    unsigned char id[4];
    std::int64_t at;  // offset of the chunk header
    std::uint32_t size;
};

FinaliseResult fail(const QString& why) {
    FinaliseResult r;
    r.error = why;
    return r;
}

}  // namespace

FinaliseResult finaliseInterruptedAvi(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const std::int64_t fileSize = st.st_size;

    // The headers: RIFF "AVI ", then the first-level chunks up to the "movi" list.
    unsigned char head[12];
    if (!readAt(fd, 0, head, 12) || !is(head, "RIFF") || !is(head + 8, "AVI "))
        return fail(QStringLiteral("not an AVI file"));
    std::int64_t at = 12;
    std::int64_t hdrlAt = -1, moviAt = -1;
    std::uint32_t hdrlSize = 0;
    while (at + 12 <= fileSize) {
        unsigned char h[12];
        if (!readAt(fd, at, h, 12)) break;
        const std::uint32_t size = get32(h + 4);
        if (is(h, "LIST") && is(h + 8, "hdrl")) {
            hdrlAt = at;
            hdrlSize = size;
        } else if (is(h, "LIST") && is(h + 8, "movi")) {
            moviAt = at;
            break;
        }
        at += 8 + std::int64_t(size) + (size & 1);
    }
    if (hdrlAt < 0 || moviAt < 0 || hdrlSize < 4 || hdrlSize > (1u << 20))
        return fail(QStringLiteral("the AVI headers are incomplete"));

    // The frames: every whole stream chunk of the "movi" list, in file order.
    std::vector<Chunk> chunks;
    const std::int64_t moviData = moviAt + 12;
    std::int64_t end = moviData;
    std::uint32_t declared;
    {
        unsigned char h[8];
        readAt(fd, moviAt, h, 8);
        declared = get32(h + 4);
    }
    // The declared size is a placeholder until the writer finishes, or was rewritten for
    // data that never reached the disk: the chunks themselves are walked to the end of
    // the file, and an "idx1" after them ends the walk.
    const std::int64_t moviLimit = fileSize;
    while (end + 8 <= moviLimit) {
        unsigned char h[8];
        if (!readAt(fd, end, h, 8)) break;
        const std::uint32_t size = get32(h + 4);
        const std::int64_t next = end + 8 + std::int64_t(size) + (size & 1);
        if (next > moviLimit && !(next == moviLimit + 1 && (size & 1))) break;  // cut short
        if (is(h, "idx1")) break;
        if (isStreamChunk(h)) {
            Chunk c;
            std::memcpy(c.id, h, 4);
            c.at = end;
            c.size = size;
            chunks.push_back(c);
        } else if (!is(h, "JUNK") && !is(h, "LIST") && !(h[0] == 'i' && h[1] == 'x')) {
            break;  // not a chunk: the rest is what a failed write left
        }
        end = std::min(next, moviLimit);
    }
    // A file that already ends in its index is finished.
    if (end == moviAt + 8 + std::int64_t(declared) && end + 8 <= fileSize) {
        unsigned char h[4];
        if (readAt(fd, end, h, 4) && is(h, "idx1")) {
            FinaliseResult done;
            done.ok = true;
            done.frames = int(chunks.size());
            return done;
        }
    }

    // Index after the last whole frame; when it does not fit, frames make room for it.
    for (;;) {
        const std::int64_t moviEnd =
            chunks.empty() ? moviData
                           : chunks.back().at + 8 + chunks.back().size + (chunks.back().size & 1);
        if (::ftruncate(fd, moviEnd) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        std::vector<unsigned char> idx(8 + 16 * chunks.size());
        std::memcpy(idx.data(), "idx1", 4);
        put32(idx.data() + 4, std::uint32_t(16 * chunks.size()));
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            unsigned char* e = idx.data() + 8 + 16 * i;
            std::memcpy(e, chunks[i].id, 4);
            put32(e + 4, kKeyFrame);
            put32(e + 8, std::uint32_t(chunks[i].at - (moviAt + 8)));
            put32(e + 12, chunks[i].size);
        }
        if (writeAt(fd, moviEnd, idx.data(), idx.size()) && ::fsync(fd) == 0) {
            // Sizes and counts in the headers.
            const std::int64_t total = moviEnd + std::int64_t(idx.size());
            unsigned char v[4];
            put32(v, std::uint32_t(total - 8));
            writeAt(fd, 4, v, 4);
            put32(v, std::uint32_t(moviEnd - (moviAt + 8)));
            writeAt(fd, moviAt + 4, v, 4);
            std::vector<unsigned char> hdrl(hdrlSize + 8);
            if (readAt(fd, hdrlAt, hdrl.data(), hdrl.size())) {
                std::uint32_t videoFrames = 0;
                for (const Chunk& c : chunks)
                    if (c.id[0] == '0' && c.id[1] == '0') ++videoFrames;
                // Walk the header list: avih, each strl's strh (and its super index,
                // which would point past the cut), odml's dmlh.
                std::vector<std::pair<std::size_t, std::size_t>> lists{{12, hdrl.size()}};
                int stream = -1;
                while (!lists.empty()) {
                    auto [p, stop] = lists.back();
                    lists.pop_back();
                    while (p + 8 <= stop) {
                        unsigned char* c = hdrl.data() + p;
                        const std::uint32_t size = get32(c + 4);
                        if (p + 8 + size > stop) break;
                        if (is(c, "LIST") && size >= 4) {
                            if (is(c + 8, "strl")) ++stream;
                            lists.push_back({p + 12, p + 8 + size});
                        } else if (is(c, "avih") && size >= 20) {
                            put32(c + 8 + 12, get32(c + 8 + 12) | kHasIndex);
                            put32(c + 8 + 16, videoFrames);
                        } else if (is(c, "strh") && size >= 36 && is(c + 8, "vids")) {
                            put32(c + 8 + 32, videoFrames);
                        } else if (is(c, "indx")) {
                            std::memcpy(c, "JUNK", 4);
                        } else if (is(c, "dmlh") && size >= 4) {
                            put32(c + 8, videoFrames);
                        }
                        p += 8 + size + (size & 1);
                    }
                }
                writeAt(fd, hdrlAt, hdrl.data(), hdrl.size());
            }
            ::fsync(fd);
            FinaliseResult r;
            r.ok = true;
            r.frames = int(chunks.size());
            return r;
        }
        if (chunks.empty()) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        chunks.pop_back();
    }
}

}  // namespace ravo::avi
