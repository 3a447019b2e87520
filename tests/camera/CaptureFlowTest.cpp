// What follows a capture and a camera change, driven through the handlers a user
// triggers with the virtual camera: stills saved with the scale (timed capture and the
// capture button), the still in the image viewer outside the Normal size, capture with
// the compare overlay, the mode bar, a capture-size change, disconnect and unplug with
// the calibration window open, the measurement table's pictures and list deletes, a
// filter result kept by the save button, and a camera whose head cannot be controlled.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Log.h"
#include "measure/CalibrateWindow.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasureRecords.h"
#include "measure/core/RulerScale.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/FilterImage.h"
#include "stills/core/PictureLoader.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

using ravo::Image24;
using ravo::media::VirtualCamera;
using ravo::test::waitFor;
using ravo::tools::TimingCapSettings;
using ravo::tools::TimingCapWork;

namespace {

bool near(ravo::Colour c, int r, int g, int b, int tolerance = 40) {
    return std::abs(ravo::colourRed(c) - r) < tolerance &&
           std::abs(ravo::colourGreen(c) - g) < tolerance &&
           std::abs(ravo::colourBlue(c) - b) < tolerance;
}

QStringList filesIn(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

Image24 loadBmp(const QString& path) {
    Image24 picture;
    EXPECT_TRUE(
        ravo::stills::loadPicture(path.toStdString(), ravo::stills::PictureFormat::Bmp, picture))
        << path.toStdString();
    return picture;
}

class CaptureFlowTest : public ravo::test::WindowTest {
protected:
    CaptureFlowTest() : WindowTest({.dataHome = true, .measureRecords = true}) {}
    void TearDown() override {
        WindowTest::TearDown();
        TimingCapSettings.SaveScale = TimingCapWork.SaveScale = false;
    }

    void connectCamera() {
        openWindowsWithCamera();
        QDir(home.path()).mkpath(QStringLiteral("Bmp"));
        QDir(home.path()).mkpath(QStringLiteral("Jpg"));
        connectAndWaitForFrames();
    }
    void openDrawBar() {
        MainForm->ChangeModeTB_Draw->click();
        ASSERT_FALSE(MainForm->DrawRuler_ToolBar->isHidden());
    }
    TCameraMeasure* measure() const { return MainForm->Measure().MainMeasure; }
    Image24 stillShown() const {
        return ravo::stills::ui::toImage24(MainForm->ViewImage_RW->pixmap().toImage());
    }
    int asked(const QString& text) const {
        int n = 0;
        for (const auto& q : script().asked())
            if (q.text.contains(text)) ++n;
        return n;
    }

    // A green line from (x1, y) to (x2, y) in view pixels.
    void drawGreenLine(int x1, int x2, int y) {
        script().pushText(QStringLiteral("#00ff00"));
        MainForm->DrawRulerTB_SetColorClick();
        MainForm->ST_StyleClick(1);
        click(x1, y);
        click(x2, y);
    }
};

// The still of a 640 x 480 capture with the green line of view row 250 (x 220..380) burnt
// in: picture row 400, columns 352..608. The frame itself is grey there.
bool carriesTheLine(const Image24& still) {
    return still.width() == 640 && still.pixel(480, 400) == 0x00FF00u &&
           still.pixel(480, 380) != 0x00FF00u;
}

const QRegularExpression kScaleName(
    QStringLiteral("^Bmp_h\\d+v\\d+(mm|in|um|mil)_\\d{8}_\\d{5}\\.bmp$"));
const QRegularExpression kPlainName(QStringLiteral("^Bmp_\\d{8}_\\d{5}\\.bmp$"));

TEST_F(CaptureFlowTest, SaveScaleBurnsRulerAndFiguresIntoTimedAndAutoSavedStills) {
    connectCamera();
    openDrawBar();
    drawGreenLine(220, 380, 250);
    ASSERT_EQ(measure()->tableRows().size(), 1u);

    // A timed capture of one BMP still with "Save Scale" ticked after the schedule is set.
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->TC_StartTime_LE->setText("0");
    d->TC_IntervalTime_LE->setText("1");
    d->TC_FilesNumber_LE->setText("1");
    d->TC_FileType_RG.setItemIndex(0);
    d->TC_FileType_RGClick();
    d->TC_SaveScale_CB->setChecked(true);
    d->TC_Execute_BtnClick();
    ASSERT_EQ(TimingCapWork.Running, 1);
    ASSERT_TRUE(TimingCapWork.SaveScale);
    const QString folder = QString::fromStdString(TimingCapSettings.SavePath);
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock
    MainForm->TimingCapture_TimerTimer();
    const QStringList timed = filesIn(folder, QStringLiteral("*.bmp"));
    ASSERT_EQ(timed.size(), 1) << timed.join(',').toStdString();
    EXPECT_TRUE(kScaleName.match(timed[0]).hasMatch()) << timed[0].toStdString();
    EXPECT_TRUE(carriesTheLine(loadBmp(QDir(folder).filePath(timed[0]))));
    MainForm->TimingCapture_TimerTimer();  // the schedule ends
    ASSERT_FALSE(Globals.TimingCapStillRunning);

    // The capture button under auto-save follows the flag the schedule left, both ways.
    MainForm->AutoSaveClick();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    const struct {
        bool saveScale;
        const QRegularExpression* name;
        bool line;
    } rows[] = {{true, &kScaleName, true}, {false, &kPlainName, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.saveScale);
        TimingCapWork.SaveScale = r.saveScale;
        const QString bmpFolder = ravo::stills::ui::listFolder(CaptureBmp);
        const QStringList before = filesIn(bmpFolder, QStringLiteral("*.bmp"));
        MainForm->CaptureImage_BtnClick();
        QStringList added = filesIn(bmpFolder, QStringLiteral("*.bmp"));
        for (const QString& f : before) added.removeAll(f);
        ASSERT_EQ(added.size(), 1);
        EXPECT_TRUE(r.name->match(added[0]).hasMatch()) << added[0].toStdString();
        const Image24 saved = loadBmp(QDir(bmpFolder).filePath(added[0]));
        EXPECT_EQ(carriesTheLine(saved), r.line);
        EXPECT_EQ(carriesTheLine(stillShown()), r.line) << "the still view shows what was saved";
        EXPECT_EQ(Globals.UndoStepCount, 1) << "a saved still is not modified";
    }
    // The figure stays for the next capture: it is not consumed by saving.
    EXPECT_EQ(measure()->tableRows().size(), 1u);
}

// A timed still never waits on a question: over a still the user has edited it is written
// to the schedule's folder as a file of its own, with the scale burnt in when the schedule
// says so, and the edited still stays on screen, still unsaved. An unedited capture is
// replaced by the timed still as before.
TEST_F(CaptureFlowTest, ATimedStillOverAnEditedStillIsWrittenWithoutTakingItsPlace) {
    connectCamera();
    openDrawBar();
    drawGreenLine(220, 380, 250);
    for (const bool saveScale : {false, true}) {
        SCOPED_TRACE(saveScale);
        script().reset();
        MainForm->CaptureImage_BtnClick();
        MainForm->ImgBar_RotateLeftClick();  // one edit
        ASSERT_TRUE(MainForm->StillImageModified());
        const Image24 edited = stillShown();

        TTimingCapDlg* d = MainForm->Tools().TimingDialog();
        d->TC_StartTime_LE->setText("0");
        d->TC_IntervalTime_LE->setText("1");
        d->TC_FilesNumber_LE->setText("2");
        d->TC_FileType_RG.setItemIndex(0);
        d->TC_FileType_RGClick();
        d->TC_SaveScale_CB->setChecked(saveScale);
        d->TC_Execute_BtnClick();
        ASSERT_EQ(TimingCapWork.Running, 1);
        const QString folder = QString::fromStdString(TimingCapSettings.SavePath);
        const QStringList before = filesIn(folder, QStringLiteral("*.bmp"));
        const auto added = [&] {
            QStringList now = filesIn(folder, QStringLiteral("*.bmp"));
            for (const QString& f : before) now.removeAll(f);
            return now;
        };
        MainForm->TimingCaptureCom(true);
        MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock
        MainForm->TimingCapture_TimerTimer();

        const QStringList timed = added();
        ASSERT_EQ(timed.size(), 1) << timed.join(',').toStdString();
        const Image24 written = loadBmp(QDir(folder).filePath(timed[0]));
        EXPECT_EQ(written.width(), 640) << "the camera's frame, not the turned still";
        EXPECT_EQ(carriesTheLine(written), saveScale);
        EXPECT_TRUE(script().asked().empty()) << "nothing asked";
        EXPECT_TRUE(stillShown() == edited) << "the edited still stays";
        EXPECT_TRUE(MainForm->StillImageModified());
        EXPECT_TRUE(MainForm->ViewImage_RW->toolTip().isEmpty());

        // The still let go (Don't Save, through a new picture in its place): the next
        // timed still takes its place again.
        script().push(MsgBoxDontSave);
        MainForm->ImgBar_NewFileClick();
        ASSERT_FALSE(MainForm->StillImageModified());
        MainForm->TimingCapture_TimerTimer();
        const QStringList both = added();
        ASSERT_EQ(both.size(), 2);
        EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), QDir(folder).filePath(both[1]));
        MainForm->TimingCapture_TimerTimer();  // the schedule ends
        ASSERT_FALSE(Globals.TimingCapStillRunning);
    }
}

