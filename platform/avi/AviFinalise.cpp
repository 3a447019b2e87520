#include "platform/avi/AviFinalise.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/avi/AviKeyFrames.h"

namespace ravo::avi {
namespace {

constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t kHasIndex = 0x10;  // AVIF_HASINDEX
constexpr std::uint32_t kMaxHeaderList = 1u << 20;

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
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        at += got;
        n -= std::size_t(got);
    }
    return true;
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
    bool frame;  // a frame of the video stream
};

// The layout of a file up to where its chunks stop.
struct Layout {
    QString error;  // not an AVI file this code can finish
    std::int64_t fileSize = 0;
    std::int64_t hdrlAt = -1, moviAt = -1;
    std::uint32_t hdrlSize = 0, declared = 0;
    int videoStream = -1;
    unsigned char handler[4] = {}, compression[4] = {};
    std::vector<Chunk> chunks;
    std::int64_t end = 0;            // just after the last whole chunk that was walked
    bool finished = false;           // an index follows the chunks and the sizes match
    bool nextSegment = false;        // a further RIFF segment follows the first
    std::uint32_t headerFrames = 0;  // the main header's frame count: 0 until the writer ends
    // Where an unfinished file of several RIFF segments joins them: the first segment's
    // index, and each "RIFF AVIX" + "LIST movi" head. Finishing turns them into JUNK, so the
    // frames of every segment lie in the one "movi" list.
    struct Join {
        std::int64_t at;
        bool segmentHead;  // 24 bytes of segment heads; else an "idx1" chunk
    };
    std::vector<Join> joins;
};

// "RIFF" <size> "AVIX" "LIST" <size> "movi": the head of a further segment of a big file.
constexpr std::int64_t kSegmentHead = 24;
bool isSegmentHead(const unsigned char* h) {
    return is(h, "RIFF") && is(h + 8, "AVIX") && is(h + 12, "LIST") && is(h + 20, "movi");
}

// The video stream of the header list: the first "strl" whose stream header says "vids"
// and that has a format.
void findVideoStream(const std::vector<unsigned char>& hdrl, Layout& l) {
    int number = -1;
    for (std::size_t p = 12; p + 8 <= hdrl.size();) {
        const unsigned char* c = hdrl.data() + p;
        const std::uint32_t size = get32(c + 4);
        if (size > hdrl.size() - p - 8) break;
        if (is(c, "LIST") && size >= 4 && is(c + 8, "strl")) {
            ++number;
            const unsigned char* strh = nullptr;
            const unsigned char* strf = nullptr;
            for (std::size_t q = 12; q + 8 <= 8 + std::size_t(size);) {
                const unsigned char* s = c + q;
                const std::uint32_t n = get32(s + 4);
                if (n > 8 + std::size_t(size) - q - 8) break;
                if (is(s, "strh") && n >= 36) strh = s + 8;
                if (is(s, "strf") && n >= 20) strf = s + 8;
                q += 8 + std::size_t(n) + (n & 1);
            }
            if (strh && strf && is(strh, "vids") && number <= 99) {
                l.videoStream = number;
                std::memcpy(l.handler, strh + 4, 4);
                std::memcpy(l.compression, strf + 16, 4);
                return;
            }
        }
        p += 8 + std::size_t(size) + (size & 1);
    }
}

