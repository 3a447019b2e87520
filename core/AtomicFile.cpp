#include "core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace ravo::files {

namespace {

void setError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

// The rights a file written in another's place takes over: all but set-user-ID and
// set-group-ID.
constexpr mode_t kCopiedModeBits = 01777;

bool isDiskFull(int err) {
    return err == ENOSPC || err == EFBIG || err == EDQUOT;
}

// A write past the file-size limit raises SIGXFSZ, whose default action ends the
// program; the write's EFBIG error is what is reported instead.
void ignoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

std::mutex countMutex;
std::map<std::string, unsigned long long> counts;

// A name in the same folder that no listing picks up as a picture (it does
// not end in the target's extension) and that no other writer uses.
std::string temporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> serial{0};
    const auto slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%d-%u-%llx", static_cast<int>(getpid()),
                  serial.fetch_add(1) + attempt, ticks & 0xFFFFFFull);
    // A target name near the file system's limit: the name part is cut (on a UTF-8
    // character boundary) so the temporary name fits as well.
    const std::size_t room = NAME_MAX - 1 - std::strlen(suffix);
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return folder + "." + name.substr(0, keep) + suffix;
}

// Moves tmp onto path without replacing an existing path. Tries the kernel's
// no-replace rename first, then a hard link; file systems that offer neither
// (some removable media) fall back to a check right before a plain rename.
bool renameNoReplace(const std::string& tmp, const std::string& path, std::string* error) {
    if (::syscall(SYS_renameat2, AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) ==
        0)
        return true;
    int err = errno;
    if (err == EEXIST) {
        setError(error, "target exists", err);
        return false;
    }
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
        setError(error, "rename", err);
        return false;
    }
    if (::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return true;
    }
    err = errno;
    if (err == EEXIST) {
        setError(error, "target exists", err);
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        setError(error, "target exists", EEXIST);
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        setError(error, "rename", errno);
        return false;
    }
    return true;
}

bool writePieces(int fd, const std::vector<ByteSpan>& pieces, std::string* error, int* failed) {
    // writev in batches; a short write continues inside the piece where it stopped.
    std::size_t next = 0, offset = 0;
    while (next < pieces.size()) {
        iovec iov[256];
        int count = 0;
        for (std::size_t i = next; i < pieces.size() && count < 256; ++i, ++count) {
            const std::size_t skip = i == next ? offset : 0;
            iov[count].iov_base =
                const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(pieces[i].data) + skip);
            iov[count].iov_len = pieces[i].size - skip;
        }
        ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            *failed = errno;
            setError(error, "write", errno);
            return false;
        }
        auto done = static_cast<std::size_t>(n);
        while (next < pieces.size() && done >= pieces[next].size - offset) {
            done -= pieces[next].size - offset;
            offset = 0;
            ++next;
        }
        offset += done;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         ExistingFile existing, std::string* error, bool* diskFull,
                         Durability durability, bool* leftAlone) {
    return writeFileAtomically(path, std::vector<ByteSpan>{{data, size}}, existing, error, diskFull,
                               durability, leftAlone);
}

bool syncFolder(const std::string& folder, std::string* error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "open", errno);
        return false;
    }
    bool ok = ::syncfs(fd) == 0 && ::fsync(fd) == 0;
    if (!ok) setError(error, "sync", errno);
    ::close(fd);
    return ok;
}

// Whether the kernel's rule for links in shared folders lets this user follow a link
// whose folder and link have the owners and modes given: in a folder that is sticky and
// writable by everyone (such as /tmp) only the user's own links and those of the folder's
// owner are followed, so that a link another user planted there never leads a write of
// this user's into a file of the user's.
bool mayFollowLink(unsigned folderMode, unsigned folderOwner, unsigned linkOwner, unsigned user) {
    const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return !shared || linkOwner == user || linkOwner == folderOwner;
}

namespace {

// Splits a path into its names, in order.
void pushNames(std::deque<std::string>& names, const std::string& path, bool atFront) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (atFront)
        names.insert(names.begin(), parts.begin(), parts.end());
    else
        names.insert(names.end(), parts.begin(), parts.end());
}

