// The main window's display sizes and layouts, its Setting and Tool menu commands, the
// about dialog and the hot keys, driven through the real handlers on a pretended screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <functional>
#include <vector>

#include "app/AboutDlg.h"
#include "app/MainDisplaySize.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageFile.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "devices/HeadController.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/QtCanvas.h"
#include "measure/core/RulerScale.h"
#include "platform/bridge/SimHeadModel.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/profile/ProfileFile.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolsController.h"

using ravo::app::setDisplayScreenSizeOverride;
using ravo::media::VirtualCamera;
using HotKey = TMainForm::QZ32HotKey;

namespace {

using ravo::test::holdKey;
using ravo::test::key;
using ravo::test::keyClock;
using ravo::test::Repeats;
using ravo::test::waitFor;

class ShellTest : public ravo::test::WindowTest {
protected:
    ShellTest() : WindowTest({.clearLog = false}) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        setDisplayScreenSizeOverride(QSize(1920, 1200));
    }
    void TearDown() override {
        WindowTest::TearDown();
        setDisplayScreenSizeOverride(QSize());
    }
    void createWindows() {
        ravo::app::createWindows();
        MainForm->show();
    }
    static int menuHeight(int width) { return MainForm->MainMenu1->heightForWidth(width); }
    static QSize windowFor(int clientWidth, int clientHeight) {
        return {clientWidth, clientHeight + menuHeight(clientWidth)};
    }
};

// ---- Display sizes ----

TEST_F(ShellTest, EachFixedSizeSetsWindowVideoAndLogoOfItsRowAndNormalComesBack) {
    createWindows();
    struct Row {
        void (TMainForm::*handler)();
        TTntMenuItem* TMainForm::*item;
        int mode, videoWidth, videoHeight;
    };
    const Row rows[] = {
        {&TMainForm::N640_480_ScreenClick, &TMainForm::N640_480_Screen, 1, 640, 480},
        {&TMainForm::N800_600_ScreenClick, &TMainForm::N800_600_Screen, 2, 800, 600},
        {&TMainForm::N1024_576_ScreenClick, &TMainForm::N1024_576_Screen, 3, 1024, 576},
        {&TMainForm::N1024_768_ScreenClick, &TMainForm::N1024_768_Screen, 4, 1024, 768},
        {&TMainForm::N1280_720_ScreenClick, &TMainForm::N1280_720_Screen, 5, 1280, 720},
        {&TMainForm::N1280_800_ScreenClick, &TMainForm::N1280_800_Screen, 6, 1280, 800},
        {&TMainForm::N1280_960_ScreenClick, &TMainForm::N1280_960_Screen, 7, 1280, 960},
        {&TMainForm::N1600_1200_ScreenClick, &TMainForm::N1600_1200_Screen, 8, 1600, 1200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        (MainForm->*r.handler)();
        // Narrower than the button row and the mode bars side by side: the bars get a row
        // under the picture. 1600*1200 does not fit a 1920 x 1200 screen with its menu and
        // buttons: the picture is shown smaller, the window stays on the screen.
        const int bars = r.videoWidth < 480 + 400 ? 29 : 0;
        if (r.mode == 8) {
            EXPECT_EQ(MainForm->DisplaySizeMode, r.mode);
            EXPECT_TRUE(QRect(0, 0, 1920, 1200).contains(MainForm->frameGeometry()))
                << MainForm->frameGeometry().x() << "," << MainForm->frameGeometry().y() << " "
                << MainForm->frameGeometry().width() << "x" << MainForm->frameGeometry().height()
                << " geometry " << MainForm->geometry().y() << " " << MainForm->geometry().height();
            const QSize v = MainForm->MainCameraView->size();
            EXPECT_LT(v.height(), 1200);
            EXPECT_NEAR(v.width() * 3.0 / 4.0, v.height(), 1.0);
            continue;
        }
        const QSize shown = ravo::app::fittedVideo(r.videoWidth, r.videoHeight, 60, bars,
                                                   QSize(1920, 1200 - menuHeight(r.videoWidth)));
        EXPECT_EQ(shown == QSize(r.videoWidth, r.videoHeight), r.mode != 8);
        const QSize window = windowFor(shown.width(), shown.height() + 60 + bars);
        EXPECT_EQ(MainForm->DisplaySizeMode, r.mode);
        EXPECT_TRUE((MainForm->*r.item)->isChecked());
        EXPECT_EQ(MainForm->minimumSize(), window);
        EXPECT_EQ(MainForm->maximumSize(), window);
        EXPECT_EQ(MainForm->pos(),
                  QPoint((1920 - window.width()) / 2, (1200 - window.height()) / 2));
        EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(QPoint(0, 60), shown));
        EXPECT_EQ(MainForm->LogoPanel->pos(),
                  QPoint((shown.width() - 400) / 2, (shown.height() - 300) / 2 + 60));
        EXPECT_EQ(MainForm->FullForm_Panel->geometry(),
                  QRect(0, 0, shown.width(), shown.height() + 60 + bars));
        // The single layout: the still commands are gone, Return stands in the row.
        EXPECT_TRUE(MainForm->PanelBitbtn[2]->isHidden());
        EXPECT_FALSE(MainForm->ReturnMain_Panel->isHidden());
        EXPECT_EQ(MainForm->ReturnMain_Btn->pos(), QPoint(320, 0));
        EXPECT_EQ(MainForm->PanelBitbtn[9]->pos(), QPoint(400, 0));
    }

    MainForm->NNormal_ScreenClick();
    EXPECT_EQ(MainForm->DisplaySizeMode, 0);
    EXPECT_EQ(MainForm->maximumSize(), QSize(806, 600));
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(0, 64, 400, 300));
    EXPECT_EQ(MainForm->LogoPanel->pos(), QPoint(0, 64));
    EXPECT_TRUE(MainForm->FullForm_Panel->isHidden());
    EXPECT_TRUE(MainForm->ReturnMain_Btn->isHidden());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(MainForm->PanelBitbtn[i]->pos(), QPoint(80 * i, 0));
    EXPECT_FALSE(MainForm->PanelBitbtn[2]->isHidden());
    EXPECT_EQ(MainForm->Compare_ToolBar->pos(), QPoint(0, 364));
    EXPECT_EQ(MainForm->ChangeMode_ToolBar->geometry(), QRect(277, 392, 123, 29));
}

