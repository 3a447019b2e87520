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
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/avi/AviChunks.h"
#include "platform/avi/AviFinalise.h"

namespace ravo::avi {
namespace {

// The header of a clip, up to its "movi" list, fits well within this.
constexpr std::size_t kHeadBytes = 64 * 1024;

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
    return processRuns(pid, 0);
}

// Whether a process other than this one holds the file of `fd` (open read-only) open for
// writing. A read lease is refused while anyone has the file open for writing; where leases
// cannot be taken (another user's file, a file system without them), the open files of the
// user's processes are looked through.
bool openForWritingElsewhere(int fd) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    if (errno == EAGAIN || errno == EBUSY) return true;
    struct stat file {};
    if (::fstat(fd, &file) != 0) return false;
    const QString self = QString::number(::getpid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid == self || pid.isEmpty() || !pid.at(0).isDigit()) continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        for (const QString& n : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fds + QLatin1Char('/') + n).constData(), &st) != 0 ||
                st.st_dev != file.st_dev || st.st_ino != file.st_ino)
                continue;
            // The open file's flags (octal) say how it was opened.
            QFile info(QStringLiteral("/proc/") + pid + QStringLiteral("/fdinfo/") + n);
            if (!info.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : info.read(4096).split('\n'))
                if (line.startsWith("flags:")) {
                    bool ok = false;
                    const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok && (flags & O_ACCMODE) != O_RDONLY) return true;
                }
        }
    }
    return false;
}