// The file a write to `path` lands in: `path` itself, or for a symbolic link the file it
// names (through every link on the way, the folders' links included), so that a linked
// file stays a link and the file it names gets the bytes. Every link on the way is followed
// only where mayFollowLink allows it, whatever the system's own setting: else the write is
// refused (leftAlone). False also for a link that leads nowhere (its file is missing, or
// the links go round in a loop) and for a link to something that is no regular file (a
// device, a pipe, a folder): such a link is reported, and neither it nor what it names is
// ever replaced.
bool resolveTarget(const std::string& path, std::string& target, std::string* error,
                   bool* leftAlone = nullptr) {
    if (leftAlone) *leftAlone = false;
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        if (leftAlone) *leftAlone = true;
        return false;
    };
    std::deque<std::string> names;
    std::string resolved;  // "" stands for the root folder
    if (path.empty() || path[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        if (!here) {
            setError(error, "getcwd", errno);
            return false;
        }
        pushNames(names, here, false);
        std::free(here);
    }
    pushNames(names, path, false);
    const unsigned user = unsigned(::geteuid());
    bool throughLink = false;  // the last name came from a link's text
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + name;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0) {
            const int err = errno;
            if (throughLink) {
                setError(error, "the symbolic link leads nowhere", err);
                if (leftAlone) *leftAlone = true;
                return false;
            }
            // Not there (a new file, or a folder the create below reports): the rest as
            // written.
            target = next;
            for (const std::string& rest : names) target += "/" + rest;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = next;
            continue;
        }
        if (++links > 40) {
            setError(error, "the symbolic link leads nowhere", ELOOP);
            if (leftAlone) *leftAlone = true;
            return false;
        }
        struct stat folder;
        const std::string folderPath = resolved.empty() ? std::string("/") : resolved;
        if (::stat(folderPath.c_str(), &folder) != 0 ||
            !mayFollowLink(folder.st_mode, folder.st_uid, st.st_uid, user))
            return refuse("the symbolic link " + next +
                          " lies in a folder shared by all users and belongs to another user: "
                          "it is not followed");
        std::vector<char> text(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(next.c_str(), text.data(), text.size());
        if (n < 0 || std::size_t(n) >= text.size()) {
            setError(error, "the symbolic link leads nowhere", n < 0 ? errno : ENAMETOOLONG);
            if (leftAlone) *leftAlone = true;
            return false;
        }
        const std::string leadsTo(text.data(), std::size_t(n));
        if (names.empty()) throughLink = true;
        if (!leadsTo.empty() && leadsTo[0] == '/') resolved.clear();
        pushNames(names, leadsTo, true);
    }
    target = resolved.empty() ? std::string("/") : resolved;
    if (!throughLink) return true;
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        setError(error, "the symbolic link leads nowhere", errno);
        if (leftAlone) *leftAlone = true;
        return false;
    }
    if (!S_ISREG(st.st_mode)) return refuse("the symbolic link leads to no regular file: " + target);
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The first write into a folder in this run removes what writers of this program ended by
// force left there, in any folder the user chose (the profile's folders are also swept at
// start): whatever a kill leaves behind never piles up.
void sweepFolderOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    removeStaleTemporaryFiles(folder);
}

