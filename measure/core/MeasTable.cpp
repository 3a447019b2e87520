/*
 * Keeps a grid of text cells for measurement results: setHeader fills row 0, and data rows start
 * at FixedRows. While the extra-info option is on and at least two data rows exist, three rows
 * tagged [ST], [AA] and [SD] at the bottom hold the sum, mean and population standard deviation of
 * column 3. addMeasurement fills a row through NewRow, and UpdateSummary then recomputes the
 * summary. The summary survives only while every data row matches the first data row in columns 1
 * and 2 and has a number in column 3. Tables are saved as UTF-16LE text and parsed from UTF-16,
 * UTF-8 or local 8-bit text, within size limits.
 */
#include "measure/core/MeasTable.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace ravo::measure {

namespace {
const QString kSt = QStringLiteral("[ST]");
const QString kAa = QStringLiteral("[AA]");
const QString kSd = QStringLiteral("[SD]");

bool isSummaryTag(const QString& tag) {
    return tag == kSt || tag == kAa || tag == kSd;
}
}  // namespace

MeasTable::MeasTable() {
    rows_.assign(2, std::vector<QString>(std::size_t(columns_)));
}

// An out-of-range position reads as an empty text, and a write to one is dropped, so callers may
// probe past the end.
QString MeasTable::cell(int col, int row) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columns_) return {};
    return rows_[std::size_t(row)][std::size_t(col)];
}

void MeasTable::setCellAt(int col, int row, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columns_) return;
    rows_[std::size_t(row)][std::size_t(col)] = text;
}

void MeasTable::setRowCount(int rows) {
    // Never shrinks below FixedRows + 1, so at least one data row always exists.
    rows_.resize(std::size_t(std::max(rows, FixedRows + 1)), std::vector<QString>(columns_));
}

void MeasTable::setColCount(int cols) {
    // At least one column; every row is resized, padded with empty texts or cut.
    columns_ = std::max(cols, 1);
    for (auto& r : rows_) r.resize(std::size_t(columns_));
}

void MeasTable::setHeader(const QStringList& fiveTitles) {
    for (int i = 0; i < fiveTitles.size(); ++i) setCellAt(i, 0, fiveTitles[i]);
}

void MeasTable::setSummaryTitles(const QString& sum, const QString& mean, const QString& sd) {
    sumTitle_ = sum;
    meanTitle_ = mean;
    stdDevTitle_ = sd;
}

// ---- Rows ----

void MeasTable::SetCurrentRow(int row) {
    if (row < rowCount()) CurrentRow = row;
}

void MeasTable::NewRow() {
    // A current row among the fixed rows moves to the first data row, so the header is never
    // overwritten.
    if (CurrentRow < FixedRows) CurrentRow = FixedRows;
    // An empty current row is reused; otherwise a row is appended at the bottom.
    if (!cell(0, CurrentRow).isEmpty()) rows_.emplace_back(std::size_t(columns_));
    CurrentRow = rowCount() - 1;
    // After a row is appended below the summary rows, the old [ST] row becomes current;
    // UpdateSummary then rewrites the last three rows, so the summary block moves down by one.
    if (HasSummaryRows()) CurrentRow -= 3;
    selected_ = CurrentRow;
}

void MeasTable::SetCell(int col, const QString& text) {
    setCellAt(col, CurrentRow, text);
}

void MeasTable::DeleteRow(int row) {
    // Fixed rows are never deleted. Deleting the only data row leaves an empty row in its place.
    if (row < FixedRows || row >= rowCount()) return;
    rows_.erase(rows_.begin() + row);
    if (rowCount() < FixedRows + 1) rows_.emplace_back(std::size_t(columns_));
    SetCurrentRow(row - 1);
}

void MeasTable::ClearTable() {
    // Keeps the fixed rows plus one emptied data row; CheckRows then turns the summary option back
    // on for the now uniform table.
    rows_.resize(std::size_t(FixedRows) + 1);
    rows_.shrink_to_fit();  // a large loaded table gives its memory back
    std::fill(rows_[FixedRows].begin(), rows_[FixedRows].end(), QString());
    CurrentRow = std::min(CurrentRow, rowCount() - 1);
    selected_ = FixedRows;
    CheckRows(rowCount());
}

bool MeasTable::HasTwoDataRows() const {
    return rowCount() >= FixedRows + 2;
}

QString MeasTable::c(int k) const {
    // k counts from the bottom, column 0: c(1) is the last row.
    return cell(0, rowCount() - k);
}

bool MeasTable::HasSummaryRows() const {
    // Three summary rows under at least one data row. (With only one data row left
    // after deletions the summary rows must still be recognised, or they would be
    // summed as data.)
    if (rowCount() <= FixedRows + 3) return false;
    if (c(3).contains(u"ST") && c(2).contains(u"AA") && c(1).contains(u"SD")) return true;
    // Just after NewRow appended a row below the summary rows.
    return c(3).contains(u"AA") && c(2).contains(u"SD") && c(1).isEmpty();
}

