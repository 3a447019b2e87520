#include "platform/avi/AviRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/avi/AviFinalise.h"

namespace ravo::avi {
namespace {

// The header of a clip, up to its "movi" list, fits well within this.
constexpr std::size_t kHeadBytes = 64 * 1024;

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
bool is(const std::uint8_t* p, const char* fourcc) {
    return std::memcmp(p, fourcc, 4) == 0;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A whole-file lock of the open file description (so it also holds between two opens in
// one process): shared for the recorder, exclusive for a repair. False when another holds it.
bool lockFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool copyBytes(int from, int to, std::uint64_t size, int& error) {
    loff_t in = 0, out = 0;
    while (std::uint64_t(in) < size) {
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out, std::size_t(size - std::uint64_t(in)), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;  // the plain copy below
        error = errno;
        return false;
    }
    char buffer[1 << 16];
    while (std::uint64_t(in) < size) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, in);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            error = n < 0 ? errno : EIO;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer + done, std::size_t(n - done), out);
            if (w <= 0) {
                if (w < 0 && errno == EINTR) continue;
                error = w < 0 ? errno : EIO;
                return false;
            }
            done += w;
            out += w;
        }
        in += n;
    }
    return true;
}

}  // namespace

bool isUnfinishedRecording(const std::uint8_t* head, std::size_t size, std::uint64_t fileSize) {
    if (size < 12 || !is(head, "RIFF") || !is(head + 8, "AVI ")) return false;
    bool ours = false;
    const std::size_t tagLength = sizeof kRecorderTag - 1;
    for (std::size_t at = 12; at + 12 <= size;) {
        const std::uint32_t chunk = get32(head + at + 4);
        if (is(head + at, "LIST") && is(head + at + 8, "movi"))
            // The multiplexer rewrites the size when it finishes; a killed recording leaves
            // the placeholder with its frames after it.
            return ours && chunk <= 4 && fileSize > at + 12 + 8;
        if (is(head + at, "LIST") && is(head + at + 8, "INFO")) {
            const std::size_t end = std::min<std::size_t>(size, at + 8 + std::size_t(chunk));
            for (std::size_t p = at + 12; p + 8 <= end;) {
                const std::uint32_t entry = get32(head + p + 4);
                if (is(head + p, "ISFT") && entry >= tagLength && p + 8 + tagLength <= end &&
                    std::memcmp(head + p + 8, kRecorderTag, tagLength) == 0)
                    ours = true;
                p += 8 + std::size_t(entry) + (entry & 1);
            }
        }
        at += 8 + std::size_t(chunk) + (chunk & 1);
    }
    return false;
}

ClipRepair repairRecording(const QString& path) {
    ClipRepair result;
    result.path = path;
    const QByteArray name = QFile::encodeName(path);
    Fd original{::open(name.constData(), O_RDWR | O_CLOEXEC)};
    struct stat st {};
    if (original.fd < 0 || ::fstat(original.fd, &st) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!lockFile(original.fd, F_WRLCK)) {
        result.busy = true;
        result.error = QStringLiteral("the clip is being recorded");
        return result;
    }
    // The copy lies beside the clip (same file system, so the rename is atomic) under a
    // hidden name that the clip lists do not show.
    const QFileInfo info(path);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                        info.fileName() + QStringLiteral(".repair-XXXXXX"));
    Fd copy{::mkstemp(temp.data())};
    if (copy.fd < 0) {
        result.error = systemError(errno);
        return result;
    }
    struct Remove {
        const QByteArray& path;
        bool keep = false;
        ~Remove() {
            if (!keep) ::unlink(path.constData());
        }
    } remove{temp};
    (void)::fchmod(copy.fd, st.st_mode & 07777);
    int error = 0;
    if (!copyBytes(original.fd, copy.fd, std::uint64_t(st.st_size), error)) {
        result.error = systemError(error);
        return result;
    }
    ::close(copy.fd);
    copy.fd = -1;
    const FinaliseResult finished = finaliseInterruptedAvi(QFile::decodeName(temp));
    if (!finished.ok) {
        result.error = finished.error;
        return result;
    }
    // finaliseInterruptedAvi flushed the copy to the disk; it now takes the clip's place.
    if (::rename(temp.constData(), name.constData()) != 0) {
        result.error = systemError(errno);
        return result;
    }
    remove.keep = true;
    Fd folder{::open(QFile::encodeName(info.absolutePath()).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) (void)::fsync(folder.fd);
    result.ok = true;
    result.frames = finished.frames;
    return result;
}

std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy) {
    std::vector<ClipRepair> repaired;
    QStringList seen;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical)) continue;
        seen << canonical;
        const QFileInfoList clips = QDir(folder).entryInfoList(
            {QStringLiteral("*.avi"), QStringLiteral("*.AVI")}, QDir::Files, QDir::Name);
        for (const QFileInfo& clip : clips) {
            if (!busy.isEmpty() && clip.canonicalFilePath() == QFileInfo(busy).canonicalFilePath())
                continue;
            QFile f(clip.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray head = f.read(qint64(kHeadBytes));
            if (!isUnfinishedRecording(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                       std::size_t(head.size()), std::uint64_t(f.size())))
                continue;
            f.close();
            ClipRepair r = repairRecording(clip.absoluteFilePath());
            // A clip another program records right now is no fault of its own.
            if (r.busy) continue;
            repaired.push_back(std::move(r));
        }
    }
    return repaired;
}

RecordingLock::RecordingLock(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0 && !lockFile(fd_, F_RDLCK)) {
        ::close(fd_);
        fd_ = -1;
    }
}

RecordingLock::~RecordingLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ravo::avi
