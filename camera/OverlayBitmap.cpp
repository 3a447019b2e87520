// The camera view's mixer bitmap: centred cross-hair figures and a reference picture
// laid over the live picture through the view's colour-keyed overlay.
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "camera/OverlaySettings.h"
#include "camera/VideoCameraDS.h"
#include "core/BmpFile.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "stills/StillsDialogs.h"

// Fills a cleared overlay and becomes the view's colour key whenever a figure is drawn, so the
// figures' background and the key stay equal.
std::uint32_t OverlayKeyColor = 0xFFFFFF;
std::uint32_t CrossLineColor = 0x0000FF;
// Background of the strip images and the colour key after any reference load, including mode 0.
std::uint32_t KnockoutColor = 0xFFFFFF;
std::int32_t CrossHairSize = 12, CrossAreaSize = 16, CrossRectSize = 16, CrossCircleSize = 32;
std::int32_t CompareMode = 0;
QString CompareReferencePath;
// Set only by a mode 0 load; a failed load sets both to 0 because a null QImage has zero size.
std::int32_t CompareReferenceWidth = 0, CompareReferenceHeight = 0;
// In the strip modes: the strip's thickness in pixels, and where the strip starts within the
// reference picture.
std::int32_t CompareStripSize = 0, CompareStripOffset = 0;

