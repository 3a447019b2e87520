#include "platform/devices/DeviceMonitor.h"

#include <libudev.h>

#include <QSocketNotifier>

#include "platform/media/VirtualCamera.h"

namespace ravo::devices {

// Turns udev events and virtual-device notices into one devicesChanged() per burst: each event
// restarts a single-shot timer, and the signal fires only after quietMs pass without another
// event. If udev cannot be set up, monitor_ stays null and only the virtual notices drive it.
DeviceMonitor::DeviceMonitor(QObject* parent, int quietMs) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, &DeviceMonitor::devicesChanged);
    connect(media::VirtualDeviceNotifier::instance(), &media::VirtualDeviceNotifier::changed, this,
            &DeviceMonitor::poke);

    udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device");
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
        // If receiving cannot be enabled, the monitor is dropped, so watchingSystem() reports
        // false.
        if (udev_monitor_enable_receiving(monitor_) < 0) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
    if (monitor_) {
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &DeviceMonitor::readUdev);
    }
}

DeviceMonitor::~DeviceMonitor() {
    // The notifier is deleted before the monitor is released, so it stops watching the descriptor
    // first.
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

void DeviceMonitor::readUdev() {
    // Drain every queued event; any of them restarts the quiet period.
    bool any = false;
    // Receiving returns null once the queue is empty. Each device is released at once because only
    // the fact of an event is used.
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(dev);
        any = true;
    }
    if (any) poke();
}

void DeviceMonitor::poke() {
    // start() restarts a running timer. For example, events at 0, 100 and 200 ms with the default
    // 250 ms give one signal at 450 ms.
    quiet_.start();
}

}  // namespace ravo::devices
