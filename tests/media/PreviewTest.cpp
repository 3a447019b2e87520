// The live pipeline on the virtual camera: frames, formats, flips, controls, the still
// button, refused formats and a camera that vanishes while streaming.
#include <atomic>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/media/VirtualCameraImpl.h"

namespace ravo::media::test {
namespace {

// Each of the three colours has one channel at full and the other two at zero, so a pixel matches
// at most one of them under `near`.
constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Compares each channel on its own by absolute difference. With the default tolerance of 40, a
// channel at 220 still matches 255 (difference 35), but one at 210 does not (difference 45).
bool near(Colour a, Colour b, int tol = 40) {
    return std::abs(colourRed(a) - colourRed(b)) <= tol &&
           std::abs(colourGreen(a) - colourGreen(b)) <= tol &&
           std::abs(colourBlue(a) - colourBlue(b)) <= tol;
}

// Quarter colours of the virtual picture under each VideoFlipMode: top-left, top-right,
// bottom-left.
struct FlipQuarters {
    // The VideoFlipMode value passed to `grab`. It is also printed when an expectation fails.
    int flip;
    Colour tl, tr, bl;
};
// By this table, 3 is the unflipped picture: red, green and blue at top-left, top-right and
// bottom-left, and grey at bottom-right. Mode 0 swaps left and right, 2 swaps top and bottom, and
// 1 does both.
constexpr FlipQuarters kFlipQuarters[] = {{3, kRed, kGreen, kBlue},
                                          {0, kGreen, kRed, 0x808080},
                                          {1, 0x808080, kBlue, kGreen},
                                          {2, kBlue, 0x808080, kRed}};

// The middles of the top-left, top-right and bottom-left quarters of img carry the colours q
// names.
void expectQuarters(const Image24& img, const FlipQuarters& q) {
    // Samples one eighth in from each edge. For 640x480 that is x 80 and 560 and y 60 and 420,
    // which keeps them well inside each quarter.
    const int left = img.width() / 8, right = img.width() * 7 / 8;
    const int top = img.height() / 8, bottom = img.height() * 7 / 8;
    EXPECT_TRUE(near(img.pixel(left, top), q.tl)) << "flip " << q.flip;
    EXPECT_TRUE(near(img.pixel(right, top), q.tr)) << "flip " << q.flip;
    EXPECT_TRUE(near(img.pixel(left, bottom), q.bl)) << "flip " << q.flip;
}

using PreviewTest = MediaTest;

TEST_F(PreviewTest, VirtualCameraIsListedWithSupportedDevicePathUntilUnplugged) {
    // Vendor and product ids come out as four lowercase hex digits, so 0xEB1A becomes eb1a. Serial
    // and node follow, each after a '#'.
    EXPECT_EQ(makeDevicePath(0xEB1A, 0x5061, "SN01", "/dev/video2"),
              "usb#vid_eb1a&pid_5061#SN01#/dev/video2");
    VirtualCamera cam = VirtualCamera::plug();
    const std::vector<DeviceInfo> devices = listDevices();
    auto it = std::find_if(devices.begin(), devices.end(),
                           [&](const DeviceInfo& d) { return d.devicePath == cam.devicePath(); });
    // ASSERT ends the test here, so the `it->` reads below never reach `end()`.
    ASSERT_NE(it, devices.end());
    EXPECT_TRUE(it->devicePath.startsWith("usb#vid_eb1a&pid_5061#"))
        << it->devicePath.toStdString();
    // The node is the last part of the path, after the final '#'.
    EXPECT_TRUE(it->devicePath.endsWith("#" + it->node));
    EXPECT_EQ(it->vendorId, 0xEB1A);
    EXPECT_EQ(it->productId, 0x5061);
    EXPECT_TRUE(it->isVirtual);
    EXPECT_FALSE(it->friendlyName.isEmpty());
    // Found again by its path in any letter case.
    EXPECT_TRUE(findDevice(cam.devicePath().toUpper()).has_value());

    cam.unplug();
    // Once unplugged, the path leads nowhere: no device is found and no formats are listed.
    EXPECT_FALSE(findDevice(cam.devicePath()).has_value());
    EXPECT_TRUE(deviceFormats(cam.devicePath()).empty());
}

TEST_F(PreviewTest, VirtualCameraOffersFormatsAndControlsWithRangesAndAutoMode) {
    VirtualCamera cam = VirtualCamera::plug();
    const QString path = cam.devicePath();
    // The frame-rate list is left empty here, and only fourcc and size are checked. MJPG is
    // offered at 1600x1200 but not at 1024x768.
    EXPECT_TRUE(deviceOffers(path, {"YUY2", 640, 480, {}}));
    EXPECT_TRUE(deviceOffers(path, {"MJPG", 1600, 1200, {}}));
    EXPECT_FALSE(deviceOffers(path, {"MJPG", 1024, 768, {}}));
    ASSERT_TRUE(currentFormat(path).has_value());

    auto exposure = deviceControl(path, ControlId::Exposure);
    ASSERT_TRUE(exposure.has_value());
    EXPECT_TRUE(exposure->hasAuto);
    EXPECT_TRUE(exposure->automatic);
    EXPECT_LT(exposure->minimum, exposure->maximum);
    // A manual value switches automatic off; a value outside the range is refused.
    EXPECT_TRUE(setControlValue(path, ControlId::Exposure, exposure->minimum + 1));
    EXPECT_FALSE(deviceControl(path, ControlId::Exposure)->automatic);
    EXPECT_EQ(deviceControl(path, ControlId::Exposure)->value, exposure->minimum + 1);
    // One past the maximum is refused. Exposure stays at its last accepted value and stays manual
    // until the next line.
    EXPECT_FALSE(setControlValue(path, ControlId::Exposure, exposure->maximum + 1));
    EXPECT_TRUE(setControlAuto(path, ControlId::Exposure, true));
    EXPECT_TRUE(deviceControl(path, ControlId::Exposure)->automatic);

    auto brightness = deviceControl(path, ControlId::Brightness);
    ASSERT_TRUE(brightness.has_value());
    EXPECT_FALSE(brightness->hasAuto);
    // A control without an auto mode refuses the request to switch auto on.
    EXPECT_FALSE(setControlAuto(path, ControlId::Brightness, true));
    ASSERT_TRUE(deviceControl(path, ControlId::Contrast).has_value());

    // A spec with exposure turned off. The camera then reports no Exposure control at all, rather
    // than one without an auto mode.
    VirtualCameraSpec noExposure;
    noExposure.hasExposure = false;
    VirtualCamera plain = VirtualCamera::plug(noExposure);
    EXPECT_FALSE(deviceControl(plain.devicePath(), ControlId::Exposure).has_value());
}

TEST_F(PreviewTest, YuyPreviewDeliversNumberedFramesAndFlipsTellCornersApart) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    int notices = 0;
    QObject::connect(&pipe, &CapturePipeline::frameReady, [&] { ++notices; });
    ASSERT_TRUE(pipe.open(cam.devicePath())) << pipe.lastErrorText().toStdString();
    EXPECT_EQ(pipe.format().fourcc, "YUY2");
    EXPECT_EQ(pipe.format().width, 640);
    EXPECT_EQ(pipe.format().height, 480);
    EXPECT_FALSE(pipe.format().isWide());