// Delete after an automatic capture removes the file the capture wrote: to the trash,
// from the list, whichever tab and whether or not the scale is burnt in.
TEST_F(CaptureFlowTest, DeleteAfterAnAutoSavedCaptureTrashesTheFileItWrote) {
    connectCamera();
    MainForm->AutoSaveClick();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    const QString trash = home.filePath(QStringLiteral(".local/share/Trash/files"));
    const struct {
        const char* name;
        int tab;
        bool saveScale;
    } rows[] = {{"BMP", CaptureBmp, false},
                {"JPG", CaptureJpg, false},
                {"BMP with scale", CaptureBmp, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        MainForm->PageControl1->setCurrentIndex(r.tab);
        ASSERT_EQ(Globals.ActiveListTab, r.tab);
        TimingCapWork.SaveScale = r.saveScale;
        const QString folder = ravo::stills::ui::listFolder(r.tab);
        MainForm->CaptureImage_BtnClick();
        const QStringList written = filesIn(folder, QStringLiteral("*.*"));
        ASSERT_EQ(written.size(), 1) << written.join(',').toStdString();
        const QString path = QDir(folder).filePath(written[0]);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        script().reset();
        script().push(1);  // "Delete this file?" OK
        MainForm->DelViewVideo_BtnClick();
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_EQ(script().asked()[0].text,
                  ravo::stills::ui::messageText("WhetherDeleteImage_MsgBox"));
        EXPECT_FALSE(QFileInfo::exists(path));
        QFile trashed(QDir(trash).filePath(written[0]));
        ASSERT_TRUE(trashed.open(QIODevice::ReadOnly)) << "in the trash";
        EXPECT_EQ(trashed.readAll(), bytes);
        EXPECT_TRUE(MainForm->ViewImage_RW->pixmap().isNull());
        EXPECT_TRUE(filesIn(folder, QStringLiteral("*.*")).isEmpty());
    }
}

TEST_F(CaptureFlowTest, OutsideTheNormalSizeTheStillIsShownInTheImageViewer) {
    connectCamera();
    ASSERT_TRUE(MainForm->NNormal_Screen->isChecked());
    MainForm->CaptureImage_BtnClick();
    EXPECT_FALSE(ImageViewForm->isVisible()) << "the Normal size shows the still itself";
    EXPECT_TRUE(MainForm->StillImageModified());

    MainForm->N800_600_ScreenClick();
    ASSERT_TRUE(MainForm->N800_600_Screen->isChecked());
    MainForm->CaptureImage_BtnClick();
    ASSERT_TRUE(ImageViewForm->isVisible());
    EXPECT_EQ(ImageViewForm->ImageViewMap->pixmap().size(), QSize(640, 480));
    // The viewer shows this capture: the virtual frame's red top-left corner.
    const QImage shown = ImageViewForm->ImageViewMap->pixmap().toImage();
    EXPECT_GT(qRed(shown.pixel(20, 20)), 180);
    EXPECT_LT(qGreen(shown.pixel(20, 20)), 80);
    EXPECT_TRUE(MainForm->StillImageModified()) << "without auto-save the capture is unsaved";
}

TEST_F(CaptureFlowTest, CaptureWithOverlayCarriesTheReferenceAsShown) {
    connectCamera();
    MainForm->show();  // display-size changes resize a view that is on screen
    // A magenta reference of the frame's size.
    const QString reference = home.filePath(QStringLiteral("ref.bmp"));
    Image24 magenta(640, 480);
    magenta.fill(ravo::makeColour(255, 0, 255));
    ASSERT_TRUE(ravo::writeBmpFile(reference.toStdString(), magenta));
    MainForm->ChangeModeTB_Compare->click();
    script().pushText(reference);
    MainForm->CompareTB_AssignFile->click();
    ASSERT_TRUE(Globals.CompareReferenceReady);
    MainForm->UpdateActions();

    // Picture (100, 100) lies in the left strip; (500, 100) stays live (green corner).
    const struct {
        TTntToolButton* mode;
        bool combine;
        int r, g, b;  // expected at (100, 100)
    } rows[] = {
        {MainForm->CompareTB_LeftRight, true, 255, 0, 255},  // strip: the reference
        {MainForm->CompareTB_Compare, true, 255, 0, 128},    // blend at alpha 0.5
        {MainForm->CompareTB_LeftRight, false, 255, 0, 0},   // plain frame: live red
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode->objectName().toStdString() + (r.combine ? " with" : " without"));
        r.mode->click();
        ASSERT_TRUE(MainForm->CompareTB_CombineNone->isEnabled());
        if (MainForm->CompareTB_CombineNone->isChecked() != r.combine)
            MainForm->CompareTB_CombineNone->click();
        EXPECT_EQ(SnapShotSource, r.combine ? 1 : 0);
        MainForm->CaptureImage_BtnClick();
        const Image24 still = stillShown();
        ASSERT_EQ(still.width(), 640);
        EXPECT_TRUE(near(still.pixel(100, 100), r.r, r.g, r.b))
            << std::hex << still.pixel(100, 100);
        if (r.mode == MainForm->CompareTB_LeftRight) {
            EXPECT_TRUE(near(still.pixel(500, 100), 0, 255, 0))
                << std::hex << still.pixel(500, 100);
        }
    }

    // At another display size the strip still owns the overlay (no ruler replaces it), and
    // the capture goes to the image viewer with the strip in it.
    MainForm->CompareTB_CombineNone->click();
    ASSERT_EQ(SnapShotSource, 1);
    MainForm->N800_600_ScreenClick();
    MainForm->CaptureImage_BtnClick();
    ASSERT_TRUE(ImageViewForm->isVisible());
    const Image24 viewed =
        ravo::stills::ui::toImage24(ImageViewForm->ImageViewMap->pixmap().toImage());
    ASSERT_EQ(viewed.width(), 640);
    for (int x : {20, 100, 300})
        EXPECT_TRUE(near(viewed.pixel(x, 240), 255, 0, 255))
            << x << " " << std::hex << viewed.pixel(x, 240);
}