// Choosing the size in force again from the menu changes nothing: the window stays where
// the user dragged it (a size being applied centres the window) and keeps its size and
// layout; the item keeps its check mark.
TEST_F(ShellTest, ChoosingTheActiveSizeAgainOnlyChecksItsItem) {
    createWindows();
    MainForm->N800_600_Screen->trigger();
    const QSize size = MainForm->size();
    const QRect video = MainForm->MainCameraView->geometry();
    const QPoint centred = MainForm->pos();
    const QPoint dragged = centred + QPoint(37, 23);
    MainForm->move(dragged);  // the user drags the window by its title bar
    ASSERT_EQ(MainForm->pos(), dragged);
    MainForm->N800_600_Screen->trigger();
    EXPECT_TRUE(MainForm->N800_600_Screen->isChecked());
    EXPECT_EQ(MainForm->pos(), dragged);
    EXPECT_EQ(MainForm->size(), size);
    EXPECT_EQ(MainForm->MainCameraView->geometry(), video);
    // Applied from another size, 800 x 600 centres the window again.
    MainForm->N640_480_Screen->trigger();
    MainForm->N800_600_Screen->trigger();
    EXPECT_EQ(MainForm->pos(), centred);
}

TEST_F(ShellTest, SingleLayoutPutsToolBarsBesideTheRowOnlyWhenThereIsRoom) {
    createWindows();
    struct Row {
        void (TMainForm::*handler)();
        QPoint bars, changeMode;
        int lensTop;
    };
    // Compare bar 400 wide, mode bar 123 x 29, row of six buttons 480 wide.
    const Row rows[] = {
        {&TMainForm::N640_480_ScreenClick, {0, 540}, {400, 540}, 0},  // 160 left: under the picture
        {&TMainForm::N1024_768_ScreenClick, {480, 0}, {880, 0}, 60},  // 544 left
        {&TMainForm::N1280_800_ScreenClick, {480, 0}, {880, 0}, 60},
    };
    for (const Row& r : rows) {
        (MainForm->*r.handler)();
        EXPECT_EQ(MainForm->Compare_ToolBar->pos(), r.bars);
        EXPECT_EQ(MainForm->DrawRuler_ToolBar->pos(), r.bars);
        EXPECT_EQ(MainForm->QZ32_DevCtrl_ToolBar->pos(), r.bars);
        EXPECT_EQ(MainForm->ChangeMode_ToolBar->pos(), r.changeMode);
        EXPECT_EQ(MainForm->MainCameraView->dsLensPositionBar->y(), r.lensTop);
    }
    // Between: room for the bars but not for the mode bar beside them.
    const auto mid = ravo::app::singleLayoutBars(960, QSize(80, 60), 400, QSize(123, 29), 29);
    EXPECT_EQ(mid.bars, QPoint(480, 0));
    EXPECT_EQ(mid.changeMode, QPoint(480, 29));
    EXPECT_EQ(mid.lensTop, 29);
}

TEST_F(ShellTest, NarrowWindowsStackTheButtonsThatDoNotFitUnderTheLastOfTheRow) {
    const QSize button(80, 60);
    const auto five = ravo::app::singleLayoutButtons(450, button);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(five[k], QPoint(80 * k, 0));
    EXPECT_EQ(five[5], QPoint(320, 60));
    const auto three = ravo::app::singleLayoutButtons(240, button);
    EXPECT_EQ(three[2], QPoint(160, 0));
    EXPECT_EQ(three[3], QPoint(160, 60));
    EXPECT_EQ(three[5], QPoint(160, 180));
    const auto wide = ravo::app::singleLayoutButtons(1920, button);
    EXPECT_EQ(wide[5], QPoint(400, 0));
}

TEST_F(ShellTest, SizesThatDoNotFitTheScreenAreDisabled) {
    createWindows();
    struct Screen {
        QSize size;
        std::vector<bool>
            enabled;  // 640, 800, 1024x576, 1024x768, 1280x720, 1280x800, 1280x960, 1600
    };
    const Screen screens[] = {
        {{1280, 1024}, {true, true, true, true, true, true, true, false}},
        {{1024, 768}, {true, true, true, true, false, false, false, false}},
        {{1366, 768}, {true, true, true, true, true, false, false, false}},
        {{1600, 1200}, {true, true, true, true, true, true, true, true}},
    };
    TTntMenuItem* items[] = {MainForm->N640_480_Screen,  MainForm->N800_600_Screen,
                             MainForm->N1024_576_Screen, MainForm->N1024_768_Screen,
                             MainForm->N1280_720_Screen, MainForm->N1280_800_Screen,
                             MainForm->N1280_960_Screen, MainForm->N1600_1200_Screen};
    // The two 16:9 items are hidden (a hidden item reports itself disabled); show them to
    // read the state the screen test gave them.
    MainForm->N1024_576_Screen->setVisible(true);
    MainForm->N1280_720_Screen->setVisible(true);
    for (const Screen& s : screens) {
        setDisplayScreenSizeOverride(s.size);
        MainForm->GetScreenResoultion();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(items[i]->isEnabled(), s.enabled[i])
                << s.size.width() << "x" << s.size.height() << " item " << i;
        EXPECT_TRUE(MainForm->NNormal_Screen->isEnabled());
        EXPECT_TRUE(MainForm->NFull_Screen->isEnabled());
        EXPECT_TRUE(MainForm->NBy_Resolution->isEnabled());
    }
}

