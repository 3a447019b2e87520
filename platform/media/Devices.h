// The capture devices of the machine: video4linux nodes found through udev whose
// USB parent carries idVendor/idProduct, plus any plugged virtual camera, in one
// list. Formats and controls are read and written through V4L2 (or the virtual
// camera's own model); every call takes the device path, so nothing here depends
// on a device's position in the list.
#pragma once

#include <optional>

#include "platform/media/MediaTypes.h"

namespace ravo::media {

// Builds "usb#vid_%04x&pid_%04x#<id>#<node>" (lower-case hexadecimal).
QString makeDevicePath(std::uint16_t vendorId, std::uint16_t productId, const QString& usbId,
                       const QString& node);

// Every capture device: real nodes ordered by their number (/dev/video0 first), then the
// virtual cameras in the order they were plugged. Only nodes that capture video are listed
// (a camera's metadata node is not).
std::vector<DeviceInfo> listDevices();

// The listed device with that path (case-insensitive), if it is there now.
std::optional<DeviceInfo> findDevice(const QString& devicePath);

// Formats the device offers (VIDIOC_ENUM_FMT / ENUM_FRAMESIZES / ENUM_FRAMEINTERVALS),
// ordered as the driver lists them. Empty when the device is gone.
std::vector<VideoFormat> deviceFormats(const QString& devicePath);

// The device's current format (VIDIOC_G_FMT); for a virtual camera the last format set.
std::optional<VideoFormat> currentFormat(const QString& devicePath);

// True when the device lists fourcc at width x height.
bool deviceOffers(const QString& devicePath, const VideoFormat& format);

// Controls the device offers, each automatic-mode control folded into its partner
// (exposure with automatic exposure, white balance temperature with automatic white balance).
std::vector<ControlInfo> deviceControls(const QString& devicePath);
std::optional<ControlInfo> deviceControl(const QString& devicePath, ControlId id);

// Sets a control's value (switching its automatic mode off first when it has one, since
// a manual value is meant). Returns false when the driver refuses; the caller re-reads
// deviceControl() to show what the driver accepted.
bool setControlValue(const QString& devicePath, std::uint32_t key, int value);
bool setControlValue(const QString& devicePath, ControlId id, int value);
// Switches a control's automatic mode on or off, keeping its current value.
bool setControlAuto(const QString& devicePath, ControlId id, bool automatic);

}  // namespace ravo::media