TEST_F(CaptureFlowTest, TheModeBarAlwaysKeepsOneModeChosen) {
    connectCamera();
    const struct {
        TTntToolButton* button;
        TToolBar* bar;
    } rows[] = {
        {MainForm->ChangeModeTB_VideoCtrl, MainForm->VideoCtrl_ToolBar},
        {MainForm->ChangeModeTB_Draw, MainForm->DrawRuler_ToolBar},
        {MainForm->ChangeModeTB_DeviceCtrl, MainForm->QZ32_DevCtrl_ToolBar},
        {MainForm->ChangeModeTB_Cross, MainForm->Cross_ToolBar},
    };
    const std::array<TTntToolButton*, 6> all{
        MainForm->ChangeModeTB_Compare,   MainForm->ChangeModeTB_Cross,
        MainForm->ChangeModeTB_VideoCtrl, MainForm->ChangeModeTB_Draw,
        MainForm->ChangeModeTB_SceneCtrl, MainForm->ChangeModeTB_DeviceCtrl};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button->objectName().toStdString());
        for (int press = 0; press < 2; ++press) {  // the second click hits the chosen mode
            r.button->click();
            MainForm->UpdateActions();
            EXPECT_TRUE(r.button->isChecked());
            EXPECT_FALSE(r.bar->isHidden());
            int down = 0;
            for (TTntToolButton* b : all) down += b->isChecked() ? 1 : 0;
            EXPECT_EQ(down, 1);
        }
    }
}

