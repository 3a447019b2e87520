// The camera view and the main window's camera commands, driven through their real
// handlers with the virtual camera: devices menu, connect and disconnect, unplug,
// stills and their flips, the still button, recording, compressors and formats.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <tuple>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/ClipReader.h"
#include "platform/media/Media.h"
#include "platform/media/PlayerPipeline.h"
#include "platform/media/VirtualCameraControl.h"
#include "platform/system/ProgramFolder.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/HeldDiscoveries.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/ToolWidgets.h"

using ravo::lang::hintText;
using ravo::lang::labelText;
using ravo::lang::messageText;
using ravo::media::VirtualCamera;
using ravo::media::VirtualCameraSpec;

namespace {

using ravo::test::waitFor;

bool near(ravo::Colour c, int r, int g, int b) {
    return std::abs(ravo::colourRed(c) - r) < 60 && std::abs(ravo::colourGreen(c) - g) < 60 &&
           std::abs(ravo::colourBlue(c) - b) < 60;
}

bool logged(const char* line) {
    return ravo::log::contains(line);
}

// Top-left corner colour of the still per flip mode: the camera's red top-left quarter
// ends up where the flip puts it (green top-right, blue bottom-left, grey).
struct FlipCorner {
    int mode;
    int r, g, b;
};
constexpr FlipCorner kFlipCorners[] = {
    {3, 255, 0, 0}, {0, 0, 255, 0}, {2, 0, 0, 255}, {1, 128, 128, 128}};

// The colour of a picture's top-left quarter, read a quarter of the way down: clear of the
// bar across the middle and of the square that runs along the bottom of the grey quarter,
// whichever corner a flip brings up.
ravo::Colour cornerColour(const ravo::Image24& picture) {
    return picture.pixel(20, picture.height() / 4);
}

class CameraTest : public ravo::test::WindowTest {
protected:
    void createWindows() {
        ravo::app::createWindows();
        ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    }
    bool framesFlow() const {
        const auto first = view()->FilterGraph->frameNumber();
        return waitFor([&] { return view()->FilterGraph->frameNumber() > first + 2; });
    }
    QStringList deviceItems() const {
        QStringList out;
        for (QAction* a : MainForm->DevicesMenu->actions())
            out << a->text() + QStringLiteral(" | ") + a->statusTip() +
                       (a->isChecked() ? QStringLiteral(" *") : QString());
        return out;
    }
    bool asked(const QString& kind, const QString& text = {}) const {
        for (const auto& q : script().asked())
            if (q.kind == kind && (text.isEmpty() || q.text == text)) return true;
        return false;
    }
    ravo::Image24 stillShown() const {
        return ravo::stills::ui::toImage24(MainForm->ViewImage_RW->pixmap().toImage());
    }
};

TEST_F(CameraTest, ConnectShowsMovingPictureAndDisconnectBringsTheLogoBack) {
    VirtualCamera::plug();
    createWindows();
    ASSERT_TRUE(Globals.DevicePresent);
    EXPECT_EQ(deviceItems(), QStringList{QStringLiteral("USB2.0 Microscope Camera # 0 | 0 *")});
    EXPECT_TRUE(MainForm->DevicesEnum->isEnabled());

    MainForm->Connect_Btn->click();
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_TRUE(view()->Connected);
    EXPECT_TRUE(MainForm->LogoPanel->isHidden());
    EXPECT_EQ(MainForm->Connect_Btn->toolTip(), hintText("DisConnect_Btn"));
    EXPECT_EQ(ImageWidth, 640);
    EXPECT_EQ(ImageHeight, 480);
    EXPECT_FALSE(Globals.WideVideo);
    EXPECT_TRUE(Globals.QZ32Enabled);  // the bridge's product string names the head
    ASSERT_TRUE(framesFlow());

    // The view paints the frame over the whole panel: red top-left, grey bottom-right.
    const QImage shown = view()->grab().toImage();
    EXPECT_GT(qRed(shown.pixel(40, 40)), 180);
    EXPECT_LT(qGreen(shown.pixel(40, 40)), 80);
    EXPECT_GT(qGreen(shown.pixel(360, 40)), 180);

    // The overlay: white is the colour key, the rest lies over the picture.
    QImage overlay(400, 300, QImage::Format_RGB32);
    overlay.fill(Qt::white);
    for (int y = 100; y < 200; ++y)
        for (int x = 20; x < 60; ++x) overlay.setPixel(x, y, qRgb(255, 255, 0));
    view()->SetOverlayBitmap(overlay);
    const QImage covered = view()->grab().toImage();
    EXPECT_EQ(covered.pixel(40, 40) & 0xFFFFFF, shown.pixel(40, 40) & 0xFFFFFF);
    EXPECT_EQ(covered.pixel(40, 120) & 0xFFFFFF, 0xFFFF00u);
    view()->ClearOverlayBitmap();

    MainForm->Connect_BtnClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(Globals.QZ32Enabled);
    EXPECT_FALSE(view()->Connected);
    EXPECT_FALSE(view()->FilterGraph->isOpen());
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
    EXPECT_EQ(MainForm->Connect_Btn->toolTip(), hintText("Connect_Btn"));
}

TEST_F(CameraTest, DevicesMenuListsOnlySupportedCamerasAndFollowsPlugging) {
    VirtualCameraSpec other;
    other.friendlyName = QStringLiteral("Web Camera");
    other.vendorId = 0x046d;
    other.productId = 0x0825;
    VirtualCameraSpec vendorOnly;  // the vendor text alone does not match
    vendorOnly.friendlyName = QStringLiteral("Other Bridge Camera");
    vendorOnly.productId = 0x1234;
    VirtualCameraSpec second;
    second.friendlyName = QStringLiteral("Second Scope");
    second.productId = 0x5062;
    VirtualCamera first = VirtualCamera::plug();
    VirtualCamera::plug(other);
    VirtualCamera::plug(vendorOnly);
    VirtualCamera secondCam = VirtualCamera::plug(second);
    createWindows();

    // Slots follow the device list; the last supported one is chosen.
    EXPECT_EQ(deviceItems(), (QStringList{QStringLiteral("USB2.0 Microscope Camera # 0 | 0"),
                                          QStringLiteral("Second Scope # 3 | 1 *")}));
    EXPECT_EQ(view()->DeviceIndex, 3);
    EXPECT_EQ(view()->DevicePath, secondCam.devicePath());

    // Choosing the first camera connects to it (bound by its path).
    MainForm->SubDevicesClick(MainForm->DevicesMenu->actions().at(0));
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_EQ(view()->FilterGraph->devicePath(), first.devicePath());
    EXPECT_EQ(deviceItems().at(0), QStringLiteral("USB2.0 Microscope Camera # 0 | 0 *"));

    // The unused supported camera leaves: the menu shrinks, so the connection is dropped.
    secondCam.unplug();
    ASSERT_TRUE(waitFor([&] { return MainForm->DevicesMenu->actions().size() == 1; }));
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_TRUE(Globals.DevicePresent);

    // Plugging a camera in lists it without connecting.
    VirtualCamera::plug(second);
    ASSERT_TRUE(waitFor([&] { return MainForm->DevicesMenu->actions().size() == 2; }));
    EXPECT_FALSE(Globals.CameraConnected);
}

TEST_F(CameraTest, ConnectOpensTheChosenCameraEvenWhenTheListShiftedUnderIt) {
    VirtualCameraSpec spec;
    spec.friendlyName = QStringLiteral("A");
    VirtualCamera a = VirtualCamera::plug(spec);
    spec.friendlyName = QStringLiteral("B");
    VirtualCamera b = VirtualCamera::plug(spec);
    spec.friendlyName = QStringLiteral("C");
    VirtualCamera::plug(spec);
    createWindows();
    MainForm->SubDevicesClick(MainForm->DevicesMenu->actions().at(1));
    ASSERT_EQ(view()->FilterGraph->devicePath(), b.devicePath());
    MainForm->Connect_BtnClick();
    ASSERT_FALSE(Globals.CameraConnected);

    // A leaves; before the notice is handled, slot 1 is C's. The connect still opens B.
    a.unplug();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_EQ(view()->FilterGraph->devicePath(), b.devicePath());
    // The notice rebuilds the menu around the running connection, keeping B chosen.
    ASSERT_TRUE(waitFor([&] { return MainForm->DevicesMenu->actions().size() == 2; }));
    EXPECT_FALSE(Globals.CameraConnected);  // the set of cameras changed: disconnected
    EXPECT_EQ(deviceItems(),
              (QStringList{QStringLiteral("B # 0 | 0"), QStringLiteral("C # 1 | 1 *")}));
}

TEST_F(CameraTest, UnplugWhileRecordingDisconnectsAndLeavesAPlayableClip) {
    VirtualCamera cam = VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);

