// The camera controller on its own, without the main window: real widgets and the
// virtual camera, and a seams stand-in that records the calls the camera makes into
// the rest of the program.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/VirtualCamera.h"
#include "platform/vcl/Components.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::waitFor;

// Records every call; answers as a window with no other subsystem at work would.
struct RecordingSeams final : CameraWindowSeams,
                              CameraStillSeams,
                              CameraListSeams,
                              CameraEditorSeams,
                              CameraToolsSeams,
                              CameraMeasureSeams,
                              CameraCalibrationSeams,
                              CameraHeadSeams {
    // Every recorded call in order, as text such as "glyph connect.bmp" or "showList 2"; tests
    // compare the whole sequence, so order matters.
    std::vector<std::string> calls;
    // Backs connectBusy and setConnectBusy; a test sets it to true to stand for a connection
    // already in progress.
    bool busy = false;
    QWidget* parent = nullptr;
    // True when the call appears anywhere in the record, whatever its position.
    bool has(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    QWidget* dialogParent() override { return parent; }
    void closeWindow() override { calls.push_back("closeWindow"); }
    void trimProcessMemory() override {}
    // Only the file name is kept, so a test can tell which glyph a button was given.
    void setButtonGlyph(TTntBitBtn*, const char* file) override {
        calls.push_back(std::string("glyph ") + file);
    }
    bool connectBusy() override { return busy; }
    void setConnectBusy(bool b) override { busy = b; }
    // Both bars go at y 364, just below the camera view, which the fixture places at y 64 with
    // height 300 (64 + 300 = 364).
    QPoint modeBarPlace() override { return {0, 364}; }
    QPoint devCtrlBarPlace() override { return {0, 364}; }
    void followCaptureSizeIfChosen() override {}
    void showCaptureOutsideNormalSize() override {}
    void saveSettings() override {}
    // Every save answer is false and nothing touches the disk, as for a window with no still to
    // store.
    bool saveStill() override { return false; }
    bool saveStill(ravo::Image24, const ravo::EncodedJpeg*, const ravo::ReducedPicture*) override {
        return false;
    }
    bool saveShownStill(const ravo::EncodedJpeg*, const ravo::ReducedPicture*) override {
        return false;
    }
    bool mayReplaceStillByCapture() override { return true; }
    bool stillEditedForCapture() override { return false; }
    bool saveCaptureAside(ravo::Image24, const QImage&, const ravo::EncodedJpeg*,
                          const ravo::ReducedPicture*) override {
        return false;
    }
    bool saveStillWithScaleAside() override { return false; }
    QString photoNumber(int) override { return QStringLiteral("0001"); }
    void markVideoSaved(const QString& path) override {
        calls.push_back("markVideoSaved " + path.toStdString());
    }
    void showList(int tab) override { calls.push_back("showList " + std::to_string(tab)); }
    void refreshList(int tab) override { calls.push_back("refreshList " + std::to_string(tab)); }
    void restartUndoRing() override {}
    void resetFilterButtons() override {}
    void stillInNoFile() override {}
    bool tellTimedCaptureFailure() override { return true; }
    bool saveStillWithScale() override { return false; }
    void measureCameraConnected() override { calls.push_back("measureCameraConnected"); }
    void measureCameraDisconnected() override { calls.push_back("measureCameraDisconnected"); }
    void reloadScalesAfterIdentify() override { calls.push_back("reloadScales"); }
    void drawModeReapply() override {}
    void endOverlap() override { calls.push_back("endOverlap"); }
    void releaseFrameForFormatChange() override {}
    void leaveDrawMode(int) override {}
    void disableFigureDrawing() override {}
    bool calibrating() override { return false; }
    QString calibrationDevicePath() override { return {}; }
    void closeCalibrationIfStillCalibrating() override {}
    void stopHeadPoll() override { calls.push_back("stopHeadPoll"); }
    void headRemoteClick() override {}
    void headResetInterface() override {}
    void headIdentifyQZ31() override { calls.push_back("identifyQZ31"); }
    void headAfterConnect() override { calls.push_back("headAfterConnect"); }
    void headHandBack() override {}
    // Records which model flags were set, "-" standing for a false flag: a QZ32 head gives
    // "headKind 32-", neither flag gives "headKind --".
    void setHeadKind(bool qz32, bool qz33) override {
        calls.push_back(std::string("headKind ") + (qz32 ? "32" : "-") + (qz33 ? "33" : "-"));
    }
    // The same object serves all eight seams the struct derives from.
    CameraCollaborators all() { return {*this, *this, *this, *this, *this, *this, *this, *this}; }
};

// The controller is tested without the main window: SetUp builds only the widgets it is given, all
// under one host widget, so resetting the host deletes them.
class CameraControllerTest : public ravo::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(806, 600);
        seams.parent = host.get();
        // The controller gets its seams first; WireCameraSignals runs only after every widget
        // below has been put into ui.
        camera = std::make_unique<CameraController>(seams.all());
        CameraWidgets& w = camera->ui;
        w.MainCameraView = new TVideoCameraDS(host.get());
        w.MainCameraView->SetHandle(host.get());
        w.MainCameraView->setGeometry(0, 64, 400, 300);
        w.LogoPanel = new TPanel(host.get());
        w.DeviceInfo_Lab = new TTntLabel(w.LogoPanel);
        w.Connect_Btn = new TTntBitBtn(host.get());
        w.RecordVideo_Btn = new TTntBitBtn(host.get());
        w.PlayVideo_Btn = new TTntBitBtn(host.get());
        w.DevicesMenu = new QMenu(host.get());
        w.DevicesEnum = new TTntMenuItem(host.get());
        w.ChangeModeTB_Draw = new TTntToolButton(host.get());
        w.ChangeModeTB_DeviceCtrl = new TTntToolButton(host.get());
        camera->WireCameraSignals();
        // Recordings with automatic names go under home/Video, which the recording test checks by
        // the clip's path prefix.
        ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    }
    // A connection left open is closed through the button before the controller goes, and the
    // controller is reset before the host so it never outlives the widgets it uses.
    void TearDown() override {
        if (Globals.CameraConnected) camera->Connect_BtnClick();
        camera.reset();
        host.reset();
        WindowTest::TearDown();
    }
    // The device search the device notice runs, then the connect button.
    void plugAndConnect() {
        // plug alone does not make the device present; WMDeviceChange runs the device search that
        // a device notice would.
        VirtualCamera::plug();
        camera->WMDeviceChange();
        ASSERT_TRUE(Globals.DevicePresent);
        camera->Connect_BtnClick();
    }

    // Declared before host and camera so it is destroyed after them; the controller keeps
    // references to these seams.
    RecordingSeams seams;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CameraController> camera;
};