// Outside the Normal size the mode bars stand where that size's layout put them (beside or
// under the button row), whichever mode is chosen, not over the middle of the live picture.
TEST_F(CaptureFlowTest, ModeBarsKeepTheirPlaceAtEveryDisplaySize) {
    connectCamera();
    MainForm->show();
    const struct {
        const char* size;
        void (TMainForm::*click)();
    } sizes[] = {{"800*600", &TMainForm::N800_600_ScreenClick},
                 {"1280*960", &TMainForm::N1280_960_ScreenClick},
                 {"Normal", &TMainForm::NNormal_ScreenClick}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.size);
        (MainForm->*s.click)();
        const QPoint place = MainForm->Compare_ToolBar->pos();
        if (std::string(s.size) == "Normal")
            EXPECT_EQ(place, QPoint(0, 364));
        else
            // Beside the button row, or in their own row under the picture: never over it.
            EXPECT_FALSE(
                QRect(place, MainForm->Compare_ToolBar->size()).intersects(view()->geometry()))
                << "over the picture";
        const struct {
            TTntToolButton* button;
            TToolBar* bar;
        } modes[] = {{MainForm->ChangeModeTB_Draw, MainForm->DrawRuler_ToolBar},
                     {MainForm->ChangeModeTB_VideoCtrl, MainForm->VideoCtrl_ToolBar},
                     {MainForm->ChangeModeTB_Compare, MainForm->Compare_ToolBar},
                     {MainForm->ChangeModeTB_Cross, MainForm->Cross_ToolBar},
                     {MainForm->ChangeModeTB_DeviceCtrl, MainForm->QZ32_DevCtrl_ToolBar}};
        for (const auto& m : modes) {
            SCOPED_TRACE(m.button->objectName().toStdString());
            m.button->click();
            ASSERT_FALSE(m.bar->isHidden());
            EXPECT_EQ(m.bar->pos(), place);
        }
    }
}

