// Camera properties of the camera view: brightness and contrast (the picture
// amplifier) and exposure (the camera control) with automatic and manual modes.
//
// The camera keeps the property values itself; the view holds only the track bars'
// positions and the last range and value readings.
#include <QSignalBlocker>
#include <QSlider>

#include "camera/VideoCameraDS.h"
#include "platform/media/Devices.h"

using ravo::media::ControlId;

namespace {

// Property numbers of the two interfaces and the controls they stand for.
std::optional<ControlId> controlFor(bool cameraControl, int property) {
    if (cameraControl) {
        switch (property) {
            case 3:
                return ControlId::Zoom;
            case 4:
                return ControlId::Exposure;
            case 6:
                return ControlId::Focus;
            default:
                return std::nullopt;
        }
    }
    switch (property) {
        case 0:
            return ControlId::Brightness;
        case 1:
            return ControlId::Contrast;
        case 2:
            return ControlId::Hue;
        case 3:
            return ControlId::Saturation;
        case 4:
            return ControlId::Sharpness;
        case 5:
            return ControlId::Gamma;
        case 7:
            return ControlId::WhiteBalance;
        case 8:
            return ControlId::BacklightCompensation;
        case 9:
            return ControlId::Gain;
        default:
            return std::nullopt;
    }
}

bool isCameraControl(ControlId id) {
    return id == ControlId::Zoom || id == ControlId::Exposure || id == ControlId::Focus;
}

// The camera offers the interface when it has any control of its kind.
bool hasInterface(const QString& device, bool cameraControl) {
    for (const ravo::media::ControlInfo& c : ravo::media::deviceControls(device))
        if (c.id != ControlId::Other && c.id != ControlId::PowerLineFrequency &&
            isCameraControl(c.id) == cameraControl)
            return true;
    return false;
}

void setBar(QSlider* bar, int position) {
    if (!bar) return;
    const QSignalBlocker quiet(bar);  // a bar moved by the program is not a user's change
    bar->setValue(position);
}

}  // namespace

bool TVideoCameraDS::setProperty(bool cameraControl, int property, int value, int flags) {
    const auto id = controlFor(cameraControl, property);
    if (!id) return false;
    const auto info = ravo::media::deviceControl(DevicePath, *id);
    if (!info) return false;
    if (flags & 1) {
        // Automatic: the value is kept for when the mode is switched off again.
        if (!info->hasAuto) return false;
        if (!ravo::media::setControlValue(DevicePath, *id, value)) return false;
        return ravo::media::setControlAuto(DevicePath, *id, true);
    }
    return ravo::media::setControlValue(DevicePath, *id, value);
}

TVideoCameraDS::PropertyRange TVideoCameraDS::LastRange(bool cameraControl, int property) const {
    if (property < 0 || property >= 10) return {};
    return ranges_[cameraControl ? 1 : 0][property];
}

bool TVideoCameraDS::propertyCom(bool cameraControl, QSlider* bar, int property, int operation,
                                 int value) {
    if (!Connected || DevicePath.isEmpty()) return false;
    if (operation < 0 || operation > 3 || property < 0 || property >= 10) return false;
    const bool present = hasInterface(DevicePath, cameraControl);
    if (!present) return operation != 0;  // only the set-up needs the interface
    const auto id = controlFor(cameraControl, property);
    const auto info = id ? ravo::media::deviceControl(DevicePath, *id) : std::nullopt;
    PropertyRange& range = ranges_[cameraControl ? 1 : 0][property];
    if (!range.valid && info) {
        range = {info->minimum,      info->maximum,         info->step,
                 info->defaultValue, info->hasAuto ? 3 : 2, true};
    }
    switch (operation) {
        case 0: {
            if (!info) return false;
            range = {info->minimum,      info->maximum,         info->step,
                     info->defaultValue, info->hasAuto ? 3 : 2, true};
            if (bar) {
                const QSignalBlocker quiet(bar);
                bar->setRange(range.minimum, range.maximum);
                bar->setSingleStep(std::max(1, range.step));
                bar->setPageStep(std::max(1, (range.maximum - range.minimum) / 10));
                bar->setValue(range.defaultValue);
            }
            // The camera control only shows its range; the amplifier's property also
            // returns to its default.
            if (cameraControl) return true;
            return setProperty(false, property, range.defaultValue, range.capsFlags);
        }
        case 1:
            return bar && setProperty(cameraControl, property, bar->value(), 2);
        case 2:
            if (!range.valid) return false;
            setBar(bar, range.defaultValue);
            return setProperty(cameraControl, property, range.defaultValue, 1);
        case 3:
            setBar(bar, value);
            return setProperty(cameraControl, property, value, 2);
    }
    return false;
}

bool TVideoCameraDS::VideoProcAmp_tbCom(QSlider* bar, int property, int operation, int value) {
    return propertyCom(false, bar, property, operation, value);
}

bool TVideoCameraDS::CameraControl_tbCom(QSlider* bar, int property, int operation, int value) {
    return propertyCom(true, bar, property, operation, value);
}

bool TVideoCameraDS::CameraControl_Auto(int property, int mode) {
    if (!Connected || DevicePath.isEmpty()) return false;
    if (!hasInterface(DevicePath, true)) return false;
    const auto id = controlFor(true, property);
    const auto info = id ? ravo::media::deviceControl(DevicePath, *id) : std::nullopt;
    if (!info) return false;
    LastValue = info->value;
    LastFlags = info->automatic ? 1 : 2;
    bool ok = true;
    if (mode == 1 && LastFlags != 1) {
        ok = setProperty(true, property, LastValue, 1);
    } else if (mode == 2 && LastFlags != 2) {
        ok = setProperty(true, property, LastValue, 2);
        if (const auto now = ravo::media::deviceControl(DevicePath, *id)) {
            LastValue = now->value;
            LastFlags = now->automatic ? 1 : 2;
        }
    }
    return ok;
}
