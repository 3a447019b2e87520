// Spreadsheet files of the measurement table: one sheet of cells. A cell whose text is a plain
// decimal number ("2.900") is written as a number shown with as many decimals; every other
// cell as text.
//
// Writing: .xlsx through libxlsxwriter, .xls (BIFF8 in a compound document) through
// our own writer. Both are written to a temporary file beside the target and renamed
// over it, so a failed write leaves an existing file as it was.
// Reading: the format is told by the file's first bytes (a zip archive is read as
// .xlsx with minizip and QXmlStreamReader, a compound document as .xls with FreeXL),
// never by its name. A file that is neither, or is damaged, gives an error text.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace ravo::sheet {

// Cells by [row][column], both from 0; rows may be shorter than others.
using Grid = std::vector<std::vector<QString>>;

enum class Format { Xls, Xlsx };

// Writes the cells of the first sheet; false with *error set when nothing was written.
bool writeSpreadsheet(const QString& path, Format format, const Grid& cells, QString* error);

// The first sheet's used cells from (0, 0) on; a number comes back as its number format shows
// it (fixed decimals), else as its shortest text.
// Nothing, with *error set, for a missing, unreadable or damaged file.
std::optional<Grid> readSpreadsheet(const QString& path, QString* error);

// The .xls bytes for the cells (exposed for tests of the container layout).
QByteArray xlsBytes(const Grid& cells);

}  // namespace ravo::sheet