Layout readLayout(int fd) {
    Layout l;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        l.error = QString::fromLocal8Bit(std::strerror(errno));
        return l;
    }
    l.fileSize = st.st_size;
    // The headers: RIFF "AVI ", then the first-level chunks up to the "movi" list.
    unsigned char head[12];
    if (!readAt(fd, 0, head, 12) || !is(head, "RIFF") || !is(head + 8, "AVI ")) {
        l.error = QStringLiteral("not an AVI file");
        return l;
    }
    std::int64_t at = 12;
    while (at + 12 <= l.fileSize) {
        unsigned char h[12];
        if (!readAt(fd, at, h, 12)) break;
        const std::uint32_t size = get32(h + 4);
        if (is(h, "LIST") && is(h + 8, "hdrl") && l.hdrlAt < 0) {  // the first, as readers take
            l.hdrlAt = at;
            l.hdrlSize = size;
        } else if (is(h, "LIST") && is(h + 8, "movi")) {
            l.moviAt = at;
            l.declared = size;
            break;
        }
        at += 8 + std::int64_t(size) + (size & 1);
    }
    if (l.hdrlAt < 0 || l.moviAt < 0 || l.hdrlSize < 4 || l.hdrlSize > kMaxHeaderList ||
        l.hdrlAt + 8 + std::int64_t(l.hdrlSize) > l.moviAt) {
        l.error = QStringLiteral("the AVI headers are incomplete");
        return l;
    }
    std::vector<unsigned char> hdrl(l.hdrlSize + 8);
    if (readAt(fd, l.hdrlAt, hdrl.data(), hdrl.size())) {
        findVideoStream(hdrl, l);
        if (hdrl.size() >= 12 + 8 + 20 && is(hdrl.data() + 12, "avih"))
            l.headerFrames = get32(hdrl.data() + 12 + 8 + 16);
    }
    const unsigned char tens = static_cast<unsigned char>('0' + l.videoStream / 10);
    const unsigned char ones = static_cast<unsigned char>('0' + l.videoStream % 10);

    // The chunks of the "movi" list, in file order. The declared size is a placeholder until
    // the writer finishes, or was rewritten for data that never reached the disk: the chunks
    // themselves are walked to the end of the file, and an "idx1" after them ends the walk.
    const std::int64_t moviData = l.moviAt + 12;
    std::int64_t end = moviData;
    while (end + 8 <= l.fileSize) {
        unsigned char h[8];
        if (!readAt(fd, end, h, 8)) break;
        const std::uint32_t size = get32(h + 4);
        const std::int64_t next = end + 8 + std::int64_t(size) + (size & 1);
        // A writer cut off past its first segment never wrote the frame count into the
        // main header; its later segments' frames are part of the clip.
        unsigned char head[kSegmentHead];
        const bool joinable = l.headerFrames == 0 && l.moviAt + 8 + std::int64_t(l.declared) <= end;
        if (is(h, "RIFF")) {
            if (end + kSegmentHead > l.fileSize) break;  // the next segment's head, cut short
            if (joinable && readAt(fd, end, head, sizeof head) && isSegmentHead(head)) {
                l.joins.push_back({end, true});
                end += kSegmentHead;
                continue;
            }
            l.nextSegment = true;
            break;
        }
        if (next > l.fileSize && !(next == l.fileSize + 1 && (size & 1))) break;  // cut short
        if (is(h, "idx1")) {
            if (joinable && next + kSegmentHead <= l.fileSize &&
                readAt(fd, next, head, sizeof head) && isSegmentHead(head)) {
                l.joins.push_back({end, false});
                end = next;
                continue;
            }
            break;
        }
        if (isStreamChunk(h)) {
            Chunk c;
            std::memcpy(c.id, h, 4);
            c.at = end;
            c.size = size;
            c.frame = l.videoStream >= 0 && h[0] == tens && h[1] == ones &&
                      (h[2] == 'd' && (h[3] == 'c' || h[3] == 'b'));
            l.chunks.push_back(c);
        } else if (!is(h, "JUNK") && !is(h, "LIST") && !(h[0] == 'i' && h[1] == 'x')) {
            break;  // not a chunk: the rest is what a failed write left
        }
        end = std::min(next, l.fileSize);
    }
    l.end = end;
    // A file whose index follows its chunks, with the sizes to match, is finished.
    if (end == l.moviAt + 8 + std::int64_t(l.declared) && end + 8 <= l.fileSize) {
        unsigned char h[8];
        l.finished = readAt(fd, end, h, 8) && is(h, "idx1") &&
                     8 + std::int64_t(get32(head + 4)) >= end + 8 + std::int64_t(get32(h + 4));
    }
    return l;
}

