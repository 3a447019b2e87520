// Calibration: the picture size from a line of known length (exact single-precision figures
// per unit, the size limit and its line bound), and the window with its own camera view
// driven by the virtual camera.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "measure/CalibrateWindow.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasInfoForm.h"
#include "measure/SetRulerDlg.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/FitCheck.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::media::VirtualCamera;

TEST(CalibrationSize, FiguresPerUnit) {
    struct Case {
        int unit, box;
        float pixels;
        QString lengthText;
        float width, height;
        int storedW, storedH;
    } cases[] = {
        {RulerUnitMm, 100, 128, "1.00 mm", 5.0f, 3.75f, 500, 375},
        // Double precision, rounded to the nearest step: 3.2 mm is 320, not 319.
        {RulerUnitMm, 100, 200, "1.00 mm", 3.2f, 2.4f, 320, 240},
        {RulerUnitInch, 100, 128, "0.0100 in.", 0.05f, 0.0375f, 500, 375},
        {RulerUnitUm, 500, 320, "500 um", 1000.0f, 750.0f, 1000, 750},
        {RulerUnitMil, 20, 0, "20 mil", 12800.0f, 9600.0f, 12800, 9600},  // no line yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthText.toStdString() + " " + std::to_string(c.pixels));
        RulerScaleControl s;
        s.ScaleUnit = std::int16_t(c.unit);
        s.WidthMm = 7.0f;  // other units keep their values
        s.StoredWidthMm = 700;
        s.StoredWidthUm = 7;
        const float real = ravo::calib::realLength(c.unit, c.box);
        EXPECT_EQ(ravo::calib::lengthText(c.unit, real), c.lengthText);
        float pixels = c.pixels;
        std::int32_t minPixels = 0;
        ravo::calib::calculateViewSize(s, real, pixels, minPixels);
        EXPECT_FLOAT_EQ(s.ViewWidth, c.width);
        EXPECT_FLOAT_EQ(s.ViewHeight, c.height);
        EXPECT_EQ(ravo::ruler::storedWidth(s, c.unit), c.storedW);
        EXPECT_EQ(ravo::ruler::storedHeight(s, c.unit), c.storedH);
        EXPECT_EQ(minPixels, 0);
        if (c.unit != RulerUnitMm) {
            EXPECT_EQ(s.WidthMm, 7.0f);
            EXPECT_EQ(s.StoredWidthMm, 700);
        }
        if (c.unit != RulerUnitUm) {
            EXPECT_EQ(s.StoredWidthUm, 7);
        }
    }
}

TEST(CalibrationSize, PastTheLimitTheLineStopsShrinking) {
    RulerScaleControl s;
    const float real = ravo::calib::realLength(RulerUnitMm, 10000);  // 100 mm
    float pixels = 300;
    std::int32_t minPixels = 0;
    ravo::calib::calculateViewSize(s, real, pixels, minPixels);
    EXPECT_NEAR(s.WidthMm, 213.33f, 0.01f);
    EXPECT_EQ(s.StoredWidthMm, 21333);
    EXPECT_EQ(minPixels, 300);
    pixels = 200;  // a shorter line counts as the bound
    ravo::calib::calculateViewSize(s, real, pixels, minPixels);
    EXPECT_EQ(pixels, 300.0f);
    EXPECT_EQ(s.StoredWidthMm, 21333);
}

namespace {

using ravo::test::waitFor;

class CalibrateWindowTest : public ravo::test::WindowTest {
protected:
    CalibrateWindowTest() : WindowTest({.measureRecords = true}) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        CurrentRulerScale = RulerScaleControl{};
    }
    void TearDown() override {
        WindowTest::TearDown();
        CurrentRulerScale = RulerScaleControl{};
    }

    void click(TVideoCameraDS* view, int x, int y) {
        for (QEvent::Type type :
             {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), b,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::NoButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
        }
    }
};

}  // namespace