// Whether an unnamed file can be given a name later: through its /proc/self/fd entry.
bool canNameUnnamedFiles() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// An unnamed file in `folder` (O_TMPFILE): until it is given its name, a write cut off by
// a kill leaves nothing behind. -1 with errno set when the file system cannot make one.
int openUnnamed(const std::string& folder) {
    if (!canNameUnnamedFiles()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // 0666 less the umask: the same rights a plain create would give.
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool unnamedNotSupported(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

// Gives the unnamed file open as fd the name `name`; fails with EEXIST when it is taken.
bool nameUnnamed(int fd, const std::string& name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces,
                         ExistingFile existing, std::string* error, bool* diskFull,
                         Durability durability, bool* leftAlone) {
    ignoreFileSizeSignal();
    if (leftAlone) *leftAlone = false;
    int failed = 0;
    struct Report {
        int& failed;
        bool* diskFull;
        ~Report() {
            if (diskFull) *diskFull = isDiskFull(failed);
        }
    } report{failed, diskFull};
    if (path.empty()) {
        if (error) *error = "empty path";
        return false;
    }
    if (existing == ExistingFile::Keep) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) {
            setError(error, "target exists", EEXIST);
            return false;
        }
    }
    std::string target;
    if (!resolveTarget(path, target, error, leftAlone)) return false;
    // What lies in the target's place and is no regular file (a named pipe, a device, a
    // folder) is not ours: it is reported and left as it is.
    {
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (error) *error = "not a regular file: " + target;
            if (leftAlone) *leftAlone = true;
            return false;
        }
    }
    const std::string folder = folderOf(target);
    sweepFolderOnce(folder);

    // The bytes go into an unnamed file where the file system has them, else into a
    // named temporary file beside the target.
    std::string tmp;
    int fd = openUnnamed(folder);
    const bool unnamed = fd >= 0;
    if (!unnamed && !unnamedNotSupported(errno)) {
        failed = errno;
        setError(error, "create", errno);
        return false;
    }
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = temporaryName(target, attempt);
        // 0666 less the umask: the same rights a plain create would give.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            failed = errno;
            setError(error, "create", errno);
            return false;
        }
    }
    if (fd < 0) {
        setError(error, "create", EEXIST);
        return false;
    }

    // When replacing, keep the rights the user gave the old file, but never set-user-ID or
    // set-group-ID: the new file is the writer's, and those bits would hand its rights on.
    if (existing == ExistingFile::Replace) {
        struct stat st;
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            (void)::fchmod(fd, st.st_mode & kCopiedModeBits);
    }

    bool ok = writePieces(fd, pieces, error, &failed);
    // A file of a batch goes to the disk in the background from now on (without waiting
    // for it): the batch's dirty data never piles up until the system throttles the
    // writer, and the flush at the batch's end finds little left to do.
    if (ok && durability == Durability::Deferred)
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (ok && durability == Durability::Now && ::fsync(fd) != 0) {
        failed = errno;
        setError(error, "fsync", errno);
        ok = false;
    }
    // An unnamed file gets its name while it is still open: straight the target's when
    // nothing may be replaced (the link fails when the name is taken), else a temporary
    // name that the rename below moves onto the target.
    bool named = false;
    if (ok && unnamed) {
        if (existing == ExistingFile::Keep) {
            if (nameUnnamed(fd, target)) {
                named = true;
            } else {
                setError(error, errno == EEXIST ? "target exists" : "link", errno);
                ok = false;
            }
        } else {
            for (unsigned attempt = 0; attempt < 100 && ok && tmp.empty(); ++attempt) {
                const std::string name = temporaryName(target, attempt);
                if (nameUnnamed(fd, name)) {
                    tmp = name;
                } else if (errno != EEXIST) {
                    failed = errno;
                    setError(error, "link", errno);
                    ok = false;
                }
            }
            if (ok && tmp.empty()) {
                setError(error, "link", EEXIST);
                ok = false;
            }
        }
    }
    if (::close(fd) != 0 && ok) {
        failed = errno;
        setError(error, "close", errno);
        ok = false;
    }
    if (named) {
        // Only a failed close can undo the name given: the file is this call's own.
        if (!ok) ::unlink(target.c_str());
    } else if (ok) {
        if (existing == ExistingFile::Replace) {
            if (::rename(tmp.c_str(), target.c_str()) != 0) {
                setError(error, "rename", errno);
                ok = false;
            }
        } else {
            ok = renameNoReplace(tmp, target, error);
        }
    }
    if (!ok) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer endangers any content. A
    // deferred file's folder is flushed with the rest of its batch (syncFolder).
    if (durability == Durability::Now) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    {
        std::lock_guard lock(countMutex);
        ++counts[path];
    }
    return true;
}

