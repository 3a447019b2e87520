/*
 * Emulates a UVC microscope camera and a second webcam inside a umockdev test bed. The constructor
 * adds the webcam's udev records and hooks one ioctl handler to its node. plugSupported and
 * unplugSupported add and remove the microscope's devices and attach or detach that handler on its
 * capture and metadata nodes. answer serves each V4L2 ioctl from static format and control tables.
 * The current format and control values sit behind mutex_, because answer runs on umockdev's
 * worker thread while the test reads control(). vanishAfter_ counts down calls on the capture node
 * so that it can start failing with ENODEV partway through a session.
 */
#include "EmulatedCamera.h"

#include <umockdev.h>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/videodev2.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ravo::realcamera {
namespace {

// One discrete frame size with its frame intervals as fractions of a second; {1, 30} means 1/30 s
// per frame.
struct Size {
    unsigned width, height;
    std::vector<std::pair<unsigned, unsigned>> intervals;  // numerator, denominator
};
// One pixel format with its V4L2 flags and its sizes, in the order that VIDIOC_ENUM_FRAMESIZES
// hands them out by index.
struct Format {
    unsigned fourcc;
    unsigned flags;
    const char* description;
    std::vector<Size> sizes;
};

// What the microscope camera's UVC driver lists, in the driver's order.
const std::vector<Format>& cameraFormats() {
    // Built once, so the pointers that findFormat and findSize return stay valid. The order
    // matters: an S_FMT or TRY_FMT with an unlisted fourcc falls back to the first format (MJPEG
    // here), and an unlisted size falls back to the format's first size.
    static const std::vector<Format> formats{
        {V4L2_PIX_FMT_MJPEG,
         V4L2_FMT_FLAG_COMPRESSED,
         "Motion-JPEG",
         {{1600, 1200, {{1, 30}, {1, 15}}}, {1280, 1024, {{1, 30}}}, {640, 480, {{1, 30}}}}},
        {V4L2_PIX_FMT_YUYV, 0, "YUYV 4:2:2", {{640, 480, {{1, 30}}}, {1600, 1200, {{1, 5}}}}},
    };
    return formats;
}
// The unsupported webcam offers one raw format.
const std::vector<Format>& webcamFormats() {
    // Only this table is used for requests on kOtherCameraNode.
    static const std::vector<Format> formats{
        {V4L2_PIX_FMT_YUYV, 0, "YUYV 4:2:2", {{640, 480, {{1, 30}}}}}};
    return formats;
}

// One control with its range and default; class entries have zero ranges and never get a value in
// controls_.
struct Control {
    unsigned id;
    unsigned type;
    const char* name;
    int minimum, maximum, step, defaultValue;
};
// Ordered by id, as VIDIOC_QUERYCTRL with V4L2_CTRL_FLAG_NEXT_CTRL walks them, class
// entries included.
const std::vector<Control>& cameraControls() {
    // Must stay sorted by id: the NEXT_CTRL lookup in answer takes the first entry whose id
    // exceeds the requested one.
    static const std::vector<Control> controls{
        {V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0},
        {V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0},
        {V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 64, 1, 32},
        {V4L2_CID_CAMERA_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0},
        {V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, "Auto Exposure", 0, 3, 1,
         V4L2_EXPOSURE_APERTURE_PRIORITY},
        {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Exposure Time, Absolute", 3, 2047,
         1, 250},
    };
    return controls;
}

// Zero-fills the fixed field and copies at most size - 1 bytes, so the result always ends in NUL;
// longer names are cut short.
void copyName(__u8* to, std::size_t size, const char* from) {
    std::memset(to, 0, size);
    std::strncpy(reinterpret_cast<char*>(to), from, size - 1);
}

// The glib "handle-ioctl" signal callback; self is the EmulatedCamera given to g_signal_connect,
// and a true return tells umockdev the call was handled.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<EmulatedCamera*>(self)->answer(client);
}

}  // namespace

// A substring check on LD_PRELOAD only; it does not check that the test bed works.
bool EmulatedCamera::available() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload");
}

