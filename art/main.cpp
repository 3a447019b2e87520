// ravo-art: draws every picture RAVO Viewer ships and writes them under the
// given Bitmap folder. Usage:
//   ravo-art [--out <Bitmap folder>] [--sheet <contact-sheet.png>]
// Each file is read back after writing and checked for its size, so a
// broken writer or a missing image plug-in shows up at once.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "Glyphs.h"
#include "Kit.h"
#include "Pictures.h"
#include "Writers.h"

namespace {

// Selects the writer in write and whether verify also checks the BMP header.
enum class Kind { Bmp24, Png, Ico };

// For an icon, the images' order is the order of the ICO entries, and verify expects them back in
// that same order.
struct Output {
    QString relPath;  // below the Bitmap folder
    Kind kind;
    std::vector<QImage> images;  // one picture, or the icon's sizes
};

// Renders every picture up front; the paths with subfolders rely on the writers creating those
// folders.
std::vector<Output> buildOutputs() {
    using namespace art;
    std::vector<Output> out;
    out.push_back({"Splash.bmp", Kind::Bmp24, {renderSplash()}});
    out.push_back({"Logo.bmp", Kind::Bmp24, {renderLogo()}});
    out.push_back({"About.bmp", Kind::Bmp24, {renderAbout()}});
    out.push_back(
        {"Icon.ico", Kind::Ico, {renderIcon(16), renderIcon(32), renderIcon(48), renderIcon(256)}});
    out.push_back({"ShowMap/Recording.bmp", Kind::Bmp24, {renderRecording()}});
    out.push_back({"MagniShow.png", Kind::Png, {renderMagniShow()}});
    out.push_back({"MsgBox/Attention.png", Kind::Png, {renderMsgSymbol(MsgSymbol::Attention)}});
    out.push_back({"MsgBox/Question.png", Kind::Png, {renderMsgSymbol(MsgSymbol::Question)}});
    out.push_back({"MsgBox/Error.png", Kind::Png, {renderMsgSymbol(MsgSymbol::Error)}});
    out.push_back({"MsgBox/Info.png", Kind::Png, {renderMsgSymbol(MsgSymbol::Info)}});

    const Palette normal = enabledPalette();
    const Palette gray = grayPalette();
    for (const GlyphSpec& spec : glyphSpecs()) {
        const QString stem = QString::fromLatin1(spec.stem);
        // Each glyph spec yields its normal button, plus a _Gray twin drawn with the grey palette
        // when grayTwin is set.
        out.push_back({"MainButton/" + stem + ".bmp", Kind::Bmp24, {renderGlyph(spec, normal)}});
        if (spec.grayTwin) {
            out.push_back(
                {"MainButton/" + stem + "_Gray.bmp", Kind::Bmp24, {renderGlyph(spec, gray)}});
        }
    }
    return out;
}

bool write(const Output& o, const QString& path) {
    switch (o.kind) {
        case Kind::Bmp24:
            // BMP and PNG outputs carry exactly one picture, so only the front one is written.
            return art::writeBmp24(o.images.front(), path);
        case Kind::Png:
            return art::writePng(o.images.front(), path);
        case Kind::Ico:
            return art::writeIco(o.images, path);
    }
    // Reached only for a value outside the enum, which then counts as a failed write.
    return false;
}

// Reads the file back the way the viewer will and checks every picture in it.
bool verify(const Output& o, const QString& path) {
    // Bytes 28 and 29 are the bits-per-pixel field, 14 bytes into the info header, stored
    // little-endian, so a 24-bit file holds 24 then 0.
    if (o.kind == Kind::Bmp24) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray head = f.read(30);
        if (head.size() < 30 || head[28] != 24 || head[29] != 0) {
            std::fprintf(stderr, "%s: not a 24-bit BMP\n", qPrintable(path));
            return false;
        }
    }
    QImageReader reader(path);
    std::size_t index = 0;
    // Reads picture after picture, comparing each with the expected size at the same index; an
    // extra picture fails at once, too few fail the count check below.
    do {
        const QImage read = reader.read();
        if (read.isNull() || index >= o.images.size() || read.size() != o.images[index].size()) {
            std::fprintf(stderr, "%s: picture %zu does not read back (%s)\n", qPrintable(path),
                         index, qPrintable(reader.errorString()));
            return false;
        }
        ++index;
    } while (reader.jumpToNextImage());
    if (index != o.images.size()) {
        std::fprintf(stderr, "%s: %zu of %zu pictures read back\n", qPrintable(path), index,
                     o.images.size());
        return false;
    }
    return true;
}

