// The user's stop of a recording whose compressor is behind the camera (PNG of a
// detailed 1600 x 1200 picture takes several frame times per frame): the window does not
// wait for the clip to be finished, Record waits for it instead, and the clip is complete.
// An unplug behind such a compressor lets the camera go at once and keeps the frames it had
// queued, the clip finished behind the window; a quit then waits for that clip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <algorithm>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "core/Log.h"
#include "common/core/Globalvar.h"
#include "platform/avi/AviReader.h"
#include "platform/media/Compressors.h"
#include "platform/media/Media.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolsController.h"

using ravo::media::VirtualCamera;
using ravo::test::waitFor;

Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace {

class ClipFinishingTest : public ravo::test::WindowTest {
protected:
    void TearDown() override {
        ravo::media::resetEncoderProperties(QStringLiteral("pngenc"));
        setGlobal(SelectedCompressorIndex, 0);  // the choice lasts as long as the program: reset it
        WindowTest::TearDown();
    }
    // The detailed virtual camera at MJPG 1600 x 1200, connected, automatic save on, and
    // the PNG compressor at level chosen for recordings (false when it is not installed).
    bool connectBehindPng(int level) {
        ravo::media::VirtualCameraSpec spec;
        spec.detailed = true;
        cam = VirtualCamera::plug(spec);
        ravo::app::createWindows();
        ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
        if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
        connectAndWaitForFrames();
        const auto listed = ravo::media::listedCompressors();
        const auto png = std::find_if(listed.begin(), listed.end(), [](const auto& c) {
            return c.info.element == QLatin1String("pngenc");
        });
        if (png == listed.end()) return false;
        EXPECT_TRUE(ravo::media::setEncoderProperty(QStringLiteral("pngenc"),
                                                    QStringLiteral("compression-level"), level));
        script().pushText(png->info.friendlyName);
        MainForm->VideoCompressClick();
        MainForm->Stills().SetAutoSave(true);
        return true;
    }
    static std::uint64_t recorded() { return view()->FilterGraph->recordedFrames(); }
    static std::uint64_t framesIn(const QString& clip) {
        ravo::avi::AviFrameIndex avi;
        return avi.open(clip.toStdString()) ? avi.stream().length : 0;
    }
    static QProgressBar* finishingBar() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(ravo::sys::kProgressWindowName) &&
                w->isVisible())
                return w->findChild<QProgressBar*>();
        return nullptr;
    }
    VirtualCamera cam;

    // The V key pressed and released on the main window, as the keyboard sends it.
    static void pressV() {
        QWidget* target = MainForm->focusWidget() ? MainForm->focusWidget() : MainForm;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(target, &release);
    }
};

TEST_F(ClipFinishingTest, AStopDoesNotWaitForACompressorBehindTheCameraAndTheClipIsComplete) {
    ravo::media::VirtualCameraSpec spec;
    spec.detailed = true;
    VirtualCamera::plug(spec);
    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
    connectAndWaitForFrames();
    ASSERT_EQ(view()->FilterGraph->format().width, 1600);
    const ravo::media::ListedCompressor* png = nullptr;
    const auto listed = ravo::media::listedCompressors();
    for (const auto& c : listed)
        if (c.info.element == QLatin1String("pngenc")) png = &c;
    if (!png) GTEST_SKIP() << "the PNG encoder is not installed";
    ASSERT_TRUE(ravo::media::setEncoderProperty(QStringLiteral("pngenc"),
                                                QStringLiteral("compression-level"), 9));
    script().pushText(png->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->Stills().SetAutoSave(true);

    pressV();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    // A few frames: the encoder has done about one of them by now.
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    pressV();
    const std::uint64_t frames = view()->FilterGraph->recordedFrames();
    EXPECT_FALSE(Globals.VideoRecording);
    ASSERT_TRUE(MainForm->Camera().ClipFinishing())
        << "the stop waited until the compressor had caught up";

    // Meanwhile Record is unavailable, its hint says why and how far the clip is, and its
    // hot key starts nothing but tells the user the same.
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->RecordVideo_Btn->isEnabled());
    const QString waiting =
        ravo::lang::languageText("ClipStillFinishing_MsgBox", "") + QStringLiteral("\n");
    EXPECT_TRUE(MainForm->RecordVideo_Btn->toolTip().startsWith(waiting))
        << MainForm->RecordVideo_Btn->toolTip().toStdString();
    EXPECT_TRUE(MainForm->RecordVideo_Btn->toolTip().contains(QString::number(frames)));
    script().reset();
    pressV();
    EXPECT_FALSE(Globals.VideoRecording);
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].kind, QStringLiteral("message"));
    EXPECT_TRUE(script().asked()[0].text.startsWith(waiting));

    ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 120000));
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->RecordVideo_Btn->isEnabled());
    EXPECT_EQ(MainForm->RecordVideo_Btn->toolTip(), ravo::lang::hintText("RecordVideo_Btn"));
    EXPECT_EQ(script().asked().size(), 1u) << "the clip's end told something: "
                                           << script().asked().back().text.toStdString();
    ravo::avi::AviFrameIndex avi;
    ASSERT_TRUE(avi.open(clip.toStdString()));
    EXPECT_EQ(std::string(avi.stream().compression), "png ");
    EXPECT_EQ(avi.stream().length, frames) << "every frame that reached the recording is kept";
}