// Seeds controls_ with the default of every non-class control, so G_CTRL and control() have values
// before any S_CTRL.
EmulatedCamera::EmulatedCamera() : pixelFormat_(V4L2_PIX_FMT_YUYV) {
    for (const Control& c : cameraControls())
        if (c.type != V4L2_CTRL_TYPE_CTRL_CLASS) controls_[c.id] = c.defaultValue;
    // A single handler serves all three video nodes; answer tells them apart by the device node
    // name.
    bed_ = umockdev_testbed_new();
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&onIoctl), this);

    // The webcam is there from the start; the microscope is plugged by the test.
    usbOther_ = "/sys/devices/usb1/1-2";
    ifOther_ = usbOther_ + "/1-2:1.0";
    video2_ = ifOther_ + "/video4linux/video2";
    // Identity attributes the program can match against; this vendor and product pair is not the
    // supported camera's.
    addRecord(usbOther_, "usb", {"DEVTYPE=usb_device"},
              {"idVendor=046d", "idProduct=0825", "product=Webcam C270", "serial=WC0001"});
    addRecord(ifOther_, "usb", {"DEVTYPE=usb_interface"}, {"bInterfaceClass=0e"});
    // The last argument makes the test bed create /dev/video2 for this record.
    addRecord(video2_, "video4linux", {"DEVNAME=/dev/video2"},
              {"name=Webcam C270", "index=0", "dev=81:2"}, "video2");
    GError* error = nullptr;
    // A failed attach is cleared and ignored; the webcam node then simply gets no ioctl answers.
    umockdev_testbed_attach_ioctl(bed_, kOtherCameraNode, handler_, &error);
    g_clear_error(&error);
}

// Detaches all three nodes, even when the microscope is unplugged; errors from detaching nodes
// that are not attached are cleared and ignored. The handler is released before the test bed.
EmulatedCamera::~EmulatedCamera() {
    GError* error = nullptr;
    for (const char* node : {kCaptureNode, kMetadataNode, kOtherCameraNode}) {
        umockdev_testbed_detach_ioctl(bed_, node, &error);
        g_clear_error(&error);
    }
    g_object_unref(handler_);
    g_object_unref(bed_);
}