int countFrames(const Layout& l, int* pictures = nullptr) {
    int frames = 0, withData = 0;
    for (const Chunk& c : l.chunks)
        if (c.frame) {
            ++frames;
            if (c.size > 0) ++withData;
        }
    if (pictures) *pictures = withData;
    return frames;
}

FinaliseResult fail(const QString& why) {
    FinaliseResult r;
    r.error = why;
    return r;
}

// A slot of a stream's super index: where one standard index lies, and its frames.
struct SuperEntry {
    std::int64_t offset;
    std::uint32_t size, frames;
};

// The room the writer reserved in the video stream's header for its super index: an "indx"
// chunk, or the padding a writer keeps for one until it finishes. Offset in `hdrl` and
// slots, or {0, 0}.
std::pair<std::size_t, std::size_t> superIndexRoom(const std::vector<unsigned char>& hdrl,
                                                   int videoStream) {
    int streams = 0;
    for (std::size_t p = 12; p + 8 <= hdrl.size();) {
        const unsigned char* c = hdrl.data() + p;
        const std::uint32_t size = get32(c + 4);
        if (size > hdrl.size() - p - 8) break;
        if (is(c, "LIST") && size >= 4 && is(c + 8, "strl") && streams++ == videoStream) {
            for (std::size_t q = p + 12; q + 8 <= p + 8 + size;) {
                const unsigned char* e = hdrl.data() + q;
                const std::uint32_t n = get32(e + 4);
                if (n > p + 8 + size - q - 8) break;
                if ((is(e, "indx") || is(e, "JUNK")) && n >= 24 + 16) return {q, (n - 24) / 16};
                q += 8 + std::size_t(n) + (n & 1);
            }
            return {0, 0};
        }
        p += 8 + std::size_t(size) + (size & 1);
    }
    return {0, 0};
}

// Sets the header list's frame counts and index flag to the finished file's. Every stream's
// super index is made padding (it would point past the cut), except that `super`, when
// given, is written into the video stream's reserved room.
void patchHeaders(int fd, const Layout& l, std::uint32_t videoFrames, bool hasIdx1,
                  const std::vector<SuperEntry>* super, const unsigned char* chunkId = nullptr) {
    std::vector<unsigned char> hdrl(l.hdrlSize + 8);
    if (!readAt(fd, l.hdrlAt, hdrl.data(), hdrl.size())) return;
    // Walk the header list: avih, the video stream's strh (and every super index), odml's
    // dmlh.
    struct List {
        std::size_t at, stop;
        int stream;  // the "strl" it lies in, -1 outside
    };
    std::vector<List> lists{{12, hdrl.size(), -1}};
    int streams = 0;
    while (!lists.empty()) {
        auto [p, stop, stream] = lists.back();
        lists.pop_back();
        while (p + 8 <= stop) {
            unsigned char* c = hdrl.data() + p;
            const std::uint32_t size = get32(c + 4);
            if (p + 8 + size > stop) break;
            if (is(c, "LIST") && size >= 4) {
                lists.push_back({p + 12, p + 8 + size, is(c + 8, "strl") ? streams++ : stream});
            } else if (is(c, "avih") && size >= 20) {
                const std::uint32_t flags = get32(c + 8 + 12);
                put32(c + 8 + 12, hasIdx1 ? flags | kHasIndex : flags & ~kHasIndex);
                put32(c + 8 + 16, videoFrames);
            } else if (is(c, "strh") && size >= 36 && stream == l.videoStream) {
                put32(c + 8 + 32, videoFrames);
            } else if (is(c, "indx")) {
                std::memcpy(c, "JUNK", 4);
            } else if (is(c, "dmlh") && size >= 4) {
                put32(c + 8, videoFrames);
            }
            p += 8 + size + (size & 1);
        }
    }
    const auto [room, capacity] = superIndexRoom(hdrl, l.videoStream);
    if (super && room > 0 && super->size() <= capacity) {
        unsigned char* c = hdrl.data() + room;
        std::memcpy(c, "indx", 4);
        unsigned char* d = c + 8;
        std::memset(d, 0, get32(c + 4));
        d[0] = 4;  // longs per entry; sub type 0; type 0: an index of indexes
        put32(d + 4, std::uint32_t(super->size()));
        std::memcpy(d + 8, chunkId, 4);
        for (std::size_t i = 0; i < super->size(); ++i) {
            unsigned char* e = d + 24 + 16 * i;
            put32(e, std::uint32_t(std::uint64_t((*super)[i].offset)));
            put32(e + 4, std::uint32_t(std::uint64_t((*super)[i].offset) >> 32));
            put32(e + 8, (*super)[i].size);
            put32(e + 12, (*super)[i].frames);
        }
    }
    writeAt(fd, l.hdrlAt, hdrl.data(), hdrl.size());
}

