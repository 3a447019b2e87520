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
#include <cstring>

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

// Copies a regular file into a new file target (which must not exist yet); used when
// the trash lies on another file system. The copy is complete and flushed, or removed.
bool copyInto(const QByteArray& source, const QByteArray& target, QString* error) {
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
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
    const int out =
        ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        *error = errnoText(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (!writeAll(out, buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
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

}  // namespace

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

TrashResult moveToHomeTrash(const QString& path) {
    TrashResult result;
    const QFileInfo info(path);
    const QString original = info.absoluteFilePath();
    const QString trash = homeTrashFolder();
    if (trash.isEmpty()) {
        result.error = QStringLiteral("no home folder for the trash");
        return result;
    }
    QString why;
    if (!makeFolders(trash + QStringLiteral("/files"), &why) ||
        !makeFolders(trash + QStringLiteral("/info"), &why)) {
        result.error = why;
        return result;
    }

    // The record of the deletion comes first: its exclusive creation reserves the name.
    const QByteArray record =
        QByteArrayLiteral("[Trash Info]\nPath=") +
        QUrl::toPercentEncoding(original, QByteArrayLiteral("/")) +
        QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
        QByteArrayLiteral("\n");
    static const QByteArray kRecordExtension = QByteArrayLiteral(".trashinfo");
    const QByteArray infoFolder = QFile::encodeName(trash + QStringLiteral("/info/"));
    const QByteArray filesFolder = QFile::encodeName(trash + QStringLiteral("/files/"));
    const qsizetype maxName =
        std::min(nameLimit(infoFolder) - kRecordExtension.size(), nameLimit(filesFolder));
    QByteArray infoPath, filesPath;
    for (int n = 1;; ++n) {
        if (n > 10000) {
            result.error = QStringLiteral("no free name in the trash for %1").arg(info.fileName());
            return result;
        }
        const QByteArray name = candidateName(info.fileName(), n, maxName);
        infoPath = infoFolder + name + kRecordExtension;
        filesPath = filesFolder + name;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            result.error =
                QStringLiteral("cannot write the trash record: %1").arg(errnoText(errno));
            return result;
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
            return result;
        }
        break;
    }

    const QByteArray source = QFile::encodeName(path);
    if (::rename(source.constData(), filesPath.constData()) != 0) {
        const int renameError = errno;
        bool moved = false;
        if (renameError == EXDEV) {
            // Another file system: copy, then remove the original.
            if (copyInto(source, filesPath, &why)) {
                if (::unlink(source.constData()) == 0) {
                    moved = true;
                } else {
                    why = errnoText(errno);
                    ::unlink(filesPath.constData());
                }
            }
        } else {
            why = errnoText(renameError);
        }
        if (!moved) {
            ::unlink(infoPath.constData());
            result.error = why;
            return result;
        }
    }
    result.ok = true;
    result.trashedAs = QFile::decodeName(filesPath);
    return result;
}

}  // namespace ravo::sys