    // Waits for both five frames and two notices, so that the coalesced signal has been seen
    // firing more than once.
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 5 && notices >= 2; }));
    FramePtr a = pipe.latestFrame();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 640);
    // The stride is at least four bytes per pixel across the width: 640 * 4 = 2560.
    EXPECT_GE(a->stride(), 640 * 4);
    const int na = readFrameNumber(*a);
    ASSERT_GE(na, 0);
    // Waits three frames past the held one, so the latest frame is certainly a newer buffer.
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= a->number() + 3; }));
    const int nb = readFrameNumber(*pipe.latestFrame());
    EXPECT_GT(nb, na);
    // The old frame stays intact while held.
    EXPECT_EQ(readFrameNumber(*a), na);
    // Notices are coalesced: never more than frames.
    EXPECT_LE(notices, int(pipe.frameNumber()));

    // Quarter colours of each VideoFlipMode.
    for (const FlipQuarters& r : kFlipQuarters) {
        Image24 img;
        ASSERT_TRUE(pipe.grab(img, r.flip));
        ASSERT_EQ(img.width(), 640);
        ASSERT_EQ(img.height(), 480);
        expectQuarters(img, r);
        // Only the unflipped picture carries a readable number (mirrors break the bar).
        if (r.flip == 3) {
            // `readFrameNumber` gives -1 when the number bar cannot be read. Only the unflipped
            // grab must carry one, and the left-right mirror must not.
            EXPECT_GE(readFrameNumber(img), 0);
        } else if (r.flip == 0) {
            EXPECT_EQ(readFrameNumber(img), -1);
        }
    }

    // After close, no frame is held and `grab` fails instead of returning stale pixels.
    pipe.close();
    EXPECT_FALSE(pipe.isOpen());
    EXPECT_FALSE(pipe.latestFrame());
    Image24 none;
    EXPECT_FALSE(pipe.grab(none));
}

