#include "platform/system/Trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ravo::sys {
namespace {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates every missing folder of path with mode 0700 (the trash and the data folder
// above it are the user's own). True when path is a folder afterwards.
bool makeFolders(const QString& path, QString* error) {
    const QString clean = QDir::cleanPath(path);
    QString sofar;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        sofar += QLatin1Char('/') + part;
        const QByteArray local = QFile::encodeName(sofar);
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("cannot create %1: %2").arg(sofar, errnoText(errno));
            return false;
        }
    }
    struct stat st {};
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("not a folder: %1").arg(clean);
        return false;
    }
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies a regular file (or recreates a link) as the new file target, which must not
// exist yet; used when the trash lies on another file system. The copy is complete and
// flushed, or removed. progress hears of every block copied.
bool copyInto(const QByteArray& source, const QByteArray& target, const TrashCopyProgress& progress,
              QString* error) {
    struct stat link {};
    if (::lstat(source.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        QByteArray to(static_cast<qsizetype>(link.st_size) + 1, '\0');
        const ssize_t n = ::readlink(source.constData(), to.data(), static_cast<size_t>(to.size()));
        if (n < 0 || n >= to.size() || ::symlink(to.left(n).constData(), target.constData()) != 0) {
            *error = errnoText(n < 0 || n < to.size() ? errno : ENAMETOOLONG);
            return false;
        }
        return true;
    }
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        *error = errnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(in);
        return false;
    }
    // The copy is the mover's file: its rights without set-user-ID and set-group-ID.
    const int out =
        ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 01777);
    if (out < 0) {
        *error = errnoText(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 20);
    qint64 done = 0;
    if (progress) progress(0, st.st_size);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
        done += n;
        if (progress) progress(done, st.st_size);
    }
    if (!ok) *error = errnoText(errno);
    if (ok && ::fsync(out) != 0) {
        *error = errnoText(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        *error = errnoText(errno);
        ok = false;
    }
    ::close(in);
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, target.constData(), times, 0);
    } else {
        ::unlink(target.constData());
    }
    return ok;
}

// The longest UTF-8 prefix of bytes that is at most max bytes long and ends on a
// character boundary.
QByteArray cutUtf8(const QByteArray& bytes, qsizetype max) {
    if (bytes.size() <= max) return bytes;
    qsizetype end = std::max<qsizetype>(max, 0);
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    return bytes.left(end);
}

// The name the file gets inside the trash: "name.ext", "name (2).ext", "name (3).ext",
// ... A name whose record ("<name>.trashinfo") would not fit the file system's name
// limit is shortened before the extension, on a character boundary; the record's Path=
// keeps the original name. maxBytes is the limit for the name itself.
QByteArray candidateName(const QString& fileName, int n, qsizetype maxBytes) {
    const int dot = static_cast<int>(fileName.lastIndexOf(QLatin1Char('.')));
    QByteArray stem = (dot > 0 ? fileName.left(dot) : fileName).toUtf8();
    QByteArray ext = dot > 0 ? fileName.mid(dot).toUtf8() : QByteArray();
    const QByteArray suffix = n == 1 ? QByteArray() : QStringLiteral(" (%1)").arg(n).toUtf8();
    // An extension that leaves no room for a stem is not kept as such.
    if (ext.size() + suffix.size() >= maxBytes / 2) {
        stem += ext;
        ext.clear();
    }
    stem = cutUtf8(stem, maxBytes - suffix.size() - ext.size());
    return stem + suffix + ext;
}

// The longest file name the folder's file system takes, in bytes.
qsizetype nameLimit(const QByteArray& folder) {
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<qsizetype>(limit) : NAME_MAX;
}

TopFolderLookup topFolderLookup;

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The device of path, or of the nearest folder above it that exists (a home trash not
// made yet lies on the file system of the folder it will be made in).
bool deviceOfNearest(QString path, dev_t* device) {
    path = QDir::cleanPath(path);
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            *device = st.st_dev;
            return true;
        }
        if (path == QLatin1String("/") || path.isEmpty()) return false;
        path = parentOf(path);
    }
}