namespace {

using ravo::camera::toQColor;

// Lays the view's bitmap over the whole picture with its colour key and alpha.
void layOverlay(TVideoCameraDS* view, float alpha) {
    // Reads dsVMRColorKey at the time of the call, so callers must set the key before laying the
    // overlay.
    view->SetOverlayBitmap(view->dsVMRBitmap, toQColor(view->dsVMRColorKey).rgb(), alpha);
}

// A painter on the overlay with the figures' pen: solid, 2 pixels, CrossLineColor, no
// brush. The colour key becomes OverlayKeyColor.
struct FigurePainter {
    // The painter draws straight into dsVMRBitmap and only finishes when this object is destroyed,
    // which is why callers put it in a block that closes before layOverlay.
    explicit FigurePainter(TVideoCameraDS* view) : painter(&view->dsVMRBitmap) {
        view->dsVMRColorKey = OverlayKeyColor;
        painter.setPen(QPen(toQColor(CrossLineColor), 2, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
    }
    QPainter painter;
};

}  // namespace

namespace ravo::camera {

QColor toQColor(std::uint32_t c) {
    return QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
}

// Alpha is dropped; QColor components lie in 0..255, so the casts lose nothing.
std::uint32_t fromQColor(const QColor& c) {
    return ravo::makeColour(static_cast<std::uint8_t>(c.red()),
                            static_cast<std::uint8_t>(c.green()),
                            static_cast<std::uint8_t>(c.blue()));
}

}  // namespace ravo::camera

// The size is clamped to 1 x 1, so a zero-sized view still gets a non-null bitmap; the whole
// bitmap starts as key colour.
void TVideoCameraDS::VMRBitmap_Init() {
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    dsVMRBitmap = QImage(w, h, QImage::Format_RGB32);
    dsVMRBitmap.fill(toQColor(OverlayKeyColor));
}

void TVideoCameraDS::VMRBitmap_Clear() {
    VMRBitmap_Init();
    dsVMRColorKey = OverlayKeyColor;
    layOverlay(this, 1.0f);
}

// Figures are drawn onto the existing bitmap without clearing it, so they add up until
// VMRBitmap_Clear. Example with a 640 x 480 bitmap and size 12: the horizontal line runs from x
// 308 to 332 at y 240; the vertical line is drawn only when the height is at least size.
void TVideoCameraDS::VMRBitmap_Cross(int size, int /*style*/) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    {
        FigurePainter f(this);
        f.painter.drawLine(cx - size, cy, cx + size, cy);
        if (dsVMRBitmap.height() >= size) f.painter.drawLine(cx, cy - size, cx, cy + size);
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Area(int size, int /*style*/) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // Example with size 16 on a 640 x 480 bitmap: arm = 2 + 4 = 6; the corners are left 305, top
    // 225, right 336 and bottom 256, and each arm runs 6 pixels inward.
    const int arm = (size >> 3) + 4;
    const int left = cx - size + 1, top = cy - size + 1, right = cx + size, bottom = cy + size;
    {
        FigurePainter f(this);
        QPainter& p = f.painter;
        // Each corner: one horizontal and one vertical arm running inward.
        for (const auto& [x, y, dx, dy] :
             {std::array{left, top, 1, 1}, std::array{right, top, -1, 1},
              std::array{left, bottom, 1, -1}, std::array{right, bottom, -1, -1}}) {
            p.drawLine(x, y, x + dx * arm, y);
            p.drawLine(x, y, x, y + dy * arm);
        }
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Rectangle(int size, int /*style*/, int shape) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // shape 1 gives a 4:3 frame, and any other shape gives a square. Example with size 16 at
    // centre (320, 240) and shape 1: w 64 and h 48 give left 290, top 218, right 352 and bottom
    // 264, and the drawn rect spans (290,218) to (351,263).
    const double w = shape == 1 ? 4.0 * size : 3.0 * size;
    const double h = 3.0 * size;
    const int left = static_cast<int>(cx - w / 2 + 2), top = static_cast<int>(cy - h / 2 + 2);
    const int right = static_cast<int>(cx + w / 2), bottom = static_cast<int>(cy + h / 2);
    {
        FigurePainter f(this);
        f.painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Circle(int size, int /*style*/) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // The casts truncate. Example with size 32 at centre (320, 240): left 305, top 225, right 336
    // and bottom 256, so the ellipse is bounded by (305,225) to (335,255).
    const int left = static_cast<int>(cx - size / 2.0 + 1),
              top = static_cast<int>(cy - size / 2.0 + 1);
    const int right = static_cast<int>(cx + size / 2.0), bottom = static_cast<int>(cy + size / 2.0);
    {
        FigurePainter f(this);
        f.painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Transparent(float alpha) {
    // Stored so that a later mode 0 reference load blends with the same alpha.
    OverlayAlpha = alpha;
    layOverlay(this, alpha);
}

void TVideoCameraDS::VMRBitmap_LoadAssignImage(const QString& path, int mode) {
    // Only ".BMP" and ".JPG" files are read (any letter case); anything else leaves the
    // reference empty.
    ravo::Image24 loaded;
    const QFileInfo info(path);
    if (info.isFile()) {
        // Example: "shot.jpg" gives ".JPG"; ".jpeg" matches neither reader.
        const QString ext = QLatin1Char('.') + info.suffix().toUpper();
        const std::string local = QFile::encodeName(path).toStdString();
        bool ok = false;
        if (ext == QLatin1String(".BMP"))
            ok = ravo::readBmpFile(local, loaded);
        else if (ext == QLatin1String(".JPG"))
            ok = ravo::readJpegFile(local, loaded);
        // A failed read is discarded, so no partially read picture is shown.
        if (!ok) loaded = ravo::Image24();
    }
    const QImage picture =
        loaded.empty() ? QImage()
                       : ravo::stills::ui::toQImage(loaded).convertToFormat(QImage::Format_RGB32);
    // Mode 0 replaces the whole overlay with the picture; an empty load leaves a null bitmap.
    if (mode == 0) {
        CompareReferenceWidth = picture.width();
        CompareReferenceHeight = picture.height();
        dsVMRBitmap = picture;
    } else {
        const int w = picture.width(), h = picture.height();
        const int s = CompareStripSize, o = CompareStripOffset;
        // The strip image has the picture's size; for an empty load it is null, is not painted,
        // and becomes the overlay as it is.
        QImage strip(picture.size(), QImage::Format_RGB32);
        if (!strip.isNull()) {
            strip.fill(toQColor(KnockoutColor));
            // The painter is scoped to this block, so it ends before strip is assigned to the
            // bitmap.
            QPainter p(&strip);
            switch (mode) {
                case 1:
                    // Example with w 640, s 100, o 200: reference columns 200..299 land at columns
                    // 0..99; mode 2 puts them at 540..639.
                    p.drawImage(QRect(0, 0, s, h), picture, QRect(o, 0, s, h));
                    break;
                case 2:
                    p.drawImage(QRect(w - s, 0, s, h), picture, QRect(o, 0, s, h));
                    break;
                case 3:
                    // Modes 3 and 4 take rows o..o+s-1 instead, across the full width.
                    p.drawImage(QRect(0, 0, w, s), picture, QRect(0, o, w, s));
                    break;
                case 4:
                    p.drawImage(QRect(0, h - s, w, s), picture, QRect(0, o, w, s));
                    break;
                // Any other mode shows nothing of the picture, only the knockout fill.
                default:
                    break;
            }
        }
        dsVMRBitmap = strip;
    }
    dsVMRColorKey = KnockoutColor;
    // The blend uses the stored alpha; strips are laid fully opaque, with the knockout colour as
    // key.
    layOverlay(this, mode == 0 ? OverlayAlpha : 1.0f);
}