    const QString clip =
        ravo::stills::ui::listFolder(CaptureAvi) + QStringLiteral("/unplugged.avi");
    QDir().mkpath(QFileInfo(clip).absolutePath());
    script().pushText(clip);  // the save dialog's answer
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 10; }));

    // The clip cut by the unplug is listed at once; the media framework takes its time over
    // it (held up here), and the window goes on meanwhile.
    ASSERT_TRUE(waitFor([] { return MainForm->Stills().ClipThumbnails->pending() == 0; }));
    ravo::test::HeldDiscoveries held;
    cam.unplug();
    ASSERT_TRUE(waitFor([] { return !Globals.CameraConnected && !Globals.DevicePresent; }));
    EXPECT_FALSE(Globals.VideoRecording);
    const TImage* slot = MainForm->ListImage[CaptureAvi][0];
    EXPECT_EQ(slot->toolTip(), clip);
    const QImage placeholder =
        QImage(ravo::sys::programFolder() + QStringLiteral("Bitmap/ShowMap/Recording.bmp"));
    EXPECT_EQ(slot->pixmap().toImage(), placeholder.convertToFormat(QImage::Format_RGB32));
    bool fired = false;
    QTimer::singleShot(0, MainForm, [&] { fired = true; });
    ASSERT_TRUE(waitFor([&] { return fired && held.started() >= 1; }));
    held.release();
    ASSERT_TRUE(waitFor([] { return MainForm->Stills().ClipThumbnails->pending() == 0; }));
    EXPECT_TRUE(
        near(ravo::stills::ui::toImage24(slot->pixmap().toImage()).pixel(16, 12), 255, 0, 0));
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
    EXPECT_EQ(MainForm->DeviceInfo_Lab->text(),
              labelText("DeviceNotToFound_Lab", "Device not found"));
    EXPECT_TRUE(MainForm->DevicesMenu->actions().isEmpty());
    EXPECT_FALSE(MainForm->DevicesEnum->isEnabled());
    EXPECT_FALSE(view()->FilterGraph->isOpen());

    ravo::media::MediaDetector clipInfo;
    ASSERT_TRUE(clipInfo.open(clip)) << clipInfo.errorText().toStdString();
    EXPECT_EQ(clipInfo.width(), 640);
    EXPECT_GE(clipInfo.frameCount(), 10);

    // The camera comes back: listed, and it connects again.
    VirtualCamera::plug();
    ASSERT_TRUE(waitFor([] { return Globals.DevicePresent.get(); }));
    EXPECT_EQ(MainForm->DeviceInfo_Lab->text(), labelText("DeviceToFound_Lab", "Device found"));
    MainForm->Connect_BtnClick();
    EXPECT_TRUE(Globals.CameraConnected);
}