void EmulatedCamera::plugSupported() {
    // Plugging twice is a no-op. Setting vanishAfter_ back to -1 makes a replugged camera answer
    // again after unplugSupported set it to 0.
    if (supportedPlugged()) return;
    vanishAfter_ = -1;
    usbSupported_ = "/sys/devices/usb1/1-1";
    ifVideo_ = usbSupported_ + "/1-1:1.0";
    ifButton_ = usbSupported_ + "/1-1:1.3";
    video0_ = ifVideo_ + "/video4linux/video0";
    video1_ = ifVideo_ + "/video4linux/video1";
    input_ = ifButton_ + "/input/input7";
    event_ = input_ + "/event7";
    addRecord(usbSupported_, "usb", {"DEVTYPE=usb_device"},
              {"idVendor=eb1a", "idProduct=5061", "product=USB Microscope", "serial=MS20260001"});
    addRecord(ifVideo_, "usb", {"DEVTYPE=usb_interface"}, {"bInterfaceClass=0e"});
    addRecord(ifButton_, "usb", {"DEVTYPE=usb_interface"}, {"bInterfaceClass=03"});
    // The /dev nodes survive an unplug, so only the first plug asks for them; on a later plug,
    // addRecord gets an empty node name and writes no N: line.
    const bool firstPlug = !nodesMade_;
    addRecord(video0_, "video4linux", {"DEVNAME=/dev/video0"},
              {"name=USB Microscope", "index=0", "dev=81:0"}, firstPlug ? "video0" : "");
    addRecord(video1_, "video4linux", {"DEVNAME=/dev/video1"},
              {"name=USB Microscope", "index=1", "dev=81:1"}, firstPlug ? "video1" : "");
    // The key bitmap as the kernel prints it: 64-bit words, most significant first;
    // KEY_CAMERA (212) is bit 20 of word 3.
    addRecord(input_, "input", {"ID_INPUT=1", "ID_INPUT_KEY=1"},
              {"name=USB Microscope Button", "capabilities/key=100000 0 0 0",
               "capabilities/ev=3"});
    addRecord(event_, "input", {"DEVNAME=/dev/input/event7", "ID_INPUT=1", "ID_INPUT_KEY=1"},
              {"dev=13:71"}, firstPlug ? "input/event7" : "");
    // Raw mode keeps the terminal layer from translating bytes of the binary input_event records
    // that pressStillButton writes.
    if (firstPlug) {
        // The event node is a terminal pair: keep its bytes as they are.
        const int master = umockdev_testbed_get_dev_fd(bed_, kButtonNode);
        termios raw{};
        if (master >= 0 && tcgetattr(master, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(master, TCSANOW, &raw);
        }
    }
    nodesMade_ = true;
    GError* error = nullptr;
    // The handler is attached before the add uevents go out, so a program that opens the nodes as
    // soon as it sees them already gets answers.
    for (const char* node : {kCaptureNode, kMetadataNode}) {
        umockdev_testbed_attach_ioctl(bed_, node, handler_, &error);
        g_clear_error(&error);
    }
    // Parents first, in the order the kernel announces a device and its children.
    for (const std::string& d : {usbSupported_, ifVideo_, ifButton_, video0_, video1_, input_,
                                 event_})
        umockdev_testbed_uevent(bed_, d.c_str(), "add");
}

// Builds umockdev's text record: P: path, an optional N: node, E: properties and A: attributes.
// For example, "/sys/devices/usb1/1-2" gives "P: /devices/usb1/1-2". The syspath must start with
// "/sys". A rejected record only logs a warning.
void EmulatedCamera::addRecord(const std::string& syspath, const char* subsystem,
                               std::initializer_list<const char*> properties,
                               std::initializer_list<const char*> attributes,
                               const std::string& node) {
    std::string record = "P: " + syspath.substr(4) + "\n";  // without "/sys"
    if (!node.empty()) record += "N: " + node + "\n";
    record += std::string("E: SUBSYSTEM=") + subsystem + "\n";
    for (const char* p : properties) record += std::string("E: ") + p + "\n";
    for (const char* a : attributes) record += std::string("A: ") + a + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(bed_, record.c_str(), &error)) {
        g_warning("emulated device %s: %s", syspath.c_str(), error ? error->message : "");
        g_clear_error(&error);
    }
}

void EmulatedCamera::unplugSupported() {
    if (!supportedPlugged()) return;
    // Set first so that any call arriving while the remove uevents go out already fails with
    // ENODEV.
    vanishAfter_ = 0;  // the nodes answer no more
    // Children first, the reverse of plugSupported's order.
    for (const std::string& d : {event_, input_, video1_, video0_, ifButton_, ifVideo_,
                                 usbSupported_})
        umockdev_testbed_uevent(bed_, d.c_str(), "remove");
    GError* error = nullptr;
    for (const char* node : {kCaptureNode, kMetadataNode}) {
        umockdev_testbed_detach_ioctl(bed_, node, &error);
        g_clear_error(&error);
    }
    for (const std::string& d : {event_, input_, video1_, video0_, ifButton_, ifVideo_,
                                 usbSupported_})
        umockdev_testbed_remove_device(bed_, d.c_str());
    // Clearing this path is what makes supportedPlugged() false; the webcam stays in the test bed.
    usbSupported_.clear();
}

// Returns silently when the test bed has no fd for the button node, as before the first plug.
void EmulatedCamera::pressStillButton() {
    // The program reads the far end of the node's terminal pair.
    const int fd = umockdev_testbed_get_dev_fd(bed_, kButtonNode);
    if (fd < 0) return;
    std::vector<input_event> events;
    // Six events in one write: press, repeat and release, each followed by a SYN_REPORT with the
    // same timestamp. A short write is not retried.
    for (int value : {1, 2, 0}) {
        input_event key{};
        gettimeofday(&key.time, nullptr);
        key.type = EV_KEY;
        key.code = KEY_CAMERA;
        key.value = value;
        input_event syn{};
        syn.time = key.time;
        syn.type = EV_SYN;
        syn.code = SYN_REPORT;
        events.push_back(key);
        events.push_back(syn);
    }
    const ssize_t n = ::write(fd, events.data(), events.size() * sizeof(input_event));
    (void)n;
}