TEST_F(PreviewTest, MjpgOptionOpensSixteenHundredByTwelveHundred) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    PreviewOptions o;
    o.mjpg1600 = true;
    ASSERT_TRUE(pipe.open(cam.devicePath(), o)) << pipe.lastErrorText().toStdString();
    EXPECT_EQ(pipe.format().fourcc, "MJPG");
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 3; }));
    FramePtr f = pipe.latestFrame();
    EXPECT_EQ(f->width(), 1600);
    EXPECT_EQ(f->height(), 1200);
    const int n = readFrameNumber(*f);
    EXPECT_GE(n, 0);
    // MJPG pictures repeat after `mjpgCycle` frames, so the number read from the picture stays
    // below it.
    EXPECT_LT(n, VirtualCamera::mjpgCycle);
    EXPECT_TRUE(near(f->pixel(100, 100), kRed));
}

// An MJPG camera's frames are decoded at the size the view paints; what the user keeps
// (a grab, the still button's frame, latestFrame) is the camera's full picture.
TEST_F(PreviewTest, MjpgPreviewIsDecodedAtTheViewSizeAndGrabsAtFullSize) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    PreviewOptions o;
    o.mjpg1600 = true;
    pipe.setPreviewSize(400, 300);
    ASSERT_TRUE(pipe.open(cam.devicePath(), o)) << pipe.lastErrorText().toStdString();
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 3; }));
    FramePtr shown = pipe.previewFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 400);
    EXPECT_EQ(shown->height(), 300);
    EXPECT_TRUE(near(shown->pixel(25, 25), kRed));
    FramePtr full = pipe.latestFrame();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 1600);
    EXPECT_EQ(full->height(), 1200);
    // The preview frame is decoded from a frame the full-size slot has already seen, so it never
    // runs ahead of it.
    EXPECT_GE(full->number(), shown->number());

    // A view of another shape: the smallest eighth that still covers it.
    pipe.setPreviewSize(806, 300);
    // Waits two frames past this mark, so the preview frame checked next was decoded at the new
    // view size.
    const std::uint64_t mark = pipe.frameNumber();
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= mark + 2; }));
    // Eighths of 1600x1200 step by 200x150. Four eighths give 800, which is 6 pixels short of 806,
    // so five eighths give 1000x750.
    EXPECT_EQ(pipe.previewFrame()->width(), 1000);
    EXPECT_EQ(pipe.previewFrame()->height(), 750);

    // Quarter colours of each VideoFlipMode in the full-size grab.
    for (const FlipQuarters& r : kFlipQuarters) {
        Image24 img;
        ASSERT_TRUE(pipe.grab(img, r.flip));
        ASSERT_EQ(img.width(), 1600);
        ASSERT_EQ(img.height(), 1200);
        expectQuarters(img, r);
        if (r.flip == 3) {
            EXPECT_GE(readFrameNumber(img), 0);
        }
    }

    // The still is kept at the camera's full size, not the preview size, and carries a readable
    // frame number.
    cam.pressStillButton();
    Image24 still;
    ASSERT_TRUE(pipe.grabStill(still));
    EXPECT_EQ(still.width(), 1600);
    EXPECT_EQ(still.height(), 1200);
    EXPECT_GE(readFrameNumber(still), 0);
}

// Textured frames weigh what a specimen's do, and every stream and connection streams the
// bytes encoded once in the process (a reconnect encodes nothing again).
TEST_F(PreviewTest, TexturedMjpgFramesAreEncodedOncePerProcess) {
    // The arguments after the frame number are brightness, contrast and exposure, in the order
    // that `levels` fills below, then the textured flag. Here the flat frame must stay under 80
    // KiB and the textured one must exceed 150 KiB.
    const auto flat = virtualMjpgFrame(1600, 1200, 5);
    const auto textured = virtualMjpgFrame(1600, 1200, 5, 0, 50, 1000, true);
    ASSERT_TRUE(flat && textured);
    EXPECT_GT(textured->size(), 150u * 1024);
    EXPECT_LT(flat->size(), 80u * 1024);
    // A frame number one full cycle later returns the very same buffer. Frames are stored by
    // picture, not by count.
    EXPECT_EQ(virtualMjpgFrame(1600, 1200, 5 + VirtualCamera::mjpgCycle, 0, 50, 1000, true).get(),
              textured.get());

    VirtualCameraSpec spec;
    spec.detailed = true;
    VirtualCamera cam = VirtualCamera::plug(spec);
    PreviewOptions o;
    o.mjpg1600 = true;
    // Two connections in turn. The second one must receive the stored bytes that the first
    // connection's frames were encoded into.
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        CapturePipeline pipe;
        ASSERT_TRUE(pipe.open(cam.devicePath(), o)) << pipe.lastErrorText().toStdString();
        ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 3; }));
        FramePtr f = pipe.latestFrame();
        ASSERT_TRUE(f);
        EXPECT_TRUE(near(f->pixel(100, 100), kRed));
        const int n = readFrameNumber(*f);
        ASSERT_GE(n, 0);
        int brightness = 0, contrast = 0, exposure = 0;
        std::uint64_t generation = 0;
        // Reads the camera's current levels, so the test asks the store for exactly the setting
        // the stream used.
        cam.impl()->levels(brightness, contrast, exposure, generation);
        const auto shown =
            virtualMjpgFrame(1600, 1200, std::uint64_t(n), brightness, contrast, exposure, true);
        ASSERT_TRUE(shown);
        // Held by the store, by this test and by the stream that sent it.
        EXPECT_GE(shown.use_count(), 3);
    }
}