// Full Screen (4:3) puts the picture under the button row, as high as Full Screen's and at
// most what the client area leaves under the row and the bars' row.
TEST_F(ShellTest, FullScreenFourThirdsUsesSinglePrecisionFigures) {
    struct Row {
        int screenHeight, clientWidth, clientHeight, bars, width, height, left;
    };
    const Row rows[] = {
        {1080, 1920, 1057, 0, 1296, 972, 312},
        {768, 1024, 745, 0, 880, 660, 72},     // 660 x 1.3333334 = 880.00006
        {1024, 1280, 1001, 0, 1221, 916, 29},  // 1221.3334 truncated
        {900, 1440, 800, 0, 986, 740, 227},    // the client leaves 740 under the row
        {600, 800, 577, 29, 650, 488, 75},     // the bars take a row under the picture
        {1200, 1000, 1177, 0, 1000, 750, 0},   // narrower than 4:3: the width bounds it
    };
    for (const Row& r : rows) {
        const auto f = ravo::app::fullScreen43(r.screenHeight, QSize(r.clientWidth, r.clientHeight),
                                               60, r.bars);
        EXPECT_EQ(f.width, r.width) << r.screenHeight;
        EXPECT_EQ(f.height, r.height) << r.screenHeight;
        EXPECT_EQ(f.left, r.left) << r.screenHeight;
        EXPECT_EQ(f.top, 60) << r.screenHeight;
    }

    setDisplayScreenSizeOverride(QSize(1920, 1080));
    createWindows();
    MainForm->NFull_Screen_4_3Click();
    EXPECT_EQ(MainForm->DisplaySizeMode, 9);
    EXPECT_TRUE(MainForm->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(312, 60, 1296, 972));
    EXPECT_EQ(MainForm->LogoPanel->pos(), QPoint((1920 - 400) / 2, (972 - 300) / 2 + 60));
    EXPECT_EQ(MainForm->SavedDisplaySizeMode, 0);

    MainForm->NFull_ScreenClick();
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(0, 60, 1920, 1080 - 108));
}

// Full Screen (4:3) shows the whole picture, in 4:3, inside the maximised window on every
// screen, also on a 5:4 screen whose width is less than 4/3 of its height.
TEST_F(ShellTest, FullScreenFourThirdsPictureFitsTheWindow) {
    for (const QSize screen : {QSize(1280, 1024), QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        setDisplayScreenSizeOverride(screen);
        createWindows();
        MainForm->NFull_Screen_4_3->trigger();
        ASSERT_TRUE(MainForm->windowState() & Qt::WindowMaximized);
        // The maximised window's client area: the whole screen under the menu bar.
        const QRect client(0, 0, screen.width(), screen.height() - menuHeight(screen.width()));
        const QRect picture = MainForm->MainCameraView->geometry();
        EXPECT_TRUE(client.contains(picture))
            << picture.x() << "," << picture.y() << " " << picture.width() << "x"
            << picture.height() << " in " << client.width() << "x" << client.height();
        EXPECT_LE(std::abs(picture.width() * 3 - picture.height() * 4), 4);
        ravo::app::destroyWindows();
    }
}

TEST_F(ShellTest, MaximiseAndRestoreBringBackTheSizeBeforeMaximising) {
    createWindows();
    MainForm->N800_600_ScreenClick();
    MainForm->setWindowState(Qt::WindowMaximized);  // the title bar's maximise
    EXPECT_EQ(MainForm->DisplaySizeMode, 10);
    EXPECT_TRUE(MainForm->NFull_Screen->isChecked());
    EXPECT_EQ(MainForm->SavedDisplaySizeMode, 2);
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(0, 60, 1920, 1200 - 108));

    MainForm->setWindowState(Qt::WindowNoState);  // restore
    EXPECT_EQ(MainForm->DisplaySizeMode, 2);
    EXPECT_TRUE(MainForm->N800_600_Screen->isChecked());
    EXPECT_EQ(MainForm->maximumSize(), windowFor(800, 660 + 29));  // the bars' row
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(0, 60, 800, 600));

    // Full screen chosen in the menu: restoring gives Normal.
    MainForm->NFull_Screen_4_3->trigger();
    EXPECT_EQ(MainForm->DisplaySizeMode, 9);
    MainForm->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(MainForm->DisplaySizeMode, 0);
    EXPECT_EQ(MainForm->maximumSize(), QSize(806, 600));

    // Minimise and back changes nothing.
    MainForm->setWindowState(Qt::WindowMinimized);
    MainForm->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(MainForm->DisplaySizeMode, 0);
}