int MeasTable::DataRowEnd() const {
    return HasSummaryRows() ? rowCount() - 3 : rowCount();
}

bool MeasTable::RowMatchesFirst(int row) {
    // Fixed rows and the first data row always match. A later row that differs in column 1 or 2
    // and is not a summary row switches extraEnabled_ off; only CheckRows turns it back on.
    if (row <= FixedRows) return true;
    const bool same = cell(1, row) == cell(1, FixedRows) && cell(2, row) == cell(2, FixedRows);
    if (same || isSummaryTag(cell(0, row))) return true;
    extraEnabled_ = false;
    return false;
}

void MeasTable::CheckRows(int count) {
    // Stops at the first mismatch, so extraEnabled_ is set only when every row matches.
    for (int r = FixedRows; r < count; ++r)
        if (!RowMatchesFirst(r)) return;
    extraEnabled_ = true;
}

// Sums in double and stores a float. A non-numeric value or a mismatching row turns the extra-info
// option off, which removes the summary rows.
bool MeasTable::SumValues() {
    double sum = 0.0;
    for (int r = FixedRows; r < DataRowEnd(); ++r) {
        bool number = false;
        const double v = cell(3, r).trimmed().toDouble(&number);
        if (!RowMatchesFirst(r) || !number) {
            SummarySum = 0.0f;
            setExtraInfo(false);  // the click handler takes the summary rows away
            return false;
        }
        sum += v;
    }
    SummarySum = float(sum);
    return true;
}

void MeasTable::UpdateSummary() {
    // With the option off, only the current row is rechecked, so a differing new row disables the
    // option.
    if (!extraInfo_) {
        RowMatchesFirst(CurrentRow);
        return;
    }
    if (!HasSummaryRows() && !HasTwoDataRows()) return;
    if (!SumValues()) return;

    // Mean and population standard deviation of the data rows.
    const int n = DataRowEnd() - FixedRows;
    // Example: values 2, 4 and 6 give sum 12, mean 4 and deviation sqrt(8/3) = 1.63, dividing by n
    // rather than n - 1.
    SummaryMean = n > 0 ? float(double(SummarySum) / n) : 0.0f;
    double squares = 0.0;
    for (int r = FixedRows; r < DataRowEnd(); ++r) {
        const double d = cell(3, r).trimmed().toDouble() - double(SummaryMean);
        squares += d * d;
    }
    SummaryStdDev = n > 0 ? float(std::sqrt(squares / n)) : 0.0f;

    // The first time, ShowSummaryRows appends the tagged rows; if they are still missing
    // afterwards, nothing is written.
    if (!HasSummaryRows()) ShowSummaryRows();
    if (!HasSummaryRows()) return;

    // The summary rows repeat columns 1 and 2 of the first data row, joined by a comma, and its
    // unit; values are printed with decimals_ places.
    const QString what = cell(1, FixedRows) + QLatin1Char(',') + cell(2, FixedRows);
    const QString unit = cell(4, FixedRows);
    const QString tags[3] = {kSt, kAa, kSd};
    const QString titles[3] = {sumTitle_, meanTitle_, stdDevTitle_};
    const float values[3] = {SummarySum, SummaryMean, SummaryStdDev};
    for (int i = 0; i < 3; ++i) {
        const int row = rowCount() - 3 + i;
        setCellAt(0, row, tags[i]);
        setCellAt(1, row, titles[i]);
        setCellAt(2, row, what);
        setCellAt(3, row, QString::asprintf("%.*f", decimals_, double(values[i])));
        setCellAt(4, row, unit);
    }
    // Selects the last data row once at least two data rows stand above the summary rows.
    if (rowCount() > FixedRows + 4) selected_ = rowCount() - 4;
}

void MeasTable::ShowSummaryRows() {
    // With the option on, appends the three tagged rows through NewRow; with it off, deletes the
    // bottom three rows. UpdateSummary fills in the values.
    if (extraInfo_) {
        if (HasSummaryRows() || !HasTwoDataRows()) return;
        for (const QString& tag : {kSt, kAa, kSd}) {
            NewRow();
            SetCell(0, tag);
        }
    } else if (HasSummaryRows()) {
        const int at = rowCount() - 3;
        for (int i = 0; i < 3; ++i) DeleteRow(at);
    }
}

void MeasTable::setExtraInfo(bool ticked) {
    // The order matters: rows are added or removed before UpdateSummary fills them or skips them.
    extraInfo_ = ticked;
    ShowSummaryRows();
    UpdateSummary();
}

void MeasTable::addMeasurement(const MeasureRowTexts& row) {
    NewRow();
    for (int col = 0; col < 5; ++col) SetCell(col, QString::fromStdU16String(row.cells[col]));
    UpdateSummary();
}

bool MeasTable::rowDeletable(int row, bool overlapMode) const {
    if (overlapMode || row < FixedRows || row >= rowCount()) return false;
    // Summary rows are protected only while the option is on.
    if (extraInfo_ && row >= rowCount() - 3) return false;
    return true;
}

