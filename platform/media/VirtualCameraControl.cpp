#include "platform/media/VirtualCameraControl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "core/Log.h"

namespace ravo::media {

VirtualCameraControl::VirtualCameraControl(const QString& path, VirtualCameraSpec spec,
                                           QObject* parent)
    : QObject(parent), spec_(std::move(spec)) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 && ::mkfifo(name.constData(), 0600) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // Read and write: the program is a writer too, so the pipe never reports an end
        // of file when a command's writer closes it.
        fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (fd_ < 0) {
        log::append("Virtual camera control: cannot open " + path.toStdString() + ": " +
                    error_.toStdString());
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
}

VirtualCameraControl::~VirtualCameraControl() {
    if (fd_ >= 0) ::close(fd_);
}

void VirtualCameraControl::readPipe() {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending_.append(buffer, qsizetype(n));
    }
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        run(line);
    }
    if (pending_.size() > 4096) pending_.clear();  // no line is that long
}

void VirtualCameraControl::run(const QString& line) {
    const QString name = line.trimmed().toLower();
    if (name.isEmpty()) return;
    log::append("Virtual camera control: " + name.toStdString());
    if (name == QLatin1String("plug")) {
        if (VirtualCamera::plugged().empty()) VirtualCamera::plug(spec_);
    } else if (name == QLatin1String("unplug")) {
        for (VirtualCamera& c : VirtualCamera::plugged()) c.unplug();
    } else if (name == QLatin1String("still")) {
        for (VirtualCamera& c : VirtualCamera::plugged()) c.pressStillButton();
    } else {
        emit command(name);
    }
}

}  // namespace ravo::media