TEST_F(ShellTest, ByResolutionFollowsTheCaptureFormat) {
    const QSize logo(400, 300);
    using Kind = ravo::app::ByResolutionPlan::Kind;

    const auto big = ravo::app::byResolutionPlan(QSize(1920, 1080), 2592, 1944, false, logo);
    EXPECT_EQ(big.kind, Kind::Oversize);
    EXPECT_EQ(big.client, QSize(1920, 1080));
    EXPECT_EQ(big.video, QRect(-336, -432, 2592, 1944));
    EXPECT_TRUE(big.moveEnable);
    EXPECT_EQ(big.moveRange.topLeft(), QPoint(-672, -864));
    EXPECT_EQ(big.moveRange.bottomRight(), QPoint(0, 0));

    const auto wide = ravo::app::byResolutionPlan(QSize(1920, 1080), 1280, 720, true, logo);
    EXPECT_EQ(wide.kind, Kind::Fitting);
    EXPECT_EQ(wide.client, QSize(1280, 780));
    EXPECT_EQ(wide.video, QRect(0, 60, 1280, 720));
    EXPECT_FALSE(wide.moveEnable);

    // Wider than the screen only: the height follows the width's aspect, top stays 0.
    const auto wider = ravo::app::byResolutionPlan(QSize(1920, 1200), 2048, 1152, true, logo);
    EXPECT_EQ(wider.client, QSize(1920, 1152));
    EXPECT_EQ(wider.video, QRect(-64, 0, 2048, 1152));

    EXPECT_EQ(ravo::app::byResolutionPlan(QSize(1920, 1080), 640, 480, false, logo).kind,
              Kind::Small);
    EXPECT_EQ(ravo::app::byResolutionPlan(QSize(1920, 1080), 640, 512, false, logo).client,
              QSize(720, 572));

    // Through the handler.
    setDisplayScreenSizeOverride(QSize(1920, 1080));
    createWindows();
    setGlobal(VideoWidth, 2592);
    setGlobal(VideoHeight, 1944);
    MainForm->NBy_ResolutionClick();
    EXPECT_EQ(MainForm->DisplaySizeMode, 11);
    // The window keeps to the screen with its menu bar; the picture pans over all of it.
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(MainForm->frameGeometry()));
    EXPECT_GE(MainForm->frameGeometry().top(), 0);
    const QSize client = MainForm->centralWidget()->size();
    EXPECT_EQ(MainForm->MainCameraView->size(), QSize(2592, 1944));
    EXPECT_TRUE(MainForm->MainCameraView->WindowMoveEnable);
    EXPECT_EQ(MainForm->MainCameraView->WindowMoveRange,
              QRect(QPoint(client.width() - 2592, client.height() - 1944), QPoint(0, 0)));

    // A changed capture size applies the size again; a small one ends in 640*480.
    setGlobal(VideoWidth, 640);
    setGlobal(VideoHeight, 480);
    CaptureSizeChanged = true;
    MainForm->NBy_ResolutionClick();
    EXPECT_EQ(MainForm->DisplaySizeMode, 1);
    EXPECT_TRUE(MainForm->NBy_Resolution->isChecked());
    EXPECT_FALSE(MainForm->MainCameraView->WindowMoveEnable);
    EXPECT_EQ(MainForm->MainCameraView->geometry(), QRect(0, 60, 640, 480));
    CaptureSizeChanged = false;
}

TEST_F(ShellTest, DeviceControlToolbarShowsOnlyTheHeadBarAndDisconnects) {
    VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    MainForm->NDevCtrlToolbar->trigger();
    EXPECT_EQ(MainForm->DisplaySizeMode, 12);
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_EQ(MainForm->maximumSize(), windowFor(400, 29));
    EXPECT_EQ(MainForm->QZ32_DevCtrl_ToolBar->pos(), QPoint(0, 0));
    EXPECT_EQ(MainForm->pos(), QPoint(0, 0));
    // 400 pixels: five buttons in the row, Exit under Return.
    EXPECT_EQ(MainForm->ReturnMain_Btn->pos(), QPoint(320, 0));
    EXPECT_EQ(MainForm->PanelBitbtn[9]->pos(), QPoint(320, 60));
}

// ---- Setting and Tool menus, About ----

TEST_F(ShellTest, JpegQualityItemsSetTheQualityAndTheCheckedOneDoesNothing) {
    createWindows();
    EXPECT_TRUE(MainForm->NMiddle_Q->isChecked());
    struct Row {
        TTntMenuItem* TMainForm::*item;
        int quality, index;
    };
    const Row rows[] = {{&TMainForm::NLow_Q, 80, 2},
                        {&TMainForm::NHeight_Q, 100, 0},
                        {&TMainForm::NMiddle_Q, 90, 1}};
    for (const Row& r : rows) {
        (MainForm->*r.item)->trigger();  // through the menu
        EXPECT_EQ(Globals.JpegQuality, r.quality);
        EXPECT_EQ(Globals.JpegQualityIndex, r.index);
        EXPECT_EQ(MainForm->MainCameraView->JpegQuality, r.quality);
        EXPECT_EQ(MainForm->NHeight_Q->isChecked(), r.index == 0);
        EXPECT_EQ(MainForm->NMiddle_Q->isChecked(), r.index == 1);
        EXPECT_EQ(MainForm->NLow_Q->isChecked(), r.index == 2);
    }
    // The checked item again: nothing at all.
    MainForm->MainCameraView->JpegQuality = 55;
    setGlobal(Globals.JpegQuality, 55);
    MainForm->NMiddle_Q->trigger();
    MainForm->NMiddle_QClick();
    EXPECT_EQ(MainForm->MainCameraView->JpegQuality, 55);
    EXPECT_EQ(Globals.JpegQuality, 55);
    // The tools call the handlers directly.
    MainForm->NLow_QClick();
    EXPECT_EQ(Globals.JpegQuality, 80);
    EXPECT_TRUE(MainForm->NLow_Q->isChecked());
    EXPECT_FALSE(MainForm->NMiddle_Q->isChecked());
}

// The Auto Save item is a setting: chosen in the menu, it is in the settings file when the
// program ends and in force at the next start; chosen again, it is off in the file too.
TEST_F(ShellTest, AutoSaveChoiceIsWrittenToTheSettingsAndKeptForTheNextStart) {
    createWindows();
    const QString settings = QString::fromStdString(MainForm->SysInfoPath);
    const bool start = MainForm->AutoSave->isChecked();
    auto storedAfterQuitting = [&] {
        MainForm->close();
        EXPECT_TRUE(MainForm->MainFormClosed);
        ravo::profile::ProfileFile ini(settings);
        return ini.readString("Setting", "DefData.AutoSave", "<missing>");
    };

    MainForm->AutoSave->trigger();
    EXPECT_EQ(storedAfterQuitting(), start ? "0" : "1");
    ravo::app::destroyWindows();
    createWindows();
    EXPECT_EQ(MainForm->AutoSave->isChecked(), !start);
    EXPECT_EQ(Globals.AutoSaveEnabled, !start);

    MainForm->AutoSave->trigger();
    EXPECT_EQ(storedAfterQuitting(), start ? "1" : "0");
    ravo::app::destroyWindows();
    createWindows();
    EXPECT_EQ(MainForm->AutoSave->isChecked(), start);
    EXPECT_EQ(Globals.AutoSaveEnabled, start);
}

