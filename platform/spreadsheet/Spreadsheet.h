// Spreadsheet files of the measurement table: one sheet of cells. A cell whose text is a plain
// decimal number ("2.900") is written as a number shown with as many decimals; every other
// cell as text.
//
// Writing: .xlsx through libxlsxwriter, .xls (BIFF8 in a compound document) through
// our own writer. Both are written to a temporary file beside the target and renamed
// over it, so a failed write leaves an existing file as it was.
// Reading: the format is told by the file's first bytes (a zip archive is read as
// .xlsx with minizip and QXmlStreamReader, a compound document as .xls by our own
// BIFF8 reader), never by its name. A file that is neither, or is damaged, gives an
// error text. Memory used by a read follows the cells really in the file: a file whose
// cells would span more than the caller's bounds is refused as too large before any
// grid of that size is made.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ravo::sheet {

// Cells by [row][column], both from 0; rows may be shorter than others.
using Grid = std::vector<std::vector<QString>>;

enum class Format { Xls, Xlsx };

// Bounds of a read. The area is rows x columns of the smallest grid that holds every
// cell; the file bound also applies to each member of an .xlsx archive, unpacked.
struct ReadLimits {
    std::int64_t maxArea = 1'000'000;
    std::int64_t maxColumns = 16'384;
    std::int64_t maxFileBytes = 64 * 1024 * 1024;
};

enum class ReadFailure { None, Unreadable, Damaged, TooLarge };

// Writes the cells of the first sheet; false with *error set when nothing was written.
bool writeSpreadsheet(const QString& path, Format format, const Grid& cells, QString* error);

// The first sheet's used cells from (0, 0) on; a number comes back as its number format shows
// it (fixed decimals), else as its shortest text.
// Nothing, with *error set (naming the file), for a missing, unreadable, damaged or too
// large file; *failure (optional) tells which.
std::optional<Grid> readSpreadsheet(const QString& path, QString* error,
                                    const ReadLimits& limits = {}, ReadFailure* failure = nullptr);

// The same for a file's bytes already in memory; `path` only names it in *error.
std::optional<Grid> readSpreadsheetBytes(const QByteArray& bytes, const QString& path,
                                         QString* error, const ReadLimits& limits = {},
                                         ReadFailure* failure = nullptr);

// The .xls bytes for the cells (exposed for tests of the container layout).
QByteArray xlsBytes(const Grid& cells);

// A compound document holding the given BIFF8 bytes as its "Workbook" stream (for tests
// and fuzzing seeds that need records our writer never writes).
QByteArray compoundDocument(const QByteArray& workbookStream);

}  // namespace ravo::sheet
