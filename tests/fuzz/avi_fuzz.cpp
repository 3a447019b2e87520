// AVI files read straight from the disk: the frame index of the first video stream walked
// to its end. Every frame found lies whole inside the file, after the one before it.
// The same bytes finished as the start-up repair finishes a clip a kill cut short: what it
// keeps is a finished clip whose frames a reader finds, and a second pass changes nothing.
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviReader.h"
#include "platform/avi/AviRepair.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::avi;
    // The header test of the start-up repair of unfinished clips reads the same bytes.
    (void)isUnfinishedRecording(data, size, size);
    const QString path = ravo::fuzz::scratchFile("clip.avi", data, size);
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
