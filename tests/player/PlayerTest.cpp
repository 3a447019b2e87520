// The camera view as a player of video files and the video-control tool bar, driven
// through the main window's real handlers: play, pause, stop, repeat, the player's
// flips, leaving the player, files that cannot be played, the property track bars
// with automatic and manual exposure, and the flips of the live picture.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/avi/AviWriter.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/ClipReader.h"
#include "platform/media/Media.h"
#include "platform/media/PlayerPipeline.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "tests/support/HeldDiscoveries.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::Image24;
using ravo::lang::hintText;
using ravo::lang::messageText;
using ravo::media::ControlId;
using ravo::media::VirtualCamera;
using ravo::media::VirtualCameraSpec;

namespace {

using ravo::test::waitFor;

// A clip of the virtual camera's numbered pictures: frame n shows the number n.
bool writeClip(const QString& path, int frames, int rate = 25, int width = 320, int height = 240) {
    ravo::avi::AviWriter writer;
    ravo::avi::VideoFormat format;
    format.width = width;
    format.height = height;
    format.rate = std::uint32_t(rate);
    if (!writer.open(path.toStdString(), format)) return false;
    std::vector<std::uint8_t> bgrx(std::size_t(width) * height * 4);
    for (int n = 0; n < frames; ++n) {
        ravo::media::renderVirtualFrame(bgrx.data(), width, height, width * 4, std::uint64_t(n));
        Image24 frame(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = bgrx.data() + (std::size_t(y) * width + x) * 4;
                std::copy_n(s, 3, frame.row(y) + x * 3);
            }
        if (!writer.addFrame(frame)) return false;
    }
    return writer.close();
}

// A short MPEG-4 video in an MP4 file, made by the media framework.
void writeMp4(const QString& path) {
    ASSERT_TRUE(ravo::media::initialize());
    const QString launch = QStringLiteral(
                               "videotestsrc num-buffers=20 ! "
                               "video/x-raw,width=160,height=120,framerate=10/1 ! avenc_mpeg4 ! "
                               "mp4mux ! filesink location=\"%1\"")
                               .arg(path);
    GError* err = nullptr;
    GstElement* p = gst_parse_launch(launch.toUtf8().constData(), &err);
    ASSERT_TRUE(p) << (err ? err->message : "");
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    ASSERT_TRUE(done);
    // The framework itself plays it: only its content makes it no AVI.
    ravo::media::PlayerPipeline player;
    ASSERT_TRUE(player.open(path)) << player.lastErrorText().toStdString();
}

// The quarter colours of the virtual picture tell the flips apart.
enum class Corner { Red, Green, Blue, Grey, Other };
Corner topLeft(const Image24& picture) {
    const ravo::Colour c = picture.pixel(picture.width() / 8, picture.height() / 8);
    const int r = ravo::colourRed(c), g = ravo::colourGreen(c), b = ravo::colourBlue(c);
    if (r > 150 && g < 100 && b < 100) return Corner::Red;
    if (g > 150 && r < 100 && b < 100) return Corner::Green;
    if (b > 150 && r < 100 && g < 100) return Corner::Blue;
    if (std::abs(r - g) < 30 && std::abs(g - b) < 30) return Corner::Grey;
    return Corner::Other;
}

int meanLevel(const Image24& picture) {
    long long sum = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) sum += ravo::colourGreen(picture.pixel(x, y));
    const long long count = ((picture.height() + 3) / 4) * ((picture.width() + 3) / 4);
    return int(sum / std::max(1LL, count));
}

