#include "platform/avi/AviRepair.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/avi/AviFinalise.h"
#include "platform/avi/ClipNotes.h"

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

// The hidden name of a repair's copy beside the clip.
constexpr char kCopyInfix[] = ".repair-";

// Room kept free on the disk beyond a copy, so a repair does not fill the disk.
constexpr std::uint64_t kSpareBytes = 16ull << 20;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool processAlive(std::int64_t pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Puts `copy` in the place of `path`, but only while `path` still names `original`.
bool replaceIfSame(const QByteArray& copy, const QByteArray& path, const struct stat& original,
                   QString& error) {
    // Swapped in one step, then checked: what was moved out must be the repaired clip.
    if (::syscall(SYS_renameat2, AT_FDCWD, copy.constData(), AT_FDCWD, path.constData(),
                  1u << 1 /* RENAME_EXCHANGE */) == 0) {
        struct stat out {};
        if (::lstat(copy.constData(), &out) == 0 && sameFile(out, original)) {
            ::unlink(copy.constData());
            return true;
        }
        // Another file had taken the clip's name: it goes back.
        (void)::syscall(SYS_renameat2, AT_FDCWD, copy.constData(), AT_FDCWD, path.constData(),
                        1u << 1);
        error = QStringLiteral("the clip was replaced while it was being finished");
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        error = systemError(errno);
        return false;
    }
    // A file system without the swap: checked just before the rename.
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, original)) {
        error = QStringLiteral("the clip was replaced while it was being finished");
        return false;
    }
    if (::rename(copy.constData(), path.constData()) != 0) {
        error = systemError(errno);
        return false;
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
    Fd original{::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)};
    struct stat st {};
    if (original.fd < 0 || ::fstat(original.fd, &st) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = QStringLiteral("not a file");
        return result;
    }
    if (!lockFile(original.fd, F_WRLCK)) {
        result.busy = true;
        result.error = QStringLiteral("the clip is being written");
        return result;
    }
    // What the clip holds is read once it is locked: a writer may have finished it since it
    // was first looked at.
    const AviSurvey survey = surveyAvi(original.fd);
    if (survey.finished) {
        result.ok = result.wasFinished = true;
        result.frames = survey.frames;
        return result;
    }
    if (!survey.avi || !survey.videoStream || survey.pictures == 0) {
        result.noPicture = true;
        result.error = !survey.avi           ? QStringLiteral("no picture was written")
                       : !survey.videoStream ? QStringLiteral("the clip has no video stream format")
                                             : QStringLiteral("not one whole picture was written");
        return result;
    }
    auto finishInPlace = [&] {
        const FinaliseResult finished = finaliseInterruptedAvi(original.fd);
        result.inPlace = true;
        result.ok = finished.ok;
        result.frames = finished.frames;
        result.error = finished.error;
        return result;
    };
    // A copy needs the clip's size free on the disk; without it the clip is finished where
    // it lies.
    struct statvfs fs {};
    const std::uint64_t need = std::uint64_t(st.st_size) + survey.indexBytes + kSpareBytes;
    if (::fstatvfs(original.fd, &fs) == 0 && std::uint64_t(fs.f_bavail) * fs.f_frsize < need)
        return finishInPlace();

    // The copy lies beside the clip (same file system, so the rename is atomic) under a
    // hidden name that the clip lists do not show, locked while this repair works on it so
    // that no other start takes it for a leftover.
    const QFileInfo info(path);
    QByteArray temp =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                          QLatin1String(kCopyInfix) + QStringLiteral("XXXXXX"));
    Fd copy{::mkostemp(temp.data(), O_CLOEXEC)};
    if (copy.fd < 0) {
        if (errno == ENOSPC || errno == EDQUOT) return finishInPlace();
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
    (void)lockFile(copy.fd, F_WRLCK);
    (void)::fchmod(copy.fd, st.st_mode & 07777);
    int error = 0;
    if (!copyBytes(original.fd, copy.fd, std::uint64_t(st.st_size), error)) {
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
            ::unlink(temp.constData());
            remove.keep = true;
            return finishInPlace();
        }
        result.error = systemError(error);
        return result;
    }
    const FinaliseResult finished = finaliseInterruptedAvi(copy.fd);
    if (finished.ok && finished.frames < survey.frames) {
        // The disk filled up under the copy, whose index then took the room of frames: the
        // copy goes, and the clip is finished where it lies, in the room the copy gave back.
        ::unlink(temp.constData());
        remove.keep = true;
        return finishInPlace();
    }
    if (!finished.ok) {
        result.error = finished.error;
        return result;
    }
    // finaliseInterruptedAvi flushed the copy to the disk; it now takes the clip's place.
    if (!replaceIfSame(temp, name, st, result.error)) return result;
    remove.keep = true;
    Fd folder{::open(QFile::encodeName(info.absolutePath()).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) (void)::fsync(folder.fd);
    result.ok = true;
    result.frames = finished.frames;
    return result;
}

