// The real camera's path against emulated devices: udev enumeration and the
// supported-camera test, hot-plug notices reaching the main window, the still button's
// evdev node, V4L2 formats and controls, and the v4l2src capture pipeline.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>

#include "EmulatedCamera.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/devices/DeviceMonitor.h"
#include "platform/media/Media.h"
#include "platform/media/StillButton.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/Wait.h"

using ravo::lang::labelText;
using ravo::lang::messageText;
using ravo::realcamera::EmulatedCamera;
using ravo::test::waitFor;
namespace media = ravo::media;

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kCameraPath = QStringLiteral("usb#vid_eb1a&pid_5061#MS20260001#/dev/video0");

class RealCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest starts this executable under umockdev-wrapper; without it the emulated
        // devices cannot be seen, and a silent skip would hide the real camera's path.
        ASSERT_TRUE(EmulatedCamera::available()) << "run under umockdev-wrapper";
        ASSERT_TRUE(home.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        ASSERT_TRUE(media::initialize());
        ravo::log::clear();
        script().reset();
        script().enable(true);
        ravo::bridge::setBridgeLibrary(std::make_shared<ravo::bridge::SimulatedBridge>("QZ32"));
        bed = std::make_unique<EmulatedCamera>();
    }
    void TearDown() override {
        if (MainForm) ravo::app::destroyWindows();
        media::VirtualCamera::unplugAll();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
        bed.reset();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    static QStringList deviceItems() {
        QStringList out;
        for (QAction* a : MainForm->DevicesMenu->actions())
            out << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return out;
    }
    static bool asked(const QString& text) {
        for (const auto& q : script().asked())
            if (q.text == text) return true;
        return false;
    }

    QTemporaryDir home;
    std::unique_ptr<EmulatedCamera> bed;
};

TEST_F(RealCameraTest, OnlyTheSupportedCamerasCaptureNodeIsOffered) {
    bed->plugSupported();
    const std::vector<media::DeviceInfo> all = media::listDevices();
    // The metadata node of the microscope is no capture device; the webcam is one.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].devicePath, kCameraPath);
    EXPECT_EQ(all[0].node, QStringLiteral("/dev/video0"));
    EXPECT_EQ(all[0].friendlyName, QStringLiteral("USB Microscope"));
    EXPECT_EQ(all[0].buttonNode, QString::fromLatin1(EmulatedCamera::kButtonNode));
    EXPECT_EQ(all[1].devicePath, QStringLiteral("usb#vid_046d&pid_0825#WC0001#/dev/video2"));
    EXPECT_TRUE(all[1].buttonNode.isEmpty());

    // The supported-camera test leaves the webcam out of the Devices menu.
    ravo::app::createWindows();
    EXPECT_TRUE(Globals.DevicePresent);
    EXPECT_EQ(deviceItems(), QStringList{QStringLiteral("USB Microscope # 0 *")});
    EXPECT_EQ(MainForm->MainCameraView->DevicePath, kCameraPath);
    EXPECT_TRUE(MainForm->DevicesEnum->isEnabled());
}

TEST_F(RealCameraTest, PlugAndUnplugNoticesReachTheMainWindowOncePerBurst) {
    ravo::app::createWindows();
    ASSERT_TRUE(MainForm->Camera().DeviceNotify->watchingSystem());
    EXPECT_FALSE(Globals.DevicePresent);
    EXPECT_TRUE(deviceItems().isEmpty());
    int notices = 0;
    QObject::connect(MainForm->Camera().DeviceNotify, &ravo::devices::DeviceMonitor::devicesChanged,
                     [&] { ++notices; });

    // Seven add events (USB device, two interfaces, two video nodes, input, event) give one
    // notice, and the menu lists the camera.
    bed->plugSupported();
    ASSERT_TRUE(waitFor([&] { return deviceItems().size() == 1; }));
    waitFor([] { return false; }, 400);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(Globals.DevicePresent);
    EXPECT_EQ(MainForm->DeviceInfo_Lab->text(), labelText("DeviceToFound_Lab", "Device found"));

    bed->unplugSupported();
    ASSERT_TRUE(waitFor([&] { return deviceItems().isEmpty(); }));
    waitFor([] { return false; }, 400);
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(Globals.DevicePresent);
    EXPECT_EQ(MainForm->DeviceInfo_Lab->text(),
              labelText("DeviceNotToFound_Lab", "Device not found"));
    EXPECT_FALSE(MainForm->DevicesEnum->isEnabled());
}

