// A timed capture of clips beside a recording of the user's: the schedule starts, and
// ends, only the clips it made itself, whichever of the two came first.
#include "camera/CameraController.h"
#include "tests/tools/ToolsFixture.h"

namespace {

// The user's clip, recorded through the save dialog under the name typed there.
QString recordOwnClip(const QString& typed) {
    ravo::vcl::ScriptedAnswers::instance().pushFile(typed);
    MainForm->RecordVideo_BtnClick();
    return Globals.VideoRecording ? MainForm->Camera().SaveDialog1FileName : QString();
}

bool recordsFrames() {
    const std::uint64_t mark = MainForm->MainCameraView->FilterGraph->recordedFrames();
    return waitFor([&] { return MainForm->MainCameraView->FilterGraph->recordedFrames() > mark; });
}

// Recording first: neither Execute nor the status window's Enable starts a schedule of
// clips while it runs, and the user is told why; a schedule of stills may start.
TEST_F(ToolsWindowTest, TimedClipsDoNotStartWhileTheUsersRecordingRuns) {
    TTimingCapDlg* d = timedClipsDialog("1", "5", "1");
    ASSERT_TRUE(Globals.CameraConnected);
    const QString mine = recordOwnClip("mine");
    ASSERT_TRUE(mine.endsWith("/mine.avi")) << mine.toStdString();

    d->TC_Execute_Btn->click();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    EXPECT_TRUE(asked("A recording is running"));
    EXPECT_EQ(TimingCapWork.Running, 0);
    d->reject();

    // Enable from the status window loads the schedule as Execute would.
    TimingCapSettings.FileType = 2;
    script().reset();
    statusWindow()->TITC_Enable_BtnClick();
    EXPECT_TRUE(asked("A recording is running"));
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_FALSE(Globals.TimingCapVideoRunning);

    ASSERT_TRUE(Globals.VideoRecording);
    EXPECT_EQ(MainForm->Camera().RecordingClip(), mine);
    EXPECT_TRUE(recordsFrames());
    MainForm->RecordVideo_BtnClick();
    MediaDetector det;
    ASSERT_TRUE(det.open(mine)) << det.errorText().toStdString();
    EXPECT_GT(det.frameCount(), 0);
}

// Schedule first: Record pressed between two timed clips asks for its name as always and
// records there; the schedule's next clip is not made (the user is told once), and
// neither its start nor its end nor the schedule's end stops the user's clip.
TEST_F(ToolsWindowTest, RecordBetweenTimedClipsStaysTheUsers) {
    TTimingCapDlg* d = timedClipsDialog("2", "1", "2");
    ASSERT_TRUE(Globals.CameraConnected);
    d->TC_Execute_Btn->click();
    ASSERT_FALSE(d->isVisible());
    const QString schedule = QString::fromStdString(TimingCapSettings.SavePath);
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock

    MainForm->TimingCapture_TimerTimer();  // tick 1: the first timed clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    EXPECT_TRUE(MainForm->Camera().SaveDialog1FileName.startsWith(schedule + "/"));
    EXPECT_TRUE(recordsFrames());
    MainForm->TimingCapture_TimerTimer();  // tick 2: it ends
    ASSERT_FALSE(Globals.VideoRecording);

    const QString own = home.filePath("own");
    QDir().mkpath(own);
    script().reset();
    const QString mine = recordOwnClip(own + "/mine");
    ASSERT_FALSE(script().asked().empty());
    EXPECT_EQ(script().asked().front().kind, "file") << "the save dialog was shown";
    ASSERT_EQ(mine, own + "/mine.avi");
    for (int tick = 3; tick <= 6; ++tick) {
        MainForm->TimingCapture_TimerTimer();  // interval, start, end, schedule's end
        ASSERT_TRUE(Globals.VideoRecording) << "tick " << tick;
        EXPECT_EQ(MainForm->Camera().RecordingClip(), mine) << "tick " << tick;
    }
    EXPECT_FALSE(Globals.TimingCapVideoRunning);
    EXPECT_EQ(MainForm->Tools().ScheduleClipsMade, 1);
    EXPECT_EQ(MainForm->Tools().ScheduleClipsNotMade, 1);
    // A tick's message comes once the tick has returned, from the event loop.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    int told = 0;
    for (const auto& q : script().asked()) told += q.text.contains("not recorded") ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(recordsFrames());
    MainForm->RecordVideo_BtnClick();
    EXPECT_EQ(filesIn(schedule, "*.avi").size(), 1);
    MediaDetector det;
    ASSERT_TRUE(det.open(mine)) << det.errorText().toStdString();
    EXPECT_GT(det.frameCount(), 0);
}

}  // namespace

namespace {

// A timed clip that cannot start (its folder became a file) is told once per run and
// counted as not made, and the schedule goes on to its end.
TEST_F(ToolsWindowTest, TimedClipsThatCannotStartAreToldOnceAndCountedNotMade) {
    TTimingCapDlg* d = timedClipsDialog("2", "1", "1");
    ASSERT_TRUE(Globals.CameraConnected);
    d->TC_Execute_Btn->click();
    const QString schedule = QString::fromStdString(TimingCapSettings.SavePath);
    ASSERT_TRUE(QDir(schedule).removeRecursively());
    QFile blocker(schedule);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    script().reset();
    for (int tick = 1; tick <= 5 && Globals.TimingCapVideoRunning; ++tick) {
        MainForm->TimingCapture_TimerTimer();
        EXPECT_FALSE(Globals.VideoRecording) << "tick " << tick;
    }
    EXPECT_FALSE(Globals.TimingCapVideoRunning);
    EXPECT_EQ(MainForm->Tools().ScheduleClipsMade, 0);
    EXPECT_EQ(MainForm->Tools().ScheduleClipsNotMade, 2);
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    EXPECT_EQ(script().asked().size(), 1u) << script().askedTexts().join('\n').toStdString();
    EXPECT_TRUE(asked(ravo::stills::ui::messageText("CannotRecordVideo_MsgBox")));
    QFile left(schedule);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.size(), 0) << "the file in the folder's place is left as it was";
}

}  // namespace