TEST_F(ShellTest, AboutShowsTheVersionAndTheLanguagesTexts) {
    createWindows();
    ASSERT_NE(AboutQZDlg, nullptr);
    MainForm->About->trigger();
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].kind, QStringLiteral("AboutQZDlg"));
    EXPECT_EQ(AboutQZDlg->windowTitle(), AboutDialogData[0]);
    EXPECT_FALSE(AboutDialogData[0].isEmpty());
    EXPECT_EQ(AboutQZDlg->VersionInfo_Lab->text(), QStringLiteral("Version 2.506.2EAs"));
    EXPECT_EQ(AboutQZDlg->OKBtn->text(), DialogButtonData[0]);
    EXPECT_TRUE(AboutQZDlg->CorporationInfo_Lab->isHidden());
    EXPECT_TRUE(AboutQZDlg->WebSiteBtn->isHidden());
    EXPECT_EQ(AboutQZDlg->size(), QSize(300, 350));
    EXPECT_EQ(AboutQZDlg->OKBtn->geometry(), QRect(228, 312, 53, 25));
    EXPECT_FALSE(AboutQZDlg->Image1->pixmap().isNull());
}

// The Tools menu opens each tool window in the language in use, titled like its menu item
// (the measurement and status windows by their own keys); the hidden motion-capture entry
// opens nothing; Print Setup asks the printer set-up.
TEST_F(ShellTest, ToolMenuEntriesOpenTheirWindowsInTheLanguageInUse) {
    const QByteArray lang = qgetenv("LANG");
    qputenv("LANG", "de_DE.UTF-8");
    createWindows();
    if (lang.isNull())
        qunsetenv("LANG");
    else
        qputenv("LANG", lang);
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    const ravo::profile::ProfileFile german(ravo::lang::languageFilePath("German"));
    auto de = [&](const char* key) { return german.readString("German", key, "<missing>"); };

    MainForm->MeasurementInfo_Tool->trigger();
    EXPECT_TRUE(MeasInfoForm->isVisible());
    EXPECT_FALSE(MeasInfoForm->isModal());
    EXPECT_EQ(MeasInfoForm->windowTitle(), de("MeasInfoForm->Caption"));

    MainForm->InfoStatus_Tool->trigger();
    EXPECT_TRUE(MainForm->Tools().StatusWindow()->isVisible());
    EXPECT_EQ(MainForm->Tools().StatusWindow()->windowTitle(), de("ToolInfoDlg->Caption"));

    // The conversion dialogs are modal: look at them while they wait, then cancel.
    for (TTntMenuItem* item : {MainForm->Vid2Img_Tool, MainForm->Img2Vid_Tool}) {
        SCOPED_TRACE(item->objectName().toStdString());
        QString title;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                title = modal->windowTitle();
                static_cast<QDialog*>(modal)->reject();
            }
        });
        item->trigger();
        EXPECT_EQ(title, item->text());
        EXPECT_EQ(title, de((item->objectName() + "->Caption").toLatin1().constData()));
    }

    EXPECT_FALSE(MainForm->MotionCapture_Tool->isVisible());
    auto shownWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible();
        return n;
    };
    const int before = shownWindows();
    MainForm->MotionCapture_ToolClick();
    EXPECT_EQ(shownWindows(), before);
    EXPECT_TRUE(script().asked().empty());

    MainForm->PrintSet->trigger();
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].kind, QStringLiteral("PrinterSetupDialog1"));
}

// ---- Hot keys ----

// Space held takes one still and V held starts one recording, however the window system
// marks the keyboard's auto-repeat; V again stops it.
TEST_F(ShellTest, SpaceAndVHeldWhileConnectedActOnce) {
    VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const std::uint64_t first = MainForm->MainCameraView->FilterGraph->frameNumber();
    ASSERT_TRUE(
        waitFor([&] { return MainForm->MainCameraView->FilterGraph->frameNumber() > first + 2; }));
    MainForm->AutoSaveClick();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    const QDir jpg(ravo::stills::ui::listFolder(CaptureJpg));
    const QDir avi(ravo::stills::ui::listFolder(CaptureAvi));
    auto stills = [&] { return jpg.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(); };
    auto clips = [&] { return avi.entryList({QStringLiteral("*.avi")}, QDir::Files).size(); };
    ASSERT_EQ(stills(), 0);
    ASSERT_EQ(clips(), 0);

    qsizetype taken = 0;
    for (const Repeats repeats : {Repeats::FirstMarked, Repeats::AllMarked, Repeats::NoneMarked}) {
        SCOPED_TRACE(ravo::test::repeatsName(repeats));
        holdKey(Qt::Key_Space, Qt::NoModifier, repeats);
        EXPECT_EQ(stills(), ++taken);

        holdKey(Qt::Key_V, Qt::NoModifier, repeats);
        EXPECT_TRUE(Globals.VideoRecording);
        ASSERT_TRUE(
            waitFor([&] { return MainForm->MainCameraView->FilterGraph->recordedFrames() >= 2u; }));
        EXPECT_TRUE(Globals.VideoRecording);
        key(QEvent::KeyPress, Qt::Key_V);
        key(QEvent::KeyRelease, Qt::Key_V);
        EXPECT_FALSE(Globals.VideoRecording);
        ASSERT_TRUE(waitFor([] { return !Globals.HotKeyLatch; }));
    }
    EXPECT_EQ(clips(), 3);

    // A program too busy to see a repeat's press before its release was taken as real
    // still takes one still.
    key(QEvent::KeyPress, Qt::Key_Space, false, Qt::NoModifier, keyClock() += 1000);
    key(QEvent::KeyRelease, Qt::Key_Space, false, Qt::NoModifier, keyClock() += 660);
    ASSERT_TRUE(waitFor([] { return !Globals.HotKeyLatch; }));
    key(QEvent::KeyPress, Qt::Key_Space, false, Qt::NoModifier, keyClock());
    key(QEvent::KeyRelease, Qt::Key_Space, false, Qt::NoModifier, keyClock() += 40);
    ASSERT_TRUE(waitFor([] { return !Globals.HotKeyLatch; }));
    EXPECT_EQ(stills(), ++taken);

    // While the image text box is edited, Space is its own and takes no still.
    auto* textBox = new QWidget(MainForm->centralWidget());
    textBox->setObjectName(QStringLiteral("RichEdit_TextOut"));
    textBox->show();
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_FALSE(Globals.HotKeyLatch);
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(stills(), taken);
    delete textBox;
}