// Unknown ids give 0, the same as a control whose value is 0.
int EmulatedCamera::control(unsigned id) const {
    std::lock_guard lock(mutex_);
    auto it = controls_.find(id);
    return it == controls_.end() ? 0 : it->second;
}

// Runs on umockdev's worker thread: one ioctl of the program, answered like the driver.
bool EmulatedCamera::answer(UMockdevIoctlClient* client) {
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    // _IOC_SIZE takes the argument size from the request number; it is 0 for requests without an
    // argument, and then nothing is resolved.
    const std::size_t size = _IOC_SIZE(request);
    // Completes the client's call with the given result and errno; returning true reports the call
    // as handled.
    auto finish = [&](long result, int error) {
        umockdev_ioctl_client_complete(client, result, error);
        return true;
    };
    // Only the capture node counts calls and can vanish. With vanishAfter(2), the first two calls
    // are answered (left goes from 2 to 1 to 0) and the third gets ENODEV. At -1 it never fails.
    if (node == kCaptureNode) {
        ++ioctlCount_;
        int left = vanishAfter_.load();
        if (left == 0) return finish(-1, ENODEV);
        if (left > 0) vanishAfter_ = left - 1;
    }

    UMockdevIoctlData* data = nullptr;
    if (size > 0) {
        GError* error = nullptr;
        // Maps the argument pointer into the calling process's memory; if that fails, the call
        // gets EFAULT.
        data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
        g_clear_error(&error);
        if (!data) return finish(-1, EFAULT);
    }
    // The cases work on a local copy, which is written back only when a case sets changed, so a
    // failed call leaves the caller's struct as it was.
    std::vector<std::uint8_t> buffer(size);
    if (size) std::memcpy(buffer.data(), data->data, size);
    void* arg = buffer.data();
    int result = 0, error = 0;
    bool changed = false;
    auto fail = [&](int e) { result = -1, error = e; };

    // True for video0 and video2; the metadata node refuses every format, parameter and input
    // query.
    const bool capture = node != kMetadataNode;
    const std::vector<Format>& formats = node == kOtherCameraNode ? webcamFormats()
                                                                  : cameraFormats();
    auto findFormat = [&](unsigned fourcc) -> const Format* {
        for (const Format& f : formats)
            if (f.fourcc == fourcc) return &f;
        return nullptr;
    };
    auto findSize = [&](unsigned fourcc, unsigned w, unsigned h) -> const Size* {
        if (const Format* f = findFormat(fourcc))
            for (const Size& s : f->sizes)
                if (s.width == w && s.height == h) return &s;
        return nullptr;
    };

    // Held for the whole switch, since S_FMT and S_CTRL change state that control() reads from the
    // test thread.
    std::lock_guard lock(mutex_);
    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(arg);
            std::memset(cap, 0, sizeof *cap);
            copyName(cap->driver, sizeof cap->driver, "uvcvideo");
            copyName(cap->card, sizeof cap->card,
                     node == kOtherCameraNode ? "Webcam C270" : "USB Microscope");
            copyName(cap->bus_info, sizeof cap->bus_info, "usb-0000:00:14.0-1");
            cap->version = 0x060100;
            // device_caps describes this node alone and capabilities the whole device, which is
            // why V4L2_CAP_DEVICE_CAPS is set.
            cap->device_caps = (capture ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_META_CAPTURE) |
                               V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
            cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE |
                                V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT |
                                V4L2_CAP_DEVICE_CAPS;
            changed = true;
            break;
        }
        case VIDIOC_ENUM_FMT: {
            auto* f = static_cast<v4l2_fmtdesc*>(arg);
            // An index past the end gives EINVAL, which is how an enumerating program learns that
            // the list has ended.
            if (!capture || f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= formats.size()) {
                fail(EINVAL);
                break;
            }
            const Format& fmt = formats[f->index];
            f->pixelformat = fmt.fourcc;
            f->flags = fmt.flags;
            copyName(f->description, sizeof f->description, fmt.description);
            changed = true;
            break;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* s = static_cast<v4l2_frmsizeenum*>(arg);
            const Format* fmt = capture ? findFormat(s->pixel_format) : nullptr;
            if (!fmt || s->index >= fmt->sizes.size()) {
                fail(EINVAL);
                break;
            }
            s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            s->discrete.width = fmt->sizes[s->index].width;
            s->discrete.height = fmt->sizes[s->index].height;
            changed = true;
            break;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto* iv = static_cast<v4l2_frmivalenum*>(arg);
            // The width and height must match a listed size exactly; there is no nearest match.
            const Size* sz = capture ? findSize(iv->pixel_format, iv->width, iv->height) : nullptr;
            if (!sz || iv->index >= sz->intervals.size()) {
                fail(EINVAL);
                break;
            }
            iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            iv->discrete.numerator = sz->intervals[iv->index].first;
            iv->discrete.denominator = sz->intervals[iv->index].second;
            changed = true;
            break;
        }
        case VIDIOC_G_FMT:
        case VIDIOC_S_FMT:
        case VIDIOC_TRY_FMT: {
            auto* f = static_cast<v4l2_format*>(arg);
            if (!capture || f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) {
                fail(EINVAL);
                break;
            }
            // G_FMT reports the stored format, TRY_FMT only computes the adjusted one, and S_FMT
            // also stores it.
            unsigned fourcc = pixelFormat_, w = width_, h = height_;
            if (request != VIDIOC_G_FMT) {
                // The driver keeps a format it lists and otherwise falls back to its first
                // format; a size it does not list becomes the format's first size.
                const Format* fmt = findFormat(f->fmt.pix.pixelformat);
                // For example, MJPEG at 800 x 600 becomes MJPEG at 1600 x 1200, and an unlisted
                // fourcc at 640 x 480 becomes MJPEG at 640 x 480, since MJPEG lists that size.
                if (!fmt) fmt = &formats.front();
                fourcc = fmt->fourcc;
                const Size* sz = findSize(fourcc, f->fmt.pix.width, f->fmt.pix.height);
                if (!sz) sz = &fmt->sizes.front();
                w = sz->width;
                h = sz->height;
                if (request == VIDIOC_S_FMT) pixelFormat_ = fourcc, width_ = w, height_ = h;
            }
            std::memset(&f->fmt.pix, 0, sizeof f->fmt.pix);
            f->fmt.pix.pixelformat = fourcc;
            f->fmt.pix.width = w;
            f->fmt.pix.height = h;
            f->fmt.pix.field = V4L2_FIELD_NONE;
            // Two bytes per pixel for YUYV and 0 for compressed MJPEG. sizeimage uses two bytes
            // per pixel for both, so 640 x 480 gives 614400.
            f->fmt.pix.bytesperline = fourcc == V4L2_PIX_FMT_YUYV ? w * 2 : 0;
            f->fmt.pix.sizeimage = w * h * 2;
            f->fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
            changed = true;
            break;
        }
        case VIDIOC_G_PARM:
        case VIDIOC_S_PARM: {
            auto* p = static_cast<v4l2_streamparm*>(arg);
            if (!capture || p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) {
                fail(EINVAL);
                break;
            }
            // S_PARM stores nothing: both requests always report 1/30 s per frame.
            std::memset(&p->parm.capture, 0, sizeof p->parm.capture);
            p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
            p->parm.capture.timeperframe = {1, 30};
            changed = true;
            break;
        }
        case VIDIOC_ENUMINPUT: {
            auto* in = static_cast<v4l2_input*>(arg);
            // A single camera input at index 0; any other index ends the enumeration.
            if (!capture || in->index != 0) {
                fail(EINVAL);
                break;
            }
            copyName(in->name, sizeof in->name, "Camera 1");
            in->type = V4L2_INPUT_TYPE_CAMERA;
            changed = true;
            break;
        }
        case VIDIOC_G_INPUT:
            *static_cast<int*>(arg) = 0;
            changed = true;
            break;
        // Accepts only input 0. Nothing is written back, so changed stays false.
        case VIDIOC_S_INPUT:
            if (*static_cast<int*>(arg) != 0) fail(EINVAL);
            break;
        case VIDIOC_QUERYCTRL: {
            auto* q = static_cast<v4l2_queryctrl*>(arg);
            // A walk starts with id = NEXT_CTRL | 0 and gets the User Controls class entry. Each
            // reply's id, with the flag added again, yields the next entry. After Exposure Time,
            // Absolute, the walk ends with EINVAL.
            const bool next = q->id & V4L2_CTRL_FLAG_NEXT_CTRL;
            const unsigned want = q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
            const Control* found = nullptr;
            // Only the capture node has controls; video1 and video2 always give EINVAL.
            if (node == kCaptureNode)
                for (const Control& c : cameraControls())
                    if (next ? c.id > want : c.id == want) {
                        found = &c;
                        break;
                    }
            if (!found) {
                fail(EINVAL);
                break;
            }
            std::memset(q, 0, sizeof *q);
            q->id = found->id;
            q->type = found->type;
            copyName(q->name, sizeof q->name, found->name);
            q->minimum = found->minimum;
            q->maximum = found->maximum;
            q->step = found->step;
            q->default_value = found->defaultValue;
            if (found->type == V4L2_CTRL_TYPE_CTRL_CLASS)
                q->flags = V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY;
            // Marked inactive unless auto exposure is manual, matching the EACCES refusal in
            // S_CTRL. The key always exists from the constructor.
            if (found->id == V4L2_CID_EXPOSURE_ABSOLUTE &&
                controls_[V4L2_CID_EXPOSURE_AUTO] != V4L2_EXPOSURE_MANUAL)
                q->flags |= V4L2_CTRL_FLAG_INACTIVE;
            changed = true;
            break;
        }
        case VIDIOC_QUERYMENU: {
            auto* m = static_cast<v4l2_querymenu*>(arg);
            // UVC offers only the manual and the aperture-priority exposure modes.
            if (m->id != V4L2_CID_EXPOSURE_AUTO ||
                (m->index != V4L2_EXPOSURE_MANUAL && m->index != V4L2_EXPOSURE_APERTURE_PRIORITY)) {
                fail(EINVAL);
                break;
            }
            copyName(m->name, sizeof m->name,
                     m->index == V4L2_EXPOSURE_MANUAL ? "Manual Mode" : "Aperture Priority Mode");
            changed = true;
            break;
        }
        case VIDIOC_G_CTRL:
        case VIDIOC_S_CTRL: {
            auto* c = static_cast<v4l2_control*>(arg);
            // Class ids have no entry in controls_, so G_CTRL or S_CTRL on them gives EINVAL.
            auto it = node == kCaptureNode ? controls_.find(c->id) : controls_.end();
            if (it == controls_.end()) {
                fail(EINVAL);
                break;
            }
            if (request == VIDIOC_G_CTRL) {
                c->value = it->second;
                changed = true;
                break;
            }
            // A menu value outside the two offered modes is refused, not clamped.
            if (c->id == V4L2_CID_EXPOSURE_AUTO && c->value != V4L2_EXPOSURE_MANUAL &&
                c->value != V4L2_EXPOSURE_APERTURE_PRIORITY) {
                fail(EINVAL);
                break;
            }
            // The exposure time cannot be set while the camera chooses it.
            if (c->id == V4L2_CID_EXPOSURE_ABSOLUTE &&
                controls_[V4L2_CID_EXPOSURE_AUTO] != V4L2_EXPOSURE_MANUAL) {
                fail(EACCES);
                break;
            }
            // Integer values are clamped to the control's range, and the clamped value is written
            // back to the caller. For example, a brightness of 100 becomes 64.
            for (const Control& k : cameraControls())
                if (k.id == c->id) c->value = std::clamp(c->value, k.minimum, k.maximum);
            it->second = c->value;
            changed = true;
            break;
        }
        // Only these two are refused with EBUSY; other streaming calls such as QBUF reach the
        // default case and get ENOTTY.
        case VIDIOC_REQBUFS:
        case VIDIOC_STREAMON:
            // Another program streams from the camera.
            fail(EBUSY);
            break;
        default:
            fail(ENOTTY);
            break;
    }
    // The whole copy goes back only on success.
    if (changed && data) umockdev_ioctl_data_update(data, 0, buffer.data(), int(size));
    finish(result, error);
    // Released only after the call has been completed.
    if (data) g_object_unref(data);
    return true;
}

}  // namespace ravo::realcamera
