// The capture tools' controller on its own, without the main window: its dialogs built on
// it, its calls into the camera and the still list answered by a small stand-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"
#include "tools/core/TimingSchedule.h"

namespace {

namespace sui = ravo::stills::ui;
using namespace ravo::tools;

// The calls the tools make, answered as the camera, the still list and the window would:
// a still "saved" notes the folder the schedule gives the still list for it at that moment.
struct FakeToolsCameraSeams : ToolsCameraSeams {
    std::vector<QString> stillFolders;
    void snapShot() override {
        stillFolders.push_back(QString::fromStdString(scheduleSaveFolder(1)));
    }
    bool startScheduledClip() override { return false; }
    bool recordingBusy() override { return false; }
    QString recordingClip() override { return {}; }
    void stopRecording() override {}
    void chooseVideoCompressor() override {}
    bool askCompressor(int&) override { return false; }
};
struct FakeToolsStillListSeams : ToolsStillListSeams {
    std::vector<int> listedTabs;
    QString listPath;
    void showListTab(int) override {}
    void openListTab(int) override {}
    void listFiles(int tab) override { listedTabs.push_back(tab); }
    QString currentListPath() override { return listPath; }
    void setCurrentListPath(const QString& path) override { listPath = path; }
    void chooseJpegQuality(int) override {}
};
struct FakeToolsWindowSeams : ToolsWindowSeams {
    void clearLogList() override {}
    void trimProcessMemory() override {}
    QRect windowGeometry() override { return {0, 0, 806, 600}; }
};

class ToolsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        resetGlobals();
        ravo::log::clear();
        script().reset();
        script().enable(true);
        sui::setClock([] { return ravo::stills::LocalDateTime{2026, 3, 4, 5, 6, 7}; });
    }
    void TearDown() override {
        timing.reset();
        vid2img.reset();
        sui::setClock(nullptr);
        script().enable(false);
        script().reset();
        resetGlobals();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    QString jpgFolder(const QString& name) const { return sui::defaultListFolder(1) + "/" + name; }

    QTemporaryDir home;
    FakeToolsCameraSeams camera;
    FakeToolsStillListSeams stillList;
    FakeToolsWindowSeams window;
    ToolsController tools{camera, stillList, window};
    std::unique_ptr<TTimingCapDlg> timing;
    std::unique_ptr<TVid2ImgDlg> vid2img;
};

TEST_F(ToolsControllerTest, ScheduleWritesIntoItsOwnFolderWhateverTheListShows) {
    setGlobal(Globals.CameraConnected, true);
    timing = std::make_unique<TTimingCapDlg>(tools);
    timing->show();
    timing->TC_StartTime_LE->setText("0");
    timing->TC_IntervalTime_LE->setText("1");
    timing->TC_FilesNumber_LE->setText("3");
    timing->TC_FileType_RG.setItemIndex(1);
    timing->TC_FileType_RGClick();
    ASSERT_TRUE(timing->TC_Execute_BtnClick());
    const QString scheduled = timing->TC_SavePath_LE->text();
    EXPECT_EQ(scheduled, jpgFolder("TCjpg_20260304-050607"));
    tools.TimingCaptureCom(true);
    EXPECT_TRUE(tools.TimingCapture_Timer->isActive());
    tools.TimingCapture_Timer->stop();  // the test is the clock

    // Once the first still is taken the still list is pointed elsewhere (the user picks a
    // folder, a conversion starts); the schedule's stills stay in its folder.
    tools.TimingCapture_TimerTimer();
    const QString other = jpgFolder("elsewhere");
    ASSERT_TRUE(QDir().mkpath(other));
    sui::setListFolder(1, other);
    for (int tick = 0; tick < 20 && Globals.TimingCapWorkRunning; ++tick)
        tools.TimingCapture_TimerTimer();

    EXPECT_EQ(camera.stillFolders, (std::vector<QString>{scheduled, scheduled, scheduled}));
    EXPECT_FALSE(Globals.TimingCapWorkRunning);
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    EXPECT_FALSE(tools.TimingCapture_Timer->isActive());
    ASSERT_FALSE(stillList.listedTabs.empty());
    EXPECT_EQ(stillList.listedTabs.back(), 1) << "the JPG tab is read again at the end";
}

TEST_F(ToolsControllerTest, AFailedScheduledSaveIsToldOncePerRun) {
    // Nothing scheduled: every failure is told (the user saved by hand).
    EXPECT_TRUE(tools.TellTimedCaptureFailure());
    EXPECT_TRUE(tools.TellTimedCaptureFailure());

    TimingCapWork.FileType = 1;
    tools.TimingCaptureCom(true);
    EXPECT_TRUE(tools.TellTimedCaptureFailure());
    EXPECT_FALSE(tools.TellTimedCaptureFailure());
    EXPECT_FALSE(tools.TellTimedCaptureFailure());

    tools.TimingCaptureCom(false);
    TimingCapWork.FileType = 2;
    tools.TimingCaptureCom(true);  // the next run tells its first failure again
    EXPECT_TRUE(Globals.TimingCapVideoRunning);
    EXPECT_TRUE(tools.TellTimedCaptureFailure());
    EXPECT_FALSE(tools.TellTimedCaptureFailure());
    tools.TimingCaptureCom(false);
}