TEST_F(CalibrateWindowTest, ALineOverTheLivePictureSetsTheScaleAndClosingEndsCalibration) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    ASSERT_TRUE(Globals.DevicePresent);
    ASSERT_FALSE(Globals.CameraConnected);  // the main view stays disconnected
    TCalibrateWindow* w = CalibrateWindow;
    CurrentRulerScale.ScaleName = QStringLiteral("Lens A");
    CurrentRulerScale.StoredWidthInch = 1234;

    w->show();
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_TRUE(w->CalibrationCameraView->Connected);
    EXPECT_FALSE(MainForm->MainCameraView->Connected);
    EXPECT_TRUE(w->CoverPanel->isHidden());
    EXPECT_TRUE(CurrentRulerScale.CalibrationMode);
    EXPECT_TRUE(w->windowTitle().endsWith(" [Lens A]"));
    EXPECT_EQ(w->ST_Length->text(), "1.00 mm");
    const auto first = w->CalibrationCameraView->FilterGraph->frameNumber();
    ASSERT_TRUE(
        waitFor([&] { return w->CalibrationCameraView->FilterGraph->frameNumber() > first + 1; }));

    // A horizontal line of 128 pixels over 1.00 mm.
    click(w->CalibrationCameraView, 100, 200);
    click(w->CalibrationCameraView, 228, 200);
    EXPECT_EQ(w->ST_Distance->text(), "128.00");
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 500);
    EXPECT_EQ(CurrentRulerScale.StoredHeightMm, 375);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 5.0f);
    EXPECT_EQ(CurrentRulerScale.StoredWidthInch, 1234);

    // A new real length redraws the line and recomputes; past the box limit it is set back.
    w->CSpinEdit_RealLength->setValue(200);
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 1000);
    w->CSpinEdit_RealLength->setValue(20000);
    EXPECT_EQ(w->CSpinEdit_RealLength->value(), 16500);
    EXPECT_EQ(w->ST_Length->text(), "165.00 mm");

    // The vertical axis fixed: the end point keeps the start's x.
    w->setFixedAxisItem(2);
    EXPECT_EQ(FixedAxisMode, 2);
    w->CSpinEdit_RealLength->setValue(100);
    click(w->CalibrationCameraView, 100, 100);
    click(w->CalibrationCameraView, 160, 164);
    EXPECT_EQ(w->ST_Distance->text(), "64.00");

    w->Btn_QuitDlgClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(CurrentRulerScale.CalibrationMode);
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(w->CalibrationCameraView->Connected);
    EXPECT_EQ(FixedAxisMode, 0);
    EXPECT_EQ(ravo::measure::sharedRecords().DrawObject.CalibrationLinePixels, 0.0f);
    EXPECT_FALSE(w->CoverPanel->isHidden());
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 1000);  // the last line's size stays

    // Opened again, it connects again; the title names the scale once.
    w->show();
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_EQ(w->windowTitle().count("[Lens A]"), 1);
    w->close();
    EXPECT_FALSE(Globals.CameraConnected);
}

// A camera plugged while the program runs, the calibration window opened before the
// plug's notice came through: the window's own search finds it, and the camera counts as
// present and connected for the whole program until the window closes.
TEST_F(CalibrateWindowTest, ACameraPluggedJustBeforeOpeningIsFoundAndConnected) {
    ravo::app::createWindows();
    ASSERT_FALSE(Globals.DevicePresent);
    VirtualCamera::plug();
    TCalibrateWindow* w = CalibrateWindow;
    w->show();
    EXPECT_TRUE(Globals.DevicePresent);
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_TRUE(w->CalibrationCameraView->Connected);
    EXPECT_TRUE(w->CoverPanel->isHidden());
    EXPECT_FALSE(MainForm->MainCameraView->Connected);
    w->close();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_TRUE(Globals.DevicePresent);
}

TEST_F(CalibrateWindowTest, WithoutACameraTheCoverStaysAndClosingStillEndsCalibration) {
    ravo::app::createWindows();
    TCalibrateWindow* w = CalibrateWindow;
    w->show();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(w->CoverPanel->isHidden());
    EXPECT_TRUE(CurrentRulerScale.CalibrationMode);
    w->close();
    EXPECT_FALSE(CurrentRulerScale.CalibrationMode);
}