TEST_F(CameraTest, SnapshotFollowsTheFlipAndTheStillButtonFrameDoesNot) {
    VirtualCamera cam = VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    ASSERT_TRUE(framesFlow());

    for (const FlipCorner& row : kFlipCorners) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(view()->SetFlipMode(row.mode));
        setGlobal(Globals.UndoStepCount, 0);
        MainForm->CaptureImage_BtnClick();
        const ravo::Image24 still = stillShown();
        ASSERT_EQ(still.width(), 640);
        ASSERT_EQ(still.height(), 480);
        EXPECT_TRUE(near(cornerColour(still), row.r, row.g, row.b))
            << std::hex << cornerColour(still);
        EXPECT_TRUE(MainForm->StillImageModified());  // not saved: the still counts as modified
    }
    EXPECT_FALSE(view()->SetFlipMode(4));
    EXPECT_FALSE(view()->SetFlipMode(-1));
    EXPECT_EQ(view()->FlipMode, 1);

    // The camera's still button: flagged once, the frame comes without the flip. The list
    // timer, which takes the flagged still, is held so the test sees the flag first.
    MainForm->ListImage_Timer->stop();
    cam.pressStillButton();
    cam.pressStillButton();
    ASSERT_TRUE(waitFor([] { return Globals.StillTriggerPending.load(); }));
    ASSERT_TRUE(MainForm->GrabStillButtonFrame());
    EXPECT_TRUE(near(stillShown().pixel(20, 20), 255, 0, 0));
}

