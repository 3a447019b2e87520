// The camera view's colour-keyed overlay: what the view shows is the overlay laid whole over
// the picture, at any size of the overlay against the view and any opacity.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "camera/VideoCameraDS.h"

namespace {

// An overlay of size w x h: white (the key) with a frame, a cross and a filled block, the
// way the ruler and the cross-hairs leave most of it transparent.
QImage overlayOf(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(200, 0, 0));
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawLine(w / 2, 0, w / 2, h - 1);
    p.drawLine(0, h / 3, w - 1, h / 3);
    p.fillRect(w / 5, h * 2 / 3, w / 7 + 1, h / 9 + 1, QColor(0, 90, 255));
    p.setPen(QColor(20, 200, 20));
    for (int k = 0; k < 12; ++k) p.drawPoint((k * 37) % w, (k * 53) % h);
    return img;
}

// The overlay laid whole over a black picture: the key transparent, drawn at the view's size.
QImage expected(const QImage& overlay, QSize view, float alpha) {
    QImage keyed = overlay.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] | 0xFF000000u) == 0xFFFFFFFFu) line[x] = 0;
    }
    QImage out(view, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setOpacity(alpha);
    p.drawImage(QRect(QPoint(0, 0), view), keyed);
    return out;
}

}  // namespace

TEST(CameraViewOverlay, ShowsTheWholeOverlayAtEverySize) {
    struct Case {
        QSize overlay;
        float alpha;
    };
    const Case cases[] = {
        {{400, 300}, 1.0f},   // the view's own size
        {{131, 97}, 0.6f},    // enlarged by an uneven factor
        {{1000, 753}, 0.8f},  // reduced
        {{400, 300}, 0.0f},   // fully see-through
    };
    TVideoCameraDS view;
    view.resize(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.overlay.width() << "x" << c.overlay.height() << " at " << c.alpha);
        const QImage overlay = overlayOf(c.overlay.width(), c.overlay.height());
        view.SetOverlayBitmap(overlay, qRgb(255, 255, 255), c.alpha);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, expected(overlay, view.size(), c.alpha));
    }
    // A view resized under the same overlay.
    const QImage overlay = overlayOf(131, 97);
    view.SetOverlayBitmap(overlay, qRgb(255, 255, 255), 0.7f);
    view.resize(320, 240);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
              expected(overlay, view.size(), 0.7f));
    view.ClearOverlayBitmap();
    QImage black(view.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), black);
}