class PlayerTest : public ravo::test::WindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        clip = home.filePath(QStringLiteral("clip.avi"));
        ASSERT_TRUE(writeClip(clip, 40));
    }
    void createWindows() {
        ravo::app::createWindows();
        ravo::stills::ui::setListFolder(CaptureAvi, home.path());
    }
    bool asked(const QString& text) const {
        for (const auto& q : script().asked())
            if (q.kind == QLatin1String("message") && q.text == text) return true;
        return false;
    }
    // The number of the frame the player shows now, -1 before the first.
    int shownNumber() const {
        Image24 frame;
        if (!view()->Player->grab(frame)) return -1;
        return ravo::media::readFrameNumber(frame);
    }
    int stillNumber() const {
        const QPixmap pm = view()->StillImage->pixmap();
        if (pm.isNull()) return -1;
        return ravo::media::readFrameNumber(ravo::stills::ui::toImage24(pm.toImage()));
    }
    struct Bar {
        bool play, pause, stop;
    };
    Bar mediaBar() const {
        return {MainForm->MediaPlay_Btn->isEnabled(), MainForm->MediaPause_Btn->isEnabled(),
                MainForm->MediaStop_Btn->isEnabled()};
    }
    void expectBar(Bar want) const {
        const Bar got = mediaBar();
        EXPECT_EQ(got.play, want.play);
        EXPECT_EQ(got.pause, want.pause);
        EXPECT_EQ(got.stop, want.stop);
        // The pop-up menu offers the same commands.
        EXPECT_EQ(view()->PopupVideoPlay->isEnabled(), want.play);
        EXPECT_EQ(view()->PopupVideoPause->isEnabled(), want.pause);
        EXPECT_EQ(view()->PopupVideoStop->isEnabled(), want.stop);
    }
    void connectCamera() {
        MainForm->Connect_Btn->click();
        ASSERT_TRUE(Globals.CameraConnected);
        const auto first = view()->FilterGraph->frameNumber();
        ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->frameNumber() > first + 2; }));
    }

    QString clip;
};

TEST_F(PlayerTest, PlayPauseStopAndRepeatFollowTheStatesOfThePlayer) {
    createWindows();
    // The play button asks for a file in the AVI list folder and opens the chosen one.
    script().pushText(clip);
    MainForm->PlayVideo_Btn->click();
    ASSERT_TRUE(Globals.VideoPlaying);
    EXPECT_TRUE(view()->PlayerOpen);
    EXPECT_EQ(view()->GraphKind, 2);
    EXPECT_EQ(MainForm->PageControl1->currentIndex(), int(CaptureAvi));
    EXPECT_FALSE(MainForm->MideaPlay_ToolBar->isHidden());
    EXPECT_TRUE(MainForm->LogoPanel->isHidden());
    EXPECT_FALSE(view()->dsPlayerSeekBar->isHidden());
    EXPECT_EQ(MainForm->PlayVideo_Btn->toolTip(), hintText("StopPlayVideo_Btn"));
    EXPECT_TRUE(MainForm->MediaRightOthers_Btn->isChecked());
    expectBar({false, true, true});
    // Running: the numbers move on.
    ASSERT_TRUE(waitFor([&] { return shownNumber() >= 3; }));

    // Pause: the still layer holds the paused frame.
    MainForm->MediaPause_Btn->click();
    expectBar({true, false, true});
    EXPECT_FALSE(view()->StillImage->isHidden());
    EXPECT_EQ(stillNumber(), shownNumber());
    MainForm->MediaPause_Btn->click();  // a disabled button does nothing
    expectBar({true, false, true});
    // The position bar moves the paused file, and the still layer shows where it is.
    ASSERT_GE(view()->dsPlayerSeekBar->maximum(), 1000);
    view()->dsPlayerSeekBar->setValue(1000);  // 1 s: frame 25
    EXPECT_EQ(shownNumber(), 25);
    EXPECT_EQ(stillNumber(), 25);

    MainForm->MediaPlay_Btn->click();
    expectBar({false, true, true});
    EXPECT_TRUE(view()->StillImage->isHidden());

    // Stop: rewound and cued on the first frame, frame 30 shown in the still layer. That
    // frame is read off the UI thread: while the media framework takes its time over it
    // (held up here), the still layer shows the cued first frame and the window goes on.
    {
        ravo::test::HeldDiscoveries held;
        MainForm->MediaStop_Btn->click();
        expectBar({true, false, false});
        EXPECT_FALSE(view()->StillImage->isHidden());
        EXPECT_EQ(stillNumber(), 0);
        bool fired = false;
        QTimer::singleShot(0, MainForm, [&] { fired = true; });
        ASSERT_TRUE(waitFor([&] { return fired && held.started() == 1; }));
        EXPECT_EQ(stillNumber(), 0);
        held.release();
        EXPECT_TRUE(waitFor([&] { return stillNumber() == 30; }));
        ASSERT_TRUE(waitFor([&] { return view()->StopFrames->pending() == 0; }));
    }
    EXPECT_TRUE(waitFor([&] { return shownNumber() == 0; }));

    // Repeat: the end of the file goes straight back to the start, still running.
    MainForm->MediaRewind_Btn->click();
    EXPECT_TRUE(view()->PlayerRepeat);
    EXPECT_TRUE(view()->PopupVideoRePlay->isChecked());
    MainForm->MediaPlay_Btn->click();
    ASSERT_TRUE(waitFor([&] { return shownNumber() >= 36; }));
    ASSERT_TRUE(waitFor([&] {
        const int n = shownNumber();
        return n >= 0 && n < 10;
    }));
    EXPECT_FALSE(view()->GetPlayerEndState());
    EXPECT_TRUE(view()->StillImage->isHidden());
    expectBar({false, true, true});

    // Stop releases the repeat button; the repeat setting itself stays.
    MainForm->MediaStop_Btn->click();
    EXPECT_FALSE(MainForm->MediaRewind_Btn->isChecked());
    EXPECT_TRUE(view()->PlayerRepeat);

    // Without repeat the end of the file stops the player on frame 30.
    view()->PopupVideoRePlay->trigger();
    EXPECT_FALSE(view()->PlayerRepeat);
    view()->PopupVideoPlay->trigger();
    expectBar({false, true, true});
    ASSERT_TRUE(waitFor([&] { return view()->GetPlayerEndState(); }));
    MainForm->UpdateActions();
    expectBar({true, false, false});
    EXPECT_TRUE(waitFor([&] { return stillNumber() == 30; }));

    // The play button's second press leaves the player.
    MainForm->PlayVideo_Btn->click();
    EXPECT_FALSE(Globals.VideoPlaying);
    EXPECT_FALSE(view()->PlayerOpen);
}

