// DeviceMonitor: USB arrival and removal notices for the device list.
//
// Watches udev (video4linux and usb subsystems) through a QSocketNotifier on the UI
// thread, and the virtual camera's plug and unplug. A burst of kernel events (one camera
// brings a USB device, interfaces, video and input nodes) is coalesced into a single
// devicesChanged() after a short quiet period, the counterpart of the device-nodes-changed
// notice: the receiver re-reads ravo::media::listDevices().
#pragma once

#include <QObject>
#include <QTimer>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace ravo::devices {

class DeviceMonitor : public QObject {
    Q_OBJECT
public:
    // quietMs: how long the events must stop before one notice is sent.
    explicit DeviceMonitor(QObject* parent = nullptr, int quietMs = 250);
    ~DeviceMonitor() override;

    // True when the udev monitor runs (false in a sandbox without udev; virtual
    // devices are still followed).
    bool watchingSystem() const { return monitor_ != nullptr; }

signals:
    void devicesChanged();

private:
    void readUdev();
    void poke();

    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer quiet_;
};

}  // namespace ravo::devices
