// The camera view's see-through overlay composed into the frame as one picture: pixel for
// pixel what the painter shows when it draws the turned frame and then the overlay at its
// opacity, for an overlay of the view's size and for one scaled to it; and, in the main
// window with an MJPG camera, a changed overlay shown at the very next paint.
#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <random>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/OverlaySettings.h"
#include "camera/VideoCameraDS.h"
#include "camera/ViewLayer.h"
#include "common/core/Globalvar.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/Media.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

constexpr int kW = 400, kH = 300;

QImage noiseFrame(unsigned seed) {
    std::mt19937 rnd(seed);
    QImage f(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f.setPixel(x, y, 0xFF000000u | (rnd() & 0xFFFFFFu));
    return f;
}

// Transparent, opaque and half-seen pixels in blocks and lines, premultiplied.
QImage overlayOf(QSize size, unsigned seed) {
    std::mt19937 rnd(seed);
    QImage o(size, QImage::Format_ARGB32);
    o.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int kind = (x / 17 + y / 13) % 5;
            const unsigned a = kind == 0 ? 255u : kind == 1 ? (rnd() & 0xFFu) : 0u;
            if (a) o.setPixel(x, y, (a << 24) | (rnd() & 0xFFFFFFu));
        }
    return o.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// As the painter shows them: the frame turned by flip, then the overlay (its bands, or
// scaled to the view within its shape) at opacity.
QImage painted(const QImage& frame, int flip, const QImage& overlay, float opacity) {
    QImage out(kW, kH, QImage::Format_RGB32);
    QPainter p(&out);
    const bool mirror = flip == 0 || flip == 1, upside = flip == 1 || flip == 2;
    p.save();
    p.translate(mirror ? kW : 0, upside ? kH : 0);
    p.scale(mirror ? -1 : 1, upside ? -1 : 1);
    p.drawImage(QRect(0, 0, kW, kH), frame);
    p.restore();
    const std::vector<QRect> bands = ravo::camera::overlayBands(overlay);
    p.setOpacity(opacity);
    if (overlay.size() == out.size()) {
        for (const QRect& b : bands) p.drawImage(b.topLeft(), overlay, b);
    } else {
        const qreal sx = qreal(kW) / overlay.width(), sy = qreal(kH) / overlay.height();
        QRegion region;
        for (const QRect& r : bands)
            region += QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy)
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1);
        p.setClipRegion(region);
        p.drawImage(out.rect(), overlay);
    }
    return out;
}

// As the streaming thread composes them: rows turned as they are decoded, the layer blended.
QImage composed(const QImage& frame, int flip, const QImage& overlay, float opacity) {
    const bool mirror = flip == 0 || flip == 1, upside = flip == 1 || flip == 2;
    QImage out(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out.setPixel(mirror ? kW - 1 - x : x, upside ? kH - 1 - y : y, frame.pixel(x, y));
    const auto layer = ravo::camera::makeViewLayer(overlay, ravo::camera::overlayBands(overlay),
                                                   out.size(), opacity, flip);
    ravo::media::blendPreviewLayer(*layer, out.bits(), out.bytesPerLine());
    return out;
}

TEST(ViewLayerTest, TheComposedFrameIsThePaintedPicture) {
    const QImage frame = noiseFrame(7);
    for (const QSize overlaySize : {QSize(kW, kH), QSize(640, 480), QSize(300, 200)})
        for (const float opacity : {1.0f, 0.5f, 0.3f, 0.0f})
            for (const int flip : {3, 0, 1, 2}) {
                const QImage overlay = overlayOf(overlaySize, 11);
                const QImage want = painted(frame, flip, overlay, opacity);
                const QImage got = composed(frame, flip, overlay, opacity);
                int differing = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        differing += (want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF);
                EXPECT_EQ(differing, 0) << "overlay " << overlaySize.width() << "x"
                                        << overlaySize.height() << " opacity " << opacity
                                        << " flip " << flip;
            }
}

class ViewLayerWindowTest : public ravo::test::WindowTest {};

// With an MJPG camera the frames come composed from the streaming thread; a paint right
// after the overlay changed shows the new overlay, not the one the last frame was made with.
TEST_F(ViewLayerWindowTest, AChangedOverlayShowsAtTheNextPaint) {
    ravo::media::VirtualCamera::plug();
    ravo::app::createWindows();
    TMainForm* f = MainForm;
    if (!f->SetMJPGPreview->isChecked()) f->SetMJPGPreview->trigger();
    f->Connect_Btn->click();
    ASSERT_TRUE(Globals.CameraConnected);
    TVideoCameraDS* view = f->MainCameraView;
    view->resize(kW, kH);
    CrossLineColor = 0x0000FF;
    f->ChangeModeTB_Cross->click();
    f->CrossTB_Cross->click();
    const QRgb red = qRgb(255, 0, 0);
    // Frames composed with the cross-hair on the streaming thread arrive.
    ASSERT_TRUE(ravo::test::waitFor([&] {
        const auto frame = view->FilterGraph->previewFrame();
        return frame && frame->shownLayer() != 0;
    }));
    const int cx = kW / 2, cy = kH / 2;
    auto redAt = [&](const QImage& shown) {
        return shown.pixel(cx + 8, cy) == red || shown.pixel(cx + 8, cy - 1) == red;
    };
    EXPECT_TRUE(redAt(view->grab().toImage()));
    // Released: gone at once, though the newest frame still carries it.
    f->CrossTB_Cross->click();
    ASSERT_NE(view->FilterGraph->previewFrame()->shownLayer(), 0u);
    EXPECT_FALSE(redAt(view->grab().toImage()));
    // Half seen at once, then from the streaming thread's frames the same.
    f->CrossTB_Cross->click();
    view->SetOverlayAlpha(0.5f);
    const QImage half = view->grab().toImage();
    EXPECT_FALSE(redAt(half));
    EXPECT_GE(std::max(qRed(half.pixel(cx + 8, cy)), qRed(half.pixel(cx + 8, cy - 1))), 127);
}

}  // namespace