TEST_F(PlayerTest, PlayerFlipsTurnThePlayedPictureAndLeavingRestoresTheView) {
    createWindows();
    MainForm->Camera().PlayerVideoCom(clip);
    ASSERT_TRUE(Globals.VideoPlaying);
    ASSERT_TRUE(waitFor([&] { return shownNumber() >= 1; }));
    struct Row {
        TTntToolButton* button;
        int mode;
        Corner corner;
    };
    const Row rows[] = {
        {MainForm->MediaLeftOthers_Btn, 0, Corner::Green},  // mirror
        {MainForm->MediaLeftSelf_Btn, 1, Corner::Grey},     // turned by 180 degrees
        {MainForm->MediaRightSelf_Btn, 2, Corner::Blue},    // upside down
        {MainForm->MediaRightOthers_Btn, 3, Corner::Red},   // normal
        {MainForm->MediaLeftOthers_Btn, 0, Corner::Green},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        r.button->click();
        EXPECT_TRUE(r.button->isChecked());
        EXPECT_EQ(view()->FlipMode, r.mode);
        Image24 shown;
        ASSERT_TRUE(view()->GetStreamImage(shown));
        EXPECT_EQ(topLeft(shown), r.corner);
    }
    // The paused frame in the still layer turns with a flip chosen while paused.
    MainForm->MediaPause_Btn->click();
    MainForm->MediaRightOthers_Btn->click();
    EXPECT_EQ(topLeft(ravo::stills::ui::toImage24(view()->StillImage->pixmap().toImage())),
              Corner::Red);
    MainForm->MediaLeftOthers_Btn->click();
    EXPECT_EQ(topLeft(ravo::stills::ui::toImage24(view()->StillImage->pixmap().toImage())),
              Corner::Green);

    // Leaving through the pop-up menu: no camera, so the logo comes back.
    EXPECT_EQ(view()->contextMenuPolicy(), Qt::CustomContextMenu);
    view()->PopupVideoExit->trigger();
    EXPECT_FALSE(Globals.VideoPlaying);
    EXPECT_FALSE(view()->PlayerOpen);
    EXPECT_FALSE(view()->Player->isOpen());
    EXPECT_TRUE(MainForm->MideaPlay_ToolBar->isHidden());
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
    EXPECT_TRUE(view()->StillImage->isHidden());
    EXPECT_TRUE(view()->StillImage->pixmap().isNull());
    EXPECT_TRUE(view()->dsPlayerSeekBar->isHidden());
    EXPECT_TRUE(view()->PreviewRunning);
    EXPECT_NE(view()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(MainForm->PlayVideo_Btn->toolTip(), hintText("PlayVideo_Btn"));

    // The live view keeps the flip last chosen, and the video-control bar shows it.
    VirtualCamera::plug();
    MainForm->WMDeviceChange();
    connectCamera();
    EXPECT_EQ(view()->FlipMode, 0);
    EXPECT_TRUE(MainForm->VideoCtrlTB_LeftSelf->isChecked());
    Image24 live;
    ASSERT_TRUE(view()->VideoSnapShot(live, 0));
    EXPECT_EQ(topLeft(live), Corner::Green);
}

TEST_F(PlayerTest, OpeningAFileDisconnectsTheCameraAndReplacesTheFilePlaying) {
    VirtualCamera::plug();
    createWindows();
    connectCamera();
    MainForm->Camera().PlayerVideoCom(clip);
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(view()->Connected);
    ASSERT_TRUE(Globals.VideoPlaying);
    EXPECT_FALSE(view()->PreviewRunning);  // the still button stays silent
    // The mode bars give way to the media bar.
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->ChangeMode_ToolBar->isHidden());
    EXPECT_TRUE(MainForm->VideoCtrl_ToolBar->isHidden());

    const QString second = home.filePath(QStringLiteral("second.avi"));
    ASSERT_TRUE(writeClip(second, 12, 10, 160, 120));
    MainForm->Camera().PlayerVideoCom(second);
    ASSERT_TRUE(Globals.VideoPlaying);
    EXPECT_EQ(view()->Player->path(), second);
    ASSERT_TRUE(waitFor([&] { return view()->Player->latestFrame() != nullptr; }));
    EXPECT_EQ(view()->Player->latestFrame()->width(), 160);
    // Stop on a clip shorter than 30 frames shows its last frame.
    MainForm->MediaStop_Btn->click();
    EXPECT_TRUE(waitFor([&] { return stillNumber() == 11; }));

    // Connecting leaves the player first.
    MainForm->Connect_Btn->click();
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_FALSE(Globals.VideoPlaying);
    EXPECT_FALSE(view()->PlayerOpen);
    EXPECT_TRUE(MainForm->MideaPlay_ToolBar->isHidden());
    EXPECT_TRUE(MainForm->LogoPanel->isHidden());
}

