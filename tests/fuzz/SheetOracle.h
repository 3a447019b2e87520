// The oracle of the spreadsheet targets: a grid that was read is written as .xls by our
// writer and must read back to the same cells.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"
#include "tests/fuzz/FuzzSupport.h"

namespace ravo::fuzz {

inline void trimRows(ravo::sheet::Grid& g) {
    for (auto& row : g)
        while (!row.empty() && row.back().isEmpty()) row.pop_back();
    while (!g.empty() && g.back().empty()) g.pop_back();
}

inline void checkSheetRoundTrip(const uint8_t* data, size_t size) {
    using namespace ravo::sheet;
    const ReadLimits limits{20'000, 256, 4 * 1024 * 1024};
    auto grid = readSpreadsheetBytes(bytesOf(data, size), QStringLiteral("input"), nullptr, limits);
    if (!grid) return;
    FUZZ_CHECK(std::int64_t(grid->size()) <= limits.maxArea);
    for (const auto& row : *grid) {
        FUZZ_CHECK(std::int64_t(row.size()) <= limits.maxColumns);
        // The .xls format holds at most 32,767 characters in a cell.
        for (const QString& cell : row)
            if (cell.size() > 32767) return;
    }
    const QByteArray xls = xlsBytes(*grid);
    if (xls.isEmpty()) return;  // beyond what one .xls container of ours holds
    auto back = readSpreadsheetBytes(xls, QStringLiteral("written"), nullptr, limits);
    FUZZ_CHECK(back);
    trimRows(*grid);
    trimRows(*back);
    FUZZ_CHECK(*back == *grid);
}

}  // namespace ravo::fuzz