TEST_F(ShellTest, HeadKeysReachTheHeadOnlyWhenItsBarIsUpOrItIsInRemoteMode) {
    createWindows();
    std::vector<std::pair<HotKey, bool>> sent;
    MainForm->Head().HotKeyHook = [&](HotKey k, bool pressed) { sent.emplace_back(k, pressed); };

    MainForm->QZ32_DevCtrl_ToolBar->hide();
    holdKey(Qt::Key_C);
    EXPECT_TRUE(sent.empty());
    MainForm->QZ32_DevCtrl_ToolBar->show();
    holdKey(Qt::Key_C);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, HotKey::RemoteToggle);

    // Remote keys do nothing outside remote mode.
    sent.clear();
    holdKey(Qt::Key_Up);
    EXPECT_TRUE(sent.empty());

    setGlobal(Globals.QZ32RemoteMode, true);
    const std::vector<std::pair<HotKey, bool>> zoom{{HotKey::ZoomIn, true},
                                                    {HotKey::ZoomIn, false}};
    for (const Repeats repeats : {Repeats::FirstMarked, Repeats::AllMarked, Repeats::NoneMarked}) {
        SCOPED_TRACE(ravo::test::repeatsName(repeats));
        sent.clear();
        holdKey(Qt::Key_Up, Qt::NoModifier, repeats);  // held: start and stop once each
        EXPECT_EQ(sent, zoom);
    }

    struct Row {
        int code;
        Qt::KeyboardModifiers mods;
        std::vector<std::pair<HotKey, bool>> expected;
    };
    const Row rows[] = {
        {Qt::Key_5, {}, {{HotKey::SingleAutoFocus, true}}},
        {Qt::Key_6, {}, {{HotKey::SingleAutoFocus, true}}},
        {Qt::Key_1, {}, {{HotKey::LensType4X, true}}},
        {Qt::Key_8, {}, {{HotKey::MotorOriPosiCalib, true}}},
        {Qt::Key_S, {}, {{HotKey::Snapshot, true}}},
        {Qt::Key_Plus, Qt::KeypadModifier, {{HotKey::ZoomIn, true}, {HotKey::ZoomIn, false}}},
        {Qt::Key_Plus, {}, {}},  // the main keyboard's plus is not the pad's
        {Qt::Key_PageDown, {}, {{HotKey::LightDec, true}, {HotKey::LightDec, false}}},
        {Qt::Key_E, {}, {{HotKey::StepZoomOut, true}, {HotKey::StepZoomOut, false}}},
        {Qt::Key_3, {}, {}},
        {Qt::Key_Z, {}, {}},
    };
    for (const Row& r : rows) {
        sent.clear();
        holdKey(r.code, r.mods);
        EXPECT_EQ(sent, r.expected) << "key " << r.code;
        EXPECT_FALSE(Globals.HotKeyLatch);
    }
}

TEST_F(ShellTest, HeadKeysDriveTheSimulatedHead) {
    auto head = std::make_shared<ravo::bridge::SimQZ32HeadModel>();
    bridge->attach(0x1C, head);
    createWindows();
    MainForm->QZ32_DevCtrl_ToolBar->show();
    holdKey(Qt::Key_C);
    ASSERT_TRUE(Globals.QZ32RemoteMode);
    head->commands.clear();
    holdKey(Qt::Key_Right);  // light up: start once, stop once, whatever the auto-repeat
    EXPECT_EQ(head->commands, (std::vector<int>{90, 154}));
    holdKey(Qt::Key_C);
    EXPECT_FALSE(Globals.QZ32RemoteMode);
}

TEST_F(ShellTest, F12ShowsTheHeadsFirmwareAndNothingWithoutAHead) {
    createWindows();
    MainForm->Head().SetHeadKind(true, false);

    // No bridge library (no head): nothing is shown; the key is consumed as any other.
    ravo::bridge::setBridgeLibrary(nullptr);
    int code = Qt::Key_F12;
    MainForm->FormKeyDown(code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(script().asked().empty());
    EXPECT_TRUE(Globals.HotKeyLatch);
    code = Qt::Key_F12;
    MainForm->FormKeyUp(code);
    EXPECT_FALSE(Globals.HotKeyLatch);

    // A head: firmware registers 47, 46, 45 and the bridge's two strings.
    ravo::bridge::setBridgeLibrary(bridge);
    auto head = std::make_shared<ravo::bridge::RegisterFileModel>();
    head->registers[47] = 2;
    head->registers[46] = 5;
    head->registers[45] = 17;
    bridge->attach(0x1C, head);
    bridge->product = "RAVO USB Microscope QZ32 SN0042";
    code = Qt::Key_F12;
    MainForm->FormKeyDown(code);
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].text,
              QStringLiteral("QZ32 Firmware Version  : 2.05.17\nManufacturer : RAVO Optics\n"
                             "Serial Number : RAVO USB Microscope QZ32 SN0042"));
    EXPECT_FALSE(Globals.HotKeyLatch);  // the message box took the release

    // Without a head enabled, F12 does nothing at all.
    MainForm->Head().SetHeadKind(false, false);
    key(QEvent::KeyPress, Qt::Key_F12);
    key(QEvent::KeyRelease, Qt::Key_F12);
    EXPECT_EQ(script().asked().size(), 1u);
}

}  // namespace

