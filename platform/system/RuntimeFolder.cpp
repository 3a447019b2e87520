/*
 * Picks a run-time folder when the environment names none. Candidates are tried in a fixed order,
 * and each is checked by usable(). The first that passes is exported as XDG_RUNTIME_DIR for
 * everything the process starts later.
 */
#include "platform/system/RuntimeFolder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ravo::sys {
namespace {

// Room the mapped code and the toolkit's sockets need, with a margin.
constexpr unsigned long long kMinFreeBytes = 8ull << 20;

// Whether `folder` serves as this user's run-time folder; `make` creates it (0700) first
// when missing.
bool usable(const std::string& folder, bool make) {
    // EEXIST is accepted so that a folder left by an earlier start is reused; the checks below
    // still apply to it.
    if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat is used instead of stat, so a link standing in the folder's place fails the S_ISDIR
    // test.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) != 0 || (fs.f_flag & ST_NOEXEC) || (fs.f_flag & ST_RDONLY))
        return false;
    // Free space is the blocks available to unprivileged users times the fragment size; 8 << 20 is
    // 8 MiB.
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kMinFreeBytes;
}

}  // namespace

std::string ensureRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return {};
    const std::string uid = std::to_string(::getuid());
    const std::string own = "ravo-runtime-" + uid;
    struct Candidate {
        std::string folder;
        bool make;
    };
    std::vector<Candidate> candidates{{"/run/user/" + uid, false}, {"/dev/shm/" + own, true}};
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/')
        candidates.push_back({std::string(tmp) + "/" + own, true});
    candidates.push_back({"/tmp/" + own, true});
    for (const Candidate& c : candidates) {
        if (!usable(c.folder, c.make)) continue;
        ::setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        return c.folder;
    }
    return {};
}

}  // namespace ravo::sys