// Streams with more settings than the store keeps, asking at once: each gets its frame,
// even when another setting pushed its entry out while it was being stored.
TEST_F(PreviewTest, EveryStreamGetsItsFrameWhileOtherSettingsEvictTheStore) {
    // Counts, from all threads, the frames that came back null. It is atomic because the eight
    // threads increment it at once.
    std::atomic<int> missing{0};
    std::vector<std::thread> streams;
    for (int t = 0; t < 8; ++t)
        streams.emplace_back([t, &missing] {
            // Each thread uses its own width (16 to 72) and brightness (0 to 7). That gives eight
            // settings at once, which is more than the store keeps, so entries keep pushing each
            // other out.
            for (std::uint64_t n = 0; n < 3000; ++n)
                if (!virtualMjpgFrame(16 + 8 * t, 16, n, t)) ++missing;
        });
    for (std::thread& s : streams) s.join();
    EXPECT_EQ(missing.load(), 0);
}

TEST_F(PreviewTest, ControlsChangeThePicture) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 2; }));
    // Reads the green channel at (400, 300) of the latest frame, which is the level a brightness
    // change should move.
    auto grey = [&] { return colourGreen(pipe.latestFrame()->pixel(400, 300)); };
    const int before = grey();
    ASSERT_TRUE(setControlValue(cam.devicePath(), ControlId::Brightness, 60));
    // The mark is taken after the change, so the three frames waited for were all made with the
    // new brightness.
    const std::uint64_t mark = pipe.frameNumber();
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= mark + 3; }));
    EXPECT_GT(grey(), before + 60);
}

TEST_F(PreviewTest, RefusedFormatLogsSetFormatErrorAndLeavesThePipelineUsable) {
    VirtualCameraSpec spec;
    // The spec replaces the default format list with YUY2 640x480 alone, so an MJPG request cannot
    // be met.
    spec.formats = {{"YUY2", 640, 480, {{30, 1}}}};
    VirtualCamera cam = VirtualCamera::plug(spec);
    CapturePipeline pipe;
    PreviewOptions mjpg;
    mjpg.mjpg1600 = true;
    EXPECT_FALSE(pipe.open(cam.devicePath(), mjpg));
    EXPECT_EQ(pipe.lastError(), MediaError::SetFormat);
    EXPECT_TRUE(log::contains("SetFormat Error"));
    EXPECT_FALSE(pipe.isOpen());

    // The failed open left nothing behind, and the default format opens on the same pipeline.
    ASSERT_TRUE(pipe.open(cam.devicePath())) << pipe.lastErrorText().toStdString();
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 1; }));

    // A driver that rejects the format change altogether.
    log::clear();
    // From now on the camera rejects every format change, so even the format it does offer fails
    // with the same error and log line.
    cam.setRefuseFormat(true);
    EXPECT_FALSE(pipe.open(cam.devicePath()));
    EXPECT_EQ(pipe.lastError(), MediaError::SetFormat);
    EXPECT_TRUE(log::contains("SetFormat Error"));

    // A well-formed path whose serial and node match no camera gives NoDevice, not SetFormat.
    EXPECT_FALSE(pipe.open("usb#vid_eb1a&pid_5061#gone#/dev/video99"));
    EXPECT_EQ(pipe.lastError(), MediaError::NoDevice);
}