// Lays every picture out on one sheet for a quick look: glyphs at twice
// their size, their grey twins beside them, small icons enlarged.
QImage contactSheet(const std::vector<Output>& outputs) {
    // Drawn on a fixed 1400 x 1800 canvas and cropped to the height used at the end.
    const int W = 1400;
    QImage sheet(W, 1800, QImage::Format_RGB32);
    sheet.fill(QColor(0xd8, 0xdb, 0xde));
    QPainter p(&sheet);
    // Without smooth transforms, enlarged small pictures show their pixels as sharp blocks instead
    // of a blur.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(11);
    p.setFont(label);
    p.setPen(Qt::black);

    // x and y are the next free spot; rowH is the tallest picture in the current row, which sets
    // where the next row starts.
    int x = 10, y = 10, rowH = 0;
    auto place = [&](const QImage& img, int scale, const QString& name) {
        const int w = img.width() * scale, h = img.height() * scale;
        // Wraps once the picture would cross the 10 px right margin; the next row starts rowH + 24
        // lower, leaving room for the labels drawn 14 px below.
        if (x + w > W - 10) {
            x = 10;
            y += rowH + 24;
            rowH = 0;
        }
        // An 8 px checkerboard drawn first shows through the transparent parts; odd square rows
        // start 8 px in, so the squares alternate.
        QImage checker(w, h, QImage::Format_RGB32);
        checker.fill(Qt::white);
        {
            QPainter cp(&checker);
            for (int cy = 0; cy < h; cy += 8)
                for (int cx = (cy / 8 % 2) * 8; cx < w; cx += 16)
                    cp.fillRect(cx, cy, 8, 8, QColor(0xcc, 0xcc, 0xcc));
        }
        p.drawImage(QRect(x, y, w, h), checker);
        p.drawImage(QRect(x, y, w, h), img);
        p.drawText(QPointF(x, y + h + 14), name);
        x += w + 14;
        rowH = qMax(rowH, h);
    };

    for (const Output& o : outputs) {
        // Main button glyphs are left for the last section at twice their size.
        if (o.relPath.startsWith("MainButton/")) continue;
        if (o.kind == Kind::Ico) {
            for (const QImage& img : o.images) {
                // Icon sides 16, 32, 48 and 256 get scales 8, 4, 4 and 1, giving 128, 128, 192 and
                // 256 px.
                const int scale = img.width() <= 16 ? 8 : (img.width() <= 48 ? 4 : 1);
                place(img, scale, QStringLiteral("Icon %1 (x%2)").arg(img.width()).arg(scale));
            }
        } else {
            // Pictures up to 32 px wide are tripled: the 16 px menu picture shows at 48, the
            // symbols at 96.
            const int scale = o.images.front().width() <= 32 ? 3 : 1;
            place(o.images.front(), scale, o.relPath);
        }
    }
    // The splash, logo and about pictures once more with the texts the
    // windows lay over them, to judge their legibility.
    x = 10;
    y += rowH + 30;
    rowH = 0;
    for (const Output& o : outputs) {
        // The overlay texts go onto a converted copy, so the pictures that were written stay
        // unchanged.
        QImage shown = o.images.front().convertToFormat(QImage::Format_RGB32);
        QPainter op(&shown);
        op.setRenderHint(QPainter::TextAntialiasing);
        QFont f(QStringLiteral("DejaVu Sans"));
        if (o.relPath == "Splash.bmp") {
            f.setPixelSize(19);
            op.setFont(f);
            op.setPen(Qt::red);
            // This rectangle lies inside the splash's pale footer, which starts at row 168.
            op.drawText(QRect(184, 176, 115, 24), Qt::AlignCenter, QStringLiteral("Version 2.5"));
        } else if (o.relPath == "Logo.bmp") {
            f.setPointSize(10);
            op.setFont(f);
            op.setPen(Qt::white);
            // This rectangle sits in the logo's lower right area, which is left plain.
            op.drawText(QRect(200, 210, 200, 40), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Microscope not found"));
        } else if (o.relPath == "About.bmp") {
            f.setPixelSize(13);
            op.setFont(f);
            op.setPen(QColor(0x90, 0xee, 0x90));
            // Both rows lie below the teal line at 212 in the about picture.
            op.drawText(QRect(0, 238, 300, 20), Qt::AlignCenter,
                        QStringLiteral("Version 2.506.2EAs"));
            op.drawText(QRect(0, 286, 300, 20), Qt::AlignCenter, QStringLiteral("Copyright line"));
            op.fillRect(QRect(228, 312, 53, 25), QColor(0xe0, 0xe0, 0xe0));
            op.setPen(Qt::black);
            op.drawText(QRect(228, 312, 53, 25), Qt::AlignCenter, QStringLiteral("OK"));
        } else {
            continue;
        }
        // The painter is ended before placing, so the finished copy is what gets drawn onto the
        // sheet.
        op.end();
        place(shown, 1, o.relPath + " with its texts");
    }

    x = 10;
    y += rowH + 30;
    rowH = 0;
    for (const Output& o : outputs) {
        if (!o.relPath.startsWith("MainButton/")) continue;
        place(o.images.front(), 2, QFileInfo(o.relPath).fileName());
    }
    p.end();
    // Keeps only the height used plus a 30 px bottom margin, never more than the canvas.
    return sheet.copy(0, 0, W, qMin(sheet.height(), y + rowH + 30));
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform when none is set, so the tool runs without a display;
    // QGuiApplication is needed to paint text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The default output folder is relative to the working folder.
    QString outDir = QStringLiteral("resources/Bitmap");
    QString sheetPath;
    const QStringList args = app.arguments();
    // An unknown argument or an option without a value prints the usage and exits with 2.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheetPath = args[++i];
        } else {
            std::fprintf(stderr, "usage: ravo-art [--out <Bitmap folder>] [--sheet <file.png>]\n");
            return 2;
        }
    }

    const std::vector<Output> outputs = buildOutputs();
    bool ok = true;
    // A failed write or read-back marks the run failed but the loop goes on, so every broken
    // output is reported.
    for (const Output& o : outputs) {
        const QString path = QDir(outDir).filePath(o.relPath);
        if (!write(o, path) || !verify(o, path)) {
            ok = false;
            continue;
        }
        // Reports the last picture, which for the icon is the 256 px entry, hence the note naming
        // the other sizes.
        const QImage& first = o.images.back();
        std::printf("%-40s %dx%d%s\n", qPrintable(o.relPath), first.width(), first.height(),
                    o.kind == Kind::Ico ? " (and 16, 32, 48)" : "");
    }
    if (!sheetPath.isEmpty()) {
        // QImage::save picks the sheet's format from the file suffix.
        if (!contactSheet(outputs).save(sheetPath)) {
            std::fprintf(stderr, "cannot write the contact sheet %s\n", qPrintable(sheetPath));
            ok = false;
        }
    }
    // Exits with 1 if any output or the sheet failed, otherwise 0.
    return ok ? 0 : 1;
}