// The top folder of the file system a file lives on: the highest folder above it on the
// same device. Empty when the file shares the home trash's file system.
QString topFolderOf(const QString& resolvedPath, const QString& homeTrash) {
    if (topFolderLookup) return topFolderLookup(resolvedPath);
    QString top = parentOf(resolvedPath);
    struct stat st {};
    if (::stat(QFile::encodeName(top).constData(), &st) != 0) return {};
    dev_t home{};
    if (!homeTrash.isEmpty() && deviceOfNearest(homeTrash, &home) && home == st.st_dev) return {};
    while (top != QLatin1String("/")) {
        const QString up = parentOf(top);
        struct stat above {};
        if (::stat(QFile::encodeName(up).constData(), &above) != 0 || above.st_dev != st.st_dev)
            break;
        top = up;
    }
    return top;
}

// A trash folder of ours: there or created with mode 0700, a real folder (not a link) that
// belongs to this user.
bool ownFolder(const QString& path, QString* error) {
    const QByteArray local = QFile::encodeName(path);
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, errnoText(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(local.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *error = QStringLiteral("not a folder: %1").arg(path);
        return false;
    }
    return true;
}

bool ownTrash(const QString& folder, QString* error) {
    return ownFolder(folder, error) && ownFolder(folder + QStringLiteral("/files"), error) &&
           ownFolder(folder + QStringLiteral("/info"), error);
}

// The trash at the top of a file system, made when it can be: "$topdir/.Trash/$uid" when
// ".Trash" is a folder (not a link) with the sticky bit, else "$topdir/.Trash-$uid".
// Empty when neither can be used.
QString topFolderTrash(const QString& topdir) {
    const QString base = topdir == QLatin1String("/") ? QString() : topdir;
    const QString uid = QString::number(::getuid());
    QString why;
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX) != 0 && ownTrash(shared + QLatin1Char('/') + uid, &why))
        return shared + QLatin1Char('/') + uid;
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    if (ownTrash(own, &why)) return own;
    return {};
}

// Renames source to target without ever replacing a target that exists (EEXIST then).
// Where the file system does not take the flag, a hard link claims the name; where it has
// no hard links either, the name reserved by the trash record is checked once more.
bool renameNoReplace(const QByteArray& source, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0) return true;
        const int error = errno;
        ::unlink(target.constData());
        errno = error;
        return false;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

enum class Move { Done, Failed, OtherFileSystem };

