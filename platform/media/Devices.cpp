/*
 * Lists USB video capture devices found through udev, plus the plugged virtual cameras, and reads
 * or changes their formats and controls through V4L2 ioctls. Every public call takes a device
 * path: a virtual camera with that path is answered by its implementation, otherwise the path is
 * matched against a fresh udev scan and the found node is opened only for that call through a
 * Node. Format and control lists come back empty when the device vanished during the enumeration,
 * so a list cut short is never returned. A control with an automatic partner is reported as one
 * entry carrying hasAuto and automatic.
 */
#include "platform/media/Devices.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/input.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/media/VirtualCameraImpl.h"

namespace ravo::media {
namespace {

// YUYV is shown as YUY2. Any other code is spelt from its four bytes, lowest first, with padding
// spaces trimmed: 'M','J','P','G' gives "MJPG".
QString fourccText(std::uint32_t f) {
    if (f == V4L2_PIX_FMT_YUYV) return QStringLiteral("YUY2");
    char c[5] = {char(f & 0xFF), char((f >> 8) & 0xFF), char((f >> 16) & 0xFF),
                 char((f >> 24) & 0xFF), 0};
    return QString::fromLatin1(c).trimmed();
}

// Retries when a signal interrupts the call (EINTR), so that interruption is not mistaken for the
// driver refusing the request.
int xioctl(int fd, unsigned long req, void* arg) {
    int r;
    do r = ioctl(fd, req, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Opens a node for ioctls and closes it when done. Remembers when a call found the
// device gone (ENODEV: unplugged between two calls), so that a list read half way is
// not taken for the device's whole list.
class Node {
public:
    // A failed open leaves fd_ at -1, so ok() is false. The node is opened non-blocking, and
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    explicit Node(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Node() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Once set, gone_ stays set for the Node's lifetime. EIO counts as well as ENODEV because an
    // unplugged device can answer with either.
    int ioctl(unsigned long request, void* arg) {
        const int r = xioctl(fd_, request, arg);
        if (r != 0 && (errno == ENODEV || errno == EIO)) gone_ = true;
        return r;
    }
    bool gone() const { return gone_; }

private:
    int fd_;
    bool gone_ = false;
};

// device_caps is used when the driver fills it in, because capabilities describes the whole
// physical device. Without it, a node of the same camera that does not capture itself would pass
// too.
bool capturesVideo(const QString& node) {
    Node n(node);
    if (!n.ok()) return false;
    v4l2_capability cap{};
    if (n.ioctl(VIDIOC_QUERYCAP, &cap) != 0) return false;
    const std::uint32_t caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// A missing attribute gives an empty string. trimmed() drops the newline that sysfs values end
// with.
QString sysattr(udev_device* d, const char* name) {
    const char* v = udev_device_get_sysattr_value(d, name);
    return v ? QString::fromUtf8(v).trimmed() : QString();
}

// Calls visit with each device of subsystem (under parent, when one is given) that udev
// lists; the device is released after the call.
template <class Visit>
void forEachDevice(udev* u, const char* subsystem, udev_device* parent, Visit&& visit) {
    udev_enumerate* e = udev_enumerate_new(u);
    if (!e) return;
    udev_enumerate_add_match_subsystem(e, subsystem);
    if (parent) udev_enumerate_add_match_parent(e, parent);
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        // A device that disappeared between the scan and this lookup yields null and is skipped.
        udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!d) continue;
        visit(d);
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
}

// The evdev node of the input device that sits under the same USB device as the camera
// and reports KEY_CAMERA.
QString findButtonNode(udev* u, udev_device* usbParent) {
    QString found;
    forEachDevice(u, "input", usbParent, [&](udev_device* d) {
        const char* devnode = udev_device_get_devnode(d);
        // Only event nodes are considered, and only the first one that reports the key is kept.
        if (devnode && std::strncmp(udev_device_get_sysname(d), "event", 5) == 0 &&
            found.isEmpty()) {
            // Read the key bitmap from sysfs through the parent input device.
            udev_device* input = udev_device_get_parent_with_subsystem_devtype(d, "input", nullptr);
            const QString keys = input ? sysattr(input, "capabilities/key") : QString();
            // The bitmap is printed as space-separated hex words, most significant first.
            const QStringList words = keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Each word is as wide as a long. With 64-bit longs, KEY_CAMERA (212) sits in word 3,
            // bit 20, and the words are counted from the end because the first word printed is the
            // most significant. When fewer words are printed, the key is taken as absent.
            const int bitsPerWord = sizeof(long) * 8;
            const int word = KEY_CAMERA / bitsPerWord, bit = KEY_CAMERA % bitsPerWord;
            if (word < words.size()) {
                bool ok = false;
                const qulonglong w = words[words.size() - 1 - word].toULongLong(&ok, 16);
                if (ok && ((w >> bit) & 1u)) found = QString::fromUtf8(devnode);
            }
        }
    });
    return found;
}

// Keeps only nodes named videoN that sit under a USB device with hex vendor and product ids and
// that capture video. They are sorted by N as a number, so video10 comes after video2. The udev
// context is released before returning.
std::vector<DeviceInfo> listRealDevices() {
    std::vector<std::pair<int, DeviceInfo>> found;
    udev* u = udev_new();
    if (!u) return {};
    forEachDevice(u, "video4linux", nullptr, [&](udev_device* d) {
        const char* devnode = udev_device_get_devnode(d);
        const char* sysname = udev_device_get_sysname(d);
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
        if (!devnode || !sysname || !usb || std::strncmp(sysname, "video", 5) != 0) return;
        DeviceInfo info;
        info.node = QString::fromUtf8(devnode);
        bool okV = false, okP = false;
        info.vendorId = static_cast<std::uint16_t>(sysattr(usb, "idVendor").toUInt(&okV, 16));
        info.productId = static_cast<std::uint16_t>(sysattr(usb, "idProduct").toUInt(&okP, 16));
        if (!okV || !okP || !capturesVideo(info.node)) return;
        info.friendlyName = sysattr(usb, "product");
        if (info.friendlyName.isEmpty()) info.friendlyName = QStringLiteral("USB Video Device");
        // The serial is the id when present, else the USB device's sysname. A '#' is replaced
        // because makeDevicePath uses '#' to separate the fields.
        info.usbId = sysattr(usb, "serial");
        if (info.usbId.isEmpty()) info.usbId = QString::fromUtf8(udev_device_get_sysname(usb));
        info.usbId.replace(QLatin1Char('#'), QLatin1Char('_'));
        info.devicePath = makeDevicePath(info.vendorId, info.productId, info.usbId, info.node);
        info.buttonNode = findButtonNode(u, usb);
        // sysname + 5 skips "video". The number left is the sort key.
        found.emplace_back(QString::fromUtf8(sysname + 5).toInt(), info);
    });
    udev_unref(u);
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<DeviceInfo> out;
    for (auto& [n, info] : found) out.push_back(std::move(info));
    return out;
}

// V4L2 reports frame intervals in seconds per frame, so each pair is turned over into a rate: an
// interval of 1/30 s gives 30 frames per second. Intervals with a zero numerator are skipped,
// which also keeps the sort free of division by zero. The result is sorted fastest first.
std::vector<VideoFormat::Rate> frameRates(Node& n, std::uint32_t pixfmt, int w, int h) {
    std::vector<VideoFormat::Rate> rates;
    v4l2_frmivalenum iv{};
    iv.pixel_format = pixfmt;
    iv.width = w;
    iv.height = h;
    for (iv.index = 0; n.ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (iv.discrete.numerator)
                rates.push_back({int(iv.discrete.denominator), int(iv.discrete.numerator)});
        } else {
            // Stepwise or continuous: offer the fastest and the slowest.
            if (iv.stepwise.min.numerator)
                rates.push_back({int(iv.stepwise.min.denominator), int(iv.stepwise.min.numerator)});
            if (iv.stepwise.max.numerator)
                rates.push_back({int(iv.stepwise.max.denominator), int(iv.stepwise.max.numerator)});
            // A stepwise or continuous answer is only given at index 0, so the enumeration stops
            // here.
            break;
        }
    }
    std::sort(rates.begin(), rates.end(),
              [](auto& a, auto& b) { return double(a.num) / a.den > double(b.num) / b.den; });
    return rates;
}

// Each discrete size becomes its own VideoFormat with its rates. A size range gives two entries,
// its smallest and its largest size. Both loops end at the first ioctl that fails, which is how
// the driver signals the end of a list.
std::vector<VideoFormat> v4l2Formats(const QString& node) {
    std::vector<VideoFormat> out;
    Node n(node);
    if (!n.ok()) return out;
    v4l2_fmtdesc fd{};
    fd.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (fd.index = 0; n.ioctl(VIDIOC_ENUM_FMT, &fd) == 0; ++fd.index) {
        v4l2_frmsizeenum fs{};
        fs.pixel_format = fd.pixelformat;
        for (fs.index = 0; n.ioctl(VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
            if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                VideoFormat f{fourccText(fd.pixelformat),
                              int(fs.discrete.width),
                              int(fs.discrete.height),
                              {}};
                f.rates = frameRates(n, fd.pixelformat, f.width, f.height);
                out.push_back(f);
            } else {
                // A range: list its smallest and largest size.
                for (auto [w, h] : {std::pair{fs.stepwise.min_width, fs.stepwise.min_height},
                                    std::pair{fs.stepwise.max_width, fs.stepwise.max_height}}) {
                    VideoFormat f{fourccText(fd.pixelformat), int(w), int(h), {}};
                    f.rates = frameRates(n, fd.pixelformat, f.width, f.height);
                    out.push_back(f);
                }
                break;
            }
        }
    }
    // A device unplugged during enumeration also ends the loops early. Returning nothing keeps
    // that partial list from being taken as complete.
    if (n.gone()) return {};
    return out;
}

// Named controls with the V4L2 ids of their value and of their automatic mode.
struct Named {
    ControlId id;
    std::uint32_t value;
    std::uint32_t autoId;
};
// Pairs each ControlId with its V4L2 value id and the id of its automatic mode. An autoId of 0
// means the control has no automatic mode.
constexpr Named kNamed[] = {
    {ControlId::Brightness, V4L2_CID_BRIGHTNESS, V4L2_CID_AUTOBRIGHTNESS},
    {ControlId::Contrast, V4L2_CID_CONTRAST, 0},
    {ControlId::Saturation, V4L2_CID_SATURATION, 0},
    {ControlId::Hue, V4L2_CID_HUE, V4L2_CID_HUE_AUTO},
    {ControlId::Gamma, V4L2_CID_GAMMA, 0},
    {ControlId::Sharpness, V4L2_CID_SHARPNESS, 0},
    {ControlId::Gain, V4L2_CID_GAIN, V4L2_CID_AUTOGAIN},
    {ControlId::WhiteBalance, V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE},
    {ControlId::BacklightCompensation, V4L2_CID_BACKLIGHT_COMPENSATION, 0},
    {ControlId::PowerLineFrequency, V4L2_CID_POWER_LINE_FREQUENCY, 0},
    {ControlId::Exposure, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO},
    {ControlId::Focus, V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO},
    {ControlId::Zoom, V4L2_CID_ZOOM_ABSOLUTE, 0},
};

const Named* namedByValue(std::uint32_t id) {
    for (const Named& n : kNamed)
        if (n.value == id) return &n;
    return nullptr;
}
const Named* namedById(ControlId id) {
    for (const Named& n : kNamed)
        if (n.id == id) return &n;
    return nullptr;
}
bool isAutoId(std::uint32_t id) {
    for (const Named& n : kNamed)
        if (n.autoId == id) return true;
    return false;
}

bool getValue(Node& n, std::uint32_t id, int& value) {
    v4l2_control c{};
    c.id = id;
    if (n.ioctl(VIDIOC_G_CTRL, &c) != 0) return false;
    value = c.value;
    return true;
}

bool setValue(Node& n, std::uint32_t id, int value) {
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return n.ioctl(VIDIOC_S_CTRL, &c) == 0;
}

// The automatic setting of an auto control: exposure's is a menu (1 = manual, others automatic).
bool autoIsOn(std::uint32_t autoId, int v) {
    return autoId == V4L2_CID_EXPOSURE_AUTO ? v != V4L2_EXPOSURE_MANUAL : v != 0;
}

// For exposure the automatic mode is a menu. The || tries full auto only when the driver refuses
// aperture priority.
bool setAuto(Node& n, std::uint32_t autoId, bool on) {
    if (autoId != V4L2_CID_EXPOSURE_AUTO) return setValue(n, autoId, on ? 1 : 0);
    if (!on) return setValue(n, autoId, V4L2_EXPOSURE_MANUAL);
    // Cameras offer different automatic modes; UVC ones usually aperture priority.
    return setValue(n, autoId, V4L2_EXPOSURE_APERTURE_PRIORITY) ||
           setValue(n, autoId, V4L2_EXPOSURE_AUTO);
}

// The NEXT_CTRL flag asks the driver for the control after q.id. The id that was returned is saved
// before the flag is ORed back in for the next query. Automatic-mode ids are skipped because their
// state is reported on their partner's entry.
std::vector<ControlInfo> v4l2Controls(const QString& node) {
    std::vector<ControlInfo> out;
    Node n(node);
    if (!n.ok()) return out;
    v4l2_queryctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (n.ioctl(VIDIOC_QUERYCTRL, &q) == 0) {
        const std::uint32_t id = q.id;
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        if (q.flags & V4L2_CTRL_FLAG_DISABLED) continue;
        if (isAutoId(id)) continue;  // folded into its partner
        ControlInfo c;
        switch (q.type) {
            case V4L2_CTRL_TYPE_INTEGER:
                c.type = ControlInfo::Type::Integer;
                break;
            case V4L2_CTRL_TYPE_BOOLEAN:
                c.type = ControlInfo::Type::Boolean;
                break;
            case V4L2_CTRL_TYPE_MENU:
                c.type = ControlInfo::Type::Menu;
                break;
            case V4L2_CTRL_TYPE_BUTTON:
                c.type = ControlInfo::Type::Button;
                break;
            default:
                continue;  // classes, strings, 64-bit: not shown
        }
        const Named* named = namedByValue(id);
        c.id = named ? named->id : ControlId::Other;
        c.key = id;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(q.name));
        c.minimum = q.minimum;
        c.maximum = q.maximum;
        // A driver-reported step of 0 is raised to 1.
        c.step = std::max(1, q.step);
        c.defaultValue = q.default_value;
        // Inactive controls, for example a manual value while its automatic mode is on, are
        // reported as read-only too.
        c.readOnly = (q.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE)) != 0;
        // A failed read leaves c.value as ControlInfo initialises it.
        if (c.type != ControlInfo::Type::Button) getValue(n, id, c.value);
        if (c.type == ControlInfo::Type::Menu) {
            // One string per index from minimum to maximum, empty for indices the driver does not
            // name. Item i - minimum therefore always matches menu value i.
            for (int i = q.minimum; i <= q.maximum; ++i) {
                v4l2_querymenu m{};
                m.id = id;
                m.index = i;
                c.menuItems.append(n.ioctl(VIDIOC_QUERYMENU, &m) == 0
                                       ? QString::fromUtf8(reinterpret_cast<const char*>(m.name))
                                       : QString());
            }
        }
        int a = 0;
        if (named && named->autoId && getValue(n, named->autoId, a)) {
            c.hasAuto = true;
            c.automatic = autoIsOn(named->autoId, a);
        }
        out.push_back(c);
    }
    if (n.gone()) return {};
    return out;
}

// Null when no plugged virtual camera has this path.
std::shared_ptr<VirtualCameraImpl> virtualFor(const QString& path) {
    if (auto v = VirtualCamera::byPath(path)) return v->impl();
    return nullptr;
}

}  // namespace

// Example: vendor 0x46d, product 0x825, usbId "ABC", node "/dev/video0" give
// "usb#vid_046d&pid_0825#ABC#/dev/video0". The ids are printed as 4-digit lowercase hex.
QString makeDevicePath(std::uint16_t vendorId, std::uint16_t productId, const QString& usbId,
                       const QString& node) {
    return QStringLiteral("usb#vid_%1&pid_%2#%3#%4")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(usbId, node);
}

// Real devices come first, in node number order, followed by the plugged virtual cameras.
std::vector<DeviceInfo> listDevices() {
    std::vector<DeviceInfo> out = listRealDevices();
    for (const VirtualCamera& v : VirtualCamera::plugged()) out.push_back(v.info());
    return out;
}

// Every call rescans udev. Virtual cameras are checked first, and real paths are compared
// case-insensitively.
std::optional<DeviceInfo> findDevice(const QString& devicePath) {
    if (auto v = VirtualCamera::byPath(devicePath)) return v->info();
    for (DeviceInfo& d : listRealDevices())
        if (d.devicePath.compare(devicePath, Qt::CaseInsensitive) == 0) return d;
    return std::nullopt;
}

std::vector<VideoFormat> deviceFormats(const QString& devicePath) {
    if (auto v = virtualFor(devicePath)) return v->formats();
    if (auto d = findDevice(devicePath)) return v4l2Formats(d->node);
    return {};
}

// rates holds at most one entry, the frame interval currently set. It is empty when G_PARM fails
// or reports a zero numerator.
std::optional<VideoFormat> currentFormat(const QString& devicePath) {
    if (auto v = virtualFor(devicePath)) return v->currentFormat();
    auto d = findDevice(devicePath);
    if (!d) return std::nullopt;
    Node n(d->node);
    if (!n.ok()) return std::nullopt;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (n.ioctl(VIDIOC_G_FMT, &f) != 0) return std::nullopt;
    VideoFormat out{
        fourccText(f.fmt.pix.pixelformat), int(f.fmt.pix.width), int(f.fmt.pix.height), {}};
    v4l2_streamparm p{};
    p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (n.ioctl(VIDIOC_G_PARM, &p) == 0 && p.parm.capture.timeperframe.numerator)
        out.rates.push_back({int(p.parm.capture.timeperframe.denominator),
                             int(p.parm.capture.timeperframe.numerator)});
    return out;
}

// Enumerates every format of the device on each call.
bool deviceOffers(const QString& devicePath, const VideoFormat& format) {
    for (const VideoFormat& f : deviceFormats(devicePath))
        if (f.sameMode(format)) return true;
    return false;
}

std::vector<ControlInfo> deviceControls(const QString& devicePath) {
    if (auto v = virtualFor(devicePath)) return v->controls();
    if (auto d = findDevice(devicePath)) return v4l2Controls(d->node);
    return {};
}

std::optional<ControlInfo> deviceControl(const QString& devicePath, ControlId id) {
    for (const ControlInfo& c : deviceControls(devicePath))
        if (c.id == id) return c;
    return std::nullopt;
}

// On a real device, a control whose automatic mode is on has that mode switched off first, so the
// manual value can take effect. Only the value write decides the result.
bool setControlValue(const QString& devicePath, std::uint32_t key, int value) {
    if (auto v = virtualFor(devicePath)) return v->setControlValue(key, value);
    auto d = findDevice(devicePath);
    if (!d) return false;
    Node n(d->node);
    if (!n.ok()) return false;
    const Named* named = namedByValue(key);
    int a = 0;
    if (named && named->autoId && getValue(n, named->autoId, a) && autoIsOn(named->autoId, a))
        setAuto(n, named->autoId, false);
    return setValue(n, key, value);
}

bool setControlValue(const QString& devicePath, ControlId id, int value) {
    const Named* named = namedById(id);
    // Fails for any ControlId missing from kNamed, such as ControlId::Other, without touching the
    // device.
    return named && setControlValue(devicePath, named->value, value);
}

bool setControlAuto(const QString& devicePath, ControlId id, bool automatic) {
    if (auto v = virtualFor(devicePath)) return v->setControlAuto(id, automatic);
    const Named* named = namedById(id);
    // For real devices, a control with no automatic mode in kNamed, such as Contrast, gives false.
    // Virtual cameras are asked before this check.
    if (!named || !named->autoId) return false;
    auto d = findDevice(devicePath);
    if (!d) return false;
    Node n(d->node);
    return n.ok() && setAuto(n, named->autoId, automatic);
}

}  // namespace ravo::media