// The window keeps to the screen it is on: its frame and menu bar stay inside the
// available area whatever size is chosen, and no mode bar lies over the picture.
TEST_F(ShellTest, EverySizeStaysOnTheScreenAndNoBarCoversThePicture) {
    struct Case {
        QSize screen;
        void (TMainForm::*handler)();
        int videoWidth = 0, videoHeight = 0;  // By Resolution's capture format
    };
    const Case cases[] = {
        {{1600, 1200}, &TMainForm::N1600_1200_ScreenClick},
        {{1600, 1200}, &TMainForm::NBy_ResolutionClick, 1600, 1200},
        {{1280, 1024}, &TMainForm::N1280_960_ScreenClick},
        {{1280, 1024}, &TMainForm::NBy_ResolutionClick, 1280, 960},
        {{1280, 1024}, &TMainForm::NBy_ResolutionClick, 1600, 1200},
        {{1280, 1024}, &TMainForm::N640_480_ScreenClick},
        {{1280, 1024}, &TMainForm::N800_600_ScreenClick},
        {{1600, 1200}, &TMainForm::N1024_768_ScreenClick},
        {{1024, 768}, &TMainForm::NFull_Screen_4_3Click},
        {{1600, 1200}, &TMainForm::NFull_Screen_4_3Click},
        {{1920, 1080}, &TMainForm::NFull_Screen_4_3Click},
        {{1024, 768}, &TMainForm::NFull_ScreenClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        SCOPED_TRACE(c.videoWidth);
        setDisplayScreenSizeOverride(c.screen);
        createWindows();
        setGlobal(VideoWidth, c.videoWidth);
        setGlobal(VideoHeight, c.videoHeight);
        (MainForm->*c.handler)();
        const QRect screen(QPoint(0, 0), c.screen);
        // A maximised window's frame lies beyond the screen's edges (the window manager
        // hides it); its inner part fills the screen.
        const bool maximised = MainForm->isMaximized();
        const QRect outer = maximised ? MainForm->geometry() : MainForm->frameGeometry();
        EXPECT_TRUE(screen.contains(outer)) << outer.y() << " " << outer.height();
        const QPoint menu = MainForm->MainMenu1->mapTo(MainForm, QPoint(0, 0)) +
                            (maximised ? MainForm->geometry().topLeft() : MainForm->pos());
        EXPECT_GE(menu.y(), 0);
        // The whole picture is on the screen and in the window.
        if (!MainForm->MainCameraView->WindowMoveEnable) {
            EXPECT_TRUE(
                MainForm->centralWidget()->rect().contains(MainForm->MainCameraView->geometry()));
        }
        const QRect picture = MainForm->MainCameraView->geometry();
        for (QWidget* bar : {static_cast<QWidget*>(MainForm->DrawRuler_ToolBar),
                             static_cast<QWidget*>(MainForm->ChangeMode_ToolBar),
                             static_cast<QWidget*>(MainForm->QZ32_DevCtrl_ToolBar),
                             static_cast<QWidget*>(MainForm->PanelBitbtn[0]),
                             static_cast<QWidget*>(MainForm->PanelBitbtn[9])})
            if (!MainForm->MainCameraView->WindowMoveEnable) {
                EXPECT_FALSE(bar->geometry().intersects(picture))
                    << bar->objectName().toStdString();
            }
        ravo::app::destroyWindows();
    }
    setGlobal(VideoWidth, 0);
    setGlobal(VideoHeight, 0);
}

// Full Screen (4:3) leaves a margin beside the picture: the panel under it is painted,
// so neither the list tabs nor a thumbnail show through.
TEST_F(ShellTest, FullScreenFourThirdsHidesTheListTabsBesideThePicture) {
    setDisplayScreenSizeOverride(QSize(1920, 1080));
    createWindows();
    MainForm->NFull_Screen_4_3Click();
    MainForm->UpdateActions();
    ASSERT_FALSE(MainForm->FullForm_Panel->isHidden());
    const QImage shot = MainForm->centralWidget()->grab().toImage();
    const QRect picture = MainForm->MainCameraView->geometry();
    ASSERT_GT(picture.left(), 20);
    // Where the Normal layout has its list tabs (y 400 to 553), left of the picture.
    ASSERT_GT(shot.height(), 560);
    for (int y = 380; y < 560; y += 20)
        for (int x : {5, 15}) EXPECT_EQ(shot.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
}

// The head's lens position bar never covers what the ruler writes on the picture: the
// "H=" label and the live magnification, from the ruler's first drawing at connecting on (a
// camera without a head's bridge, so nothing else redraws the ruler), in the Normal size,
// an enlarged size and Full Screen (4:3), and after the scale's layout changes.
TEST_F(ShellTest, LensBarStandsClearOfTheRulerTexts) {
    setDisplayScreenSizeOverride(QSize(1024, 768));
    bridge->product = "RAVO USB Microscope";  // no head
    openWindowsWithCamera();
    MainForm->show();
    RulerScaleControl& s = CurrentRulerScale;
    s.ScaleUnit = 0;
    s.ViewWidth = s.WidthMm = 29.0f;
    s.ViewHeight = s.HeightMm = 21.75f;
    s.HorizontalPos = 1;  // Top, origin Left: "H=" at the left edge
    s.VerticalPos = 0;
    s.HorizontalOrigin = s.VerticalOrigin = 0;
    s.RulerColor = 0x00FF00;
    s.DisplayMagnification = 1;
    s.ScreenMmPerPixel = 0.25f;
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    MainForm->ChangeModeTB_DeviceCtrl->click();
    QWidget* bar = view()->dsLensPositionBar;

    // What the overlay shows where the bar stands: the magnification is the only black.
    const QFontMetrics fm(ravo::measure::QtCanvas::qtFont({"DejaVu Sans", 8, true, 0}));
    auto check = [&](const char* where, bool labelLeft) {
        SCOPED_TRACE(where);
        ravo::Image24 shown(view()->width(), view()->height());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) shown.setPixel(x, y, 0x808080);
        ASSERT_TRUE(view()->ComposeOverlay(shown));
        const QRect r = bar->geometry();
        int black = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) black += shown.pixel(x, y) == 0;
        EXPECT_EQ(black, 0) << r.x() << "," << r.y();
        // The total label of a top ruler: at (1, 40 + t) of the layer, or at the right edge
        // when the vertical ruler is at the left; the layer is stretched over the view.
        const bool viewSized = view()->width() < VideoWidth;
        const double scale = viewSized ? 1.0 : double(view()->width()) / VideoWidth;
        const int t = fm.height(), wl = fm.horizontalAdvance("H=29.000mm");
        const int layerWidth = viewSized ? view()->width() : VideoWidth;
        const QRect label(labelLeft ? 1 : layerWidth - wl - 1, 40 + t, wl, t);
        const QRect labelShown(int(label.x() * scale), int(label.y() * scale),
                               int(label.width() * scale) + 1, int(label.height() * scale) + 1);
        EXPECT_FALSE(r.intersects(labelShown)) << r.x() << "," << r.y() << " " << r.height();
        EXPECT_GE(r.height(), 120);
        EXPECT_TRUE(view()->rect().contains(r));
    };
    check("Normal, connected", true);
    MainForm->N1024_768_ScreenClick();
    check("1024*768", true);
    MainForm->NFull_Screen_4_3Click();
    check("Full Screen (4:3)", true);
    MainForm->NNormal_ScreenClick();
    s.VerticalPos = 1;  // a left vertical ruler sends the label to the right edge
    MainForm->Measure().DrawRuler_RefreshScale();
    check("Normal, vertical ruler left", false);
    CurrentRulerScale = RulerScaleControl{};
}

