// The rulers over the live virtual camera: drawn onto the overlay at connect and after a scale
// change, the magnification caption on the menu item, burnt into a saved picture whose name
// carries the scale tag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/RulerScale.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::Image24;
using ravo::media::VirtualCamera;

namespace {

constexpr ravo::Colour kMagenta = 0xFF00FF;  // a ruler colour the test picture does not have

using ravo::test::waitFor;

int countRgb(const QImage& img, QRgb c, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
    return n;
}

int countColour(const Image24& img, ravo::Colour c, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c) ++n;
    return n;
}

class RulerViewTest : public ravo::test::WindowTest {
protected:
    RulerViewTest() : WindowTest({.measureRecords = true}) {}

    QImage shown() { return view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

TEST_F(RulerViewTest, RulersFollowTheScaleOverLiveVideo) {
    connectCamera();
    ASSERT_TRUE(SetRulerDlg);
    // At connect: the first preset (29.00 mm, both rulers centred) lies over the video.
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 2900);
    EXPECT_TRUE(view()->HasOverlayBitmap());
    // No monitor size is known here, so the screen magnification reads 0.0X.
    EXPECT_EQ(MainForm->mmMagniShow->text(), "0.0X");

    // A magenta ruler along the top edge, a 34 cm wide monitor typed in.
    CurrentRulerScale.RulerColor = static_cast<std::int32_t>(kMagenta);
    CurrentRulerScale.HorizontalPos = 1;
    CurrentRulerScale.HorizontalOrigin = 0;
    CurrentRulerScale.VerticalPos = 0;
    CurrentRulerScale.MonitorSizeMode = 1;
    CurrentRulerScale.ManualMonitorWidth = 34.0f;
    MainForm->Measure().DrawRuler_RefreshScale();
    ASSERT_TRUE(waitFor([&] { return countRgb(shown(), qRgb(255, 0, 255), 0, 2) > 100; }));
    const QImage img = shown();
    EXPECT_EQ(countRgb(img, qRgb(255, 0, 255), img.height() / 2 - 4, img.height() / 2 + 4), 0)
        << "the centred ruler is gone";
    EXPECT_NE(MainForm->mmMagniShow->text(), "0.0X");
    EXPECT_EQ(MainForm->mmMagniShow->text(), QString::fromStdString(Globals.MagnificationCaption));
    EXPECT_GT(CurrentRulerScale.ScreenMmPerPixel, 0.0f);

    // Hidden rulers: nothing of the ruler is drawn.
    MainForm->Measure().MainMeasure->engine().records().DrawObjectBackup.RulerHidden = true;
    MainForm->Measure().DrawRuler_RefreshScale();
    ASSERT_TRUE(waitFor([&] { return countRgb(shown(), qRgb(255, 0, 255), 0, 2) == 0; }));
    MainForm->Measure().MainMeasure->engine().records().DrawObjectBackup.RulerHidden = false;
}

TEST_F(RulerViewTest, SavedPictureCarriesRulerMagnificationAndScaleTag) {
    connectCamera();
    CurrentRulerScale.RulerColor = static_cast<std::int32_t>(kMagenta);
    CurrentRulerScale.HorizontalPos = 3;  // Bottom
    CurrentRulerScale.VerticalPos = 0;
    CurrentRulerScale.MonitorSizeMode = 1;
    CurrentRulerScale.ManualMonitorWidth = 34.0f;
    CurrentRulerScale.MagnificationDisplayMode = 3;
    MainForm->Measure().DrawRuler_RefreshScale();

    Image24 output;
    ASSERT_TRUE(MainForm->Measure().MainMeasure->SaveDrawImage(output));
    EXPECT_EQ(output.width(), 640);
    EXPECT_GT(countColour(output, kMagenta, output.height() - 1, output.height()), 600);
    EXPECT_GT(countColour(output, 0x00FFFF, 0, 60), 20);  // yellow S: and P: lines

    // The save dialog proposes a name with the scale tag of the current scale.
    script().pushText(home.filePath(QStringLiteral("burnt.bmp")));
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    bool tagged = false;
    for (const auto& q : script().asked())
        if (q.kind == "file") tagged |= q.text.contains("h2900v2175mm_");
    EXPECT_TRUE(tagged);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("burnt.bmp"))));
}

