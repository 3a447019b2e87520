/*
 * Turns rendered QImages into file bytes in memory and hands them to one shared save step. BMP and
 * ICO headers are assembled field by field with the little-endian put16 and put32, while PNG data,
 * standalone or inside ICO entries, comes from Qt's PNG encoder writing into a QBuffer. saveBytes
 * creates the target's folder, writes through QSaveFile and reports failures on stderr, so each
 * public writer returns false without leaving a half-written file.
 */
#include "Writers.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdint>
#include <cstdio>

namespace art {
namespace {

// Little-endian order, as BMP and ICO store numbers: 0x1234 is written as 0x34 then 0x12.
void put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool saveBytes(const QByteArray& bytes, const QString& path) {
    // Missing folders such as MsgBox are created first; QSaveFile writes to a temporary file and
    // replaces the target only on commit.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

bool writeBmp24(const QImage& image, const QString& path) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and (15 + 3) & ~3
    // gives 16, while the 300 px splash needs exactly 900.
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride) * h;
    // A 14-byte file header plus a 40-byte info header; the 300 x 200 splash thus comes to 900 *
    // 200 + 54 = 180054 bytes.
    const std::uint32_t headerBytes = 14 + 40;

    QByteArray out;
    out.reserve(static_cast<int>(headerBytes + pixelBytes));
    // BITMAPFILEHEADER
    out.append("BM", 2);
    put32(out, headerBytes + pixelBytes);
    put32(out, 0);
    put32(out, headerBytes);
    // BITMAPINFOHEADER, positive height: rows stored bottom-up
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, static_cast<std::uint32_t>(h));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);

    QByteArray row(stride, '\0');
    // The bottom row goes first, as the positive height requires, and each RGB888 pixel is swapped
    // to BGR; only the first w * 3 bytes of row are overwritten, so its padding stays zero.
    for (int y = h - 1; y >= 0; --y) {
        const uchar* src = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            row[x * 3 + 0] = static_cast<char>(src[x * 3 + 2]);  // B
            row[x * 3 + 1] = static_cast<char>(src[x * 3 + 1]);  // G
            row[x * 3 + 2] = static_cast<char>(src[x * 3 + 0]);  // R
        }
        out.append(row);
    }
    return saveBytes(out, path);
}

bool writePng(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first keeps an encoder failure apart from file errors.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
        std::fprintf(stderr, "PNG encoding failed for %s\n", qPrintable(path));
        return false;
    }
    return saveBytes(bytes, path);
}

bool writeIco(const std::vector<QImage>& images, const QString& path) {
    std::vector<QByteArray> blobs;
    for (const QImage& image : images) {
        // Every entry is checked and encoded before any output is built, so one bad size writes
        // nothing.
        if (image.width() != image.height() || image.width() > 256 || image.width() < 1) {
            std::fprintf(stderr, "icon entries must be square and at most 256 px\n");
            return false;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
            std::fprintf(stderr, "PNG encoding failed for an icon entry\n");
            return false;
        }
        blobs.push_back(png);
    }

    QByteArray out;
    // ICONDIR
    put16(out, 0);
    put16(out, 1);  // type: icon
    put16(out, static_cast<std::uint16_t>(images.size()));
    // Image data follows the 6-byte header and one 16-byte entry per picture: with four sizes the
    // first PNG starts at 6 + 64 = 70, and each later one right after the previous.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    // ICONDIRENTRY per picture; a width or height of 256 is stored as 0
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width();
        // A side of 256 does not fit in one byte, so it is stored as 0.
        out.append(static_cast<char>(side >= 256 ? 0 : side));
        out.append(static_cast<char>(side >= 256 ? 0 : side));
        out.append('\0');  // no palette
        out.append('\0');  // reserved
        put16(out, 1);     // colour planes
        put16(out, 32);    // bits per pixel
        put32(out, static_cast<std::uint32_t>(blobs[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(blobs[i].size());
    }
    for (const QByteArray& blob : blobs) out.append(blob);
    return saveBytes(out, path);
}

}  // namespace art
