// .xls tables (BIFF8 in a compound document); what is read writes and reads back the same.
#include "tests/fuzz/SheetOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || data[0] != 0xD0 || data[1] != 0xCF) return 0;  // the other target's format
    ravo::fuzz::checkSheetRoundTrip(data, size);
    return 0;
}