// Calibrating from the ruler-scale dialog: the size boxes take the new size and the texts
// beside them say what the boxes hold.
TEST_F(CalibrateWindowTest, SizeTextsFollowTheBoxesAfterCalibratingFromTheDialog) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    ASSERT_TRUE(Globals.DevicePresent);
    int widthBox = 0, heightBox = 0;
    QString widthText, heightText;
    QTimer::singleShot(0, SetRulerDlg, [&] {
        QTimer::singleShot(0, CalibrateWindow, [&] {
            TCalibrateWindow* w = CalibrateWindow;
            TVideoCameraDS* view = w->CalibrationCameraView;
            const auto first = view->FilterGraph->frameNumber();
            EXPECT_TRUE(waitFor([&] { return view->FilterGraph->frameNumber() > first + 1; }));
            w->CSpinEdit_RealLength->setValue(200);  // 2.00 mm
            click(view, 100, 200);
            click(view, 300, 200);  // over 200 pixels
            EXPECT_EQ(w->ST_Distance->text(), "200.00");
            w->Btn_QuitDlgClick();
        });
        SetRulerDlg->SemiAutomaticBtn->click();
        widthBox = SetRulerDlg->hCSpinEdit->value();
        heightBox = SetRulerDlg->vCSpinEdit->value();
        widthText = SetRulerDlg->hSize_Label->text();
        heightText = SetRulerDlg->vSize_Label->text();
        SetRulerDlg->CancelBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    // 640 x 480 pixels of 0.01 mm.
    EXPECT_EQ(widthBox, 640);
    EXPECT_EQ(heightBox, 480);
    EXPECT_EQ(widthText, "6.40 mm");
    EXPECT_EQ(heightText, "4.80 mm");
}

// Calibrating from the ruler-scale dialog while the main view runs, then Cancel: the main view
// is reconnected after the calibration, and it measures again in the scale in force (the first
// preset, 29.00 mm across the picture), not in the calibrated one (5.00 mm).
TEST_F(CalibrateWindowTest, CancelAfterACalibrationMeasuresInTheScaleInForce) {
    openWindowsWithCamera();
    ASSERT_NO_FATAL_FAILURE(connectAndWaitForFrames());
    MainForm->ChangeModeTB_Draw->click();
    ASSERT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 29.0f);
    float calibrated = 0.0f;
    QTimer::singleShot(0, SetRulerDlg, [&] {
        QTimer::singleShot(0, CalibrateWindow, [&] {
            TVideoCameraDS* view = CalibrateWindow->CalibrationCameraView;
            const auto first = view->FilterGraph->frameNumber();
            EXPECT_TRUE(waitFor([&] { return view->FilterGraph->frameNumber() > first + 1; }));
            click(view, 100, 200);
            click(view, 228, 200);  // 128 pixels over 1.00 mm
            calibrated = CurrentRulerScale.ViewWidth;
            CalibrateWindow->Btn_QuitDlgClick();
        });
        SetRulerDlg->SemiAutomaticBtn->click();
        SetRulerDlg->CancelBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_FLOAT_EQ(calibrated, 5.0f);
    ASSERT_TRUE(MainForm->MainCameraView->Connected);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 29.0f);
    EXPECT_FLOAT_EQ(MainForm->Measure().MainMeasure->engine().scale().ViewWidth, 29.0f);
    EXPECT_TRUE(MainForm->Measure().MainMeasure->tableRows().empty())
        << "no figure was drawn on the view";

    // A 100-pixel line of the 400-pixel view: 7.250 mm.
    MainForm->ST_StyleClick(1);
    click(MainForm->MainCameraView, 100, 150);
    click(MainForm->MainCameraView, 200, 150);
    const auto& rows = MainForm->Measure().MainMeasure->tableRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(rows[0].cells[3]).toStdString(), "7.250");
}

