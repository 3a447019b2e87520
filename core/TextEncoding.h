// The encodings the program's text files (settings, language and scale files) are read in:
// UTF-16 with a byte-order mark in either byte order, UTF-16 without a mark in either byte
// order, UTF-8 with or without a mark, and Latin-1 for bytes that are not valid UTF-8.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <optional>

namespace ravo::text {

// BOM-less UTF-16: the ASCII characters of the program's text files (key names, numbers,
// '=', line ends) carry one zero byte each, before the letter in big-endian order and after
// it in little-endian order. UTF-8 and Latin-1 text never holds zero bytes. Nothing when the
// bytes do not look like UTF-16.
std::optional<QStringConverter::Encoding> utf16WithoutBom(const QByteArray& bytes);

// Decodes a text file in one of the encodings above. `complete`, when given, is cleared when
// some bytes could not be decoded: half a UTF-16 character at the end, an invalid UTF-16 or
// UTF-8 sequence (after a UTF-8 byte-order mark; without one, the bytes are read as Latin-1).
QString decodeTextFile(const QByteArray& bytes, bool* complete = nullptr);

}  // namespace ravo::text
