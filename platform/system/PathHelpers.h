// Helpers that split Unicode paths and test number input.
//
// A path splits into its folder (everything up to and including the last '/') and
// its file name; the file name splits at its last '.' into name and extension. The
// extension keeps its dot; a name without a dot has no extension.
#pragma once

#include <QString>
#include <string_view>

// "/data/x.bmp" -> "x.bmp"
QString WideExtractFileName(const QString& path);
// "/data/x.bmp" -> "/data/x"
QString WideRemoveFileExt(const QString& path);
// "/data/x.bmp" -> "/data/" (with the trailing '/')
QString WideExtractFilePath(const QString& path);
// "/data/x.bmp" -> ".bmp"
QString WideExtractFileExt(const QString& path);

// True when the text holds only the decimal digits 0 to 9 and line feeds (a number
// typed into an edit may end with one). The empty text is true. Any other byte,
// 0xFF included, makes it false.
bool IsDigitString(std::string_view text);
bool IsDigitString(QStringView text);
