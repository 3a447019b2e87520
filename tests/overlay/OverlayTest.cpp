// The overlay tools through the main window's real handlers with the virtual camera: the
// mode bar's buttons and the tool bar each shows, the cross-hair figures on the mixer
// bitmap, the compare reference blended and as strips, and clearing the compare mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/OverlaySettings.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "measure/core/MeasureRecords.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::media::VirtualCamera;

namespace {

using ravo::test::waitFor;

// Reference picture: every column has its own colour and none is white.
QRgb referenceAt(int x, int y) {
    return qRgb(x % 256, 10 + 60 * (x / 256), 100 + y % 100);
}

ravo::Image24 referencePicture(int w, int h) {
    ravo::Image24 pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = referenceAt(x, y);
            pic.setPixel(x, y, ravo::makeColour(qRed(c), qGreen(c), qBlue(c)));
        }
    return pic;
}

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class OverlayTest : public ravo::test::WindowTest {
protected:
    OverlayTest() : WindowTest({.clearLog = false}) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        CrossLineColor = 0x0000FF;
        KnockoutColor = 0xFFFFFF;
        CrossHairSize = 12, CrossAreaSize = 16, CrossRectSize = 16, CrossCircleSize = 32;
        CompareMode = 0;
        CompareReferencePath.clear();
        SnapShotSource = 0;
        VirtualCamera::plug();
        ravo::app::createWindows();
        MainForm->Connect_Btn->click();
        ASSERT_TRUE(Globals.CameraConnected);
        const auto first = view()->FilterGraph->frameNumber();
        ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->frameNumber() > first + 2; }));
    }
    QRgb overlayAt(int x, int y) const { return view()->dsVMRBitmap.pixel(x, y) | 0xFF000000u; }
    bool isKey(int x, int y) const { return overlayAt(x, y) == qRgb(255, 255, 255); }
    // A figure pixel at (x, y) or one pixel beside it (the pen is 2 pixels wide).
    bool lineNear(int x, int y, QRgb colour) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (overlayAt(x + dx, y + dy) == colour) return true;
        return false;
    }
    QString writeReference(const QString& name) const {
        const QString path = home.filePath(name);
        const std::string local = QFile::encodeName(path).toStdString();
        const auto pic = referencePicture(640, 480);
        EXPECT_TRUE(name.endsWith(QStringLiteral("jpeg"), Qt::CaseInsensitive)
                        ? ravo::writeJpegFile(local, pic, 95)
                        : ravo::writeBmpFile(local, pic));
        return path;
    }
    QRgb shownAt(int x, int y) const { return view()->grab().toImage().pixel(x, y); }
};

TEST_F(OverlayTest, EachModeButtonShowsItsOwnToolBar) {
    TMainForm* f = MainForm;
    ASSERT_TRUE(f->VMR9Available);
    struct Row {
        TTntToolButton* button;
        TToolBar* bar;
        int index;
    };
    const Row rows[] = {
        {f->ChangeModeTB_Compare, f->Compare_ToolBar, 0},
        {f->ChangeModeTB_Cross, f->Cross_ToolBar, 1},
        {f->ChangeModeTB_VideoCtrl, f->VideoCtrl_ToolBar, 2},
        {f->ChangeModeTB_Draw, f->DrawRuler_ToolBar, 3},
        {f->ChangeModeTB_SceneCtrl, f->SceneControl_ToolBar, 4},
        {f->ChangeModeTB_DeviceCtrl, f->QZ32_DevCtrl_ToolBar, 5},
    };
    EXPECT_TRUE(f->ChangeModeTB_SceneCtrl->isHidden());
    for (TTntToolButton* b :
         {f->ChangeModeTB_Compare, f->ChangeModeTB_Cross, f->ChangeModeTB_VideoCtrl,
          f->ChangeModeTB_Draw, f->ChangeModeTB_DeviceCtrl})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        r.button->click();
        f->UpdateActions();
        EXPECT_EQ(f->Camera().ChangeModeIndex, r.index);
        for (const Row& other : rows) {
            EXPECT_EQ(other.button->isChecked(), &other == &r)
                << other.button->objectName().toStdString();
            EXPECT_EQ(!other.bar->isHidden(), &other == &r)
                << other.bar->objectName().toStdString();
        }
    }

    // The overlay modes block mouse drawing and take the overlay; the draw mode with a
    // tool chosen lifts the block.
    view()->DrawStyle = 1;
    f->ChangeModeTB_Cross->click();
    EXPECT_TRUE(ravo::measure::sharedRecords().DrawObject.DrawDisabled);
    EXPECT_TRUE(Globals.CrossCompareOverlay);
    EXPECT_FALSE(view()->dsVMRBitmap.isNull());
    f->ChangeModeTB_Draw->click();
    EXPECT_FALSE(ravo::measure::sharedRecords().DrawObject.DrawDisabled);
    EXPECT_FALSE(Globals.CrossCompareOverlay);

    // Without the renderer's mixer the overlay modes go and video control takes over.
    f->ChangeModeTB_Compare->click();
    f->VMR9Available = false;
    f->UpdateActions();
    EXPECT_FALSE(f->ChangeModeTB_Compare->isChecked());
    EXPECT_FALSE(f->ChangeModeTB_Compare->isEnabled());
    EXPECT_TRUE(f->ChangeModeTB_VideoCtrl->isChecked());
    EXPECT_FALSE(f->VideoCtrl_ToolBar->isHidden());
    EXPECT_TRUE(f->Compare_ToolBar->isHidden());
}

