/*
 * Gives the process one scratch folder of its own under the system temp folder, named with the
 * process id and a random suffix. It is created on first use and removed with its contents at
 * process exit. For the process's whole life the folder stays open under an exclusive flock, which
 * marks it as in use. Before creating its own, the process removes such folders left by processes
 * that no longer exist, when they belong to the same user and nobody holds their lock.
 */
#include "platform/media/EncoderScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <string_view>

namespace ravo::media {
namespace {

const char kPrefix[] = "ravo-encoder-";

// Removes what the open folder `dir` holds: files, and the folders of the compressor check
// (one level down) with their files. Links are removed, never followed.
void emptyFolder(int dir, int depth = 0) {
    // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate is listed
    // and the caller's dir stays open.
    const int listed = ::dup(dir);
    if (listed < 0) return;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        const std::string_view name(e->d_name);
        // fstatat with AT_SYMLINK_NOFOLLOW sees a link as itself, so a link to a folder is
        // unlinked like a file.
        if (name == "." || name == ".." || ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            (void)::unlinkat(dir, e->d_name, 0);
        } else if (depth == 0) {
            // Only the top level descends; at depth 1, folders are left as they are.
            const int sub =
                ::openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            emptyFolder(sub, depth + 1);
            ::close(sub);
            (void)::unlinkat(dir, e->d_name, AT_REMOVEDIR);
        }
    }
    ::closedir(d);
}

struct ScratchFolder {
    QString path;
    int fd = -1;  // held with an exclusive lock while the process runs

    ScratchFolder() {
        const QString temp = QDir::tempPath();
        removeStaleEncoderFolders(temp);
        QByteArray name =
            QFile::encodeName(temp + QLatin1Char('/') + QLatin1String(kPrefix) +
                              QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
        // On this and the lock failure below, path stays empty, and that empty path is what
        // encoderScratchFolder() returns.
        if (!::mkdtemp(name.data())) return;
        fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A lock that cannot be taken at once means another process holds the new folder, so it is
        // given up.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0) ::close(fd);
            fd = -1;
            ::rmdir(name.constData());
            return;
        }
        path = QFile::decodeName(name);
    }
    ~ScratchFolder() {
        if (fd < 0) return;
        emptyFolder(fd);
        ::rmdir(QFile::encodeName(path).constData());
        ::close(fd);
    }
};

}  // namespace

QString encoderScratchFolder() {
    // Created on the first call and destroyed at process exit, which empties and removes the
    // folder.
    static ScratchFolder folder;
    return folder.path;
}

int removeStaleEncoderFolders(const QString& tempFolder) {
    static const QRegularExpression ours(
        QStringLiteral("^ravo-encoder-([0-9]{1,9})-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(tempFolder)
                                  .entryList({QLatin1String(kPrefix) + QStringLiteral("*")},
                                             QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = ours.match(name);
        if (!m.hasMatch()) continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        // Only ESRCH proves no process has that number; a live process, or one this user may not
        // signal (EPERM), keeps its folder.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const QByteArray path = QFile::encodeName(tempFolder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // This user's own folder, which no process holds (one in another process namespace
        // may run under a number that names none here).
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            emptyFolder(fd);
            if (::rmdir(path.constData()) == 0) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace ravo::media