// Finishes a file past 4 GB, which one "movi" list with an "idx1" index cannot reach, as an
// OpenDML file in its writer's RIFF segments: the last segment is cut back to its last whole
// chunk, a standard index of the video stream's frames in each segment is appended to it,
// the video stream's super index names them, and each segment's sizes are set. The frames
// stay where they are; the first segment keeps the "idx1" its writer gave it.
FinaliseResult finishBigFile(int fd, Layout& l, std::vector<std::uint32_t>& flags) {
    std::vector<std::int64_t> riffs{0};
    std::int64_t idx1At = -1;
    for (const Layout::Join& j : l.joins) {
        if (j.segmentHead)
            riffs.push_back(j.at);
        else if (riffs.size() == 1)
            idx1At = j.at;
    }
    const Chunk* firstFrame = nullptr;
    for (const Chunk& c : l.chunks)
        if (c.frame) {
            firstFrame = &c;
            break;
        }
    std::vector<unsigned char> hdrl(l.hdrlSize + 8);
    if (!firstFrame || !readAt(fd, l.hdrlAt, hdrl.data(), hdrl.size()))
        return fail(QStringLiteral("the clip is too long to be finished"));
    unsigned char chunkId[4];
    std::memcpy(chunkId, firstFrame->id, 4);
    if (superIndexRoom(hdrl, l.videoStream).second < riffs.size())
        return fail(QStringLiteral(
            "the clip is too long to be finished: its header has no room for its index"));
    auto segmentOf = [&](std::int64_t at) {
        return std::size_t(std::upper_bound(riffs.begin(), riffs.end(), at) - riffs.begin() - 1);
    };

    // Indexes after the last whole chunk; when they do not fit, chunks make room for them.
    while (!l.chunks.empty()) {
        // Segments cut off before their first whole chunk go.
        const std::size_t segments = segmentOf(l.chunks.back().at) + 1;
        const Chunk& last = l.chunks.back();
        const std::int64_t moviEnd = last.at + 8 + last.size + (last.size & 1);
        std::vector<unsigned char> ix;
        std::vector<SuperEntry> super;
        std::size_t i = 0;
        bool fits = true;
        for (std::size_t s = 0; s < segments; ++s) {
            const std::int64_t end =
                s + 1 < segments ? riffs[s + 1] : std::numeric_limits<std::int64_t>::max();
            std::vector<std::size_t> frames;
            for (; i < l.chunks.size() && l.chunks[i].at < end; ++i)
                if (l.chunks[i].frame) frames.push_back(i);
            const std::int64_t base = frames.empty() ? riffs[s] : l.chunks[frames[0]].at;
            const std::size_t at = ix.size();
            ix.resize(at + 32 + 8 * frames.size());
            unsigned char* c = ix.data() + at;
            c[0] = 'i';
            c[1] = 'x';
            c[2] = chunkId[0];
            c[3] = chunkId[1];
            put32(c + 4, std::uint32_t(24 + 8 * frames.size()));
            c[8] = 2;   // longs per entry; sub type 0
            c[11] = 1;  // an index of chunks
            put32(c + 12, std::uint32_t(frames.size()));
            std::memcpy(c + 16, chunkId, 4);
            put32(c + 20, std::uint32_t(std::uint64_t(base)));
            put32(c + 24, std::uint32_t(std::uint64_t(base) >> 32));
            for (std::size_t k = 0; k < frames.size(); ++k) {
                const Chunk& f = l.chunks[frames[k]];
                const std::int64_t offset = f.at + 8 - base;  // of the frame's data
                if (offset > std::int64_t(0xFFFFFFFFu)) fits = false;
                put32(c + 32 + 8 * k, std::uint32_t(offset));
                put32(c + 36 + 8 * k,
                      (f.size & 0x7FFFFFFFu) | ((flags[frames[k]] & kKeyFrame) ? 0 : 0x80000000u));
            }
            super.push_back({moviEnd + std::int64_t(at), std::uint32_t(32 + 8 * frames.size()),
                             std::uint32_t(frames.size())});
        }
        if (!fits) return fail(QStringLiteral("a segment of the clip is too long to be indexed"));
        if (::ftruncate(fd, moviEnd) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (!writeAt(fd, moviEnd, ix.data(), ix.size()) || ::fsync(fd) != 0) {
            l.chunks.pop_back();
            flags.pop_back();
            continue;
        }
        // Each segment's sizes: the first one's "movi" list ends where its writer's "idx1"
        // begins, the others' where their segment ends.
        const std::int64_t total = moviEnd + std::int64_t(ix.size());
        bool ok = true;
        for (std::size_t s = 0; s < segments; ++s) {
            const std::int64_t riffEnd = s + 1 < segments ? riffs[s + 1] : total;
            const std::int64_t movi = s == 0 ? l.moviAt : riffs[s] + 12;
            const std::int64_t moviStop = s == 0 && segments > 1 && idx1At > 0 ? idx1At : riffEnd;
            unsigned char v[4];
            put32(v, std::uint32_t(riffEnd - riffs[s] - 8));
            ok = ok && writeAt(fd, riffs[s] + 4, v, 4);
            put32(v, std::uint32_t(moviStop - movi - 8));
            ok = ok && writeAt(fd, movi + 4, v, 4);
        }
        const std::uint32_t videoFrames = std::uint32_t(countFrames(l));
        super.resize(segments);
        patchHeaders(fd, l, videoFrames, segments > 1 && idx1At > 0, &super, chunkId);
        if (!ok || ::fsync(fd) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        FinaliseResult r;
        r.ok = true;
        r.frames = int(videoFrames);
        return r;
    }
    return fail(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

}  // namespace

AviSurvey surveyAvi(int fd) {
    AviSurvey s;
    const Layout l = readLayout(fd);
    if (!l.error.isEmpty()) return s;
    s.avi = true;
    s.videoStream = l.videoStream >= 0;
    s.finished = l.finished;
    s.frames = countFrames(l, &s.pictures);
    s.indexBytes = 8 + 16 * std::uint64_t(l.chunks.size());
    return s;
}

FinaliseResult finaliseInterruptedAvi(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    FinaliseResult r = finaliseInterruptedAvi(fd);
    ::close(fd);
    return r;
}

FinaliseResult finaliseInterruptedAvi(int fd) {
    Layout l = readLayout(fd);
    if (!l.error.isEmpty()) return fail(l.error);
    if (l.finished) {
        FinaliseResult done;
        done.ok = true;
        done.frames = countFrames(l);
        return done;
    }
    if (l.videoStream < 0) {
        // No reader finds a video stream in it: nothing to index, and nothing is changed.
        FinaliseResult r = fail(QStringLiteral("the clip has no video stream format"));
        r.noPicture = true;
        return r;
    }
    if (l.nextSegment) {
        // The frames past the first segment would be cut off by an index written here.
        return fail(QStringLiteral("the clip has more than one segment"));
    }

    // Each frame's flags from its first bytes.
    const KeyFrameRule rule(l.handler, l.compression);
    std::vector<std::uint32_t> flags(l.chunks.size(), kKeyFrame);
    {
        bool first = true;
        std::vector<std::uint8_t> head(rule.headBytes());
        for (std::size_t i = 0; i < l.chunks.size(); ++i) {
            const Chunk& c = l.chunks[i];
            if (!c.frame) continue;  // other streams' chunks (sound) stand on their own
            if (c.size == 0) {       // a dropped frame repeats the one before
                flags[i] = 0;
                continue;
            }
            const std::size_t n = std::min<std::size_t>(c.size, head.size());
            const bool read = n == 0 || readAt(fd, c.at + 8, head.data(), n);
            flags[i] = read && rule.isKeyFrame(head.data(), n, first) ? kKeyFrame : 0;
            if (c.size > 0) first = false;
        }
    }

    // The index reaches its chunks with 32-bit offsets, and the file's size is 32 bits.
    if (!l.chunks.empty()) {
        const Chunk& last = l.chunks.back();
        const std::int64_t total =
            last.at + 8 + last.size + (last.size & 1) + 8 + 16 * std::int64_t(l.chunks.size());
        if (total > std::int64_t(0xFFFFFFFFu)) return finishBigFile(fd, l, flags);
    }
    // The segments of a big file are joined into the first one's "movi" list.
    for (const Layout::Join& j : l.joins) {
        unsigned char junk[8];
        std::memcpy(junk, "JUNK", 4);
        put32(junk + 4, std::uint32_t(kSegmentHead - 8));
        if (!writeAt(fd, j.at, junk, j.segmentHead ? 8 : 4))
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }

    // Index after the last whole chunk; when it does not fit, chunks make room for it.
    for (;;) {
        const Chunk* last = l.chunks.empty() ? nullptr : &l.chunks.back();
        const std::int64_t moviEnd =
            last ? last->at + 8 + last->size + (last->size & 1) : l.moviAt + 12;
        if (::ftruncate(fd, moviEnd) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        std::vector<unsigned char> idx(8 + 16 * l.chunks.size());
        std::memcpy(idx.data(), "idx1", 4);
        put32(idx.data() + 4, std::uint32_t(16 * l.chunks.size()));
        for (std::size_t i = 0; i < l.chunks.size(); ++i) {
            unsigned char* e = idx.data() + 8 + 16 * i;
            std::memcpy(e, l.chunks[i].id, 4);
            put32(e + 4, flags[i]);
            put32(e + 8, std::uint32_t(l.chunks[i].at - (l.moviAt + 8)));
            put32(e + 12, l.chunks[i].size);
        }
        if (writeAt(fd, moviEnd, idx.data(), idx.size()) && ::fsync(fd) == 0) {
            const std::uint32_t videoFrames = std::uint32_t(countFrames(l));
            // Sizes and counts in the headers.
            const std::int64_t total = moviEnd + std::int64_t(idx.size());
            unsigned char v[4];
            put32(v, std::uint32_t(total - 8));
            writeAt(fd, 4, v, 4);
            put32(v, std::uint32_t(moviEnd - (l.moviAt + 8)));
            writeAt(fd, l.moviAt + 4, v, 4);
            patchHeaders(fd, l, videoFrames, true, nullptr);
            ::fsync(fd);
            FinaliseResult r;
            r.ok = true;
            r.frames = int(videoFrames);
            int pictures = 0;
            countFrames(l, &pictures);
            r.noPicture = pictures == 0;
            return r;
        }
        if (l.chunks.empty()) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        l.chunks.pop_back();
        flags.pop_back();
    }
}

}  // namespace ravo::avi