// An automatic JPEG save is encoded while the grab fills the still (row by row as an MJPG
// frame decodes, all at once for the camera's raw 640 x 480), in bands: the file on disk
// must be the still shown, at every flip, whether the capture button took it (with the
// view's flip) or the camera's still button (its frame as the camera gave it).
TEST_F(CameraTest, AutoSavedJpegIsTheStillShownAtEveryFlipAndFormat) {
    VirtualCamera cam = VirtualCamera::plug();
    createWindows();
    MainForm->Stills().SetAutoSave(true);
    setGlobal(Globals.ActiveListTab, 1);
    // The list timer, which takes a flagged still-button frame, is run by hand.
    MainForm->ListImage_Timer->stop();
    const QDir folder(ravo::stills::ui::listFolder(1));
    const auto captureButton = [] {
        MainForm->CaptureImage_BtnClick();
        return true;
    };
    const auto stillButton = [&cam] {
        cam.pressStillButton();
        if (!waitFor([] { return Globals.StillTriggerPending.load(); })) return false;
        MainForm->ListImage_TimerTimer();
        return !Globals.StillTriggerPending;
    };
    for (const auto& [mjpg, width, height] : {std::tuple{true, 1600, 1200}, {false, 640, 480}}) {
        SCOPED_TRACE(mjpg ? "MJPG" : "raw");
        if (MainForm->SetMJPGPreview->isChecked() != mjpg) MainForm->SetMJPGPreview->trigger();
        MainForm->Connect_BtnClick();
        ASSERT_TRUE(Globals.CameraConnected);
        ASSERT_TRUE(framesFlow());
        for (const FlipCorner& row : kFlipCorners) {
            ASSERT_TRUE(view()->SetFlipMode(row.mode));
            for (const bool byStillButton : {false, true}) {
                SCOPED_TRACE(testing::Message() << "flip " << row.mode
                                                << (byStillButton ? " still button" : " capture"));
                const QStringList before = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
                ASSERT_TRUE(byStillButton ? stillButton() : captureButton());
                QStringList after = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
                for (const QString& name : before) after.removeAll(name);
                ASSERT_EQ(after.size(), 1);
                ravo::Image24 file;
                std::string error;
                ASSERT_TRUE(
                    ravo::readJpegFile(folder.filePath(after[0]).toStdString(), file, &error))
                    << error;
                const ravo::Image24 still = stillShown();
                ASSERT_EQ(file.width(), width);
                ASSERT_EQ(file.height(), height);
                ASSERT_EQ(still.width(), file.width());
                ASSERT_EQ(still.height(), file.height());
                // The still button's frame comes without the view's flip.
                const FlipCorner& corner = byStillButton ? kFlipCorners[0] : row;
                EXPECT_TRUE(near(cornerColour(file), corner.r, corner.g, corner.b))
                    << std::hex << cornerColour(file);
                double diff = 0;
                for (int y = 0; y < file.height(); ++y)
                    for (int x = 0; x < file.width() * 3; ++x)
                        diff += std::abs(int(file.row(y)[x]) - int(still.row(y)[x]));
                EXPECT_LT(diff / (double(file.width()) * file.height() * 3), 3.0);
                // The filters start from the very picture shown.
                EXPECT_TRUE(MainForm->Editor().FilterSource() == still);
                // The list shows the new file with the thumbnail of that picture (made from
                // the grab's rows while they were encoded).
                const TImage* listed = nullptr;
                for (const TImage* image : MainForm->findChildren<TImage*>())
                    if (image->toolTip().endsWith(after[0])) listed = image;
                ASSERT_NE(listed, nullptr);
                EXPECT_TRUE(ravo::stills::ui::toImage24(listed->pixmap().toImage()) ==
                            ravo::stills::thumbnailOfPicture(still, ravo::stills::kThumbnailWidth,
                                                             ravo::stills::kThumbnailHeight));
            }
        }
        MainForm->Connect_BtnClick();  // disconnect before the next format
        ASSERT_FALSE(Globals.CameraConnected);
    }
}