// The empty still view shows the placeholder picture; a still in the view hides it.
TEST_F(ShellTest, EmptyStillViewShowsItsPlaceholder) {
    createWindows();
    MainForm->UpdateActions();
    ASSERT_NE(MainForm->LogoImage_RW, nullptr);
    EXPECT_TRUE(MainForm->LogoImage_RW->isVisible());
    EXPECT_FALSE(MainForm->LogoImage_RW->pixmap().isNull());
    // What the panel shows is a picture, not a blank panel.
    const QImage empty = MainForm->Panel1->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < empty.height(); y += 3)
        for (int x = 0; x < empty.width(); x += 3) colours.insert(empty.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    QPixmap still(400, 300);
    still.fill(Qt::red);
    MainForm->ViewImage_RW->setPixmap(still);
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->LogoImage_RW->isVisible());
    MainForm->ViewImage_RW->clear();
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->LogoImage_RW->isVisible());
}

// In Spanish the standard dialogs speak Spanish also where Qt's own translation has no
// text: the print options' page choice and the file dialog's type column; a file dialog
// opened without a title of its own is captioned as the system's dialog is.
TEST_F(ShellTest, StandardDialogsInSpanishHaveTheirCaptionAndEveryText) {
    createWindows();
    MainForm->Lang_SpanishClick();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "Spanish");
    QDir().mkpath(ravo::stills::ui::listFolder(2) + "/Muestras");
    script().enable(false);
    QStringList printTexts;
    QString fileTitle, folderType;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            for (QAbstractButton* b : print->findChildren<QAbstractButton*>())
                printTexts << b->text();
            for (QLabel* l : print->findChildren<QLabel*>()) printTexts << l->text();
            for (QGroupBox* g : print->findChildren<QGroupBox*>()) printTexts << g->title();
            print->reject();
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            auto* tree = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!tree || !tree->model() || tree->model()->rowCount(tree->rootIndex()) == 0) return;
            fileTitle = files->windowTitle();
            const QModelIndex first = tree->model()->index(0, 2, tree->rootIndex());
            folderType = first.data().toString();
            files->reject();
        }
    });
    answer.start();
    MainForm->PrintSet->trigger();
    MainForm->PlayVideo_BtnClick();
    answer.stop();
    EXPECT_TRUE(printTexts.contains(QStringLiteral("Páginas")))
        << printTexts.join("|").toStdString();
    EXPECT_FALSE(printTexts.contains(QStringLiteral("Pages")))
        << printTexts.join("|").toStdString();
    EXPECT_EQ(fileTitle, QStringLiteral("Abrir"));
    EXPECT_EQ(folderType, QStringLiteral("Carpeta"));
}

// Printer Setting lets the user choose the printer and its options (not a page set-up of
// one fixed printer, and nothing is printed); printing then starts from that choice.
TEST_F(ShellTest, PrinterSettingChoosesThePrinterAndKeepsIt) {
    createWindows();
    script().enable(false);
    QString shownKind, okText, chosen;
    int printers = 0;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        shownKind = QString::fromLatin1(modal->metaObject()->className());
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers = list->isEnabled() ? list->count() : 0;
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            okText = buttons->button(QDialogButtonBox::Ok)->text();
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
        chosen = dialog->printer()->printerName();
        dialog->accept();
    });
    answer.start();
    MainForm->PrintSet->trigger();
    answer.stop();
    EXPECT_EQ(shownKind, "QPrintDialog");
    EXPECT_GE(printers, 1);
    EXPECT_EQ(okText, "OK");
    EXPECT_EQ(MainForm->SetupPrinter().printerName(), chosen);
    EXPECT_EQ(MainForm->SetupPrinter().pageLayout().orientation(), QPageLayout::Landscape);
}