// Moves the file into one trash folder: reserves a free name by creating its record
// exclusively, then renames the file there, or (with mayCopy) copies it across file
// systems and removes the original. recordPath is what the record's Path= says.
Move moveInto(const QString& trash, const QByteArray& source, const QString& fileName,
              const QString& recordPath, bool mayCopy, const TrashCopyRunner& runCopy,
              TrashResult& result) {
    const QByteArray record =
        QByteArrayLiteral("[Trash Info]\nPath=") +
        QUrl::toPercentEncoding(recordPath, QByteArrayLiteral("/")) +
        QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
        QByteArrayLiteral("\n");
    static const QByteArray kRecordExtension = QByteArrayLiteral(".trashinfo");
    const QByteArray infoFolder = QFile::encodeName(trash + QStringLiteral("/info/"));
    const QByteArray filesFolder = QFile::encodeName(trash + QStringLiteral("/files/"));
    const qsizetype maxName =
        std::min(nameLimit(infoFolder) - kRecordExtension.size(), nameLimit(filesFolder));
    for (int n = 1;; ++n) {
        if (n > 10000) {
            result.error = QStringLiteral("no free name in the trash for %1").arg(fileName);
            return Move::Failed;
        }
        const QByteArray name = candidateName(fileName, n, maxName);
        const QByteArray infoPath = infoFolder + name + kRecordExtension;
        const QByteArray filesPath = filesFolder + name;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            result.error =
                QStringLiteral("cannot write the trash record: %1").arg(errnoText(errno));
            return Move::Failed;
        }
        struct stat st {};
        if (::lstat(filesPath.constData(), &st) == 0) {  // taken by a file without a record
            ::close(fd);
            ::unlink(infoPath.constData());
            continue;
        }
        const bool written = writeAll(fd, record.constData(), record.size());
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.constData());
            result.error = QStringLiteral("cannot write the trash record: %1")
                               .arg(errnoText(written ? errno : writeError));
            return Move::Failed;
        }

        if (renameNoReplace(source, filesPath)) {
            result.trashedAs = QFile::decodeName(filesPath);
            return Move::Done;
        }
        const int renameError = errno;
        if (renameError == EEXIST) {  // a file took the name meanwhile: the next name
            ::unlink(infoPath.constData());
            continue;
        }
        if (renameError != EXDEV || !mayCopy) {
            ::unlink(infoPath.constData());
            result.error = errnoText(renameError);
            return renameError == EXDEV ? Move::OtherFileSystem : Move::Failed;
        }
        // Another file system and no trash of its own: copy, then remove the original.
        QString why;
        const TrashCopyWork work = [&](const TrashCopyProgress& progress) {
            if (!copyInto(source, filesPath, progress, &why)) return false;
            if (::unlink(source.constData()) == 0) return true;
            why = errnoText(errno);
            ::unlink(filesPath.constData());
            return false;
        };
        struct stat size {};
        const qint64 total = ::lstat(source.constData(), &size) == 0 ? size.st_size : 0;
        const bool moved = runCopy ? runCopy(total, work) : work({});
        if (!moved) {
            ::unlink(infoPath.constData());
            result.error = why;
            return Move::Failed;
        }
        result.trashedAs = QFile::decodeName(filesPath);
        return Move::Done;
    }
}

}  // namespace

void setTopFolderLookup(TopFolderLookup lookup) {
    topFolderLookup = std::move(lookup);
}

QString homeTrashFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
            const struct passwd* pw = ::getpwuid(::getuid());
            home = pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
        }
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) return {};
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

TrashResult moveToTrash(const QString& path, const TrashCopyRunner& runCopy) {
    TrashResult result;
    const QFileInfo info(path);
    const QString original = info.absoluteFilePath();
    // The file's folder resolved, so that its file system and top folder are the real ones.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString resolved = folder.isEmpty()
                                 ? original
                                 : (folder == QLatin1String("/") ? QString() : folder) +
                                       QLatin1Char('/') + info.fileName();
    const QString home = homeTrashFolder();
    const QByteArray source = QFile::encodeName(path);

    // A file on another file system than the home trash goes to its own file system's trash,
    // by a rename, whenever that trash can be made.
    const QString topdir = topFolderOf(resolved, home);
    if (!topdir.isEmpty()) {
        const QString trash = topFolderTrash(topdir);
        if (!trash.isEmpty()) {
            const QString base = topdir == QLatin1String("/") ? QString() : topdir;
            const QString relative = resolved.startsWith(base + QLatin1Char('/'))
                                         ? resolved.mid(base.size() + 1)
                                         : resolved;
            const Move move =
                moveInto(trash, source, info.fileName(), relative, false, runCopy, result);
            if (move != Move::OtherFileSystem) {
                result.ok = move == Move::Done;
                return result;
            }
            result.error.clear();
        }
    }

    if (home.isEmpty()) {
        result.error = QStringLiteral("no home folder for the trash");
        return result;
    }
    QString why;
    if (!makeFolders(home + QStringLiteral("/files"), &why) ||
        !makeFolders(home + QStringLiteral("/info"), &why)) {
        result.error = why;
        return result;
    }
    result.ok =
        moveInto(home, source, info.fileName(), original, true, runCopy, result) == Move::Done;
    return result;
}

}  // namespace ravo::sys