// Whether the file of `fd` was born when `expected` says (true when either does not say).
bool bornAsExpected(int fd, std::int64_t sec, std::uint32_t nsec) {
    if (sec == 0 && nsec == 0) return true;
    std::int64_t s = 0;
    std::uint32_t ns = 0;
    return !fileBirth(fd, s, ns) || (s == sec && ns == nsec);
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

namespace {

// Whether the INFO list `info` holds the recorder's software tag.
bool tagIn(const RiffBytes& bytes, const RiffChunk& info) {
    const std::size_t tagLength = sizeof kRecorderTag - 1;
    RiffWalk entries(bytes, info.at + 12, info.dataEnd());
    for (RiffChunk e; entries.next(e);) {
        char tag[sizeof kRecorderTag - 1];
        if (e.is("ISFT") && e.size >= tagLength && e.data() + tagLength <= entries.end() &&
            bytes.read(e.data(), tag, tagLength) && std::memcmp(tag, kRecorderTag, tagLength) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool carriesRecorderTag(const std::uint8_t* head, std::size_t size) {
    const RiffBytes bytes(head, size);
    bool ours = false;
    walkAviHead(bytes, [&](const RiffChunk& c) {
        if (c.isList("movi")) return false;
        if (c.isList("INFO") && tagIn(bytes, c)) ours = true;
        return !ours;
    });
    return ours;
}

bool isUnfinishedRecording(const std::uint8_t* head, std::size_t size, std::uint64_t fileSize) {
    bool unfinished = false;
    walkAviHead(RiffBytes(head, size), [&](const RiffChunk& c) {
        if (!c.isList("movi")) return true;
        // The multiplexer rewrites the size when it finishes; a killed recording leaves
        // the placeholder with its frames after it.
        unfinished = c.size <= 4 && fileSize > c.at + 12 + 8;
        return false;
    });
    return unfinished && carriesRecorderTag(head, size);
}

ClipRepair repairRecording(const QString& path, const ClipIdentity& expected,
                           const BeforeReplace& beforeReplace) {
    ClipRepair result;
    result.path = path;
    const QByteArray name = QFile::encodeName(path);
    // Looked at read-only first: a file that is not the clip is neither opened for writing
    // nor told of.
    struct stat st {};
    {
        Fd look{::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        if (look.fd < 0 || ::fstat(look.fd, &st) != 0) {
            result.error = systemError(errno);
            return result;
        }
        if (!S_ISREG(st.st_mode)) {
            result.error = QStringLiteral("not a file");
            return result;
        }
        // Only the clip its writer created: the path may name another program's file by now.
        if ((expected.dev != 0 || expected.ino != 0) &&
            (std::uint64_t(st.st_dev) != expected.dev ||
             std::uint64_t(st.st_ino) != expected.ino)) {
            result.notOurs = true;
            result.error = QStringLiteral("another file has taken the clip's name");
            return result;
        }
        if (!bornAsExpected(look.fd, expected.bornSec, expected.bornNsec)) {
            result.notOurs = true;
            result.error = QStringLiteral("another file has taken the clip's place");
            return result;
        }
        // A writer that takes no lock (another program) may be writing it yet.
        if (openForWritingElsewhere(look.fd)) {
            result.busy = true;
            result.error = QStringLiteral("the clip is being written");
            return result;
        }
        if (expected.needsTag) {
            std::vector<std::uint8_t> head(kHeadBytes);
            const ssize_t n = ::pread(look.fd, head.data(), head.size(), 0);
            if (n <= 0 || !carriesRecorderTag(head.data(), std::size_t(n))) {
                result.notOurs = true;
                result.error = QStringLiteral("the file does not carry the recorder's tag");
                return result;
            }
        }
    }
    Fd original{::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW)};
    struct stat now {};
    if (original.fd < 0 || ::fstat(original.fd, &now) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!sameFile(now, st)) {
        result.notOurs = true;
        result.error = QStringLiteral("another file has taken the clip's name");
        return result;
    }
    st = now;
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
        // Noted first (its size still unknown), so that a kill after the file is finished
        // but before its outcome is noted still has it told.
        if (beforeReplace)
            beforeReplace(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), 0, survey.frames);
        const FinaliseResult finished = finaliseInterruptedAvi(original.fd);
        result.inPlace = true;
        result.ok = finished.ok;
        result.frames = finished.frames;
        result.error = finished.error;
        if (finished.ok) result.framesGivenUp = std::max(0, survey.frames - finished.frames);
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
    // The rights of the clip, without set-user-ID and set-group-ID (the copy is the runner's).
    (void)::fchmod(copy.fd, st.st_mode & 01777);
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
    if (beforeReplace) {
        struct stat made {};
        if (::fstat(copy.fd, &made) == 0)
            beforeReplace(std::uint64_t(made.st_dev), std::uint64_t(made.st_ino),
                          std::uint64_t(made.st_size), finished.frames);
    }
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

// The note's file is the file `st` describes, unchanged since it was noted.
bool sameAs(const ClipNote& n, const struct stat& st) {
    return n.dev == std::uint64_t(st.st_dev) && n.ino == std::uint64_t(st.st_ino) &&
           n.size == std::uint64_t(st.st_size);
}

// A recording that replaces a file is made under a hidden name beside it
// (".<clip>.new-XXXXXX") and takes the clip's name before its first frame: a kill in between
// leaves that file, empty or with the recorder's header alone. Such files of `clip` whose
// writer runs no more are removed.
void removeStaleReplacements(const QString& clip) {
    const QFileInfo info(clip);
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".new-");
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({QStringLiteral(".*.new-??????")},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
        const QByteArray path = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + name);
        Fd fd{::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        struct stat st {};
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid() || std::uint64_t(st.st_size) > kHeadBytes)
            continue;
        std::vector<std::uint8_t> head(std::size_t(st.st_size));
        if (!head.empty() && (::pread(fd.fd, head.data(), head.size(), 0) != ssize_t(head.size()) ||
                              !carriesRecorderTag(head.data(), head.size())))
            continue;
        ::unlink(path.constData());
    }
}

ClipRepair fromNote(const ClipNote& n) {
    ClipRepair r;
    r.path = n.path;
    r.source = n.source == ClipSource::Unknown ? ClipSource::Recording : n.source;
    r.ok = n.ok;
    r.frames = n.frames;
    r.framesGivenUp = n.framesGivenUp;
    r.inPlace = n.inPlace;
    r.error = n.error;
    r.noPicture = !n.ok && n.frames == 0;
    return r;
}

}  // namespace

std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy) {
    std::vector<ClipRepair> repaired;
    const std::vector<ClipNote> notes = readClipNotes();
    const std::int64_t self = ::getpid();
    auto alreadyTold = [&](const QString& path) {
        struct stat st {};
        if (!statPath(path, st)) return false;
        for (const ClipNote& n : notes)
            if (n.kind == ClipNote::Kind::Told && sameAs(n, st)) return true;
        return false;
    };

    // Leftovers of repairs a kill cut off, beside the clips they were repairing, and of
    // replacing recordings cut off before they took their clip's name.
    QStringList places;
    for (const QString& f : folders) places << QFileInfo(f).absoluteFilePath();
    for (const ClipNote& n : notes) places << QFileInfo(n.path).absolutePath();
    places.removeDuplicates();
    for (const QString& place : places) removeStaleRepairCopies(place);
    for (const ClipNote& n : notes)
        if (n.kind == ClipNote::Kind::Writing && !writerRuns(n)) removeStaleReplacements(n.path);

    std::set<QString> handled;             // canonical paths already looked at
    std::vector<const ClipNote*> dropped;  // notes of writers that are done with
    std::vector<const ClipNote*> stale;    // notes of repairs whose files changed since

    // Clips an earlier start repaired (or could not) and did not live to tell of: told as that
    // start left them, while the file is still as it left it. Another program that runs tells
    // of its own.
    for (const ClipNote& n : notes) {
        if (n.kind != ClipNote::Kind::Repaired) continue;
        const QString canonical = QFileInfo(n.path).canonicalFilePath();
        if (n.pid != self && processAlive(n.pid)) {
            handled.insert(canonical);
            continue;
        }
        struct stat st {};
        // A repair in place that noted no outcome (a finished file is never empty).
        const bool inPlaceCutOff = n.ok && n.inPlace && n.size == 0;
        if (!statPath(n.path, st) || handled.count(canonical) ||
            (inPlaceCutOff ? n.dev != std::uint64_t(st.st_dev) || n.ino != std::uint64_t(st.st_ino)
                           : !sameAs(n, st))) {
            stale.push_back(&n);
            continue;
        }
        ClipRepair r = fromNote(n);
        if (inPlaceCutOff) {
            // Told if it got as far as finishing the file; else its writer's note has it
            // repaired again.
            Fd fd{::open(QFile::encodeName(n.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
            const AviSurvey now = fd.fd >= 0 ? surveyAvi(fd.fd) : AviSurvey{};
            if (!now.finished) {
                stale.push_back(&n);
                continue;
            }
            r.frames = now.frames;
        }
        handled.insert(canonical);
        repaired.push_back(r);
    }
    // Their notes of files gone or changed go before any clip is repaired (a repair notes
    // its clip anew).
    if (!stale.empty())
        rewriteClipNotes(
            [&](std::vector<ClipNote>& now) {
                std::erase_if(now, [&](const ClipNote& n) {
                    for (const ClipNote* d : stale)
                        if (n.kind == d->kind && n.path == d->path && n.pid == d->pid &&
                            n.dev == d->dev && n.ino == d->ino && n.size == d->size)
                            return true;
                    return false;
                });
                return true;
            },
            false);

    // Repairs one clip; what it did is noted at once (in place of the note of its writer,
    // `writing`), until the user has been told. A copy that is to take the clip's place is
    // noted before it does, so that a kill at any moment leaves either the clip to repair
    // again or the finished clip noted to be told of.
    auto finish = [&](const QString& path, const ClipIdentity& expected, ClipSource source,
                      const ClipNote* writing) {
        ClipNote t;
        t.kind = ClipNote::Kind::Repaired;
        t.path = QFileInfo(path).absoluteFilePath();
        t.pid = self;
        // Only a recording carries the tag: a clip that needed it and has it is one.
        t.source = expected.needsTag ? ClipSource::Recording : source;
        auto note = [&](bool dropWriting) {
            rewriteClipNotes([&](std::vector<ClipNote>& now) {
                std::erase_if(now, [&](const ClipNote& n) {
                    if (n.kind == ClipNote::Kind::Repaired)
                        return n.path == t.path && n.pid == self;
                    return dropWriting && writing && n.kind == writing->kind &&
                           n.path == writing->path && n.pid == writing->pid &&
                           n.dev == writing->dev && n.ino == writing->ino;
                });
                now.push_back(t);
                return true;
            });
        };
        ClipRepair r = repairRecording(
            path, expected,
            [&](std::uint64_t dev, std::uint64_t ino, std::uint64_t size, int frames) {
                t.dev = dev;
                t.ino = ino;
                t.size = size;
                t.ok = true;
                t.frames = frames;
                t.inPlace = size == 0;
                note(false);
            });
        r.source = t.source;
        if (r.busy || r.wasFinished) return r;
        repaired.push_back(r);
        if (r.notOurs) return r;
        struct stat st {};
        if (statPath(path, st)) {
            t.dev = std::uint64_t(st.st_dev);
            t.ino = std::uint64_t(st.st_ino);
            t.size = std::uint64_t(st.st_size);
            t.ok = r.ok;
            t.frames = r.frames;
            t.framesGivenUp = r.framesGivenUp;
            t.inPlace = r.inPlace;
            t.error = r.error;
            note(true);
        }
        return r;
    };

    // The files noted as being written.
    for (const ClipNote& n : notes) {
        if (n.kind != ClipNote::Kind::Writing) continue;
        const bool writerAlive = writerRuns(n);
        struct stat st {};
        if (!statPath(n.path, st)) {
            // Removed by its writer (a clip without frames) or by the user; a running writer
            // may be about to create it.
            if (!writerAlive) dropped.push_back(&n);
            continue;
        }
        const QString canonical = QFileInfo(n.path).canonicalFilePath();
        if (handled.count(canonical)) {
            if (!writerAlive) dropped.push_back(&n);
            continue;
        }
        // The file its writer created, which a recording's tag also marks; a note that does
        // not say which file (one made before the file, or by an earlier version) is proof
        // enough only with the tag.
        ClipIdentity expected;
        expected.dev = n.dev;
        expected.ino = n.ino;
        expected.bornSec = n.bornSec;
        expected.bornNsec = n.bornNsec;
        expected.needsTag = !n.hasIdentity() || n.tagged;
        bool bornThen = true;
        if (n.hasBirth()) {
            Fd look{::open(QFile::encodeName(n.path).constData(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
            bornThen = look.fd >= 0 && bornAsExpected(look.fd, n.bornSec, n.bornNsec);
        }
        if (n.hasIdentity() &&
            (std::uint64_t(st.st_dev) != n.dev || std::uint64_t(st.st_ino) != n.ino || !bornThen)) {
            // Another file has the name: not the writer's clip, whatever runs.
            if (!writerAlive) dropped.push_back(&n);
            continue;
        }
        if (writerAlive) {
            // Its writer runs: the file is left to it unless that writer no longer holds it
            // and it has frames to keep (it is then no file of that writer's any more).
            Fd fd{::open(QFile::encodeName(n.path).constData(), O_RDWR | O_CLOEXEC)};
            if (fd.fd < 0 || !lockFile(fd.fd, F_WRLCK)) continue;
            const AviSurvey s = surveyAvi(fd.fd);
            if (s.finished) {
                dropped.push_back(&n);
                continue;
            }
            if (s.pictures == 0) continue;
        }
        if (!busy.isEmpty() && canonical == QFileInfo(busy).canonicalFilePath()) continue;
        if (alreadyTold(n.path)) {
            dropped.push_back(&n);
            continue;
        }
        handled.insert(canonical);
        const ClipRepair r = finish(n.path, expected, n.source, &n);
        if (!r.busy) dropped.push_back(&n);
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
            finish(clip.absoluteFilePath(), ClipIdentity{}, ClipSource::Recording, nullptr);
        }
    }

    // The notes: the files handled are no longer being written; a note of a clip told of
    // goes once that file is gone or changed.
    rewriteClipNotes([&](std::vector<ClipNote>& now) {
        const std::size_t before = now.size();
        std::erase_if(now, [&](const ClipNote& n) {
            if (n.kind == ClipNote::Kind::Told) {
                struct stat st {};
                return !statPath(n.path, st) || !sameAs(n, st);
            }
            for (const ClipNote* d : dropped)
                if (d->kind == n.kind && d->path == n.path && d->pid == n.pid && d->dev == n.dev &&
                    d->ino == n.ino)
                    return true;
            return false;
        });
        return now.size() != before;
    });
    return repaired;
}

void markClipRepairsTold(const std::vector<ClipRepair>& told) {
    rewriteClipNotes([&](std::vector<ClipNote>& notes) {
        bool changed = false;
        std::vector<ClipNote> kept;
        for (ClipNote& n : notes) {
            bool tellsOf = false;
            for (const ClipRepair& r : told)
                tellsOf = tellsOf || (!r.busy && !r.wasFinished && !r.notOurs &&
                                      QFileInfo(r.path).absoluteFilePath() == n.path);
            if (n.kind == ClipNote::Kind::Repaired && tellsOf) {
                changed = true;
                // A clip finished goes; one that could not be is passed over from now on,
                // until it changes.
                if (n.ok) continue;
                n.kind = ClipNote::Kind::Told;
            }
            kept.push_back(std::move(n));
        }
        notes = std::move(kept);
        return changed;
    });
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