TEST_F(PreviewTest, UnplugWhileStreamingReportsDeviceLost) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    QString lost;
    QObject::connect(&pipe, &CapturePipeline::deviceLost, [&](const QString& m) { lost = m; });
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 2; }));
    // Unplugging mid-stream emits `deviceLost` with a non-empty message. The loop waits on that
    // message, since the signal is the only sign.
    cam.unplug();
    ASSERT_TRUE(waitFor([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(pipe.lastError(), MediaError::DeviceLost);
    pipe.close();
    // After close, the gone camera cannot be reopened, and the error moves from DeviceLost to
    // NoDevice.
    EXPECT_FALSE(pipe.open(cam.devicePath()));
    EXPECT_EQ(pipe.lastError(), MediaError::NoDevice);
}

TEST_F(PreviewTest, StillButtonRaisesOneFlagAndKeepsTheFrame) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    int pressed = 0;
    QObject::connect(&pipe, &CapturePipeline::stillButtonPressed, [&] { ++pressed; });
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    EXPECT_TRUE(pipe.hasStillButton());
    ASSERT_TRUE(waitFor([&] { return pipe.frameNumber() >= 2; }));
    Image24 still;
    // With no press yet, there is no still to grab.
    EXPECT_FALSE(pipe.grabStill(still));
    // Two presses raise a single pending flag. `takeStillTrigger` clears it, so the second call
    // returns false.
    cam.pressStillButton();
    cam.pressStillButton();
    EXPECT_TRUE(pipe.stillTriggerPending());
    EXPECT_TRUE(pipe.takeStillTrigger());
    EXPECT_FALSE(pipe.takeStillTrigger());  // two presses, one snapshot
    ASSERT_TRUE(pipe.grabStill(still));
    EXPECT_EQ(still.width(), 640);
    EXPECT_GE(readFrameNumber(still), 0);
    // The signal itself fires once per press, even though the flag was raised only once.
    EXPECT_TRUE(waitFor([&] { return pressed == 2; }));

    // A camera without the button: the connect goes on, a restart logs the line.
    VirtualCameraSpec spec;
    spec.hasStillButton = false;
    VirtualCamera plain = VirtualCamera::plug(spec);
    PreviewOptions restart;
    restart.logMissingStillButton = true;
    // The same pipeline reopens on another camera. `logMissingStillButton` makes the missing
    // button a logged line instead of a failure.
    ASSERT_TRUE(pipe.open(plain.devicePath(), restart));
    EXPECT_FALSE(pipe.hasStillButton());
    EXPECT_TRUE(log::contains("Still Pin Not To Found!"));
    // A press on a camera without the button reaches nothing, so no trigger becomes pending.
    plain.pressStillButton();
    EXPECT_FALSE(pipe.stillTriggerPending());
}

TEST_F(PreviewTest, VirtualCameraRequestFromArgumentsOrEnvironment) {
    // The variable is cleared first so that the arguments alone decide the first three results.
    unsetenv("RAVO_VIRTUAL_CAMERA");
    // With no flag there is no request. The bare flag gives an empty string, which is a request
    // with no value. `=value` gives that value.
    EXPECT_FALSE(virtualCameraRequest({"ravo-viewer"}).has_value());
    EXPECT_EQ(virtualCameraRequest({"ravo-viewer", "--virtual-camera"}), QString());
    EXPECT_EQ(virtualCameraRequest({"ravo-viewer", "--virtual-camera=QZ32"}), QString("QZ32"));
    // The environment value applies only when no flag is given. A flag on the command line takes
    // its place.
    setenv("RAVO_VIRTUAL_CAMERA", "QZ31", 1);
    EXPECT_EQ(virtualCameraRequest({"ravo-viewer"}), QString("QZ31"));
    EXPECT_EQ(virtualCameraRequest({"ravo-viewer", "--virtual-camera=none"}), QString("none"));
    // Cleared again so that later tests do not see a request.
    unsetenv("RAVO_VIRTUAL_CAMERA");

    // The request plugs exactly one virtual camera, and the value after '=' becomes its head
    // model.
    EXPECT_TRUE(plugVirtualCameraIfRequested({"ravo-viewer", "--virtual-camera=QZ32"}));
    EXPECT_EQ(virtualCameraHeadSpec(), "QZ32");
    ASSERT_EQ(VirtualCamera::plugged().size(), 1u);
    EXPECT_EQ(VirtualCamera::plugged().front().spec().headModel, "QZ32");
}

TEST_F(PreviewTest, RequiredElementsArePresent) {
    QStringList missing;
    // `missing` receives the names of absent elements, which are printed when the check fails.
    EXPECT_TRUE(checkRequiredElements(&missing)) << missing.join(",").toStdString();
    EXPECT_FALSE(hasElement("no-such-element-anywhere"));
}

}  // namespace
}  // namespace ravo::media::test
