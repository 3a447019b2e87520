// Driving the virtual camera from outside the running program.
//
// `--virtual-camera-control=PATH` names a named pipe, made with mode 0600 when PATH does
// not exist. Whoever can write to it drives the program, so only a named pipe of this user
// that no other user can write to is used; anything else (a regular file, a symbolic link,
// a pipe of another user or one others may write to) is refused.
// Each line written to it is one command:
//   plug        plugs the virtual camera again (same model as at start) when none is plugged
//   unplug      unplugs it, as pulling the cable would
//   still       presses its still button
// Any other command (the program's own buttons, for soak runs) is handed to the window
// through command(). The pipe is kept open for reading and writing by the program, so a
// writer never blocks and the program never sees an end of file between writers.
#pragma once

#include <QObject>
#include <QString>

#include "platform/media/VirtualCamera.h"

class QSocketNotifier;

namespace ravo::media {

class VirtualCameraControl : public QObject {
    Q_OBJECT
public:
    // Opens (or makes) the pipe; `spec` is what `plug` plugs.
    VirtualCameraControl(const QString& path, VirtualCameraSpec spec, QObject* parent = nullptr);
    ~VirtualCameraControl() override;

    // False when the pipe could not be made or opened, or was refused (error() says why).
    bool isOpen() const { return fd_ >= 0; }
    QString error() const { return error_; }

    // Runs one command line (also what each line of the pipe does).
    void run(const QString& line);

signals:
    // A command this class does not handle itself, lower case and trimmed.
    void command(const QString& name);

private:
    void readPipe();

    VirtualCameraSpec spec_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
    QString error_;
};

}  // namespace ravo::media
