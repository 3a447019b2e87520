#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>

namespace ravo::files {
namespace {

std::mutex countMutex;
std::map<QString, unsigned long long> counts;

QString errnoText(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

bool isDiskFull(int e) {
    return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

WriteResult failure(int e, const QString& what) {
    WriteResult r;
    r.error = what.isEmpty() ? errnoText(e) : what + QStringLiteral(": ") + errnoText(e);
    r.diskFull = isDiskFull(e);
    return r;
}

// Writes all of `bytes`, retrying short writes; false with errno set on failure.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A write past the file-size limit raises SIGXFSZ, whose default action ends the
// program. The write's EFBIG error is what we want to see and report instead.
void ignoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction old {};
        if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

}  // namespace

WriteResult replaceFile(const QString& path, const QByteArray& bytes) {
    ignoreFileSizeSignal();
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(errno, QStringLiteral("cannot create a file beside %1").arg(path));

    // Keep the permissions of the file being replaced; a new file follows the umask.
    struct stat st {};
    mode_t mode;
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    int e = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        e = errno;
    else if (::fsync(fd) != 0)
        e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(temp.constData(), target.constData()) != 0) e = errno;
    if (e != 0) {
        ::unlink(temp.constData());
        return failure(e, QString());
    }
    // Make the rename itself durable; a failure here no longer endangers the old content.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    {
        std::lock_guard lock(countMutex);
        ++counts[QFileInfo(path).absoluteFilePath()];
    }
    WriteResult ok;
    ok.ok = true;
    return ok;
}

unsigned long long replaceCount(const QString& path) {
    std::lock_guard lock(countMutex);
    const auto it = counts.find(QFileInfo(path).absoluteFilePath());
    return it == counts.end() ? 0 : it->second;
}

QString keepCopyBeside(const QString& path, const QByteArray& bytes) {
    for (int n = 1; n < 100; ++n) {
        const QString copy =
            path + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        if (QFileInfo::exists(copy)) continue;
        return replaceFile(copy, bytes) ? copy : QString();
    }
    return {};
}

}  // namespace ravo::files
