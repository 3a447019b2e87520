// AVI files read straight from the disk: the frame index of the first video stream walked
// to its end. Every frame found lies whole inside the file, after the one before it.
#include "platform/avi/AviReader.h"
#include "platform/avi/AviRepair.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::avi;
    // The header test of the start-up repair of unfinished clips reads the same bytes.
    (void)isUnfinishedRecording(data, size, size);
    const QString path = ravo::fuzz::scratchFile("clip.avi", data, size);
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