// The camera is unplugged while the compressor is behind it: the frames still waiting
// for the compressor are encoded into the clip before it is finished. (Only a finish that
// would take longer than the drain limit, far beyond these few frames, is cut short, and
// the message then says how many frames are not in the clip.)
TEST_F(ClipFinishingTest, AnUnplugBehindASlowCompressorKeepsTheQueuedFrames) {
    ravo::media::VirtualCameraSpec spec;
    spec.detailed = true;
    VirtualCamera cam = VirtualCamera::plug(spec);
    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
    connectAndWaitForFrames();
    const ravo::media::ListedCompressor* png = nullptr;
    const auto listed = ravo::media::listedCompressors();
    for (const auto& c : listed)
        if (c.info.element == QLatin1String("pngenc")) png = &c;
    if (!png) GTEST_SKIP() << "the PNG encoder is not installed";
    // Behind the camera, yet each frame well within the time a finish may go without
    // writing, on a busy machine too: a loss here is a frame dropped, not a finish cut short.
    ASSERT_TRUE(ravo::media::setEncoderProperty(QStringLiteral("pngenc"),
                                                QStringLiteral("compression-level"), 6));
    script().pushText(png->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    // Half a second of the camera: the compressor needs seconds for it.
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 12; }));
    cam.unplug();
    ASSERT_TRUE(
        waitFor([] { return !Globals.CameraConnected && !Globals.VideoRecording; }, 120000));
    // The camera is let go at once; the clip is finished behind it, its window up meanwhile.
    EXPECT_TRUE(ravo::sys::Job::anyRunning()) << "the disconnect waited for the compressor";
    ASSERT_TRUE(ravo::test::waitForJobs(120000));
    const std::uint64_t frames = view()->FilterGraph->recordedFrames();
    ravo::avi::AviFrameIndex avi;
    ASSERT_TRUE(avi.open(clip.toStdString()));
    const std::uint64_t kept = avi.stream().length;
    EXPECT_EQ(kept, frames) << "frames queued for the compressor were dropped";
    if (kept == frames) return;
    // A loss is never silent: it is told as a recording that stopped and kept its clip.
    const QString lost = QStringLiteral("%1 of the %2 frames").arg(frames - kept).arg(frames);
    const QString stopped =
        ravo::lang::languageText("RecordStopped_MsgBox", "") + QStringLiteral("\n") + clip;
    bool told = false;
    for (const auto& q : script().asked())
        told = told || (q.kind == QStringLiteral("message") && q.text.startsWith(stopped) &&
                        q.text.contains(lost));
    EXPECT_TRUE(told) << kept << " of " << frames << " frames kept, and the loss not told";
}

// The program is closed while the compressor is behind the camera: the camera is let go, the
// clip is finished behind the close with its window up, and the program's end waits for it.
TEST_F(ClipFinishingTest, AQuitBehindASlowCompressorWaitsForTheClipWithItsWindow) {
    if (!connectBehindPng(9)) GTEST_SKIP() << "the PNG encoder is not installed";
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 12; }));

    MainForm->close();
    ASSERT_TRUE(MainForm->MainFormClosed);
    ASSERT_TRUE(ravo::sys::Job::anyRunning()) << "the close waited for the compressor";
    const std::uint64_t frames = recorded();
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown = shown || (w->objectName() == QLatin1String(ravo::sys::kProgressWindowName) &&
                          w->windowTitle() == QFileInfo(clip).fileName());
    EXPECT_TRUE(shown) << "no progress window names the clip being finished";
    LogoForm->LogoTimerTimer();
    EXPECT_FALSE(LogoForm->Closed) << "the program ended before its clip was finished";

    ASSERT_TRUE(ravo::test::waitForJobs(120000));
    LogoForm->LogoTimerTimer();
    EXPECT_TRUE(LogoForm->Closed);
    // Every frame recorded is in the clip, unless the finish reached its bound (a machine too
    // busy to encode the queue in time): then what reached the disk is a finished clip and
    // the cut is written to the log, never silent.
    const std::uint64_t kept = framesIn(clip);
    bool cutLogged = false;
    for (const std::string& line : ravo::log::lines())
        cutLogged = cutLogged || (line.find("Record finalise " + clip.toStdString()) !=
                                  std::string::npos);
    EXPECT_GT(kept, 0u);
    EXPECT_TRUE(kept == frames || cutLogged)
        << kept << " of " << frames << " frames kept, and the cut not logged";
}