namespace {

// The one read of a regular file behind readWholeFile and readFileStart. The open does not
// wait (a named pipe in a file's place would wait for a writer), and only a regular file is
// read, so a pipe or a device never hangs or floods the reader. fits() sees the file's size
// and gives the buffer to read into, at most that many bytes, or null to read nothing.
struct RegularRead {
    enum class Outcome { Read, OpenFailed, NotRegular, Refused, ReadFailed };
    Outcome outcome = Outcome::Read;
    int error = 0;
    long long fileSize = 0;
    std::size_t got = 0;
};

template <class Fits>
RegularRead readRegularFile(const char* path, Fits fits) {
    RegularRead r;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.error = errno;
        r.outcome = RegularRead::Outcome::OpenFailed;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.outcome = RegularRead::Outcome::NotRegular;
        return r;
    }
    r.fileSize = static_cast<long long>(st.st_size);
    std::size_t room = 0;
    std::uint8_t* into = fits(r.fileSize, room);
    if (!into && room == 0 && r.fileSize > 0) {
        ::close(fd);
        r.outcome = RegularRead::Outcome::Refused;
        return r;
    }
    while (r.got < room) {
        const ssize_t n = ::read(fd, into + r.got, room - r.got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) r.error = errno;
        if (n <= 0) break;  // a failure, or the file shrank while it was read
        r.got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (r.error) r.outcome = RegularRead::Outcome::ReadFailed;
    return r;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                   std::string* error, bool* tooLarge) {
    bytes.clear();
    if (tooLarge) *tooLarge = false;
    const RegularRead r =
        readRegularFile(path.c_str(), [&](long long size, std::size_t& room) -> std::uint8_t* {
            if (static_cast<unsigned long long>(size) > maxBytes) return nullptr;
            bytes.resize(static_cast<std::size_t>(size));
            room = bytes.size();
            return bytes.data();
        });
    switch (r.outcome) {
        case RegularRead::Outcome::OpenFailed:
            setError(error, "open", r.error);
            return false;
        case RegularRead::Outcome::NotRegular:
            if (error) *error = "not a regular file";
            return false;
        case RegularRead::Outcome::Refused:
            if (error) *error = "file too large";
            if (tooLarge) *tooLarge = true;
            return false;
        case RegularRead::Outcome::ReadFailed:
            setError(error, "read", r.error);
            bytes.clear();
            return false;
        case RegularRead::Outcome::Read:
            break;
    }
    bytes.resize(r.got);
    return true;
}

FileStart readFileStart(const QString& path, long long maxBytes) {
    FileStart f;
    const RegularRead r = readRegularFile(
        QFile::encodeName(path).constData(), [&](long long size, std::size_t& room) {
            f.bytes.resize(qsizetype(std::min<long long>(size, std::max<long long>(maxBytes, 0))));
            room = std::size_t(f.bytes.size());
            return reinterpret_cast<std::uint8_t*>(f.bytes.data());
        });
    f.error = r.error;
    f.fileSize = r.fileSize;
    switch (r.outcome) {
        case RegularRead::Outcome::OpenFailed:
            f.outcome = (r.error == ENOENT || r.error == ENOTDIR) ? FileStart::Outcome::Missing
                                                                  : FileStart::Outcome::OpenFailed;
            f.bytes.clear();
            f.fileSize = 0;
            return f;
        case RegularRead::Outcome::NotRegular:
        case RegularRead::Outcome::Refused:
            f.outcome = FileStart::Outcome::NotRegular;
            f.fileSize = 0;
            return f;
        case RegularRead::Outcome::ReadFailed:
            f.outcome = FileStart::Outcome::ReadFailed;
            break;
        case RegularRead::Outcome::Read:
            f.outcome = FileStart::Outcome::Read;
            break;
    }
    f.bytes.truncate(qsizetype(r.got));
    return f;
}

WriteResult replaceFile(const QString& path, const QByteArray& bytes) {
    WriteResult r;
    std::string why;
    r.ok = writeFileAtomically(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(),
                               bytes.constData(), std::size_t(bytes.size()), ExistingFile::Replace,
                               &why, &r.diskFull, Durability::Now, &r.leftAlone);
    if (!r.ok) r.error = QString::fromLocal8Bit(why.c_str());
    return r;
}

unsigned long long replaceCount(const QString& path) {
    const std::string key = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
    std::lock_guard lock(countMutex);
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

namespace {

// The name of copy n (1-based) of `path`: "<name>.damaged", "<name>.damaged-2", ...
QString copyName(const QString& path, int n) {
    return path + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
}

// Where the next copy of `path` goes: the first free name, or, when all
// kDamagedCopies names are taken, the one kept longest ago (by the time its name was
// made, which is its change time), to be replaced. `replace` tells which.
QString nextCopyName(const QString& path, bool& replace) {
    replace = false;
    QString oldest;
    timespec oldestTime{};
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const QString copy = copyName(path, n);
        struct stat st;
        if (::lstat(QFile::encodeName(copy).constData(), &st) != 0) {
            if (errno == ENOENT) return copy;
            continue;  // a name we cannot look at is not ours to replace
        }
        if (!S_ISREG(st.st_mode)) continue;  // only an earlier copy is replaced
        if (oldest.isEmpty() || st.st_ctim.tv_sec < oldestTime.tv_sec ||
            (st.st_ctim.tv_sec == oldestTime.tv_sec && st.st_ctim.tv_nsec < oldestTime.tv_nsec)) {
            oldest = copy;
            oldestTime = st.st_ctim;
        }
    }
    replace = !oldest.isEmpty();
    return oldest;
}

}  // namespace

QString keepCopyBeside(const QString& path, const QByteArray& bytes) {
    bool replace = false;
    const QString copy = nextCopyName(path, replace);
    if (copy.isEmpty()) return {};
    if (!writeFileAtomically(QFile::encodeName(copy).toStdString(), bytes.constData(),
                             std::size_t(bytes.size()),
                             replace ? ExistingFile::Replace : ExistingFile::Keep))
        return {};
    return copy;
}

QString keepFileBeside(const QString& linkOrFile, const QByteArray* bytesRead) {
    // A link in the file's place is followed: the copy is a second name of the file it names,
    // beside that file (on its file system, where a second name costs nothing).
    // A link that leads nowhere or that is not followed keeps nothing.
    std::string target;
    if (!resolveTarget(QFile::encodeName(linkOrFile).toStdString(), target, nullptr)) return {};
    const QString path = QFile::decodeName(QByteArray::fromStdString(target));
    bool replace = false;
    const QString copy = nextCopyName(path, replace);
    if (copy.isEmpty()) return {};
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(copy);
    if (!replace) {
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
            return copy;
    } else {
        // The oldest copy is replaced in one step: a second name made aside, then renamed.
        const QByteArray aside = to + ".new";
        ::unlink(aside.constData());
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, aside.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            if (::rename(aside.constData(), to.constData()) == 0) return copy;
            ::unlink(aside.constData());
        }
    }
    if (bytesRead) return keepCopyBeside(path, *bytesRead);
    // No second name: a copy of the bytes, read with a bound (a file beyond it is not
    // copied, and whoever asked leaves it in place).
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(from.toStdString(), bytes, kMaxCopyBytes)) return {};
    return keepCopyBeside(
        path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

std::string setAside(const std::string& path, std::string* error) {
    // A link is followed as a write through it would be: the file it names is set aside,
    // beside that file, so that putting it back undoes the write that went through the link.
    std::string target;
    if (!resolveTarget(path, target, error)) return {};
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        setError(error, "stat", errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = "not a regular file: " + target;
        return {};
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = temporaryName(target, attempt);
        if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), 0) == 0) return aside;
        if (errno == EEXIST) continue;
        // No second names here (a FAT stick): a copy of the file instead, with its rights.
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(target, bytes, std::size_t(st.st_size) + 1, error)) return {};
        if (!writeFileAtomically(aside, bytes.data(), bytes.size(), ExistingFile::Keep, error))
            return {};
        (void)::chmod(aside.c_str(), st.st_mode & kCopiedModeBits);
        return aside;
    }
    setError(error, "link", EEXIST);
    return {};
}

