// The virtual camera: an honest stand-in for the supported USB camera when none is
// attached, and the hardware the tests drive.
//
// A plugged virtual camera is listed by listDevices() like a real one (vendor 0xEB1A,
// product 0x5061 by default), offers formats and brightness/contrast/exposure controls,
// streams through an appsrc in the same pipeline a real camera uses, has a still button
// that tests press, and can be unplugged: a pipeline streaming from it then gets the
// same "device lost" error a vanished real camera gives.
//
// Frames are asymmetric so flips can be told apart: the top-left quarter is red, the
// top-right green, the bottom-left blue and the bottom-right grey, with a white
// frame-number bar across the middle (see readFrameNumber()). Brightness, contrast and
// manual exposure change the picture's levels.
//
// MJPG frames are pre-encoded once per process (per frame number modulo mjpgCycle, size
// and control setting) and shared by every stream and connection, so the cost of JPEG
// encoding is not counted as the stream's, nor paid again at a reconnect; their number
// therefore runs modulo mjpgCycle.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/MediaTypes.h"

namespace ravo::media {

struct VirtualCameraSpec {
    QString friendlyName = QStringLiteral("USB2.0 Microscope Camera");
    std::uint16_t vendorId = 0xEB1A;
    std::uint16_t productId = 0x5061;
    // Formats offered; empty means the default list (640x480, 320x240, 1280x720 YUY2 and
    // 1600x1200, 1280x720, 640x480 MJPG, each at 30 and 15 fps).
    std::vector<VideoFormat> formats;
    bool hasStillButton = true;
    bool hasExposure = true;  // false: a camera without exposure control
    // Textured frames: a fixed pseudo-random texture over the picture, as a real specimen
    // has (an MJPG frame of 1600 x 1200 then takes about 200 KB, a flat one about 40 KB):
    // a flat picture encodes and decodes far more cheaply than a microscope's, so
    // benchmarks ask for this.
    bool detailed = false;
    // The head model named by the simulated bridge's product string ("QZ32", "QZ31" or
    // empty for none); the media layer only carries it.
    QString headModel;
};

class VirtualCameraImpl;

// Handle to one plugged virtual camera. Copies share the camera.
class VirtualCamera {
public:
    static constexpr int mjpgCycle = 64;
    static constexpr int frameRate = 30;

    // Plugs a new virtual camera; listed from now on and a devices-changed notice is raised.
    static VirtualCamera plug(const VirtualCameraSpec& spec = {});
    // Every plugged virtual camera, in plug order.
    static std::vector<VirtualCamera> plugged();
    static std::optional<VirtualCamera> byPath(const QString& devicePath);
    // Unplugs every virtual camera (tests' clean-up).
    static void unplugAll();

    VirtualCamera() = default;
    bool isValid() const { return impl_ != nullptr; }
    bool isPlugged() const;
    DeviceInfo info() const;
    QString devicePath() const { return info().devicePath; }
    VirtualCameraSpec spec() const;

    // Removes the camera: it leaves the device list, a devices-changed notice is raised and
    // any pipeline streaming from it gets a device-lost error.
    void unplug();
    // Presses the camera's still button (does nothing without one).
    void pressStillButton();
    // Refuses every later format change (simulates a driver that rejects the format).
    void setRefuseFormat(bool refuse);
    // Refuses one of its offered formats (same size and pixel format) from now on, as a
    // driver does that lists a mode it cannot give; the others still work.
    void refuseOneFormat(const VideoFormat& format);

    // Frames the camera has produced since it was plugged (all streams).
    std::uint64_t framesProduced() const;

    std::shared_ptr<VirtualCameraImpl> impl() const { return impl_; }

private:
    explicit VirtualCamera(std::shared_ptr<VirtualCameraImpl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<VirtualCameraImpl> impl_;
};

// Renders the virtual camera's picture for frame number n at width x height, as BGRx,
// with the given control values (brightness -64..64, contrast 0..100, exposure gain in
// 1/1000 units, 1000 = nominal), with the fine texture of VirtualCameraSpec::detailed
// when asked. Exposed for benchmarks and tests.
void renderVirtualFrame(std::uint8_t* bgrx, int width, int height, int stride, std::uint64_t n,
                        int brightness = 0, int contrast = 50, int exposureMilli = 1000,
                        bool detailed = false);

// The MJPG bytes the virtual camera streams for frame number n (taken modulo mjpgCycle)
// at width x height with those control values and texture: rendered and encoded once per
// process, then shared by every stream and connection. Null when encoding failed.
std::shared_ptr<const std::vector<std::uint8_t>> virtualMjpgFrame(
    int width, int height, std::uint64_t n, int brightness = 0, int contrast = 50,
    int exposureMilli = 1000, bool detailed = false);

// Reads the frame number drawn by the virtual camera (before any flip); -1 when no
// number bar is found. Works on frames that went through MJPG as well.
int readFrameNumber(const Image24& image);
int readFrameNumber(const Frame& frame);

// The virtual-camera choice of the command line or the environment:
// "--virtual-camera" or "--virtual-camera=MODEL" in args, else RAVO_VIRTUAL_CAMERA.
// nullopt when neither asks for one; otherwise the model text (possibly empty), which names
// the simulated head model ("QZ32", "QZ31", "none").
std::optional<QString> virtualCameraRequest(const QStringList& args);
// Plugs the virtual camera when args or the environment ask for it; returns whether it did.
bool plugVirtualCameraIfRequested(const QStringList& args);
// The head model of the requested virtual camera ("" when none was asked for), for the bridge.
QString virtualCameraHeadSpec();

// Raises "devices changed" for every virtual plug and unplug (DeviceMonitor listens).
class VirtualDeviceNotifier : public QObject {
    Q_OBJECT
public:
    static VirtualDeviceNotifier* instance();
signals:
    void changed();
};

}  // namespace ravo::media