// The saving-folder fields behave alike in the timed capture and the video-to-pictures
// dialogs: Key in gives the prefix folder and a typed name under the list folder (a name
// that leaves it is not taken); Assign takes the still list's current folder, or the
// tool's own folder when that is gone, and the list keeps it.
TEST_F(ToolsControllerTest, SaveFolderFieldsOfBothDialogs) {
    struct Fields {
        const char* prefix;
        ravo::tools::ui::RadioItems* mode;
        TTntLabeledEdit* name;
        TTntLabeledEdit* path;
        std::function<void()> modeClick;
        std::function<std::string()> record;  // the saving folder the tool will use
    };
    const std::vector<std::function<Fields()>> dialogs = {
        [this] {
            timing = std::make_unique<TTimingCapDlg>(tools);
            TTimingCapDlg* d = timing.get();
            return Fields{"TCjpg",
                          &d->TC_FolderGenerateMode_RG,
                          d->TC_FolderName_LE,
                          d->TC_SavePath_LE,
                          [d] { d->TC_FolderGenerateMode_RGClick(); },
                          [d] { return d->Settings.SavePath; }};
        },
        [this] {
            vid2img = std::make_unique<TVid2ImgDlg>(tools);
            TVid2ImgDlg* d = vid2img.get();
            return Fields{"V2Ijpg",
                          &d->V2I_FolderGenerateMode_RG,
                          d->V2I_FolderName_LE,
                          d->V2I_SavePath_LE,
                          [d] { d->V2I_FolderGenerateMode_RGClick(); },
                          [d] { return d->Settings.SaveFolder; }};
        },
    };
    for (const auto& make : dialogs) {
        const Fields f = make();
        SCOPED_TRACE(f.prefix);
        auto expectPath = [&](const QString& want) {
            EXPECT_EQ(f.path->text(), want);
            EXPECT_EQ(QString::fromStdString(f.record()), want);
        };

        f.mode->setItemIndex(1);  // Key in
        f.modeClick();
        EXPECT_FALSE(f.name->isReadOnly());
        EXPECT_EQ(f.name->text(), f.prefix);
        expectPath(jpgFolder(f.prefix));
        f.name->setText("Set A");
        expectPath(jpgFolder("Set A"));
        f.name->setText("../Set B");
        expectPath(jpgFolder("Set A"));

        const QString picked = jpgFolder("picked");
        ASSERT_TRUE(QDir().mkpath(picked));
        stillList.listPath = picked;
        f.mode->setItemIndex(2);  // Assign
        f.modeClick();
        EXPECT_TRUE(f.name->isReadOnly());
        EXPECT_EQ(f.name->text(), "picked");
        expectPath(picked);
        EXPECT_EQ(stillList.listPath, picked);

        stillList.listPath = home.filePath("gone");
        f.modeClick();
        expectPath(jpgFolder(f.prefix));
        EXPECT_EQ(stillList.listPath, jpgFolder(f.prefix));
        EXPECT_TRUE(script().asked().empty()) << "nothing was asked or told";
    }
}

// Each controller's progress reaches the status window made on it, and only that one; a
// window that is gone is no longer written.
TEST_F(ToolsControllerTest, ProgressReachesOnlyItsOwnControllersStatusWindow) {
    using C = ToolsController::Conversion;
    auto mine = std::make_unique<TToolInfoDlg>(tools);
    ToolsController other{camera, stillList, window};
    TToolInfoDlg theirs(other);
    ASSERT_EQ(tools.StatusWindow(), mine.get());
    ASSERT_EQ(other.StatusWindow(), &theirs);

    tools.SetConversionRange(C::PicturesToVideo, 10);
    tools.SetConversionPosition(C::PicturesToVideo, 4);
    tools.SetConversionStatus(C::PicturesToVideo, "TCOM_Ready", "40%(4/10)");
    other.SetConversionStatus(C::VideoToPictures, "TCOM_Ready", "7%(1/14)");
    EXPECT_TRUE(mine->TIIV_Status_Lab->text().endsWith("40%(4/10)"));
    EXPECT_EQ(mine->TIIV_ConvertStatus_PB->value(), 4);
    EXPECT_EQ(mine->TIVI_Status_Lab->text(), "0%") << "the other controller's run is not shown";
    EXPECT_TRUE(theirs.TIVI_Status_Lab->text().endsWith("7%(1/14)"));
    EXPECT_EQ(theirs.TIIV_Status_Lab->text(), "0%");

    // With its window gone the controller writes no window (the other controller's stays
    // as it was) but keeps the last status line for the next window made on it.
    const int theirBar = theirs.TIIV_ConvertStatus_PB->value();
    mine.reset();
    EXPECT_EQ(tools.StatusWindow(), nullptr);
    tools.SetConversionStatus(C::PicturesToVideo, "TCOM_Finished", "100%(10/10)");
    tools.FillConversionBar(C::PicturesToVideo);
    tools.ShowRunningStates();
    EXPECT_EQ(theirs.TIIV_Status_Lab->text(), "0%");
    EXPECT_EQ(theirs.TIIV_ConvertStatus_PB->value(), theirBar);
    EXPECT_EQ(other.StatusWindow(), &theirs);

    TToolInfoDlg next(tools);
    ASSERT_EQ(tools.StatusWindow(), &next);
    tools.RelabelConversionStatus();
    EXPECT_TRUE(next.TIIV_Status_Lab->text().endsWith("100%(10/10)"))
        << next.TIIV_Status_Lab->text().toStdString();
}

}  // namespace