TEST_F(CameraTest, RecordingThroughTheChosenCompressorGivesAFinishedClip) {
    VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);

    const auto listed = ravo::media::listedCompressors();
    ASSERT_FALSE(listed.empty());
    for (const auto& c : listed) {
        SCOPED_TRACE(c.info.friendlyName.toStdString());
        EXPECT_TRUE(ravo::media::isCompressorListed(c.info.friendlyName));
    }
    const auto& chosen = listed.front();

    // Cancel leaves the choice; a choice with OK goes to the camera view.
    MainForm->VideoCompressClick();
    EXPECT_EQ(SelectedCompressorIndex, 0);
    EXPECT_EQ(CompressorFilterDlg->ComboBox1->itemText(0), QStringLiteral("No Compressor"));
    EXPECT_EQ(CompressorFilterDlg->ComboBox1->count(), int(listed.size()) + 1);
    script().pushText(chosen.info.friendlyName);
    MainForm->VideoCompressClick();
    EXPECT_EQ(SelectedCompressorIndex, chosen.index);
    EXPECT_EQ(view()->CompressorIndex, chosen.index);
    // OK without a change keeps it; the dialog shows the remembered name again.
    script().pushText(chosen.info.friendlyName);
    MainForm->VideoCompressClick();
    EXPECT_EQ(SelectedCompressorIndex, chosen.index);
    EXPECT_EQ(CompressorFilterDlg->ComboBox1->currentText(), chosen.info.friendlyName);

    const QString clip = home.filePath(QStringLiteral("clip.avi"));
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    EXPECT_EQ(view()->GraphKind, 1);
    EXPECT_EQ(MainForm->RecordVideo_Btn->toolTip(), hintText("RecordStopVideo_Btn"));
    EXPECT_EQ(asked(QStringLiteral("CompressorConfigDlg")),
              ravo::media::encoderHasSettings(chosen.info.element));
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 15; }));
    // While recording, a snapshot still works (the shown picture).
    MainForm->CaptureImage_BtnClick();
    EXPECT_EQ(stillShown().width(), 640);

    MainForm->RecordVideo_BtnClick();
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_EQ(view()->GraphKind, 0);
    EXPECT_EQ(MainForm->RecordVideo_Btn->toolTip(), hintText("RecordVideo_Btn"));
    ravo::media::MediaDetector info;
    ASSERT_TRUE(info.open(clip)) << info.errorText().toStdString();
    EXPECT_EQ(info.width(), 640);
    EXPECT_EQ(info.height(), 480);
    EXPECT_GE(info.frameCount(), 15);
    ravo::Image24 frame30;
    EXPECT_TRUE(view()->GetAviFrame(clip, frame30, 30));
    EXPECT_EQ(frame30.width(), 640);

    // The same name chosen again in the save dialog, which asked before it let a file that
    // is there be chosen: the new recording replaces the clip.
    struct stat first {};
    ASSERT_EQ(::stat(QFile::encodeName(clip).constData(), &first), 0);
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    struct stat second {};
    ASSERT_EQ(::stat(QFile::encodeName(clip).constData(), &second), 0);
    EXPECT_NE(second.st_ino, first.st_ino);
    ASSERT_TRUE(info.open(clip)) << info.errorText().toStdString();

    // Auto-save records under the automatic name in the AVI folder, with no dialog.
    MainForm->Stills().SetAutoSave(true);
    script().reset();
    script().enable(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    EXPECT_FALSE(asked(QStringLiteral("file")));
    EXPECT_FALSE(asked(QStringLiteral("CompressorConfigDlg")));
    const QString automatic = MainForm->Camera().SaveDialog1FileName;
    EXPECT_TRUE(QFileInfo(automatic).fileName().startsWith(QStringLiteral("Avi_")));
    EXPECT_EQ(QFileInfo(automatic).absolutePath(), home.filePath(QStringLiteral("Video")));
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    EXPECT_TRUE(info.open(automatic)) << info.errorText().toStdString();
}

// The compressor dialog offers only what the program can play back: a clip recorded
// through each listed compressor gets a picture (not the placeholder) on the AVI list
// tab, and a double-click on that thumbnail plays it.
TEST_F(CameraTest, EveryListedCompressorRecordsAClipThePlayerOpensAndTheListThumbnails) {
    VirtualCamera::plug();
    createWindows();
    const auto listed = ravo::media::listedCompressors();
    ASSERT_FALSE(listed.empty());
    MainForm->Stills().SetAutoSave(true);  // automatic names, no dialogs
    for (const auto& c : listed) {
        SCOPED_TRACE(c.info.element.toStdString());
        if (!Globals.CameraConnected) MainForm->Connect_BtnClick();
        ASSERT_TRUE(Globals.CameraConnected);
        script().pushText(c.info.friendlyName);
        MainForm->VideoCompressClick();
        ASSERT_EQ(view()->CompressorIndex, c.index);

        MainForm->RecordVideo_BtnClick();
        ASSERT_TRUE(Globals.VideoRecording);
        const QString clip = MainForm->Camera().SaveDialog1FileName;
        ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 10; }));
        MainForm->RecordVideo_BtnClick();
        ASSERT_FALSE(Globals.VideoRecording);

        // The list tab shows the new clip with its picture: red top-left like the camera's.
        int slot = 0;
        for (int k = 1; k <= 5 && !slot; ++k)
            if (MainForm->ListImage[CaptureAvi][k - 1]->toolTip() == clip) slot = k;
        ASSERT_NE(slot, 0) << clip.toStdString();
        // The picture is read off the UI thread and arrives a little later.
        ASSERT_TRUE(waitFor([] { return MainForm->Stills().ClipThumbnails->pending() == 0; }));
        const QImage thumb = MainForm->ListImage[CaptureAvi][slot - 1]->pixmap().toImage();
        ASSERT_FALSE(thumb.isNull());
        const QRgb corner = thumb.pixel(thumb.width() / 8, thumb.height() / 8);
        EXPECT_GT(qRed(corner), 150);
        EXPECT_LT(qGreen(corner), 100);
        EXPECT_LT(qBlue(corner), 100);

        // A double-click on it plays it.
        script().reset();
        script().enable(true);
        MainForm->ListImageDblClick(CaptureAvi, slot);
        EXPECT_FALSE(asked(QStringLiteral("message"), messageText("CannotPlayVideo_MsgBox")));
        ASSERT_TRUE(Globals.VideoPlaying);
        ravo::Image24 shown;
        EXPECT_TRUE(waitFor([&] { return view()->Player->grab(shown); }));
        MainForm->Camera().ExitMediaPlayer();
    }
}

