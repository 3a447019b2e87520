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
#include <algorithm>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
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

using ravo::media::VirtualCamera;
using ravo::test::waitFor;

namespace {

class ClipFinishingTest : public ravo::test::WindowTest {
protected:
    void TearDown() override {
        ravo::media::resetEncoderProperties(QStringLiteral("pngenc"));
        setGlobal(SelectedCompressorIndex, 0);  // the choice lasts as long as the program: reset it
        WindowTest::TearDown();
    }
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

    // Meanwhile Record is unavailable and its hot key starts nothing.
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->RecordVideo_Btn->isEnabled());
    pressV();
    EXPECT_FALSE(Globals.VideoRecording);

    ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 120000));
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->RecordVideo_Btn->isEnabled());
    for (const auto& q : script().asked())
        EXPECT_NE(q.kind, QStringLiteral("message")) << q.text.toStdString();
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
    ravo::media::VirtualCameraSpec spec;
    spec.detailed = true;
    VirtualCamera::plug(spec);
    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
    connectAndWaitForFrames();
    const auto listed = ravo::media::listedCompressors();
    const auto png = std::find_if(listed.begin(), listed.end(), [](const auto& c) {
        return c.info.element == QLatin1String("pngenc");
    });
    if (png == listed.end()) GTEST_SKIP() << "the PNG encoder is not installed";
    ASSERT_TRUE(ravo::media::setEncoderProperty(QStringLiteral("pngenc"),
                                                QStringLiteral("compression-level"), 9));
    script().pushText(png->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 12; }));

    MainForm->close();
    ASSERT_TRUE(MainForm->MainFormClosed);
    ASSERT_TRUE(ravo::sys::Job::anyRunning()) << "the close waited for the compressor";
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
    ravo::avi::AviFrameIndex avi;
    ASSERT_TRUE(avi.open(clip.toStdString()));
    EXPECT_GT(avi.stream().length, 0u);
}

}  // namespace
