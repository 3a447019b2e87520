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

namespace {

// Why the pipe at `fd` must not be used, or empty when it may: it has to be a named pipe
// of this user that nobody else can write to, since every line written to it drives the
// program.
QString refusal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISFIFO(st.st_mode)) return QStringLiteral("not a named pipe");
    if (st.st_uid != ::geteuid()) return QStringLiteral("the pipe belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users may write to the pipe (make it mode 0600)");
    return {};
}

}  // namespace

VirtualCameraControl::VirtualCameraControl(const QString& path, VirtualCameraSpec spec,
                                           QObject* parent)
    : QObject(parent), spec_(std::move(spec)) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT || ::mkfifo(name.constData(), 0600) != 0)
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    } else if (S_ISLNK(st.st_mode)) {
        error_ = QStringLiteral("a symbolic link, not a named pipe");
    } else if (!S_ISFIFO(st.st_mode)) {
        // Never opened: a regular file would read as an endless end of file.
        error_ = QStringLiteral("not a named pipe");
    }
    if (error_.isEmpty()) {
        // Read and write: the program is a writer too, so the pipe never reports an end
        // of file when a command's writer closes it. What was opened is checked, not
        // what the name pointed to a moment before.
        fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
        } else if (error_ = refusal(fd_); !error_.isEmpty()) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) {
        log::append("Virtual camera control: cannot use " + path.toStdString() + ": " +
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
        if (n > 0) {
            pending_.append(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // An end of file or a read error would report the pipe readable for ever: stop
        // listening rather than spin.
        log::append("Virtual camera control: the pipe closed, no more commands are read");
        notifier_->setEnabled(false);
        break;
    }
    // One command per turn of the event loop, in order: a command that opens a message
    // (a Delete All asks first) leaves the next (its answer) to the message's own turns.
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        QMetaObject::invokeMethod(
            this, [this, line] { run(line); }, Qt::QueuedConnection);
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