// Figures drawn on the live picture outlast a calibration started from the ruler-scale dialog:
// with the live picture back, the figures, their rows in the measurement window, their history
// and the Overlap mode are as they were, whether the dialog then ends with Cancel or OK.
TEST_F(CalibrateWindowTest, FiguresOnTheLivePictureComeBackAfterACalibration) {
    openWindowsWithCamera();
    ASSERT_NO_FATAL_FAILURE(connectAndWaitForFrames());
    MainForm->ChangeModeTB_Draw->click();
    MainForm->MeasurementInfo_Tool->trigger();
    MainForm->DrawRulerTB_Overlap->click();
    TCameraMeasure* measure = MainForm->Measure().MainMeasure;
    MainForm->ST_StyleClick(1);
    click(MainForm->MainCameraView, 100, 150);
    click(MainForm->MainCameraView, 200, 150);  // 7.250 mm
    click(MainForm->MainCameraView, 100, 250);
    click(MainForm->MainCameraView, 300, 250);  // 14.500 mm
    ASSERT_EQ(measure->tableRows().size(), 2u);
    const auto cells = MeasInfoForm->table().cells();
    const ravo::Image24 layer = measure->engine().drawingLayer();
    const auto history = measure->engine().history().size();

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QTimer::singleShot(0, SetRulerDlg, [&] {
            QTimer::singleShot(0, CalibrateWindow, [&] {
                TVideoCameraDS* view = CalibrateWindow->CalibrationCameraView;
                const auto first = view->FilterGraph->frameNumber();
                EXPECT_TRUE(waitFor([&] { return view->FilterGraph->frameNumber() > first + 1; }));
                CalibrateWindow->Btn_QuitDlgClick();
            });
            SetRulerDlg->SemiAutomaticBtn->click();
            (ok ? SetRulerDlg->OKBtn : SetRulerDlg->CancelBtn)->click();
        });
        MainForm->DrawRulerTB_SetScaleClick();
        ASSERT_TRUE(MainForm->MainCameraView->Connected);
        EXPECT_TRUE(MainForm->DrawRulerTB_Overlap->isChecked());
        EXPECT_EQ(MeasInfoForm->table().cells(), cells);
        EXPECT_EQ(MeasInfoForm->MI_MeasTable->rowCount(), 2);
        EXPECT_EQ(measure->tableRows().size(), 2u);
        EXPECT_EQ(measure->engine().history().size(), history);
        EXPECT_TRUE(MainForm->DrawRulerTB_Undo->isEnabled());
        EXPECT_TRUE(measure->engine().drawingLayer() == layer) << "the figures are drawn";
    }
    // A third figure follows them, numbered after them.
    click(MainForm->MainCameraView, 100, 50);
    click(MainForm->MainCameraView, 140, 50);
    ASSERT_EQ(MeasInfoForm->table().rowCount(), 4);
    EXPECT_EQ(MeasInfoForm->table().cell(0, 3), "[03]");

    // Figures on a frozen picture would go with it: the user is asked first, and Cancel keeps
    // them and the camera as they are.
    MainForm->DrawRulerTB_LockFrame->click();
    click(MainForm->MainCameraView, 100, 100);
    click(MainForm->MainCameraView, 140, 100);
    const auto frozenCells = MeasInfoForm->table().cells();
    ASSERT_FALSE(MeasInfoForm->table().cell(0, 1).isEmpty());
    bool calibrationOpened = false;
    QTimer::singleShot(0, SetRulerDlg, [&] {
        script().reset();
        script().enable(true);
        script().push(2);
        QTimer::singleShot(0, CalibrateWindow, [&] {
            calibrationOpened = CalibrateWindow->isVisible();
            CalibrateWindow->Btn_QuitDlgClick();
        });
        SetRulerDlg->SemiAutomaticBtn->click();
        ASSERT_FALSE(script().asked().empty());
        EXPECT_EQ(script().asked().back().buttons, MsgBoxOKCancel);
        SetRulerDlg->CancelBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_FALSE(calibrationOpened);
    EXPECT_TRUE(MainForm->MainCameraView->Connected);
    EXPECT_TRUE(measure->frozen());
    EXPECT_EQ(MeasInfoForm->table().cells(), frozenCells);
}

// The longest real length of each unit is shown whole, in its box and in the text beside it.
TEST_F(CalibrateWindowTest, TheLongestLengthOfEveryUnitIsShownWhole) {
    ravo::app::createWindows();
    TCalibrateWindow* w = CalibrateWindow;
    const struct {
        int unit;
        const char* text;
    } rows[] = {{0, "165.00 mm"}, {1, "6.4960 in."}, {2, "16500000 um"}, {3, "649605 mil"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CurrentRulerScale.ScaleUnit = std::int16_t(row.unit);
        w->show();
        w->CSpinEdit_RealLength->setValue(0);
        w->CSpinEdit_RealLength->setValue(99999999);
        EXPECT_EQ(w->ST_Length->text(), row.text);
        QStringList problems;
        for (const auto& p : ravo::test::FitCheck::check(w, QStringLiteral("Calibration")))
            problems << p.describe();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        w->close();
    }
}