// The camera is disconnected while its clip is still being finished behind a slow
// compressor, connected again, and a new recording starts at once: the old clip's end
// never ends the new recording, which goes on growing, and both clips keep every frame.
// The finishing window's bar shows how far the old clip has come meanwhile.
TEST_F(ClipFinishingTest, AClipFinishedBehindADisconnectNeverEndsTheNextRecording) {
    if (!connectBehindPng(6)) GTEST_SKIP() << "the PNG encoder is not installed";
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString first = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([] { return recorded() >= 12; }, 60000));
    MainForm->Connect_BtnClick();  // disconnect
    ASSERT_FALSE(Globals.CameraConnected);
    ASSERT_TRUE(ravo::sys::Job::anyRunning()) << "the disconnect waited for the compressor";
    const std::uint64_t firstFrames = recorded();
    ASSERT_TRUE(waitFor([] { return finishingBar() && finishingBar()->value() > 0; }))
        << "the finishing window's bar did not move";
    EXPECT_LE(std::uint64_t(finishingBar()->maximum()), firstFrames);

    // Connect and Record as the control pipe sends them while the window is up.
    MainForm->Camera().Connect_BtnClick();
    ASSERT_TRUE(waitFor(
        [] { return Globals.CameraConnected && view()->FilterGraph->frameNumber() > 0; }));
    ASSERT_TRUE(ravo::sys::Job::anyRunning()) << "the old clip was finished too soon to tell";
    MainForm->Camera().RecordVideoCom();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString second = MainForm->Camera().SaveDialog1FileName;
    ASSERT_NE(second, first);

    ASSERT_TRUE(ravo::test::waitForJobs(120000));
    EXPECT_EQ(framesIn(first), firstFrames) << "frames queued for the compressor were dropped";
    ASSERT_TRUE(Globals.VideoRecording) << "the old clip's end stopped the new recording";
    EXPECT_EQ(MainForm->Camera().RecordingClip(), second);
    const std::uint64_t mark = recorded();
    EXPECT_TRUE(waitFor([&] { return recorded() > mark + 3; })) << "the new clip stopped growing";

    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 120000));
    EXPECT_EQ(framesIn(second), recorded());
    for (const auto& q : script().asked())
        EXPECT_NE(q.kind, QStringLiteral("message")) << q.text.toStdString();
}

// The timed schedule's end of a clip behind a slow compressor finishes it as the user's
// stop does: the window goes on at once and the clip keeps every frame recorded.
TEST_F(ClipFinishingTest, TheSchedulesEndOfAClipKeepsEveryFrameWithoutHoldingTheWindow) {
    if (!connectBehindPng(6)) GTEST_SKIP() << "the PNG encoder is not installed";
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();
    d->TC_StartTime_LE->setText("0");
    d->TC_FilesNumber_LE->setText("1");
    d->TC_FileType_RG.setItemIndex(2);
    d->TC_FileType_RGClick();
    d->TC_RecordTime_LE->setText("1");
    d->TC_IntervalTime_LE->setText("1");
    d->TC_Execute_Btn->click();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock
    MainForm->TimingCapture_TimerTimer();           // the timed clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([] { return recorded() >= 8; }, 60000));
    MainForm->TimingCapture_TimerTimer();  // and ends
    const std::uint64_t frames = recorded();
    EXPECT_FALSE(Globals.VideoRecording);
    ASSERT_TRUE(MainForm->Camera().ClipFinishing())
        << "the schedule's stop waited until the compressor had caught up";
    ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 120000));
    EXPECT_EQ(framesIn(clip), frames);
}

// Exit's short-cut while a clip is being finished behind a disconnect asks nothing over the
// finishing window, and the program ends once the clip is complete.
TEST_F(ClipFinishingTest, ExitWhileAClipIsFinishedEndsTheProgramOnceItIsComplete) {
    if (!connectBehindPng(6)) GTEST_SKIP() << "the PNG encoder is not installed";
    MainForm->show();
    MainForm->RecordVideo_BtnClick();
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([] { return recorded() >= 8; }, 60000));
    MainForm->Connect_BtnClick();  // disconnect
    ASSERT_TRUE(ravo::sys::Job::anyRunning());
    const std::uint64_t frames = recorded();
    script().reset();
    // The finishing window comes up over the main window and has the keyboard.
    ASSERT_TRUE(waitFor([] { return finishingBar() != nullptr; }));
    QWidget* finishing = finishingBar()->window();
    finishing->activateWindow();
    ASSERT_TRUE(waitFor([&] { return finishing->isActiveWindow(); }));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : finishing;
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(focus, 5000, Qt::Key_E, Qt::ControlModifier,
                                             QString(), false, 1));
    EXPECT_TRUE(script().asked().empty()) << "a question opened over the finishing window";
    ASSERT_TRUE(ravo::sys::Job::anyRunning()) << "the clip was finished too soon to tell";
    LogoForm->LogoTimerTimer();
    EXPECT_FALSE(LogoForm->Closed) << "the program ended before its clip was finished";

    ASSERT_TRUE(ravo::test::waitForJobs(120000));
    ASSERT_TRUE(waitFor([] { return MainForm->MainFormClosed; })) << "Exit did nothing";
    LogoForm->LogoTimerTimer();
    EXPECT_TRUE(LogoForm->Closed);
    EXPECT_EQ(framesIn(clip), frames);
}

}  // namespace