TEST_F(RealCameraTest, StillButtonPressRaisesOneTriggerPerPress) {
    bed->plugSupported();
    const std::optional<media::DeviceInfo> cam = media::findDevice(kCameraPath);
    ASSERT_TRUE(cam);
    media::StillButton button;
    ASSERT_TRUE(button.open(cam->buttonNode));
    int presses = 0;
    QObject::connect(&button, &media::StillButton::pressed, [&] { ++presses; });

    // Each press comes with an auto-repeat and a release: one trigger each time.
    bed->pressStillButton();
    ASSERT_TRUE(waitFor([&] { return presses >= 1; }));
    bed->pressStillButton();
    ASSERT_TRUE(waitFor([&] { return presses >= 2; }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(presses, 2);
}

TEST_F(RealCameraTest, FormatsAndCurrentFormatAsTheDriverListsThem) {
    bed->plugSupported();
    const std::vector<media::VideoFormat> formats = media::deviceFormats(kCameraPath);
    QStringList listed;
    for (const media::VideoFormat& f : formats) {
        QString rates;
        for (const auto& r : f.rates) rates += QStringLiteral(" %1/%2").arg(r.num).arg(r.den);
        listed << f.describe() + rates;
    }
    EXPECT_EQ(listed,
              (QStringList{"MJPG 1600x1200 30/1 15/1", "MJPG 1280x1024 30/1", "MJPG 640x480 30/1",
                           "YUY2 640x480 30/1", "YUY2 1600x1200 5/1"}));
    const std::optional<media::VideoFormat> current = media::currentFormat(kCameraPath);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->describe(), QStringLiteral("YUY2 640x480"));
    ASSERT_EQ(current->rates.size(), 1u);
    EXPECT_EQ(current->rates[0].num, 30);

    EXPECT_TRUE(media::deviceOffers(kCameraPath, {QStringLiteral("MJPG"), 1280, 1024, {}}));
    EXPECT_FALSE(media::deviceOffers(kCameraPath, {QStringLiteral("YUY2"), 1280, 1024, {}}));
    EXPECT_FALSE(media::deviceOffers(kCameraPath, {QStringLiteral("H264"), 1600, 1200, {}}));
}

TEST_F(RealCameraTest, ControlsWithTheirAutomaticModes) {
    bed->plugSupported();
    const std::vector<media::ControlInfo> controls = media::deviceControls(kCameraPath);
    // Class entries are not controls, and automatic exposure folds into exposure.
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].id, media::ControlId::Brightness);
    EXPECT_EQ(controls[0].minimum, -64);
    EXPECT_EQ(controls[0].maximum, 64);
    EXPECT_FALSE(controls[0].hasAuto);
    EXPECT_EQ(controls[1].id, media::ControlId::Contrast);
    EXPECT_EQ(controls[1].value, 32);
    const media::ControlInfo& exposure = controls[2];
    EXPECT_EQ(exposure.id, media::ControlId::Exposure);
    EXPECT_TRUE(exposure.hasAuto);
    EXPECT_TRUE(exposure.automatic);
    EXPECT_TRUE(exposure.readOnly);  // inactive while the camera chooses it
    EXPECT_EQ(exposure.value, 250);

    ASSERT_TRUE(media::setControlValue(kCameraPath, media::ControlId::Brightness, -10));
    EXPECT_EQ(bed->control(V4L2_CID_BRIGHTNESS), -10);

    // A manual exposure time switches automatic exposure off first (the driver refuses the
    // time otherwise), and the control then reads back as manual and active.
    ASSERT_TRUE(media::setControlValue(kCameraPath, media::ControlId::Exposure, 500));
    EXPECT_EQ(bed->control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(bed->control(V4L2_CID_EXPOSURE_ABSOLUTE), 500);
    std::optional<media::ControlInfo> now =
        media::deviceControl(kCameraPath, media::ControlId::Exposure);
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->automatic);
    EXPECT_FALSE(now->readOnly);
    EXPECT_EQ(now->value, 500);

    // Back to automatic: the camera's own automatic mode (aperture priority), time kept.
    ASSERT_TRUE(media::setControlAuto(kCameraPath, media::ControlId::Exposure, true));
    EXPECT_EQ(bed->control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);
    EXPECT_EQ(bed->control(V4L2_CID_EXPOSURE_ABSOLUTE), 500);
    EXPECT_FALSE(media::setControlAuto(kCameraPath, media::ControlId::Contrast, true));
}