// A connect reads the head model from the bridge's product string and tells the head,
// then the head's steps after a connect and the measuring layers run; the disconnect
// undoes it in its own order and leaves no busy mark.
TEST_F(CameraControllerTest, ConnectTellsTheHeadItsModelAndDisconnectUndoesIt) {
    // headCalls are the calls expected between measureCameraConnected and headAfterConnect for
    // that product string.
    struct Row {
        const char* product;
        std::vector<std::string> headCalls;  // between the connect and the steps after it
    };
    // QZ32 and QZ33 set the matching model flag, QZ31 is identified and its scales reloaded, and
    // any other product makes no head call.
    const Row rows[] = {
        {"QZ32", {"headKind 32-"}},
        {"QZ33", {"headKind -33"}},
        {"QZ31", {"identifyQZ31", "reloadScales"}},
        {"Plain", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.product);
        // Each row gets a new bridge with its own product string, replacing the previous one.
        bridge = std::make_shared<ravo::bridge::SimulatedBridge>(r.product);
        ravo::bridge::setBridgeLibrary(bridge);
        seams.calls.clear();
        plugAndConnect();
        ASSERT_TRUE(Globals.CameraConnected);
        // For the QZ31 row this gives measureCameraConnected, identifyQZ31, reloadScales,
        // headAfterConnect, glyph disconnect.bmp.
        std::vector<std::string> expected{"measureCameraConnected"};
        expected.insert(expected.end(), r.headCalls.begin(), r.headCalls.end());
        expected.insert(expected.end(), {"headAfterConnect", "glyph disconnect.bmp"});
        EXPECT_EQ(seams.calls, expected);
        EXPECT_EQ(camera->ui.Connect_Btn->toolTip(), ravo::lang::hintText("DisConnect_Btn"));
        EXPECT_TRUE(camera->ui.LogoPanel->isHidden());
        EXPECT_TRUE(camera->ui.ChangeModeTB_DeviceCtrl->isEnabled());

        seams.calls.clear();
        camera->Connect_BtnClick();
        EXPECT_FALSE(Globals.CameraConnected);
        // The disconnect stops the head poll first and clears both model flags last.
        EXPECT_EQ(seams.calls,
                  (std::vector<std::string>{"stopHeadPoll", "endOverlap", "glyph connect.bmp",
                                            "measureCameraDisconnected", "headKind --"}));
        EXPECT_FALSE(seams.busy);
        EXPECT_FALSE(camera->ui.LogoPanel->isHidden());
        // Unplugging and running the device notice leaves no camera, so the next row starts from
        // the same state after its own plug.
        VirtualCamera::unplugAll();
        camera->WMDeviceChange();
    }
}