TEST_F(OverlayTest, CrossHairFiguresAreDrawnAroundThePanelCentre) {
    TMainForm* f = MainForm;
    view()->resize(400, 300);
    f->ChangeModeTB_Cross->click();
    EXPECT_TRUE(Globals.CrossCompareOverlay);
    const int cx = 200, cy = 150;
    const QRgb red = qRgb(255, 0, 0);

    f->CrossTB_Cross->click();
    EXPECT_EQ(f->CrossTB_CrossSB->value(), 12);
    ASSERT_EQ(view()->dsVMRBitmap.size(), QSize(400, 300));
    EXPECT_TRUE(lineNear(cx + 10, cy, red));
    EXPECT_TRUE(lineNear(cx - 10, cy, red));
    EXPECT_TRUE(lineNear(cx, cy + 10, red));
    EXPECT_TRUE(isKey(cx + 16, cy));
    EXPECT_TRUE(isKey(cx + 6, cy + 6));
    // On screen: the figure over the live picture, the rest of the picture untouched.
    const QImage shown = view()->grab().toImage();
    EXPECT_TRUE(near(shown.pixel(cx + 8, cy), red, 30) ||
                near(shown.pixel(cx + 8, cy - 1), red, 30));

    // The bar sets the size; the other figures join in their order.
    f->CrossTB_CrossSB->setValue(40);
    EXPECT_EQ(CrossHairSize, 40);
    EXPECT_TRUE(lineNear(cx + 38, cy, red));
    f->CrossTB_Cross->click();  // released
    f->CrossTB_Area->click();   // size 16: corners at +-15/16, arms of 6
    EXPECT_TRUE(isKey(cx + 38, cy));
    EXPECT_TRUE(lineNear(cx - 15 + 3, cy - 15, red));
    EXPECT_TRUE(lineNear(cx - 15, cy - 15 + 3, red));
    EXPECT_TRUE(lineNear(cx + 16 - 3, cy + 16, red));
    EXPECT_TRUE(isKey(cx, cy - 15));  // between the arms
    f->CrossTB_Area->click();
    f->CrossTB_Rect->click();  // 4:3 of 64 x 48 from (cx - 30, cy - 22) to (cx + 32, cy + 24)
    EXPECT_TRUE(lineNear(cx, cy - 22, red));
    EXPECT_TRUE(lineNear(cx - 30, cy, red));
    EXPECT_TRUE(lineNear(cx, cy + 23, red));
    EXPECT_TRUE(isKey(cx, cy));
    f->CrossTB_Rect->click();
    f->CrossTB_Circle->click();  // diameter 32
    EXPECT_TRUE(lineNear(cx, cy - 15, red));
    EXPECT_TRUE(lineNear(cx + 15, cy, red));
    EXPECT_TRUE(isKey(cx, cy));
    EXPECT_TRUE(isKey(cx + 11, cy - 11 - 3));

    // A cross taller than the panel keeps only its horizontal line.
    view()->VMRBitmap_Init();
    view()->VMRBitmap_Cross(320, 0);
    EXPECT_TRUE(lineNear(cx + 100, cy, red));
    EXPECT_TRUE(isKey(cx, cy - 100));

    // White as line colour is kept one step off the key, and the dialog shows it white.
    script().pushText(QStringLiteral("#ffffff"));
    f->CrossTB_LineColor->click();
    EXPECT_EQ(CrossLineColor, 0xFFFFFEu);
    EXPECT_TRUE(lineNear(cx, cy - 15, qRgb(0xFE, 0xFF, 0xFF)));
    script().pushText(QStringLiteral("#00ff00"));
    f->CrossTB_LineColor->click();
    ASSERT_GE(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[script().asked().size() - 1].text, QStringLiteral("#ffffff"));
    EXPECT_EQ(CrossLineColor, 0x00FF00u);

    // Range from the panel: width / 2, height / 2, width / 4, height.
    f->SettingCrossTB_Range();
    EXPECT_EQ(f->CrossTB_CrossSB->maximum(), 200);
    EXPECT_EQ(f->CrossTB_AreaSB->maximum(), 150);
    EXPECT_EQ(f->CrossTB_RectSB->maximum(), 100);
    EXPECT_EQ(f->CrossTB_CircleSB->maximum(), 300);

    // Clearing empties the overlay and releases every figure.
    f->CrossTB_Clear->click();
    EXPECT_FALSE(f->CrossTB_Circle->isChecked());
    EXPECT_TRUE(isKey(cx, cy - 15));
    EXPECT_TRUE(isKey(cx + 15, cy));

    // Leaving for another mode and coming back rebuilds the same figures.
    f->CrossTB_Circle->click();
    f->ChangeModeTB_VideoCtrl->click();
    EXPECT_TRUE(f->CrossTB_Circle->isChecked());
    f->ChangeModeTB_Cross->click();
    EXPECT_TRUE(lineNear(cx, cy - 15, qRgb(0, 255, 0)));
}