TEST_F(RealCameraTest, ACameraThatVanishesBetweenTwoCallsGivesNoHalfLists) {
    bed->plugSupported();
    // Gone after a few calls, in the middle of each walk.
    bed->vanishAfter(4);
    EXPECT_TRUE(media::deviceFormats(kCameraPath).empty());
    bed->plugSupported();
    bed->vanishAfter(-1);
    ASSERT_FALSE(media::deviceControls(kCameraPath).empty());
    bed->vanishAfter(3);
    EXPECT_TRUE(media::deviceControls(kCameraPath).empty());
    bed->vanishAfter(0);
    EXPECT_FALSE(media::setControlValue(kCameraPath, media::ControlId::Brightness, 5));
    EXPECT_FALSE(media::currentFormat(kCameraPath));
}

TEST_F(RealCameraTest, PipelineReadsTheDeviceNodeInTheAskedFormat) {
    bed->plugSupported();
    media::CapturePipeline pipe;
    media::PreviewOptions options;
    options.mjpg1600 = true;
    options.firstFrameTimeoutMs = 3000;
    // The emulated camera is held by another program: streaming is refused.
    EXPECT_FALSE(pipe.open(kCameraPath, options));
    EXPECT_EQ(pipe.lastError(), media::MediaError::Start);
    EXPECT_FALSE(pipe.lastErrorText().isEmpty());
    EXPECT_FALSE(pipe.isOpen());
    const media::SourceDescription source = pipe.lastSource();
    EXPECT_EQ(source.element, QStringLiteral("v4l2src"));
    EXPECT_EQ(source.device, QStringLiteral("/dev/video0"));
    EXPECT_EQ(source.caps, QStringLiteral("image/jpeg, width=(int)1600, height=(int)1200, "
                                          "framerate=(fraction)30/1"));

    // 640 x 480 in the camera's current pixel format, at the first rate it lists. The
    // attempt above left the driver at MJPG, as a real driver keeps the last format set.
    ASSERT_EQ(media::currentFormat(kCameraPath)->fourcc, QStringLiteral("MJPG"));
    options.mjpg1600 = false;
    EXPECT_FALSE(pipe.open(kCameraPath, options));
    EXPECT_EQ(pipe.lastSource().caps, QStringLiteral("image/jpeg, width=(int)640, "
                                                     "height=(int)480, framerate=(fraction)30/1"));

    // A format the camera does not list is refused before anything is built.
    ravo::log::clear();
    media::PreviewOptions refused;
    refused.format = media::VideoFormat{QStringLiteral("YUY2"), 1280, 1024, {}};
    EXPECT_FALSE(pipe.open(kCameraPath, refused));
    EXPECT_EQ(pipe.lastError(), media::MediaError::SetFormat);
    EXPECT_TRUE(ravo::log::contains("SetFormat Error"));
}

TEST_F(RealCameraTest, ACameraThatFailsToStartLeavesTheProgramUsable) {
    bed->plugSupported();
    ravo::app::createWindows();
    ASSERT_EQ(MainForm->MainCameraView->DevicePath, kCameraPath);
    MainForm->Connect_BtnClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_TRUE(ravo::log::contains("Connect Error"));
    EXPECT_TRUE(asked(messageText("ConnectFailed_MsgBox")));
    EXPECT_FALSE(MainForm->LogoPanel->isHidden());
    EXPECT_FALSE(MainForm->ConnectBusy);

    // Another camera works at once: the virtual one, chosen from the menu.
    media::VirtualCamera::plug();
    ASSERT_TRUE(waitFor([&] { return deviceItems().size() == 2; }));
    MainForm->SubDevicesClick(MainForm->DevicesMenu->actions().at(1));
    EXPECT_TRUE(Globals.CameraConnected);

    // The microscope leaves: the menu follows, and since the set of cameras changed under
    // the running connection, that connection is closed as for any camera.
    bed->unplugSupported();
    ASSERT_TRUE(waitFor([&] { return deviceItems().size() == 1; }));
    EXPECT_TRUE(Globals.DevicePresent);
    EXPECT_FALSE(Globals.CameraConnected);
}

}  // namespace
