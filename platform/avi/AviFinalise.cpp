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

#include "platform/avi/AviChunks.h"
#include "platform/avi/AviKeyFrames.h"

namespace ravo::avi {
namespace {

constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t kHasIndex = 0x10;  // AVIF_HASINDEX

void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// "00db", "00dc", "01wb"...: two digits and two letters.
bool isStreamChunk(const unsigned char* p) {
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return digit(p[0]) && digit(p[1]) && letter(p[2]) && letter(p[3]);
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
    RiffBytes file;
    std::int64_t fileSize = 0;
    std::int64_t hdrlAt = -1, moviAt = -1;
    std::uint32_t declared = 0;
    std::vector<unsigned char> headerList;  // the "LIST hdrl" chunk, header included
    AviVideoStream video;
    int videoStream = -1;
    std::size_t videoList = 0;  // where the video stream's "strl" lies in headerList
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
    return isFourcc(h, "RIFF") && isFourcc(h + 8, "AVIX") && isFourcc(h + 12, "LIST") &&
           isFourcc(h + 20, "movi");
}

// The frame chunks of the segments from `at` to the end of the file, when every one of them
// is whole: a segment head, its "movi" list within it, and the next segment where it ends.
bool readLaterSegments(const Layout& l, std::int64_t at, std::vector<Chunk>& chunks) {
    while (at < l.fileSize) {
        unsigned char segment[kSegmentHead];
        if (at + kSegmentHead > l.fileSize ||
            !l.file.read(std::uint64_t(at), segment, sizeof segment) || !isSegmentHead(segment))
            return false;
        const std::int64_t segmentEnd = at + 8 + std::int64_t(le32(segment + 4));
        const std::int64_t moviEnd = at + 20 + std::int64_t(le32(segment + 16));
        if (segmentEnd > l.fileSize || moviEnd > segmentEnd || moviEnd < at + kSegmentHead)
            return false;
        RiffWalk walk(l.file, std::uint64_t(at + kSegmentHead), std::uint64_t(moviEnd));
        std::int64_t end = at + kSegmentHead;
        for (RiffChunk h; walk.next(h);) {
            if (std::int64_t(h.next()) > moviEnd + 1) return false;
            if (isStreamChunk(h.id)) {
                Chunk c;
                std::memcpy(c.id, h.id, 4);
                c.at = std::int64_t(h.at);
                c.size = h.size;
                c.frame = isFrameChunk(h.id, l.videoStream);
                chunks.push_back(c);
            } else if (!h.is("JUNK") && !h.is("LIST") && !(h.id[0] == 'i' && h.id[1] == 'x')) {
                return false;
            }
            end = std::int64_t(h.next());
        }
        if (end < moviEnd) return false;
        at = segmentEnd + (segmentEnd & 1);
    }
    return true;
}

Layout readLayout(int fd) {
    Layout l;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        l.error = QString::fromLocal8Bit(std::strerror(errno));
        return l;
    }
    l.fileSize = st.st_size;
    l.file = RiffBytes(fd, std::uint64_t(st.st_size));
    // The headers: RIFF "AVI ", then the first-level chunks up to the "movi" list.
    AviHead head = readAviHead(l.file);
    if (!head.avi) {
        l.error = QStringLiteral("not an AVI file");
        return l;
    }
    if (!head.hdrl || !head.movi) {
        l.error = QStringLiteral("the AVI headers are incomplete");
        return l;
    }
    l.hdrlAt = std::int64_t(head.hdrl->at);
    l.moviAt = std::int64_t(head.movi->at);
    l.declared = head.movi->size;
    l.headerList = std::move(head.headerList);
    l.video = head.video;
    l.videoStream = head.video.number;
    l.videoList = head.videoList;
    if (l.headerList.size() >= 12 + 8 + 20 && isFourcc(l.headerList.data() + 12, "avih"))
        l.headerFrames = le32(l.headerList.data() + 12 + 8 + 16);

