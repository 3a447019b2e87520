// Cells gathered while a spreadsheet file is read, kept apart from the grid they end in.
//
// A reader hands every cell it finds to a CellCollector, which remembers the cells as
// they come (so memory follows the file's real content) and the extent of the grid
// they would fill. The grid is built only when that extent is within the caller's
// bounds; a cell far out (row 50,000,000, column XFD) makes the table "too large"
// instead of asking for a grid of that size.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/spreadsheet/Spreadsheet.h"

namespace ravo::sheet {

class CellCollector {
public:
    explicit CellCollector(const ReadLimits& limits) : limits_(limits) {}

    // Records one cell; empty texts are not stored. False once the cells so far
    // exceed the limits (the reader stops there; tooLarge() tells why).
    bool add(std::int64_t row, std::int64_t col, QString text);

    bool tooLarge() const { return tooLarge_; }
    const ReadLimits& limits() const { return limits_; }
    // The file holds more than the limits allow elsewhere (for example strings).
    void refuse() { tooLarge_ = true; }

    // The cells by [row][column]; rows end at their last stored cell.
    Grid grid() const;

private:
    struct Cell {
        int row;
        int col;
        QString text;
    };
    ReadLimits limits_;
    std::vector<Cell> cells_;
    std::int64_t rows_ = 0, columns_ = 0;
    bool tooLarge_ = false;
};

// The decimals a number format shows when it is a plain fixed-decimal format ("0.000",
// "#,##0.00"); -1 for every other format (General, dates, percentages, scientific ...).
int formatDecimals(const QString& code);
// The text a number cell shows under a format of `decimals` decimals (-1: its shortest form).
QString numberText(double value, int decimals);

// The .xls reader: the first worksheet of a BIFF8 workbook stream in a compound
// document. Returns false for anything that is not such a file or is damaged;
// cells go to the collector as they are read.
bool readXlsBytes(const QByteArray& bytes, CellCollector& cells);

}  // namespace ravo::sheet