bool restoreAside(const std::string& aside, const std::string& path, std::string* error) {
    // The file the link names now, as when the spare was made (a link that went meanwhile
    // fails here, and the spare stays as the only copy of the old file).
    std::string target;
    if (!resolveTarget(path, target, error)) return false;
    // The write did not get as far as replacing the file: the spare is a second name of
    // the very file still in place (a rename between them would do nothing).
    struct stat a {}, t {};
    if (::stat(aside.c_str(), &a) == 0 && ::stat(target.c_str(), &t) == 0 &&
        a.st_dev == t.st_dev && a.st_ino == t.st_ino) {
        ::unlink(aside.c_str());
        return true;
    }
    if (::rename(aside.c_str(), target.c_str()) == 0) return true;
    setError(error, "rename", errno);
    return false;
}

void dropAside(const std::string& aside) {
    if (!aside.empty()) ::unlink(aside.c_str());
}

std::string makeScratchFile(const std::string& path, std::string* error) {
    std::string target;
    if (!resolveTarget(path, target, error)) return {};
    sweepFolderOnce(folderOf(target));
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string scratch = temporaryName(target, attempt);
        const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return scratch;
        }
        if (errno != EEXIST) {
            setError(error, "create", errno);
            return {};
        }
    }
    setError(error, "create", EEXIST);
    return {};
}

int removeStaleTemporaryFiles(const std::string& folder) {
    // Exactly the names temporaryName gives: "." + name + ".tmp<pid>-<serial>-<hex>".
    static const std::regex ours(R"(^\..+\.tmp([0-9]{1,9})-[0-9]{1,10}-[0-9a-f]{1,6}$)");
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        std::smatch m;
        if (name.size() < 8 || name[0] != '.' || !std::regex_match(name, m, ours)) continue;
        const long pid = std::strtol(m[1].str().c_str(), nullptr, 10);
        // A writer still running (this program or another) may be about to rename it.
        if (pid <= 0 || pid == long(getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        // Only the user's own regular files: whatever another user (or the system) keeps
        // under such a name is not ours to remove.
        struct stat st {};
        const std::string path = base + name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace ravo::files
