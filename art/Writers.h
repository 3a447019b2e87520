// File writers of the picture generator.
//
// BMP files are written by hand (24-bit BI_RGB, bottom-up, rows padded to
// 4 bytes) so the output does not depend on which image plug-ins Qt carries.
// The ICO container is written by hand too, with PNG-compressed entries.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace art {

// Writes the picture as a 24-bit uncompressed BMP; any alpha is dropped.
// Returns false (and says why on stderr) when the file cannot be written.
bool writeBmp24(const QImage& image, const QString& path);

// Writes the picture as PNG, keeping its alpha channel.
bool writePng(const QImage& image, const QString& path);

// Writes an ICO file holding one PNG-compressed 32-bit entry per picture.
// Pictures must be square and at most 256 pixels wide.
bool writeIco(const std::vector<QImage>& images, const QString& path);

}  // namespace art