TEST_F(OverlayTest, ReferenceIsBlendedAndShownAsStrips) {
    TMainForm* f = MainForm;
    view()->resize(400, 300);
    f->ChangeModeTB_Compare->click();
    ASSERT_FALSE(f->Compare_ToolBar->isHidden());
    f->UpdateActions();
    EXPECT_FALSE(f->CompareTB_Compare->isEnabled());  // no reference yet

    const QString path = writeReference(QStringLiteral("ref.bmp"));
    script().pushText(path);
    f->CompareTB_AssignFile->click();
    ASSERT_TRUE(Globals.CompareReferenceReady);
    f->UpdateActions();  // the idle update enables the mode buttons
    EXPECT_TRUE(f->CompareTB_LeftRight->isEnabled());
    EXPECT_TRUE(f->CompareTB_Compare->isChecked());
    EXPECT_TRUE(f->Camera().CompareAssignFromFile);
    EXPECT_EQ(CompareReferenceWidth, 640);
    EXPECT_EQ(CompareReferenceHeight, 480);
    EXPECT_EQ(f->CompareTB_TransparentSB->value(), 5);
    EXPECT_FLOAT_EQ(view()->OverlayAlpha, 0.5f);
    EXPECT_TRUE(f->CompareTB_TransparentSB->isEnabled());
    EXPECT_FALSE(f->CompareTB_SideRatioSB->isEnabled());

    // On screen: alpha 0 is the live picture, 1 the reference, 0.5 half of each.
    const int x = 40, y = 40;  // reference pixel (64, 64) once scaled to the panel
    f->CompareTB_TransparentSB->setValue(0);
    const QRgb live = shownAt(x, y);
    f->CompareTB_TransparentSB->setValue(10);
    EXPECT_FLOAT_EQ(view()->OverlayAlpha, 1.0f);
    const QRgb ref = shownAt(x, y);
    EXPECT_TRUE(near(ref, referenceAt(64, 64), 12));
    f->CompareTB_TransparentSB->setValue(5);
    const QRgb half = shownAt(x, y);
    EXPECT_TRUE(near(half,
                     qRgb((qRed(live) + qRed(ref)) / 2, (qGreen(live) + qGreen(ref)) / 2,
                          (qBlue(live) + qBlue(ref)) / 2),
                     12));

    // Left strip: half the reference's width taken from its middle, at the left edge.
    f->CompareTB_LeftRight->click();
    EXPECT_EQ(CompareMode, 1);
    EXPECT_FALSE(f->CompareTB_Compare->isChecked());
    EXPECT_EQ(CompareStripSize, 320);
    EXPECT_EQ(CompareStripOffset, 160);
    EXPECT_EQ(f->CompareTB_TransparentSB->value(), 10);
    EXPECT_TRUE(f->CompareTB_WinImg_Mode->isEnabled());
    auto stripIs = [&](int at, int from) { return overlayAt(at, 200) == referenceAt(from, 200); };
    EXPECT_TRUE(stripIs(0, 160));
    EXPECT_TRUE(stripIs(319, 479));
    EXPECT_TRUE(isKey(320, 200));
    f->CompareTB_SideRatioSB->setValue(100);  // a narrower strip, still centred
    EXPECT_EQ(CompareStripOffset, 270);
    EXPECT_TRUE(stripIs(0, 270));
    EXPECT_TRUE(stripIs(99, 369));
    EXPECT_TRUE(isKey(100, 200));

    // With the move button down the bar moves a strip of fixed size.
    f->CompareTB_SideRatioSB->setValue(320);
    f->CompareTB_WinImg_Mode->click();
    f->CompareTB_SideRatioSB->setValue(640);
    EXPECT_EQ(CompareStripSize, 320);
    EXPECT_EQ(CompareStripOffset, 320);
    EXPECT_TRUE(stripIs(0, 320));
    f->CompareTB_SideRatioSB->setValue(0);
    EXPECT_EQ(CompareStripOffset, 0);
    EXPECT_TRUE(stripIs(0, 0));
    f->CompareTB_WinImg_Mode->click();
    EXPECT_EQ(f->CompareTB_SideRatioSB->value(), 320);

    // The other edges.
    f->CompareTB_RightLeft->click();
    EXPECT_TRUE(isKey(319, 200));
    EXPECT_TRUE(stripIs(320, 160));
    f->CompareTB_BottomTop->click();
    EXPECT_EQ(CompareStripSize, 240);
    EXPECT_EQ(CompareStripOffset, 120);
    EXPECT_TRUE(isKey(10, 239));
    EXPECT_EQ(overlayAt(10, 240), referenceAt(10, 120));

    // The knock-out colour is the new key; the strip is laid again.
    script().pushText(QStringLiteral("#000000"));
    f->CompareTB_knockoutColor->click();
    EXPECT_EQ(KnockoutColor, 0u);
    EXPECT_EQ(overlayAt(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(view()->dsVMRColorKey, 0u);

    // A view-size change keeps the reference on the overlay.
    f->SettingCrossTB_Range();
    EXPECT_EQ(view()->dsVMRBitmap.size(), QSize(640, 480));
    EXPECT_EQ(overlayAt(10, 240), referenceAt(10, 120));
}

TEST_F(OverlayTest, OnlyBmpAndJpgFilesGiveAReference) {
    struct Row {
        const char* name;
        int width;
    };
    const Row rows[] = {{"a.bmp", 640}, {"b.BMP", 640}, {"c.jpeg", 0}, {"d.bmp.png", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = writeReference(QString::fromLatin1(r.name));
        view()->VMRBitmap_LoadAssignImage(path, 0);
        EXPECT_EQ(CompareReferenceWidth, r.width);
    }
    // A JPEG named ".JPG" is decoded.
    QFile::copy(home.filePath(QStringLiteral("c.jpeg")), home.filePath(QStringLiteral("e.JPG")));
    view()->VMRBitmap_LoadAssignImage(home.filePath(QStringLiteral("e.JPG")), 0);
    EXPECT_EQ(CompareReferenceWidth, 640);
    EXPECT_TRUE(near(overlayAt(300, 150), referenceAt(300, 150), 30));
    // A missing file and a strip of an empty reference do not fail.
    view()->VMRBitmap_LoadAssignImage(home.filePath(QStringLiteral("none.bmp")), 0);
    EXPECT_EQ(CompareReferenceWidth, 0);
    CompareReferencePath = home.filePath(QStringLiteral("none.bmp"));
    MainForm->CompareTB_StripClick(1);
    MainForm->CompareTB_WinImg_Mode->setChecked(true);
    MainForm->CompareTB_SideRatioSBChange();
    EXPECT_EQ(CompareStripOffset, 0);
}

TEST_F(OverlayTest, ReleasingTheSourceClearsTheCompareMode) {
    TMainForm* f = MainForm;
    view()->resize(400, 300);
    // The still image as reference.
    QPixmap still(64, 48);
    still.fill(QColor(10, 200, 30));
    f->ViewImage_RW->setPixmap(still);
    f->ChangeModeTB_Compare->click();
    f->UpdateActions();
    ASSERT_TRUE(f->CompareTB_AssignWindowsImage->isEnabled());
    f->CompareTB_AssignWindowsImage->click();
    ASSERT_TRUE(Globals.CompareReferenceReady);
    EXPECT_TRUE(QFileInfo::exists(home.filePath(
                    QStringLiteral("Microscope/RAVO/DATA/Image/Cover/CoverTemp.bmp"))) ||
                CompareReferencePath.endsWith(QStringLiteral("DATA/Image/Cover/CoverTemp.bmp")));
    EXPECT_EQ(CompareReferenceWidth, 64);
    EXPECT_FALSE(f->Camera().CompareAssignFromFile);
    f->CompareTB_CombineNone->click();
    EXPECT_EQ(SnapShotSource, 1);

    f->CompareTB_AssignWindowsImage->click();  // released
    EXPECT_EQ(SnapShotSource, 0);
    EXPECT_FALSE(f->CompareTB_CombineNone->isChecked());
    EXPECT_FALSE(f->CompareTB_Compare->isChecked());
    EXPECT_FALSE(f->CompareTB_TransparentSB->isEnabled());
    EXPECT_EQ(view()->dsVMRBitmap.size(), QSize(400, 300));
    EXPECT_TRUE(isKey(200, 150));
    EXPECT_FLOAT_EQ(view()->OverlayAlpha, 1.0f);

    // Leaving the compare mode releases the source button.
    f->CompareTB_AssignWindowsImage->click();
    ASSERT_TRUE(f->CompareTB_AssignWindowsImage->isChecked());
    f->ChangeModeTB_VideoCtrl->click();
    EXPECT_FALSE(f->CompareTB_AssignWindowsImage->isChecked());
    EXPECT_FALSE(f->CompareTB_SideRatioSB->isEnabled());
}

// Cancelling the picture dialog of "assign file" leaves the comparison that was shown:
// the still as reference, its mode and its overlay.
TEST_F(OverlayTest, CancellingTheFileChoiceKeepsTheComparisonShown) {
    TMainForm* f = MainForm;
    view()->resize(400, 300);
    QPixmap still(64, 48);
    still.fill(QColor(10, 200, 30));
    f->ViewImage_RW->setPixmap(still);
    f->ChangeModeTB_Compare->click();
    f->UpdateActions();
    f->CompareTB_AssignWindowsImage->click();
    ASSERT_TRUE(f->CompareTB_Compare->isChecked());
    ASSERT_FALSE(isKey(200, 150));
    const QString reference = CompareReferencePath;

    f->CompareTB_AssignFile->click();  // the picture dialog is cancelled
    EXPECT_TRUE(script().asked().size() > 0);
    EXPECT_FALSE(f->CompareTB_AssignFile->isChecked());
    EXPECT_TRUE(f->CompareTB_AssignWindowsImage->isChecked());
    EXPECT_TRUE(f->CompareTB_Compare->isChecked());
    EXPECT_EQ(CompareReferencePath, reference);
    EXPECT_FALSE(isKey(200, 150)) << "the comparison is still laid over the picture";
    EXPECT_FALSE(f->Camera().CompareAssignFromFile);
}

}  // namespace