TEST_F(CaptureFlowTest, ACaptureWidthChangeClearsTheFiguresAndRedrawsTheRuler) {
    connectCamera();
    openDrawBar();
    drawGreenLine(100, 300, 150);
    ASSERT_EQ(measure()->tableRows().size(), 1u);
    script().pushText(QStringLiteral("MJPG 1600x1200"));
    MainForm->VideoFormatClick();
    ASSERT_EQ(ImageWidth, 1600);
    EXPECT_TRUE(measure()->tableRows().empty());
    // The drawing layer is empty (key colour only) and the ruler lies on the overlay.
    const Image24& layer = measure()->engine().drawingLayer();
    bool blank = !layer.empty();
    for (int y = 0; blank && y < layer.height(); y += 7)
        for (int x = 0; blank && x < layer.width(); x += 7)
            blank = layer.pixel(x, y) == ravo::measure::kTransparentKey;
    EXPECT_TRUE(blank);
    EXPECT_TRUE(view()->HasOverlayBitmap());
    EXPECT_EQ(measure()->engine().imageWidth(), 1600);
}

TEST_F(CaptureFlowTest, DisconnectReleasesOverlapMode) {
    connectCamera();
    openDrawBar();
    MainForm->DrawRulerTB_Overlap->click();
    ASSERT_TRUE(ravo::measure::sharedRecords().DrawOverlapMode);
    drawGreenLine(100, 300, 150);
    MainForm->Connect_BtnClick();
    ASSERT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(MainForm->DrawRulerTB_Overlap->isChecked());
    EXPECT_FALSE(ravo::measure::sharedRecords().DrawOverlapMode);
    EXPECT_FALSE(Globals.UndoAvailable);
}

TEST_F(CaptureFlowTest, CalibratingFromTheScaleDialogKeepsOverlapMode) {
    connectCamera();
    openDrawBar();
    MainForm->DrawRulerTB_Overlap->click();
    ASSERT_TRUE(ravo::measure::sharedRecords().DrawOverlapMode);
    bool calibrating = false;
    QTimer::singleShot(300, [&] {
        calibrating = CalibrateWindow->isVisible();
        CalibrateWindow->reject();
    });
    SetRulerDlg->SemiAutomaticBtnClick();  // returns when the window has closed
    ASSERT_TRUE(calibrating);
    ASSERT_TRUE(Globals.CameraConnected) << "the camera comes back after the calibration";
    EXPECT_TRUE(MainForm->DrawRulerTB_Overlap->isChecked());
    EXPECT_TRUE(ravo::measure::sharedRecords().DrawOverlapMode);
}