// Cancel in the ruler-scale dialog leaves the scale that was in force when it opened, after
// another record was chosen in it: the view, the saved picture and its name agree.
TEST_F(RulerViewTest, CancelLeavesTheScaleThatWasInForce) {
    connectCamera();
    ASSERT_EQ(CurrentRulerScale.StoredWidthMm, 2900);
    QTimer::singleShot(0, SetRulerDlg, [] {
        SetRulerDlg->ScaleFile_CB->setCurrentIndex(4);  // the FL preset has no size
        SetRulerDlg->ScaleFile_CBChange();
        SetRulerDlg->CancelBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 1);
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 2900);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 29.0f);

    // The centred red ruler is burnt in, and the name carries the scale's size.
    Image24 output;
    ASSERT_TRUE(MainForm->Measure().MainMeasure->SaveDrawImage(output));
    EXPECT_GT(countColour(output, 0x0000FF, output.height() / 2 - 3, output.height() / 2 + 3), 300);
    script().pushText(home.filePath(QStringLiteral("after-cancel.bmp")));
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    bool tagged = false;
    for (const auto& q : script().asked())
        if (q.kind == "file") tagged |= q.text.contains("h2900v2175mm_");
    EXPECT_TRUE(tagged);

    // Shown again, the dialog shows that scale.
    QTimer::singleShot(0, SetRulerDlg, [] { SetRulerDlg->CancelBtn->click(); });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_EQ(SetRulerDlg->ScaleFile_CB->currentIndex(), 0);
    EXPECT_EQ(SetRulerDlg->hCSpinEdit->value(), 2900);
}

// Esc and the window's close button cancel the ruler-scale dialog as its Cancel button does:
// another record chosen, a monitor width typed in and the size boxes edited all go, and the
// scale in force, the records and the scale file stay as they were.
TEST_F(RulerViewTest, EscAndTheCloseButtonCancelLikeCancel) {
    connectCamera();
    ASSERT_TRUE(SetRulerDlg);
    const QStringList fileBefore = [] {
        QStringList l;
        ravo::ruler::readScaleFile(SetRulerDlg->ScaleFilePath, l);
        return l;
    }();
    ASSERT_FALSE(fileBefore.isEmpty());
    const RulerScaleControl before = CurrentRulerScale;
    ASSERT_EQ(before.RecordNumber, 1);
    const std::function<void()> ways[] = {
        [] {
            QWidget* focus = SetRulerDlg->focusWidget() ? SetRulerDlg->focusWidget() : SetRulerDlg;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
        },
        [] { SetRulerDlg->close(); },
    };
    for (const auto& leave : ways) {
        QTimer::singleShot(0, SetRulerDlg, [&] {
            SetRulerDlg->ScaleFile_CB->setCurrentIndex(3);  // 10X high, 0.67 mm across
            SetRulerDlg->ScaleFile_CBChange();
            SetRulerDlg->ManualAdjust_RB->click();
            SetRulerDlg->mdh_CSE->setValue(2000);  // a 20 cm monitor
            SetRulerDlg->hCSpinEdit->setValue(1234);
            leave();
        });
        MainForm->DrawRulerTB_SetScaleClick();
        EXPECT_FALSE(SetRulerDlg->isVisible());
        EXPECT_EQ(CurrentRulerScale.RecordNumber, 1);
        EXPECT_EQ(CurrentRulerScale.StoredWidthMm, before.StoredWidthMm);
        EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, before.ViewWidth);
        EXPECT_EQ(CurrentRulerScale.MonitorSizeMode, before.MonitorSizeMode);
        EXPECT_FLOAT_EQ(CurrentRulerScale.ManualMonitorWidth, before.ManualMonitorWidth);
        EXPECT_EQ(SetRulerDlg->ScaleFile_CB->currentIndex(), 0);
        EXPECT_EQ(SetRulerDlg->ScaleData_Memo.lines, fileBefore);
        QStringList after;
        ravo::ruler::readScaleFile(SetRulerDlg->ScaleFilePath, after);
        EXPECT_EQ(after, fileBefore);
        // The view measures in the scale in force.
        EXPECT_FLOAT_EQ(MainForm->Measure().MainMeasure->engine().scale().ViewWidth,
                        before.ViewWidth);
    }
}

// With no monitor width known (none detected, none typed), opening the dialog says that the
// monitor width is missing and where it goes.
TEST_F(RulerViewTest, OpeningWithoutAMonitorWidthAsksForTheMonitorWidth) {
    connectCamera();
    CurrentRulerScale.EdidWidthCm = 0.0f;
    CurrentRulerScale.SavedMonitorWidth = 0.0f;
    script().reset();
    script().enable(true);
    QTimer::singleShot(0, SetRulerDlg, [] { SetRulerDlg->CancelBtn->click(); });
    MainForm->DrawRulerTB_SetScaleClick();
    ASSERT_EQ(script().asked().size(), 1u);
    const QString hint = script().asked()[0].text;
    EXPECT_EQ(hint.toStdString(), "Enter the monitor width first (Monitor Size).");
    EXPECT_TRUE(hint.contains(SetRulerDlg->SettingMonitorDimension_GB->title()));
}