TEST_F(PlayerTest, PlayingWhileRecordingStopsTheRecordingFirst) {
    VirtualCamera::plug();
    createWindows();
    connectCamera();
    MainForm->Stills().SetAutoSave(true);  // an automatic name: no dialog
    MainForm->RecordVideo_Btn->click();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString recorded = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() > 40; }));
    MainForm->Stills().SetAutoSave(false);

    // The clip just recorded plays: the recording was finalised before.
    MainForm->Camera().PlayerVideoCom(recorded);
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_FALSE(Globals.CameraConnected);
    ASSERT_TRUE(Globals.VideoPlaying);
    ASSERT_TRUE(waitFor([&] { return shownNumber() >= 0; }));
}

TEST_F(PlayerTest, FilesThatCannotBePlayedWholeAreRefused) {
    const QString garbage = home.filePath(QStringLiteral("garbage.avi"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // A clip whose video stream names a codec nobody decodes.
    const QString unknownCodec = home.filePath(QStringLiteral("unknown.avi"));
    {
        ASSERT_TRUE(writeClip(unknownCodec, 10));
        QFile f(unknownCodec);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype strh = bytes.indexOf("strh");
        const qsizetype strf = bytes.indexOf("strf");
        ASSERT_GT(strh, 0);
        ASSERT_GT(strf, 0);
        bytes.replace(strh + 12, 4, "QQZZ");      // the stream's handler
        bytes.replace(strf + 8 + 16, 4, "QQZZ");  // the picture header's compression
        f.seek(0);
        f.write(bytes);
    }
    const QString missing = home.filePath(QStringLiteral("missing.avi"));
    // Other content under an AVI name: a picture, and a video the framework would play.
    const QString picture = home.filePath(QStringLiteral("picture.avi"));
    ASSERT_TRUE(ravo::writeJpegFile(picture.toStdString(), Image24(64, 48), 90));
    const QString mp4 = home.filePath(QStringLiteral("mp4.avi"));
    ASSERT_NO_FATAL_FAILURE(writeMp4(mp4));

    createWindows();
    MainForm->Camera().PlayerVideoCom(clip);  // a file that plays, then each bad one in its place
    ASSERT_TRUE(Globals.VideoPlaying);
    for (const QString& path : {garbage, unknownCodec, missing, picture, mp4}) {
        SCOPED_TRACE(path.toStdString());
        script().reset();
        script().enable(true);
        MainForm->Camera().PlayerVideoCom(path);
        EXPECT_TRUE(asked(messageText("CannotPlayVideo_MsgBox")));
        EXPECT_FALSE(Globals.VideoPlaying);
        EXPECT_FALSE(view()->PlayerOpen);
        EXPECT_TRUE(MainForm->MideaPlay_ToolBar->isHidden());
        EXPECT_FALSE(MainForm->LogoPanel->isHidden());
        EXPECT_TRUE(view()->PreviewRunning);
        EXPECT_NE(view()->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    // The player still works afterwards.
    MainForm->Camera().PlayerVideoCom(clip);
    EXPECT_TRUE(Globals.VideoPlaying);
}

// ---- Video control ----

TEST_F(PlayerTest, PropertyBarsStartAtTheCameraDefaultsAndChangeThePicture) {
    VirtualCamera cam = VirtualCamera::plug();
    createWindows();
    // Not connected: every property operation reports failure.
    EXPECT_FALSE(view()->VideoProcAmp_tbCom(MainForm->VideoCtrlTB_BrightnessTKB, 0, 0));
    EXPECT_FALSE(view()->CameraControl_Auto(4, 2));
    connectCamera();
    const QString dev = cam.devicePath();
    auto control = [&](ControlId id) { return *ravo::media::deviceControl(dev, id); };

    // Each bar has the camera's range and default; the camera runs with that default.
    EXPECT_TRUE(MainForm->VideoCtrlTB_Brightness->isEnabled());
    EXPECT_TRUE(MainForm->VideoCtrlTB_Contrast->isEnabled());
    EXPECT_TRUE(MainForm->VideoCtrlTB_Exposure->isEnabled());
    EXPECT_EQ(MainForm->VideoCtrlTB_BrightnessTKB->minimum(), -64);
    EXPECT_EQ(MainForm->VideoCtrlTB_BrightnessTKB->maximum(), 64);
    EXPECT_EQ(MainForm->VideoCtrlTB_BrightnessTKB->value(), 0);
    EXPECT_EQ(MainForm->VideoCtrlTB_ContrastTKB->value(), 50);
    EXPECT_EQ(MainForm->VideoCtrlTB_ExposureTKB->maximum(), 1000);
    EXPECT_EQ(MainForm->VideoCtrlTB_ExposureTKB->value(), 250);
    EXPECT_EQ(control(ControlId::Brightness).value, 0);
    EXPECT_TRUE(control(ControlId::Exposure).automatic);

    // The bars are usable only while their buttons are down.
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->VideoCtrlTB_BrightnessTKB->isEnabled());
    MainForm->VideoCtrlTB_Brightness->click();
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->VideoCtrlTB_BrightnessTKB->isEnabled());
    EXPECT_EQ(control(ControlId::Brightness).value, 0);  // pressing alone changes nothing

    // Moving the bar sets a manual value, and the picture brightens.
    Image24 before, after;
    ASSERT_TRUE(view()->VideoSnapShot(before, 0));
    MainForm->VideoCtrlTB_BrightnessTKB->setValue(48);
    EXPECT_EQ(control(ControlId::Brightness).value, 48);
    const auto mark = view()->FilterGraph->frameNumber();
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->frameNumber() > mark + 3; }));
    ASSERT_TRUE(view()->VideoSnapShot(after, 0));
    EXPECT_GT(meanLevel(after), meanLevel(before) + 30);

    // Releasing the button returns bar and camera to the default.
    MainForm->VideoCtrlTB_Brightness->click();
    EXPECT_EQ(MainForm->VideoCtrlTB_BrightnessTKB->value(), 0);
    EXPECT_EQ(control(ControlId::Brightness).value, 0);

    MainForm->VideoCtrlTB_Contrast->click();
    MainForm->VideoCtrlTB_ContrastTKB->setValue(80);
    EXPECT_EQ(control(ControlId::Contrast).value, 80);

    // Exposure: pressing keeps the current exposure but makes it manual.
    MainForm->VideoCtrlTB_Exposure->click();
    EXPECT_FALSE(control(ControlId::Exposure).automatic);
    EXPECT_EQ(control(ControlId::Exposure).value, 250);
    MainForm->VideoCtrlTB_ExposureTKB->setValue(600);
    EXPECT_EQ(control(ControlId::Exposure).value, 600);
    EXPECT_FALSE(control(ControlId::Exposure).automatic);
    // Releasing: bar and camera back to the default exposure, in automatic mode.
    MainForm->VideoCtrlTB_Exposure->click();
    EXPECT_EQ(MainForm->VideoCtrlTB_ExposureTKB->value(), 250);
    EXPECT_EQ(control(ControlId::Exposure).value, 250);
    EXPECT_TRUE(control(ControlId::Exposure).automatic);

    // Operation codes past 3 are refused.
    EXPECT_FALSE(view()->VideoProcAmp_tbCom(MainForm->VideoCtrlTB_BrightnessTKB, 0, 4));
}