// Deletes the run of adjacent rows that share the clicked row's tag, searching back up to
// MaxFigureRows rows and deleting at most MaxFigureRows rows, and returns the run's first row.
// Example: tags A, B, B, B, C with row 3 clicked delete the three B rows.
int MeasTable::deleteFigureRows(int row) {
    if (row < FixedRows || row >= rowCount()) return row;
    const QString tag = cell(0, row);
    int first = row;
    for (int steps = 0;
         steps < MaxFigureRows && first - 1 >= FixedRows && cell(0, first - 1) == tag; ++steps)
        --first;
    for (int steps = 0; steps < MaxFigureRows && first < rowCount() && cell(0, first) == tag;
         ++steps) {
        const int before = rowCount();
        DeleteRow(first);
        if (rowCount() == before && cell(0, first).isEmpty()) break;  // the last row, emptied
    }
    CheckRows(rowCount());
    UpdateSummary();
    return first;
}

std::vector<std::vector<QString>> MeasTable::cells() const {
    return rows_;
}

// Pads the grid to its widest row (at least one column) and to FixedRows + 1 rows. The option is
// switched on only when the loaded table ends with summary rows.
void MeasTable::loadCells(std::vector<std::vector<QString>> cells) {
    int cols = 1;
    for (const auto& r : cells) cols = std::max(cols, int(r.size()));
    rows_ = std::move(cells);
    columns_ = cols;
    for (auto& r : rows_) r.resize(std::size_t(columns_));
    setRowCount(rowCount());
    SetCurrentRow(FixedRows);
    selected_ = FixedRows;
    CheckRows(rowCount());
    setExtraInfo(HasSummaryRows());
}

// ---- Text files ----

QByteArray measTableText(int charset, const QString& fontName,
                         const std::vector<std::vector<QString>>& cells) {
    QString text =
        QString::number(charset) + QStringLiteral("\r\n") + fontName + QStringLiteral("\r\n");
    for (const auto& row : cells) {
        for (const QString& cell : row) text += cell + QLatin1Char('\t');
        text += QStringLiteral("\r\n");
    }
    // Byte-order mark FF FE, then each 16-bit code unit written low byte first; a surrogate pair
    // is written as two such units.
    QByteArray out("\xFF\xFE", 2);
    for (QChar ch : text) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

bool tableFitsLoad(std::int64_t rows, std::int64_t columns) {
    // Caps the columns and the padded cell count; the product is computed in 64 bits, so large
    // counts cannot overflow.
    return rows >= 0 && columns >= 0 && columns <= kMaxLoadColumns &&
           rows * columns <= kMaxLoadCells;
}

std::optional<LoadedMeasTable> parseMeasTableText(const QByteArray& bytes, QString* error,
                                                  bool* tooLarge,
                                                  const std::function<bool()>& stopped) {
    // Returns nullopt in three cases: a bad first line (with error set), exceeded limits (with
    // tooLarge set), or a stop request with nothing set. stopped() is polled once every 1024
    // lines.
    if (tooLarge) *tooLarge = false;
    auto refuse = [&]() -> std::optional<LoadedMeasTable> {
        if (tooLarge) *tooLarge = true;
        if (error) *error = QStringLiteral("The table is too large.");
        return std::nullopt;
    };
    if (bytes.size() > kMaxTableFileBytes) return refuse();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromLocal8Bit(bytes);

    // CR LF and lone CR both become LF, so every line convention splits the same way.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every table line is at least one cell of the padded grid.
    if (text.count(QLatin1Char('\n')) - 1 > kMaxLoadCells) return refuse();
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break adds no empty row.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

    LoadedMeasTable t;
    bool number = false;
    const QString first = lines.isEmpty() ? QString() : lines[0];
    // The first line must be an integer; an empty file fails here as well.
    t.charset = first.trimmed().toInt(&number);
    if (!number) {
        if (error) *error = QStringLiteral("'%1' is not a valid integer value").arg(first);
        return std::nullopt;
    }
    t.fontName = lines.size() > 1 ? lines[1] : QString();
    // The grid is padded to its widest row when loaded, so rows x widest row is what
    // the table would cost; it is checked as the rows come in.
    std::int64_t widest = 0;
    for (int i = 2; i < lines.size(); ++i) {
        if (stopped && i % 1024 == 0 && stopped()) return std::nullopt;
        // Empty parts are skipped, so an empty cell is dropped and later cells shift left:
        // "a\t\tb" gives two cells, and the trailing tab written by measTableText adds none.
        const QStringList pieces = lines[i].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        widest = std::max<std::int64_t>({widest, pieces.size(), 1});
        if (!tableFitsLoad(std::int64_t(lines.size()) - 2, widest)) return refuse();
        t.cells.emplace_back(pieces.begin(), pieces.end());
        // logLines receives the cells from column 1 onward of each row, followed by an empty text.
        for (int j = 1; j < pieces.size(); ++j) t.logLines << pieces[j];
        t.logLines << QString();
    }
    return t;
}

}  // namespace ravo::measure