    // The chunks of the "movi" list, in file order. The declared size is a placeholder until
    // the writer finishes, or was rewritten for data that never reached the disk: the chunks
    // themselves are walked to the end of the file, and an "idx1" after them ends the walk.
    const std::int64_t moviData = l.moviAt + 12;
    std::int64_t end = moviData;
    RiffWalk walk(l.file, std::uint64_t(moviData), l.file.size());
    for (RiffChunk h; walk.next(h);) {
        const std::int64_t next = std::int64_t(h.next());
        // A writer cut off past its first segment never wrote the frame count into the
        // main header; its later segments' frames are part of the clip.
        unsigned char segment[kSegmentHead];
        const bool joinable = l.headerFrames == 0 && l.moviAt + 8 + std::int64_t(l.declared) <= end;
        if (h.is("RIFF")) {
            if (end + kSegmentHead > l.fileSize) break;  // the next segment's head, cut short
            if (joinable && l.file.read(std::uint64_t(end), segment, sizeof segment) &&
                isSegmentHead(segment)) {
                l.joins.push_back({end, true});
                end += kSegmentHead;
                walk.moveTo(std::uint64_t(end));
                continue;
            }
            l.nextSegment = true;
            break;
        }
        if (next > l.fileSize && !(next == l.fileSize + 1 && (h.size & 1))) break;  // cut short
        if (h.is("idx1")) {
            if (joinable && next + kSegmentHead <= l.fileSize &&
                l.file.read(std::uint64_t(next), segment, sizeof segment) &&
                isSegmentHead(segment)) {
                l.joins.push_back({end, false});
                end = next;
                continue;
            }
            break;
        }
        if (isStreamChunk(h.id)) {
            Chunk c;
            std::memcpy(c.id, h.id, 4);
            c.at = end;
            c.size = h.size;
            c.frame = isFrameChunk(h.id, l.videoStream);
            l.chunks.push_back(c);
        } else if (!h.is("JUNK") && !h.is("LIST") && !(h.id[0] == 'i' && h.id[1] == 'x')) {
            break;  // not a chunk: the rest is what a failed write left
        }
        end = std::min(next, l.fileSize);
    }
    l.end = end;
    // A file whose index follows its chunks, with the sizes to match, is finished.
    RiffChunk riff, idx1;
    const bool moviWhole = end == l.moviAt + 8 + std::int64_t(l.declared);
    if (moviWhole && RiffWalk(l.file, 0, l.file.size()).next(riff) &&
        RiffWalk(l.file, std::uint64_t(end), l.file.size()).next(idx1))
        l.finished = idx1.is("idx1") && 8 + std::uint64_t(riff.size) >= idx1.dataEnd();
    // A finished file past its first segment (its writer, or a repair, wrote the frame count
    // and closed every segment): its frames are those of every segment, whether or not the
    // first one keeps an "idx1".
    if (moviWhole && l.headerFrames != 0 && RiffWalk(l.file, 0, l.file.size()).next(riff)) {
        const std::int64_t firstEnd = std::int64_t(riff.next());
        if (firstEnd < l.fileSize && (l.finished || l.nextSegment)) {
            std::vector<Chunk> more;
            if (readLaterSegments(l, firstEnd, more)) {
                l.chunks.insert(l.chunks.end(), more.begin(), more.end());
                l.finished = true;
                l.nextSegment = false;
            } else {
                l.finished = false;
                l.nextSegment = true;
            }
        }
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
                                                   std::size_t videoList) {
    const RiffBytes bytes(hdrl.data(), hdrl.size());
    RiffWalk list(bytes, videoList, hdrl.size());
    RiffChunk strl;
    if (!list.nextWhole(strl)) return {0, 0};
    RiffWalk parts = list.into(strl);
    for (RiffChunk e; parts.nextWhole(e);)
        if ((e.is("indx") || e.is("JUNK")) && e.size >= 24 + 16)
            return {std::size_t(e.at), (e.size - 24) / 16};
    return {0, 0};
}

// Sets the header list's frame counts and index flag to the finished file's. Every stream's
// super index is made padding (it would point past the cut), except that `super`, when
// given, is written into the video stream's reserved room.
void patchHeaders(int fd, const Layout& l, std::uint32_t videoFrames, bool hasIdx1,
                  const std::vector<SuperEntry>* super, const unsigned char* chunkId = nullptr) {
    std::vector<unsigned char> hdrl = l.headerList;
    // Walk the header list: avih, the video stream's strh (and every super index), odml's
    // dmlh.
    const RiffBytes bytes(hdrl.data(), hdrl.size());
    struct List {
        RiffWalk walk;
        int stream;  // the "strl" it lies in, -1 outside
    };
    std::vector<List> lists{{RiffWalk(bytes, 12, hdrl.size()), -1}};
    int streams = 0;
    while (!lists.empty()) {
        List list = lists.back();
        lists.pop_back();
        for (RiffChunk c; list.walk.nextWhole(c);) {
            unsigned char* d = hdrl.data() + c.data();
            if (c.is("LIST") && c.size >= 4) {
                lists.push_back({list.walk.into(c), c.isList("strl") ? streams++ : list.stream});
            } else if (c.is("avih") && c.size >= 20) {
                const std::uint32_t flags = le32(d + 12);
                put32(d + 12, hasIdx1 ? flags | kHasIndex : flags & ~kHasIndex);
                put32(d + 16, videoFrames);
            } else if (c.is("strh") && c.size >= 36 && list.stream == l.videoStream) {
                put32(d + 32, videoFrames);
            } else if (c.is("indx")) {
                std::memcpy(hdrl.data() + c.at, "JUNK", 4);
            } else if (c.is("dmlh") && c.size >= 4) {
                put32(d, videoFrames);
            }
        }
    }
    const auto [room, capacity] = superIndexRoom(hdrl, l.videoList);
    if (super && room > 0 && super->size() <= capacity) {
        unsigned char* c = hdrl.data() + room;
        std::memcpy(c, "indx", 4);
        unsigned char* d = c + 8;
        std::memset(d, 0, le32(c + 4));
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
    if (!firstFrame) return fail(QStringLiteral("the clip is too long to be finished"));
    unsigned char chunkId[4];
    std::memcpy(chunkId, firstFrame->id, 4);
    if (superIndexRoom(l.headerList, l.videoList).second < riffs.size())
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
    const KeyFrameRule rule(reinterpret_cast<const unsigned char*>(l.video.handler),
                            reinterpret_cast<const unsigned char*>(l.video.compression));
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
            const bool read = n == 0 || l.file.read(std::uint64_t(c.at + 8), head.data(), n);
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