TEST_F(PlayerTest, CameraWithoutExposureKeepsItsExposureButtonDisabled) {
    VirtualCameraSpec spec;
    spec.hasExposure = false;
    VirtualCamera cam = VirtualCamera::plug(spec);
    createWindows();
    connectCamera();
    EXPECT_FALSE(MainForm->VideoCtrlTB_Exposure->isEnabled());
    EXPECT_TRUE(MainForm->VideoCtrlTB_Brightness->isEnabled());
    MainForm->VideoCtrlTB_Brightness->click();
    MainForm->VideoCtrlTB_BrightnessTKB->setValue(-20);
    EXPECT_EQ(ravo::media::deviceControl(cam.devicePath(), ControlId::Brightness)->value, -20);
}

TEST_F(PlayerTest, ModeButtonShowsTheVideoControlBarAndItsFlipsTurnTheLivePicture) {
    VirtualCamera::plug();
    createWindows();
    connectCamera();
    MainForm->ChangeModeTB_Draw->click();
    ASSERT_FALSE(MainForm->DrawRuler_ToolBar->isHidden());

    // One mode bar at a time, also after the idle update.
    MainForm->ChangeModeTB_VideoCtrl->click();
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->VideoCtrl_ToolBar->isHidden());
    EXPECT_TRUE(MainForm->DrawRuler_ToolBar->isHidden());
    EXPECT_FALSE(MainForm->ChangeModeTB_Draw->isChecked());
    EXPECT_TRUE(MainForm->VideoCtrlTB_LeftSelf->isEnabled());

    struct Row {
        TTntToolButton* button;
        int mode;
        Corner corner;
    };
    const Row rows[] = {
        {MainForm->VideoCtrlTB_LeftSelf, 0, Corner::Green},   // mirror
        {MainForm->VideoCtrlTB_LeftOthers, 1, Corner::Grey},  // turned by 180 degrees
        {MainForm->VideoCtrlTB_RightSelf, 2, Corner::Blue},   // upside down
        {MainForm->VideoCtrlTB_RightOthers, 3, Corner::Red},  // normal
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        r.button->click();
        EXPECT_TRUE(r.button->isChecked());
        EXPECT_EQ(view()->FlipMode, r.mode);
        EXPECT_EQ(VideoCtrlFlipMode, r.mode);
        Image24 still;
        ASSERT_TRUE(view()->VideoSnapShot(still, 0));
        EXPECT_EQ(topLeft(still), r.corner);
    }

    // The mode bar always has one mode: a click on the chosen one keeps it and its bar.
    MainForm->ChangeModeTB_VideoCtrl->click();
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->ChangeModeTB_VideoCtrl->isChecked());
    EXPECT_FALSE(MainForm->VideoCtrl_ToolBar->isHidden());
}

}  // namespace