// A compressor that cannot take the camera's picture size (H.263+ stops at 2048x1152; the
// camera gives 1600x1200) is refused at Record, with a message that says so and why: no
// empty clip, and the live picture runs on. Another compressor then records a playable
// clip at that size.
TEST_F(CameraTest, ACompressorThatCannotTakeThePictureSizeIsRefusedAndTheLivePictureRunsOn) {
    VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    script().pushText(QStringLiteral("MJPG 1600x1200"));
    MainForm->VideoFormatClick();
    ASSERT_EQ(ImageWidth, 1600);
    const auto listed = ravo::media::listedCompressors();
    auto named = [&](const char* element) -> const ravo::media::ListedCompressor* {
        for (const auto& c : listed)
            if (c.info.element == QLatin1String(element)) return &c;
        return nullptr;
    };
    const auto* narrow = named("avenc_h263p");
    const auto* wide = named("jpegenc");
    if (!narrow || !wide) GTEST_SKIP() << "the H.263+ or JPEG encoder is not installed";
    MainForm->Stills().SetAutoSave(true);  // automatic names, no dialogs
    const QString folder = ravo::stills::ui::listFolder(CaptureAvi);

    script().pushText(narrow->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->RecordVideo_BtnClick();
    EXPECT_FALSE(Globals.VideoRecording);
    const QString refused = messageText("CannotRecordVideo_MsgBox") + QStringLiteral("\n") +
                            ravo::lang::languageText("CompressorRefusesFormat_MsgBox", "")
                                .arg(narrow->info.friendlyName, QStringLiteral("MJPG 1600x1200"));
    bool told = false;
    for (const auto& q : script().asked())
        told = told || (q.kind == QStringLiteral("message") && q.text.startsWith(refused) &&
                        q.text.contains(QStringLiteral("not-negotiated")));
    EXPECT_TRUE(told) << "the message names the compressor, the format and the encoder's reason";
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.avi")}, QDir::Files).isEmpty())
        << "no empty clip is left behind";
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_TRUE(framesFlow()) << "the live picture runs on";
    EXPECT_EQ(ImageWidth, 1600);

    script().pushText(wide->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    ASSERT_FALSE(Globals.VideoRecording);
    ravo::media::MediaDetector clipInfo;
    ASSERT_TRUE(clipInfo.open(clip)) << clipInfo.errorText().toStdString();
    EXPECT_EQ(clipInfo.width(), 1600);
    EXPECT_EQ(clipInfo.height(), 1200);
}

TEST_F(CameraTest, RefusedFormatFailsTheConnectCleanlyAndTheProgramStaysUsable) {
    VirtualCamera cam = VirtualCamera::plug();
    createWindows();
    cam.setRefuseFormat(true);
    MainForm->Connect_BtnClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_TRUE(logged("SetFormat Error"));
    EXPECT_TRUE(logged("Connect Error"));
    EXPECT_TRUE(logged("Connect Failed"));
    EXPECT_TRUE(asked(QStringLiteral("message"), messageText("ConnectFailed_MsgBox")));
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
    EXPECT_FALSE(MainForm->ConnectBusy);

    cam.setRefuseFormat(false);
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);

    // The format dialog: MJPG 1600 x 1200 runs; the MJPG option stays as chosen.
    MainForm->SetMJPGPreviewClick();
    EXPECT_TRUE(view()->GetPreviewDefalutState(1));
    EXPECT_TRUE(DefData.MJPG_2M);
    script().pushText(QStringLiteral("MJPG 1600x1200"));
    MainForm->VideoFormatClick();
    EXPECT_EQ(view()->FilterGraph->format().describe(), QStringLiteral("MJPG 1600x1200"));
    EXPECT_EQ(ImageWidth, 1600);
    EXPECT_TRUE(MainForm->SetMJPGPreview->isChecked());
    ASSERT_TRUE(framesFlow());
    // Choosing 640 x 480 ends the MJPG option.
    script().pushText(QStringLiteral("YUY2 640x480"));
    MainForm->VideoFormatClick();
    EXPECT_EQ(ImageWidth, 640);
    EXPECT_FALSE(view()->GetPreviewDefalutState(1));
    EXPECT_FALSE(MainForm->SetMJPGPreview->isChecked());

    // A driver that refuses every format now: never "connected" without a picture.
    cam.setRefuseFormat(true);
    script().pushText(QStringLiteral("YUY2 320x240"));
    MainForm->VideoFormatClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
}

// A new format while recording: the recording is finished first (a finalised clip, the
// button back to Record, the user told where the clip is), then the graph restarts.
TEST_F(CameraTest, FormatChangeWhileRecordingFinishesTheRecordingFirst) {
    VirtualCamera::plug();
    createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const QString clip = home.filePath(QStringLiteral("before format.avi"));
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 10; }));

    script().pushText(QStringLiteral("MJPG 1600x1200"));
    MainForm->VideoFormatClick();
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_EQ(MainForm->RecordVideo_Btn->toolTip(), hintText("RecordVideo_Btn"));
    EXPECT_FALSE(view()->FilterGraph->isRecording());
    EXPECT_EQ(view()->GraphKind, 0);
    EXPECT_TRUE(asked(QStringLiteral("message"),
                      ravo::tools::ui::toolMessage("RecordFinishedByFormat_MsgBox")
                          .arg(QDir::toNativeSeparators(clip))));
    EXPECT_EQ(view()->FilterGraph->format().describe(), QStringLiteral("MJPG 1600x1200"));
    ASSERT_TRUE(framesFlow());

    ravo::media::MediaDetector info;
    ASSERT_TRUE(info.open(clip)) << info.errorText().toStdString();
    EXPECT_EQ(info.width(), 640);
    EXPECT_GE(info.frameCount(), 10);

    // The next recording starts in the new format.
    const QString next = home.filePath(QStringLiteral("after format.avi"));
    script().pushText(next);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(info.open(next)) << info.errorText().toStdString();
    EXPECT_EQ(info.width(), 1600);
}