TEST_F(CaptureFlowTest, UnplugWithTheCalibrationWindowOpenClosesIt) {
    connectCamera();
    bool calibrating = false, gaveUp = false;
    // While the modal calibration window runs: it connected its own view; the camera goes.
    QTimer::singleShot(300, [&] {
        calibrating = CalibrateWindow->isVisible() && CurrentRulerScale.CalibrationMode &&
                      CalibrateWindow->CalibrationCameraView->Connected;
        VirtualCamera::unplugAll();
    });
    QTimer::singleShot(10000, [&] {
        if (!CalibrateWindow->isVisible()) return;
        gaveUp = true;
        CalibrateWindow->reject();
    });
    SetRulerDlg->SemiAutomaticBtnClick();  // returns when the window has closed
    EXPECT_TRUE(calibrating);
    EXPECT_FALSE(gaveUp) << "the calibration window stayed open on a frozen frame";
    EXPECT_FALSE(CalibrateWindow->isVisible());
    EXPECT_FALSE(CurrentRulerScale.CalibrationMode);
    EXPECT_FALSE(CalibrateWindow->CalibrationCameraView->Connected);
    EXPECT_FALSE(CalibrateWindow->CoverPanel->isHidden());
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(Globals.DevicePresent);
    EXPECT_FALSE(view()->Connected) << "the main view is not reconnected without a camera";
}

