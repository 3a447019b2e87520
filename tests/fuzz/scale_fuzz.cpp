// The ruler-scale file: every record is read; the lines a record is written as read
// back to the same lines (the written form is a fixed point).
#include "measure/core/RulerScaleFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::ruler;
    QStringList lines;
    if (!readScaleFile(ravo::fuzz::scratchFile("ScaleData_Temp.txt", data, size), lines)) return 0;
    ScaleData scales{lines};
    (void)scales.names();
    for (int i = 0; i < scales.recordCount() && i < 64; ++i) {
        (void)scales.presetMarkLost(i);
        RulerScaleControl s;
        if (!readRecord(lines, i, s)) continue;
        const auto written = recordLines(s);
        const QStringList once(written.begin(), written.end());
        RulerScaleControl again;
        FUZZ_CHECK(readRecord(once, 0, again));
        const auto rewritten = recordLines(again);
        FUZZ_CHECK(QStringList(rewritten.begin(), rewritten.end()) == once);
    }
    return 0;
}
