// StillButton: the still (snapshot) button of a real camera, read from the evdev node
// that udev lists under the camera's USB device (DeviceInfo::buttonNode).
//
// The node is read without blocking from a QSocketNotifier on the UI thread. Each
// KEY_CAMERA press (value 1) gives one pressed(); auto-repeats (2) and releases (0) give
// nothing. When the node fails (the camera was unplugged) reading stops quietly: the
// device list's own removal notice handles the unplug.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace ravo::media {

class StillButton : public QObject {
    Q_OBJECT
public:
    explicit StillButton(QObject* parent = nullptr);
    ~StillButton() override;

    // Opens the evdev node; false when it cannot be opened (the button is then absent).
    bool open(const QString& node);
    void close();
    bool isOpen() const { return fd_ >= 0; }

signals:
    void pressed();

private:
    void readEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ravo::media
