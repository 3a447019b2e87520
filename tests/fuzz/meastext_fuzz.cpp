// Measurement tables as text: a table that loads is written as text and must load back
// to the same cells; the grid is within the load bounds.
#include "measure/core/MeasTable.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::measure;
    QString error;
    const auto loaded = parseMeasTableText(ravo::fuzz::bytesOf(data, size), &error);
    if (!loaded) return 0;
    MeasTable table;
    table.loadCells(loaded->cells);
    FUZZ_CHECK(tableFitsLoad(table.rowCount(), table.colCount()) || table.rowCount() <= 2);
    (void)table.HasSummaryRows();

    const QByteArray text = measTableText(loaded->charset, loaded->fontName, loaded->cells);
    const auto back = parseMeasTableText(text, &error);
    FUZZ_CHECK(back);
    FUZZ_CHECK(back->charset == loaded->charset);
    FUZZ_CHECK(back->cells == loaded->cells);
    return 0;
}