TEST_F(CameraTest, StillsAreWrittenAsBmpAndJpegWithoutChannelSwap) {
    createWindows();
    ravo::Image24 red(33, 17);
    red.fill(ravo::makeColour(255, 0, 0));
    const QString bmp = home.filePath(QStringLiteral("red.bmp"));
    const QString jpg = home.filePath(QStringLiteral("red.jpg"));
    ASSERT_TRUE(view()->SaveBmpFile(bmp, red));
    view()->SetCompressionQ(90);
    ASSERT_TRUE(view()->SaveJpgFile(jpg, red));
    const QImage b(bmp), j(jpg);
    ASSERT_EQ(b.size(), QSize(33, 17));
    EXPECT_EQ(b.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(qRed(j.pixel(5, 5)), 230);
    EXPECT_LT(qBlue(j.pixel(5, 5)), 30);

    // A failed write is reported, never taken as saved.
    const QString nowhere = home.filePath(QStringLiteral("missing/folder/x.bmp"));
    EXPECT_FALSE(view()->SaveBmpFile(nowhere, red));
    EXPECT_FALSE(view()->SaveJpgFile(nowhere, red));
    EXPECT_TRUE(logged("Exception Error at SaveBmpFile"));
    EXPECT_TRUE(logged("Exception Error at SaveJpgFile"));
}

}  // namespace

