// AVI files read straight from the disk. The chunk walk every reader here goes through gives
// each chunk with its header inside the walk, at least 8 bytes after the one before (so every
// walk ends), and the headers it reads from the bytes in memory and from the file are the
// same. The frame index of the first video stream walked to its end: every frame found lies
// whole inside the file, after the one before it.
// The same bytes finished as the start-up repair finishes a clip a kill cut short: what it
// keeps is a finished clip whose frames a reader finds, and a second pass changes nothing.
#include <fcntl.h>

#include "platform/avi/AviChunks.h"
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviReader.h"
#include "platform/avi/AviRepair.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace ravo::avi;

// Walks [begin, end) and the lists in it, a few levels deep (deeper lists are walked the
// same way, and every level walks the bytes again).
void checkWalk(RiffWalk walk, std::uint64_t begin, std::uint64_t end, int depth) {
    std::uint64_t next = begin;
    for (RiffChunk c; walk.next(c);) {
        FUZZ_CHECK(c.at >= next && c.at + 8 <= end);
        next = c.at + 8;
        if (c.is("LIST") && depth < 4)
            checkWalk(walk.into(c), c.at + 12, std::min(c.dataEnd(), end), depth + 1);
    }
}

void checkHeadsAgree(const AviHead& a, const AviHead& b) {
    FUZZ_CHECK(a.avi == b.avi && a.hdrl.has_value() == b.hdrl.has_value() &&
               a.movi.has_value() == b.movi.has_value());
    FUZZ_CHECK(!a.hdrl || a.hdrl->at == b.hdrl->at);
    FUZZ_CHECK(!a.movi || (a.movi->at == b.movi->at && a.movi->size == b.movi->size));
    FUZZ_CHECK(a.headerList == b.headerList && a.video.number == b.video.number &&
               a.videoList == b.videoList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header test of the start-up repair of unfinished clips reads the same bytes.
    (void)isUnfinishedRecording(data, size, size);
    const QString path = ravo::fuzz::scratchFile("clip.avi", data, size);
    const RiffBytes memory(data, size);
    checkWalk(RiffWalk(memory, 0, size), 0, size, 0);
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        checkHeadsAgree(readAviHead(memory), readAviHead(RiffBytes(fd, size)));
        ::close(fd);
    }
    {
        const QString repaired = ravo::fuzz::scratchFile("repaired.avi", data, size);
        const FinaliseResult first = finaliseInterruptedAvi(repaired);
        if (first.ok) {
            FUZZ_CHECK(first.frames >= 0);
            const FinaliseResult again = finaliseInterruptedAvi(repaired);
            FUZZ_CHECK(again.ok && again.frames == first.frames);
            AviFrameIndex kept;
            if (first.frames > 0) {
                FUZZ_CHECK(kept.open(QFile::encodeName(repaired).toStdString()));
                ChunkEntry last;
                FUZZ_CHECK(kept.frame(first.frames - 1, last));
            }
        }
    }
    AviFrameIndex index;
    if (!index.open(QFile::encodeName(path).toStdString())) return 0;
    FUZZ_CHECK(index.stream().number >= 0 && index.stream().number <= 99);
    std::uint64_t last = 0;
    std::vector<std::uint8_t> bytes;
    ChunkEntry where;
    for (int n = 0; n < 100000 && index.frame(n, where); ++n) {
        FUZZ_CHECK(where.dataOffset + where.size <= size);
        FUZZ_CHECK(where.dataOffset > last);
        last = where.dataOffset;
        FUZZ_CHECK(index.read(where, bytes) && bytes.size() == where.size);
    }
    return 0;
}
