// MeasTable: the rows of the measurement window, without the window.
//
// Row 0 is the header; data rows follow, one per measurement value, tagged "[nn]" in
// column 0 by the figure they belong to. While "Extra info" is ticked and there are at
// least two data rows, the last three rows are the summary rows "[ST]" (sum), "[AA]"
// (mean) and "[SD]" (population standard deviation) of the value column. The summary
// needs every data row to be of the same tool and quantity as the first; when one is
// not, the summary goes and the "Extra info" choice is offered no longer until the rows
// match again.
//
// The window shows this model cell by cell and mirrors the two states of its "Extra
// info" box (extraInfo(), extraInfoEnabled()) and the selected row.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "measure/core/MeasureRecords.h"

namespace ravo::measure {

class MeasTable {
public:
    static constexpr int FixedRows = 1;
    static constexpr int DefaultColumns = 5;
    static constexpr int MaxFigureRows = 65;  // rows of one figure a deletion walks at most

    MeasTable();

    // ---- cells ----
    int rowCount() const { return int(rows_.size()); }
    int colCount() const { return columns_; }
    QString cell(int col, int row) const;
    void setCellAt(int col, int row, const QString& text);
    void setRowCount(int rows);  // at least the header and one row
    void setColCount(int cols);  // at least one
    // Header cells and the titles of the summary rows (from the language texts).
    void setHeader(const QStringList& fiveTitles);
    void setSummaryTitles(const QString& sum, const QString& mean, const QString& stdDev);
    // Decimals of the summary values ("%.<d>f").
    void setDecimals(int d) { decimals_ = d; }

    // ---- state mirrored by the window ----
    int CurrentRow = 0;
    int selectedRow() const { return selected_; }
    void selectRow(int row) { selected_ = row; }
    bool extraInfo() const { return extraInfo_; }
    bool extraInfoEnabled() const { return extraEnabled_; }
    float SummarySum = 0.0f, SummaryMean = 0.0f, SummaryStdDev = 0.0f;

    // ---- rows ----
    void SetCurrentRow(int row);
    void NewRow();
    void SetCell(int col, const QString& text);
    void DeleteRow(int row);
    void ClearTable();
    bool HasTwoDataRows() const;
    bool HasSummaryRows() const;
    int DataRowEnd() const;
    bool RowMatchesFirst(int row);
    void CheckRows(int count);
    void UpdateSummary();
    void ShowSummaryRows();
    // The "Extra info" box was clicked into the given state.
    void setExtraInfo(bool ticked);

    // One finished measurement: a new row with its five texts, then the summary.
    void addMeasurement(const MeasureRowTexts& row);

    // Whether the row may be deleted from the pop-up (not the header, not a summary row
    // while they show, never while kept figures own their rows in overlap mode).
    bool rowDeletable(int row, bool overlapMode) const;
    // Deletes every row of the figure that the row belongs to (consecutive rows with the
    // same tag); returns the first row of that figure (logged by the window).
    int deleteFigureRows(int row);

    // All cells by [row][column], header first (what the files store).
    std::vector<std::vector<QString>> cells() const;
    // Replaces the table by loaded cells (header first); "Extra info" follows whether the
    // loaded rows end with summary rows.
    void loadCells(std::vector<std::vector<QString>> cells);

private:
    QString c(int k) const;  // column 0 of the k-th row from the end
    bool SumValues();

    std::vector<std::vector<QString>> rows_;
    int columns_ = DefaultColumns;
    int selected_ = 1;
    int decimals_ = 3;
    bool extraInfo_ = false;
    bool extraEnabled_ = true;
    QString sumTitle_, meanTitle_, stdDevTitle_;
};

// ---- Text table files ----
// UTF-16LE with a byte-order mark, lines ended by CR LF: the font's character set, the
// font's name, then one line per table row with every cell followed by a TAB.
QByteArray measTableText(int charset, const QString& fontName,
                         const std::vector<std::vector<QString>>& cells);

// The largest table a load accepts: cells of the grid the rows fill once padded to the
// widest row, its columns, and the bytes of a table file. Beyond them the measurement
// window could not sensibly show the table, so the file is refused as too large and
// nothing of that size is ever allocated.
inline constexpr std::int64_t kMaxLoadCells = 200'000;
inline constexpr std::int64_t kMaxLoadColumns = 256;
inline constexpr std::int64_t kMaxTableFileBytes = 16 * 1024 * 1024;

// Whether a table of rows x columns (after padding) may be loaded.
bool tableFitsLoad(std::int64_t rows, std::int64_t columns);

struct LoadedMeasTable {
    int charset = 0;
    QString fontName;
    std::vector<std::vector<QString>> cells;  // empty pieces of a line are skipped
    QStringList logLines;                     // the pieces after the first of each line
};

// Reads a text table (UTF-16 of either byte order with its mark, UTF-8 with its mark,
// else the local 8-bit encoding). Nothing, with *error set, when the first line is not
// a number, or when the table is beyond the load bounds (*tooLarge, optional, set).
// stopped (optional) is asked between lines: true gives nothing, no error set.
std::optional<LoadedMeasTable> parseMeasTableText(const QByteArray& bytes, QString* error,
                                                  bool* tooLarge = nullptr,
                                                  const std::function<bool()>& stopped = {});

}  // namespace ravo::measure
