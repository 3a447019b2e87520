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
#include <cstring>
#include <map>
#include <mutex>
#include <regex>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace ravo::files {

namespace {

void setError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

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
                         Durability durability) {
    return writeFileAtomically(path, std::vector<ByteSpan>{{data, size}}, existing, error, diskFull,
                               durability);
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

bool writeFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces,
                         ExistingFile existing, std::string* error, bool* diskFull,
                         Durability durability) {
    ignoreFileSizeSignal();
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

    std::string tmp;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = temporaryName(path, attempt);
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

    // When replacing, keep the rights the user gave the old file.
    if (existing == ExistingFile::Replace) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            (void)::fchmod(fd, st.st_mode & 07777);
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
    if (::close(fd) != 0 && ok) {
        failed = errno;
        setError(error, "close", errno);
        ok = false;
    }
    if (ok) {
        if (existing == ExistingFile::Replace) {
            if (::rename(tmp.c_str(), path.c_str()) != 0) {
                setError(error, "rename", errno);
                ok = false;
            }
        } else {
            ok = renameNoReplace(tmp, path, error);
        }
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer endangers any content. A
    // deferred file's folder is flushed with the rest of its batch (syncFolder).
    if (durability == Durability::Now) {
        const auto slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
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

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                   std::string* error) {
    bytes.clear();
    // The open does not wait: a named pipe in a file's place would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setError(error, "open", errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        if (error) *error = "file too large";
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, "read", errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return true;
}

WriteResult replaceFile(const QString& path, const QByteArray& bytes) {
    WriteResult r;
    std::string why;
    r.ok = writeFileAtomically(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(),
                               bytes.constData(), std::size_t(bytes.size()), ExistingFile::Replace,
                               &why, &r.diskFull);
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

QString keepFileBeside(const QString& path, const QByteArray* bytesRead) {
    bool replace = false;
    const QString copy = nextCopyName(path, replace);
    if (copy.isEmpty()) return {};
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(copy);
    // A link in the file's place is followed: the copy is a second name of the file it names.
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
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return {};
    return keepCopyBeside(path, bytes);
}

std::string setAside(const std::string& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        setError(error, "stat", errno);
        return {};
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = temporaryName(path, attempt);
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), 0) == 0) return aside;
        if (errno == EEXIST) continue;
        // No second names here (a FAT stick): a copy of a regular file instead.
        if (!S_ISREG(st.st_mode)) {
            setError(error, "link", errno);
            return {};
        }
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(path, bytes, std::size_t(st.st_size) + 1, error)) return {};
        if (!writeFileAtomically(aside, bytes.data(), bytes.size(), ExistingFile::Keep, error))
            return {};
        return aside;
    }
    setError(error, "link", EEXIST);
    return {};
}

bool restoreAside(const std::string& aside, const std::string& path, std::string* error) {
    if (::rename(aside.c_str(), path.c_str()) == 0) return true;
    setError(error, "rename", errno);
    return false;
}

void dropAside(const std::string& aside) {
    if (!aside.empty()) ::unlink(aside.c_str());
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
        struct stat st {};
        const std::string path = base + name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace ravo::files
