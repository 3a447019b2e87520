// .xlsx tables (zip archives of XML), read from memory as the measurement window reads
// a file; what is read writes and reads back the same.
#include "tests/fuzz/SheetOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 'P' || data[1] != 'K') return 0;  // the other target's format
    ravo::fuzz::checkSheetRoundTrip(data, size);
    return 0;
}
