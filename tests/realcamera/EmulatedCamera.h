// An emulated machine for the real camera's path: a umockdev test bed (sysfs, udev,
// /dev nodes and uevents seen through the preload library) holding
//
//   usb1/1-1        the supported microscope camera (vendor 0xEB1A, product 0x5061)
//     1-1:1.0         its video interface: video0 (capture) and video1 (metadata)
//     1-1:1.3         its button interface: input7 / event7 reporting KEY_CAMERA
//   usb1/1-2        another USB camera (a webcam the program does not support): video2
//
// The capture nodes answer V4L2 ioctls the way a 1600 x 1200 MJPG/YUY2 UVC camera does:
// formats, sizes, intervals, the current format, brightness, contrast, and exposure with
// automatic exposure. Streaming is refused with EBUSY (another program holds the camera),
// so a connect to the emulated camera fails the way such a real one does.
//
// The test executable runs under umockdev-wrapper (set up by the build), which preloads
// the library that redirects /sys, /dev, netlink and ioctl calls into the test bed.
#pragma once

#include <atomic>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

// umockdev's types, declared here so this header can follow Qt's (glib's headers use
// names that Qt defines as macros).
struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

namespace ravo::realcamera {

class EmulatedCamera {
public:
    EmulatedCamera();
    ~EmulatedCamera();
    EmulatedCamera(const EmulatedCamera&) = delete;
    EmulatedCamera& operator=(const EmulatedCamera&) = delete;

    // True when the preload library is active (the executable runs under umockdev-wrapper).
    static bool available();

    // Adds the supported camera (with its interfaces and nodes) and sends the add uevents
    // the kernel sends, one device after the other.
    void plugSupported();
    // Sends the remove uevents of the supported camera and takes it out of the test bed.
    void unplugSupported();
    bool supportedPlugged() const { return !usbSupported_.empty(); }

    // Writes a KEY_CAMERA press (value 1), an auto-repeat (2) and the release (0), each
    // followed by a SYN_REPORT, into the camera's event node.
    void pressStillButton();

    // From the next n-th V4L2 call on, every call on video0 fails with ENODEV, as when the
    // camera is pulled out between two calls. n = 0: the very next call fails.
    void vanishAfter(int calls) { vanishAfter_ = calls; }

    // The control values as the device holds them (V4L2 control id -> value).
    int control(unsigned id) const;
    int ioctlCount() const { return ioctlCount_; }

    static constexpr const char* kCaptureNode = "/dev/video0";
    static constexpr const char* kMetadataNode = "/dev/video1";
    static constexpr const char* kOtherCameraNode = "/dev/video2";
    static constexpr const char* kButtonNode = "/dev/input/event7";

    // Answers one V4L2 call of the program (umockdev's worker thread).
    bool answer(_UMockdevIoctlClient* client);

private:
    // Adds one device from a udev record: sysfs path, subsystem, properties, attributes,
    // and the /dev node to create (none when empty).
    void addRecord(const std::string& syspath, const char* subsystem,
                   std::initializer_list<const char*> properties,
                   std::initializer_list<const char*> attributes, const std::string& node = {});

    _UMockdevTestbed* bed_ = nullptr;
    _UMockdevIoctlBase* handler_ = nullptr;
    std::string usbSupported_, ifVideo_, ifButton_, video0_, video1_, input_, event_;
    std::string usbOther_, ifOther_, video2_;

    mutable std::mutex mutex_;
    std::map<unsigned, int> controls_;
    unsigned pixelFormat_;
    unsigned width_ = 640, height_ = 480;
    std::atomic<int> vanishAfter_{-1};
    std::atomic<int> ioctlCount_{0};
    bool nodesMade_ = false;  // the microscope's /dev nodes exist (they outlive an unplug)
};

}  // namespace ravo::realcamera