// Opaque pixels of a layer widget's picture (its key colour is transparent).
int opaquePixels(const TImage* layer) {
    if (layer->pixmap().isNull()) return 0;
    const QImage image = layer->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

int drawnPixels(const Image24& layer) {
    int n = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            n += layer.pixel(x, y) != ravo::measure::kTransparentKey ? 1 : 0;
    return n;
}

TEST_F(CaptureFlowTest, DisplayRulerOverAFrozenCalibrationFrameFollowsTheBox) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    TCalibrateWindow* w = CalibrateWindow;
    w->show();
    ASSERT_TRUE(w->CalibrationCameraView->Connected);
    TVideoCameraDS* v = w->CalibrationCameraView;
    const auto first = v->FilterGraph->frameNumber();
    ASSERT_TRUE(waitFor([&] { return v->FilterGraph->frameNumber() > first + 1; }));
    w->CB_DisplayRuler->click();
    ASSERT_TRUE(w->CB_DisplayRuler->isChecked());

    // A right press freezes the frame; a line drawn over it carries the ruler with it.
    auto send = [&](QEvent::Type type, int x, int y, Qt::MouseButton b) {
        QMouseEvent e(type, QPointF(x, y), v->mapToGlobal(QPointF(x, y)), b,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    };
    send(QEvent::MouseButtonPress, 300, 300, Qt::RightButton);
    send(QEvent::MouseButtonRelease, 300, 300, Qt::RightButton);
    ASSERT_EQ(CalibrationFrozen, 1);
    send(QEvent::MouseButtonPress, 100, 200, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 100, 200, Qt::LeftButton);
    send(QEvent::MouseMove, 228, 200, Qt::NoButton);
    send(QEvent::MouseButtonPress, 228, 200, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 228, 200, Qt::LeftButton);
    const Image24& layer = w->CalibrationMeasure->engine().drawingLayer();
    const int withRuler = drawnPixels(layer);
    ASSERT_GT(withRuler, 128);

    // Unticked: no ruler anywhere over the frozen frame.
    w->CB_DisplayRuler->click();
    EXPECT_EQ(drawnPixels(layer), 0);
    EXPECT_EQ(opaquePixels(v->DrawImage), 0);
    EXPECT_EQ(opaquePixels(v->ScaleImage), 0);
    // Ticked again: the ruler is back on the ruler layer.
    w->CB_DisplayRuler->click();
    EXPECT_GT(opaquePixels(v->ScaleImage), 0);
    w->close();
    EXPECT_EQ(CalibrationFrozen, 0);
}

TEST_F(CaptureFlowTest, TableLoadShowsThePictureInTheViewerAndListDeletesRefreshTheTables) {
    connectCamera();
    openDrawBar();
    TMeasInfoForm* win = MeasInfoForm;
    win->MI_WithInfoSelect->click();
    ASSERT_TRUE(DefData.MI_ImaWithInfo);
    win->setOutputFormat(0);
    const QString bmpFolder = home.filePath(QStringLiteral("Bmp"));
    for (const char* name : {"a", "b", "c"}) {
        drawGreenLine(220, 380, 250);
        script().pushText(QDir(bmpFolder).filePath(QLatin1String(name) + QStringLiteral(".bmp")));
        ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
        click(10, 10);  // the next press starts a fresh measurement
        MainForm->DrawRulerTB_ClearFrameClick();
    }
    win->RefreshFileList(bmpFolder);
    ASSERT_EQ(win->MI_FileListTable->topLevelItemCount(), 3);

    // Load: the table's picture becomes the still and is shown in the image viewer.
    MainForm->ViewImage_RW->clear();
    ASSERT_FALSE(ImageViewForm->isVisible());
    win->MI_FileListTable->topLevelItem(0)->setSelected(true);
    win->MI_FL_LoadItemClick();
    ASSERT_TRUE(ravo::test::waitForJobs());
    ASSERT_TRUE(ImageViewForm->isVisible());
    EXPECT_EQ(ImageViewForm->ImageViewMap->pixmap().size(), QSize(640, 480));
    EXPECT_TRUE(carriesTheLine(
        ravo::stills::ui::toImage24(ImageViewForm->ImageViewMap->pixmap().toImage())));

    // Deleting from the list tab refreshes the measurement window's list.
    MainForm->FileList(0);
    MainForm->ListImageContextPopup(0, 1);
    script().push(1);
    MainForm->DeleteFile1Click();
    EXPECT_EQ(win->MI_FileListTable->topLevelItemCount(), 2);
    MainForm->ListImageContextPopup(0, 1);
    script().push(1);
    MainForm->DeleteAllFile1Click();
    ASSERT_TRUE(ravo::test::waitForJobs());
    EXPECT_EQ(win->MI_FileListTable->topLevelItemCount(), 0);
    EXPECT_TRUE(filesIn(bmpFolder, QStringLiteral("*.txt")).isEmpty());
}

TEST_F(CaptureFlowTest, AFilterResultKeptBySavingIsWhereTheNextFilterStarts) {
    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(CaptureBmp, home.filePath(QStringLiteral("Bmp")));
    const QString path = home.filePath(QStringLiteral("source.bmp"));
    Image24 source(64, 48);
    source.fill(ravo::makeColour(200, 100, 10));
    ASSERT_TRUE(ravo::writeBmpFile(path.toStdString(), source));
    ASSERT_TRUE(MainForm->Stills().OpenBmpFileCom(path));

    MainForm->ImageProcess_BtnClick();
    MainForm->ImaPro_Complement_Btn->click();
    const Image24 complemented = stillShown();
    ASSERT_EQ(complemented.pixel(5, 5), ravo::makeColour(55, 155, 245));
    script().pushText(home.filePath(QStringLiteral("kept.bmp")));
    MainForm->SaveImage_BtnClick();
    ASSERT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("kept.bmp"))));

    MainForm->ImaPro_GrayLevel_Btn->click();
    const Image24 expected = ravo::stills::applyImageFilter(0, 0, complemented);
    EXPECT_EQ(stillShown().pixel(5, 5), expected.pixel(5, 5));
    EXPECT_NE(stillShown().pixel(5, 5), ravo::stills::applyImageFilter(0, 0, source).pixel(5, 5));
}

TEST_F(CaptureFlowTest, ACameraWithoutHeadControlIsToldOncePerSession) {
    ravo::bridge::setBridgeLibrary(nullptr);  // no bridge library serves this camera
    connectCamera();
    MainForm->Connect_BtnClick();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected) << "live video works without the bridge";
    EXPECT_FALSE(MainForm->ChangeModeTB_DeviceCtrl->isEnabled());
    EXPECT_EQ(asked(QStringLiteral("Device control is not available for this camera")), 1);
    EXPECT_EQ(asked(QStringLiteral("administrator")), 0);
    int logged = 0;
    for (const std::string& line : ravo::log::lines())
        logged += line == "Device Control Not Available" ? 1 : 0;
    EXPECT_EQ(logged, 2);
}

}  // namespace
