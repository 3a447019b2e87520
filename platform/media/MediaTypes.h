// Value types shared by the media layer: devices, formats, controls, frames
// and error codes. None of them exposes GStreamer, udev or V4L2 types, so the
// camera view and the dialogs include this header without pulling those in.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Image24.h"

namespace ravo::media {

// One capture device as the device list gives it.
struct DeviceInfo {
    // The identity of the device: "usb#vid_eb1a&pid_5061#<id>#/dev/videoN" where <id>
    // is the USB serial number or, without one, the USB port path ("1-2.3"). A connect
    // binds to this text, never to a position in the list.
    QString devicePath;
    QString node;          // "/dev/video0"; "virtual:N" for a virtual camera
    QString friendlyName;  // USB product name; "USB Video Device" when the device has none
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString usbId;       // the <id> part of devicePath
    QString buttonNode;  // the camera's evdev node ("/dev/input/event5"), empty when none
    bool isVirtual = false;
};

// One capture format. fourcc is the four-character pixel format: "YUY2" (V4L2's YUYV
// is reported as YUY2) or "MJPG"; other V4L2 formats keep their own four characters.
struct VideoFormat {
    QString fourcc;
    int width = 0;
    int height = 0;
    // Frame rates offered for this size, highest first, as numerator/denominator pairs
    // (30/1, 15/1...). Empty when the driver does not list them.
    struct Rate {
        int num = 0;
        int den = 1;
        bool operator==(const Rate&) const = default;
    };
    std::vector<Rate> rates;

    bool isMjpg() const { return fourcc == QLatin1String("MJPG"); }
    bool sameMode(const VideoFormat& o) const {
        return fourcc == o.fourcc && width == o.width && height == o.height;
    }
    // 16:9 sizes such as 1280 x 720 and 1920 x 1080 (floor(10 * w / h) == 17).
    bool isWide() const { return height > 0 && (10 * width) / height == 17; }
    QString describe() const;  // "MJPG 1600x1200"
};

// Picture and camera controls. Each named control may come with an automatic mode
// (automatic exposure, automatic white balance...), folded into the same entry.
enum class ControlId {
    Other,
    Brightness,
    Contrast,
    Saturation,
    Hue,
    Gamma,
    Sharpness,
    Gain,
    WhiteBalance,
    BacklightCompensation,
    PowerLineFrequency,
    Exposure,
    Focus,
    Zoom,
};

struct ControlInfo {
    enum class Type { Integer, Boolean, Menu, Button };
    ControlId id = ControlId::Other;
    std::uint32_t key = 0;  // opaque identity for the generic setters below
    QString name;           // the driver's name ("Brightness")
    Type type = Type::Integer;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    QStringList menuItems;  // Menu: item text per value minimum..maximum (empty text = not offered)
    bool hasAuto = false;   // an automatic mode exists
    bool automatic = false;  // the automatic mode is on
    bool readOnly = false;   // read-only or inactive at the moment
};

// Media error codes. The engine reports a code plus the last error text; the UI
// owns the wording it shows the user.
enum class MediaError {
    None,
    NotInitialised,  // GStreamer or a needed element is missing
    NoDevice,        // the device path is not (or no longer) listed
    SetFormat,       // the device cannot give the asked format ("SetFormat Error" logged)
    Build,           // the pipeline could not be built
    Start,           // the pipeline did not start or no frame came in time
    DeviceLost,      // the camera vanished while streaming
    Stream,          // any other streaming error
    Busy,            // e.g. a recording is already running
    NotRunning,      // the operation needs a running preview
    Write,           // the output file could not be opened or written
    DiskFull,        // the output file could not be written: the disk is full
    Compressor,      // the chosen compressor could not be created or linked
    File,            // a media file is missing, corrupt or has no video
    FrameDamaged,    // one frame of a media file cannot be read as itself (cut short, damaged)
    Cancelled,       // the work was called off before it was done
};

// One decoded preview frame: BGRx (4 bytes per pixel, B G R X in memory), top-down,
// immutable and shared. Holding a FramePtr keeps the pixels alive; the pipeline
// replaces, never modifies, the frame it hands out. On little-endian machines
// the bytes are QImage::Format_RGB32, so a view can wrap them without a copy.
class Frame {
public:
    virtual ~Frame() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }  // bytes per row
    const std::uint8_t* bgrx() const { return data_; }
    // 1 for the first frame of a pipeline, then counting every frame that reached the preview.
    std::uint64_t number() const { return number_; }
    std::int64_t timestampNs() const { return timestampNs_; }  // stream time; -1 when unknown
    // How old the frame was when it reached the preview (capture to decoded); -1 when unknown.
    std::int64_t latencyNs() const { return latencyNs_; }
    // The number of the view's layer (PreviewLayer: its flip and overlay) the pixels were
    // composed with as the view shows them; 0 for the camera's picture as it is.
    std::uint64_t shownLayer() const { return shownLayer_; }

    // Copies into a 24-bit picture (the still image's type). flipMode follows
    // VideoFlipMode: 0 mirror, 1 turned by 180 degrees, 2 upside down, 3 (default) none.
    Image24 toImage24(int flipMode = 3) const;
    // Reads one pixel as 0x00BBGGRR (outside gives 0).
    Colour pixel(int x, int y) const;

protected:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t number_ = 0;
    std::int64_t timestampNs_ = -1;
    std::int64_t latencyNs_ = -1;
    std::uint64_t shownLayer_ = 0;
};
using FramePtr = std::shared_ptr<const Frame>;

// Memory for a width x height picture of B G R X rows, given by its user once the size is
// known: row 0, with the stride set; null to give up.
using BgrxMemoryFor = std::function<std::uint8_t*(int width, int height, std::ptrdiff_t& stride)>;

// A frame that owns its bytes (used by the virtual camera and by tests).
class OwnedFrame final : public Frame {
public:
    OwnedFrame(int width, int height, std::uint64_t number = 0);
    std::uint8_t* bits() { return storage_.data(); }

private:
    std::vector<std::uint8_t> storage_;
};

// The software flip of a 24-bit picture in place, same coding as above.
void applyFlip(Image24& image, int flipMode);

}  // namespace ravo::media