// The virtual camera driven from outside the running program: commands written to the
// pipe named on the command line plug and unplug it, press its still button and, for
// soak runs, connect and record; unplugging while recording ends the recording.
TEST_F(CameraTest, TheVirtualCameraObeysItsControlPipe) {
    const QString pipe = home.filePath(QStringLiteral("control"));
    struct Restore {  // the start options and the environment they set go back
        ~Restore() {
            qunsetenv("RAVO_VIRTUAL_CAMERA");
            ravo::app::applyCommandLine({QStringLiteral("ravo-viewer")});
        }
    } restore;
    ravo::app::applyCommandLine(
        {QStringLiteral("ravo-viewer"), QStringLiteral("--virtual-camera-control=") + pipe});
    createWindows();
    ASSERT_EQ(VirtualCamera::plugged().size(), 1u);
    ASSERT_TRUE(QFileInfo(pipe).exists());
    MainForm->Stills().SetAutoSave(true);
    auto send = [&](const char* line) {
        QFile f(pipe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(QByteArray(line) + "\n");
    };

    send("connect");
    ASSERT_TRUE(waitFor([] { return Globals.CameraConnected.get(); }));
    ASSERT_TRUE(framesFlow());
    // The still button with auto-save on: the still is written to the BMP list's folder,
    // the camera's own frame, unflipped (red top-left quarter).
    setGlobal(Globals.ActiveListTab, CaptureBmp);
    const QDir bmpFolder(ravo::stills::ui::listFolder(CaptureBmp));
    const auto bmps = [&] { return bmpFolder.entryList({QStringLiteral("*.bmp")}, QDir::Files); };
    ASSERT_TRUE(bmps().isEmpty());
    send("still");
    ASSERT_TRUE(waitFor([&] { return bmps().size() == 1; }));
    const QImage saved(bmpFolder.filePath(bmps().front()));
    ASSERT_EQ(saved.size(), QSize(640, 480));
    const QRgb corner = saved.pixel(20, 20);
    EXPECT_GT(qRed(corner), 195);
    EXPECT_LT(qGreen(corner), 60);
    EXPECT_LT(qBlue(corner), 60);
    send("record");
    ASSERT_TRUE(waitFor([] { return Globals.VideoRecording.get(); }));
    send("unplug");
    ASSERT_TRUE(waitFor([] { return !Globals.CameraConnected && !Globals.VideoRecording; }));
    EXPECT_TRUE(VirtualCamera::plugged().empty());
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("Video"))).entryList({"*.avi"}).size(), 1);

    send("plug");
    ASSERT_TRUE(
        waitFor([] { return VirtualCamera::plugged().size() == 1 && Globals.DevicePresent; }));
    EXPECT_EQ(VirtualCamera::plugged().front().spec().headModel, "QZ32");
    send("connect");
    EXPECT_TRUE(waitFor([] { return Globals.CameraConnected.get(); }));
}

// The control pipe drives the program, so only a named pipe of this user that nobody else
// can write to is used; anything else is refused on standard error, and the program runs
// on without it (a regular file there used to make it read an endless end of file).
TEST_F(CameraTest, TheControlPipeIsRefusedUnlessOnlyTheUserCanWriteIt) {
    struct Restore {
        ~Restore() {
            qunsetenv("RAVO_VIRTUAL_CAMERA");
            ravo::app::applyCommandLine({QStringLiteral("ravo-viewer")});
        }
    } restore;
    // What the program writes to standard error while `run` runs.
    auto standardError = [&](const std::function<void()>& run) {
        const QString file = home.filePath(QStringLiteral("stderr.txt"));
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int out = ::open(QFile::encodeName(file).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(out, 2);
        ::close(out);
        run();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    };
    const QByteArray fifo = QFile::encodeName(home.filePath(QStringLiteral("own-fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    struct Case {
        const char* name;
        std::function<void(const QByteArray&)> make;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"missing: made", [](const QByteArray&) {}, ""},
        {"regular file",
         [](const QByteArray& p) {
             QFile f(QFile::decodeName(p));
             f.open(QIODevice::WriteOnly);
         },
         "not a named pipe"},
        {"pipe others may write",
         [](const QByteArray& p) { ::mkfifo(p.constData(), 0600), ::chmod(p.constData(), 0666); },
         "other users may write"},
        {"symbolic link to an own pipe",
         [&](const QByteArray& p) { ::symlink(fifo.constData(), p.constData()); }, "symbolic link"},
        {"pipe of another user",
         [](const QByteArray& p) {
             ::mkfifo(p.constData(), 0600), ::chown(p.constData(), 65534, 65534);
         },
         "another user"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "pipe of another user" && ::geteuid() != 0) continue;
        const QString path = home.filePath(QStringLiteral("control%1").arg(++n));
        c.make(QFile::encodeName(path));
        ravo::app::applyCommandLine(
            {QStringLiteral("ravo-viewer"), QStringLiteral("--virtual-camera-control=") + path});
        const QString said = standardError([&] { createWindows(); });
        auto* control = MainForm->findChild<ravo::media::VirtualCameraControl*>();
        ASSERT_TRUE(control);
        EXPECT_EQ(VirtualCamera::plugged().size(), 1u);  // the program runs on
        if (*c.reason == 0) {
            EXPECT_TRUE(control->isOpen());
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else {
            EXPECT_FALSE(control->isOpen());
            EXPECT_TRUE(said.contains(path) && said.contains(QLatin1String(c.reason)))
                << said.toStdString();
            EXPECT_TRUE(control->findChildren<QSocketNotifier*>().isEmpty());
        }
        ravo::app::destroyWindows();
        VirtualCamera::unplugAll();
    }
}