int removeStaleRepairCopies(const QString& folder) {
    int removed = 0;
    const QStringList copies = QDir(folder).entryList(
        {QStringLiteral(".*") + QLatin1String(kCopyInfix) + QStringLiteral("??????")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : copies) {
        // Only ours: a hidden AVI name followed by the six characters mkstemp chose.
        const int infix = name.lastIndexOf(QLatin1String(kCopyInfix));
        const QString clip = name.mid(1, infix - 1);
        if (!clip.endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        Fd fd{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)};
        struct stat st {};
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A repair at work holds its copy locked.
        if (!lockFile(fd.fd, F_WRLCK)) continue;
        if (::unlink(QFile::encodeName(path).constData()) == 0) ++removed;
    }
    return removed;
}

namespace {

// The file a note names, as it is now.
bool statPath(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool toldOf(const ClipNote& n, const struct stat& st) {
    return n.dev == std::uint64_t(st.st_dev) && n.ino == std::uint64_t(st.st_ino) &&
           n.size == std::uint64_t(st.st_size);
}

}  // namespace

std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy) {
    std::vector<ClipRepair> repaired;
    const std::vector<ClipNote> notes = readClipNotes();
    std::vector<const ClipNote*> told;
    for (const ClipNote& n : notes)
        if (n.kind == ClipNote::Kind::Told) told.push_back(&n);
    auto alreadyTold = [&](const QString& path) {
        struct stat st {};
        if (!statPath(path, st)) return false;
        for (const ClipNote* n : told)
            if (toldOf(*n, st)) return true;
        return false;
    };

    // Leftovers of repairs a kill cut off, beside the clips they were repairing.
    QStringList places;
    for (const QString& f : folders) places << QFileInfo(f).absoluteFilePath();
    for (const ClipNote& n : notes) places << QFileInfo(n.path).absolutePath();
    places.removeDuplicates();
    for (const QString& place : places) removeStaleRepairCopies(place);

    std::set<QString> handled;  // canonical paths already looked at
    std::vector<ClipNote> newlyTold;
    std::vector<ClipNote> doneWriting;
    auto finish = [&](const QString& path) {
        ClipRepair r = repairRecording(path);
        if (r.busy || r.wasFinished) return r;
        if (!r.ok) {
            // Told of once: noted with the file's identity, so later starts pass it over.
            struct stat st {};
            if (statPath(path, st)) {
                ClipNote t;
                t.kind = ClipNote::Kind::Told;
                t.path = QFileInfo(path).absoluteFilePath();
                t.dev = std::uint64_t(st.st_dev);
                t.ino = std::uint64_t(st.st_ino);
                t.size = std::uint64_t(st.st_size);
                newlyTold.push_back(t);
            }
        }
        repaired.push_back(r);
        return r;
    };

    // The files noted as being written.
    for (const ClipNote& n : notes) {
        if (n.kind != ClipNote::Kind::Writing) continue;
        const bool writerAlive = processAlive(n.pid);
        struct stat st {};
        if (!statPath(n.path, st)) {
            // Removed by its writer (a clip without frames) or by the user; a running writer
            // may be about to create it.
            if (!writerAlive) doneWriting.push_back(n);
            continue;
        }
        const QString canonical = QFileInfo(n.path).canonicalFilePath();
        if (handled.count(canonical)) {
            if (!writerAlive) doneWriting.push_back(n);
            continue;
        }
        if (writerAlive) {
            // Its writer runs: the file is left to it unless that writer no longer holds it
            // and it has frames to keep (it is then no file of that writer's any more).
            Fd fd{::open(QFile::encodeName(n.path).constData(), O_RDWR | O_CLOEXEC)};
            if (fd.fd < 0 || !lockFile(fd.fd, F_WRLCK)) continue;
            const AviSurvey s = surveyAvi(fd.fd);
            if (s.finished) {
                doneWriting.push_back(n);
                continue;
            }
            if (s.pictures == 0) continue;
        }
        if (!busy.isEmpty() && canonical == QFileInfo(busy).canonicalFilePath()) continue;
        if (alreadyTold(n.path)) {
            doneWriting.push_back(n);
            continue;
        }
        handled.insert(canonical);
        const ClipRepair r = finish(n.path);
        if (!r.busy) doneWriting.push_back(n);
    }

    // Clips of the recorder in the clip folders (also those recorded before notes were kept).
    QStringList seen;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical)) continue;
        seen << canonical;
        const QFileInfoList clips = QDir(folder).entryInfoList(
            {QStringLiteral("*.avi"), QStringLiteral("*.AVI")}, QDir::Files, QDir::Name);
        for (const QFileInfo& clip : clips) {
            if (clip.isSymLink()) continue;  // the file it names is looked at where it lies
            const QString path = clip.canonicalFilePath();
            if (handled.count(path)) continue;
            if (!busy.isEmpty() && path == QFileInfo(busy).canonicalFilePath()) continue;
            QFile f(clip.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray head = f.read(qint64(kHeadBytes));
            if (!isUnfinishedRecording(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                       std::size_t(head.size()), std::uint64_t(f.size())))
                continue;
            f.close();
            if (alreadyTold(clip.absoluteFilePath())) continue;
            handled.insert(path);
            finish(clip.absoluteFilePath());
        }
    }

    // The notes: the files handled are no longer being written; a note of a clip told of
    // goes once that file is gone or changed.
    updateClipNotes(
        [&](const ClipNote& n) {
            if (n.kind == ClipNote::Kind::Writing) {
                for (const ClipNote& d : doneWriting)
                    if (d.path == n.path && d.pid == n.pid) return true;
                return false;
            }
            struct stat st {};
            return !statPath(n.path, st) || !toldOf(n, st);
        },
        newlyTold);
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