// While the connection is busy a second press does nothing.
TEST_F(CameraControllerTest, APressWhileTheConnectionIsBusyIsIgnored) {
    VirtualCamera::plug();
    camera->WMDeviceChange();
    // With the busy mark set, the press returns at once: no connection and not a single seam call.
    seams.busy = true;
    camera->Connect_BtnClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_TRUE(seams.calls.empty());
}

// Recording with automatic names: the clip goes to the AVI list folder, the list marks and
// shows it; the stop finishes the file. A disconnect during a recording stops it first.
TEST_F(CameraControllerTest, RecordingWritesTheClipAndADisconnectStopsItFirst) {
    // With auto-save on, the recording takes an automatic name in the AVI list folder and no file
    // dialog is needed.
    setGlobal(Globals.AutoSaveEnabled, true);
    plugAndConnect();
    ASSERT_TRUE(Globals.CameraConnected);
    // More than two frames shows the capture pipeline is running before recording starts.
    ASSERT_TRUE(waitFor([&] { return camera->ui.MainCameraView->FilterGraph->frameNumber() > 2; }));

    seams.calls.clear();
    camera->RecordVideoCom();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = camera->SaveDialog1FileName;
    EXPECT_TRUE(clip.startsWith(home.filePath(QStringLiteral("Video")))) << clip.toStdString();
    EXPECT_TRUE(seams.has("markVideoSaved " + clip.toStdString()));
    EXPECT_TRUE(seams.has("showList 2"));
    EXPECT_EQ(camera->ui.RecordVideo_Btn->toolTip(), ravo::lang::hintText("RecordStopVideo_Btn"));
    // At least five recorded frames before the disconnect, so the finished clip has a nonzero
    // size.
    ASSERT_TRUE(
        waitFor([&] { return camera->ui.MainCameraView->FilterGraph->recordedFrames() >= 5; }));

    seams.calls.clear();
    camera->Connect_BtnClick();  // disconnects
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_FALSE(Globals.CameraConnected);
    // The recording stopped before the disconnect's own steps.
    ASSERT_GE(seams.calls.size(), 2u);
    // The recording's own stop steps (the record glyph, then marking the clip saved) come first in
    // the record, before any step of the disconnect.
    EXPECT_EQ(seams.calls[0], "glyph videorecord.bmp");
    EXPECT_EQ(seams.calls[1], "markVideoSaved " + clip.toStdString());
    EXPECT_TRUE(QFileInfo(clip).size() > 0);
}

// A camera unplugged while connected: the device notice disconnects and tells the user
// no device is found.
TEST_F(CameraControllerTest, UnplugDuringAConnectionDisconnects) {
    // The controller sees the unplug only through the device notice; it disconnects, clears
    // DevicePresent and shows the "Device not found" label text.
    plugAndConnect();
    ASSERT_TRUE(Globals.CameraConnected);
    VirtualCamera::unplugAll();
    camera->WMDeviceChange();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(Globals.DevicePresent);
    EXPECT_EQ(camera->ui.DeviceInfo_Lab->text(),
              ravo::lang::labelText("DeviceNotToFound_Lab", "Device not found"));
    EXPECT_TRUE(seams.has("measureCameraDisconnected"));
}

}  // namespace
