#include "stills/core/ImageList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>

namespace ravo::stills {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = foldAscii(c);
    return out;
}

bool sameExtension(const char* name, std::size_t length, const std::string& extLower) {
    // name ends with "." + extension (case-insensitive) and has something before the dot
    if (length < extLower.size() + 2) return false;
    const char* dot = name + length - extLower.size() - 1;
    if (*dot != '.') return false;
    for (std::size_t i = 0; i < extLower.size(); ++i)
        if (foldAscii(dot[1 + i]) != extLower[i]) return false;
    return true;
}

bool readMarkAt(int dirFd, const char* name, std::uint16_t& mark) {
    // Non-blocking, so a pipe that slipped in between the checks never stalls the list.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    std::uint8_t b[2];
    ssize_t n;
    do {
        n = ::read(fd, b, 2);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n != 2) return false;
    mark = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

int typeOfMark(std::uint16_t mark, int type) {
    if (type == 1 && mark == 0xD8FF) return 1;
    if (type == 2 && mark == 0x4D42) return 2;  // "BM"
    return 0;
}

std::string trimmedFolder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

}  // namespace

bool ReadFileMark(const std::string& path, std::uint16_t& mark) {
    return readMarkAt(AT_FDCWD, path.c_str(), mark);
}

int CheckImageFileType(const std::string& path, int type) {
    std::uint16_t mark = 0;
    if (!ReadFileMark(path, mark)) return 0;
    return typeOfMark(mark, type);
}

int listFileType(const std::string& extension) {
    const std::string e = folded(extension);
    if (e == "bmp") return 2;
    if (e == "jpg" || e == "jpeg") return 1;
    if (e == "avi") return 3;
    return 0;
}

namespace {

// One directory scan for the files of one type under any of its extensions (one for
// BMP and AVI, two for JPEG). Entries whose verdict may change without the folder
// itself changing (a file that failed the type test, which may still be being
// written; a link, whose target may change) go to volatileOut as well.
void scanFolder(const std::string& folder, const std::vector<std::string>& extensions,
                std::vector<std::string>& list, std::vector<std::string>* volatileOut) {
    if (extensions.empty() || extensions[0].empty() || folder.empty()) return;
    const int type = listFileType(extensions[0]);
    std::vector<std::string> exts;
    for (const std::string& e : extensions) exts.push_back(folded(e));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const std::string prefix = trimmedFolder(folder) + (folder == "/" ? "" : "/");
    while (const dirent* e = ::readdir(dir)) {
        const std::size_t length = std::strlen(e->d_name);
        if (std::none_of(exts.begin(), exts.end(), [&](const std::string& ext) {
                return sameExtension(e->d_name, length, ext);
            }))
            continue;
        bool regular = e->d_type == DT_REG;
        bool stable = regular;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
            stable = false;
        }
        std::string path = prefix + std::string(e->d_name, length);
        if (regular && (type == 1 || type == 2)) {
            std::uint16_t mark = 0;
            regular = readMarkAt(dirFd, e->d_name, mark) && typeOfMark(mark, type);
            if (!regular && e->d_type == DT_REG) stable = false;
        }
        if (!stable && volatileOut &&
            (e->d_type == DT_REG || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN))
            volatileOut->push_back(path);
        if (regular) list.push_back(std::move(path));
    }
    ::closedir(dir);
}

// Whether one path passes a tab's file test now (regular file, type test).
bool passesNow(const std::string& path, int tab) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (tab == 2) return true;
    std::uint16_t mark = 0;
    if (!ReadFileMark(path, mark)) return false;
    return typeOfMark(mark, tab == 0 ? 2 : 1) != 0;
}

void collectUncached(int tab, const std::string& folder, std::vector<std::string>& list,
                     std::vector<std::string>* volatileOut) {
    if (tab == 0)
        scanFolder(folder, {"bmp"}, list, volatileOut);
    else if (tab == 1)
        scanFolder(folder, {"jpg", "jpeg"}, list, volatileOut);
    else if (tab == 2)
        scanFolder(folder, {"avi"}, list, volatileOut);
    sortFileList(list);
}

// What the program knows of each listed folder, kept between rebuilds. Paging, tab
// changes, saves and the list timer rebuild a tab again and again, often in folders of
// thousands of pictures, and a save changes the folder's time stamp every time:
// - a folder whose identity and time stamps are unchanged since a scan taken when it had
//   been still for a few seconds still holds the same names; its list is reused and only
//   the entries that could change on their own are tested again. (A folder changed
//   within the last few seconds is always read: time stamps are coarse, and a file added
//   in the same tick as the scan must not be missed.)
// - otherwise the folder is read once, and an entry keeps its verdict while its name
//   names the same inode: only new, replaced, failing and linked entries are opened for
//   the type test. The sorted list is patched with what came and went.
// - a folder on a local file system is watched (inotify) from its first reading on: the
//   kernel names every entry created, removed, renamed or rewritten there, so a changed
//   folder is brought up to date from those names alone, without being read again, and
//   time stamps do not matter. Where no watch can be had (a network share, whose
//   changes may come from other machines; no inotify; the watch limit reached), or once
//   the watch lost events or the folder itself went, the rules above apply.
class FolderListings {
public:
    std::shared_ptr<const TabListing> list(int tab, const std::string& folder, bool* allTested) {
        if (allTested) *allTested = false;
        struct stat st;
        if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::lock_guard<std::mutex> lock(mutex_);
            states_.erase(key(tab, folder));
            auto none = std::make_shared<TabListing>();
            none->generation = ++generations_;
            return none;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string k = key(tab, folder);
        auto it = states_.find(k);
        if (it == states_.end() || it->second.dev != st.st_dev || it->second.ino != st.st_ino) {
            if (states_.size() >= kMaxFolders) {
                states_.clear();
                closeWatches();
            }
            it = states_.insert_or_assign(k, State{}).first;
            it->second.dev = st.st_dev;
            it->second.ino = st.st_ino;
            it->second.prefix = trimmedFolder(folder) + (folder == "/" ? "" : "/");
            it->second.listing = std::make_shared<TabListing>();
            it->second.listing->generation = ++generations_;
        }
        State& state = it->second;
        drainEvents();
        if (state.watched && !state.lost) {
            if (!state.changed.empty()) applyChanges(state, tab);
            if (!state.lost && volatileUnchanged(state, tab)) return state.listing;
        } else if (state.settled && sameStamp(state, st) && volatileUnchanged(state, tab)) {
            return state.listing;
        }
        // Watched before it is read, so nothing that changes during the reading is missed.
        watch(state, folder);
        const bool first = scan(state, tab, folder, st);
        if (allTested) *allTested = first;
        return state.listing;
    }

    void forget(int tab, const std::string& folder, const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = states_.find(key(tab, folder));
        if (it == states_.end()) return;
        State& state = it->second;
        if (path.compare(0, state.prefix.size(), state.prefix) == 0) {
            const std::string_view name = std::string_view(path).substr(state.prefix.size());
            enterVerdicts(state);
            auto v = state.verdicts.find(name);
            if (v != state.verdicts.end()) v->second.stable = false;  // tested at the next scan
            state.changed.emplace(name);  // and at the next listing of a watched folder
        }
        state.settled = false;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.clear();
        closeWatches();
    }

    ~FolderListings() { closeWatches(); }

    std::uint64_t folderReads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return folderReads_;
    }

private:
    static constexpr long long kSettleSeconds = 3;
    static constexpr std::size_t kMaxFolders = 16;

    struct Verdict {
        ino_t ino{};
        bool passed = false;
        bool stable = false;  // kept without a new test while the name names this inode
        std::uint32_t seen = 0;
    };
    struct FirstEntry {
        std::string name;
        ino_t ino{};
        bool passed = false, stable = false;
        std::uint32_t seen = 0;
    };
    // Names looked up without building a string for each directory entry.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct State {
        dev_t dev{};
        ino_t ino{};
        timespec mtime{}, ctime{};
        bool settled = false;  // the last scan saw the folder still for kSettleSeconds
        std::string prefix;    // folder + "/"
        std::unordered_map<std::string, Verdict, NameHash, std::equal_to<>> verdicts;
        std::vector<FirstEntry> firstReading;    // verdicts of the first reading, not yet entered
        std::vector<std::string> volatileNames;  // tested again at every reuse
        std::vector<bool> volatilePassed;
        std::uint32_t scans = 0;
        std::shared_ptr<TabListing> listing;
        // The folder's watch: its descriptor, whether it holds, whether it lost events,
        // and the names it reported since the listing was last brought up to date.
        int wd = -1;
        bool watched = false;
        bool lost = false;
        std::set<std::string, std::less<>> changed;
    };

    static std::string key(int tab, const std::string& folder) {
        return std::to_string(tab) + ":" + folder;
    }
    static bool sameStamp(const State& s, const struct stat& st) {
        return s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec &&
               s.ctime.tv_sec == st.st_ctim.tv_sec && s.ctime.tv_nsec == st.st_ctim.tv_nsec;
    }
    static bool volatileUnchanged(const State& s, int tab) {
        for (std::size_t i = 0; i < s.volatileNames.size(); ++i)
            if (passesNow(s.prefix + s.volatileNames[i], tab) != s.volatilePassed[i]) return false;
        return true;
    }
    static int extensionType(const char* name, std::size_t length, int tab) {
        static const std::string bmp = "bmp", jpg = "jpg", jpeg = "jpeg", avi = "avi";
        if (tab == 0) return sameExtension(name, length, bmp) ? 2 : 0;
        if (tab == 1)
            return sameExtension(name, length, jpg) || sameExtension(name, length, jpeg) ? 1 : 0;
        if (tab == 2) return sameExtension(name, length, avi) ? 3 : 0;
        return 0;
    }

    // Local file systems, where every change to a folder passes through this kernel and
    // so reaches its watch.
    static bool watchableFileSystem(const std::string& folder) {
        struct statfs fs;
        if (::statfs(folder.c_str(), &fs) != 0) return false;
        switch (static_cast<unsigned long>(fs.f_type)) {
            case 0xEF53UL:      // ext2, ext3, ext4
            case 0x58465342UL:  // xfs
            case 0x9123683EUL:  // btrfs
            case 0x01021994UL:  // tmpfs
            case 0xF2F52010UL:  // f2fs
            case 0x2FC12FC1UL:  // zfs
            case 0x794C7630UL:  // overlayfs
            case 0x52654973UL:  // reiserfs
            case 0x3153464AUL:  // jfs
                return true;
            default:
                return false;
        }
    }

    void closeWatches() {
        if (inotify_ >= 0) ::close(inotify_);
        inotify_ = -1;
        for (auto& [key, state] : states_) {
            state.wd = -1;
            state.watched = false;
        }
    }

    void watch(State& state, const std::string& folder) {
        state.changed.clear();
        state.lost = false;
        if (state.watched) return;
        if (!watchableFileSystem(folder)) return;
        if (inotify_ < 0) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ < 0) return;
        const int wd = ::inotify_add_watch(inotify_, folder.c_str(),
                                           IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                               IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                               IN_MOVE_SELF | IN_ONLYDIR);
        if (wd < 0) return;
        state.wd = wd;
        state.watched = true;
    }

    // Hands the names the kernel reported to the folders watched (a folder listed for two
    // tabs shares one watch); a lost event or a folder gone ends the watch's say.
    void drainEvents() {
        if (inotify_ < 0) return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                const bool gone =
                    e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT);
                for (auto& [key, state] : states_) {
                    if (e->mask & IN_Q_OVERFLOW) {
                        state.lost = true;
                        continue;
                    }
                    if (!state.watched || state.wd != e->wd) continue;
                    if (gone) {
                        state.lost = true;
                        if (e->mask & IN_IGNORED) state.watched = false;
                    } else if (e->len > 0) {
                        state.changed.emplace(e->name);
                    }
                }
            }
        }
    }

    // Whether one entry (name in dirFd, of type dType) passes the file test of its tab, and
    // whether that verdict can be kept while the name names the same inode.
    static void testName(int dirFd, const char* name, unsigned char dType, int type, bool& passed,
                         bool& stable) {
        bool regular = dType == DT_REG;
        stable = regular;
        if (dType == DT_LNK || dType == DT_UNKNOWN) {
            struct stat fst;
            regular = ::fstatat(dirFd, name, &fst, 0) == 0 && S_ISREG(fst.st_mode);
            stable = false;
        }
        passed = regular;
        if (passed && (type == 1 || type == 2)) {
            std::uint16_t m = 0;
            passed = readMarkAt(dirFd, name, m) && typeOfMark(m, type);
        }
        if (!passed) stable = false;
    }

    static bool mayChangeAlone(unsigned char dType, bool stable) {
        return !stable && (dType == DT_REG || dType == DT_LNK || dType == DT_UNKNOWN);
    }

    // Tests one entry (name in dirFd, of type dType, inode ino) for the file type of its
    // tab and records its verdict, noting it in added or removed when its place in the list
    // changed.
    void testEntry(State& state, int dirFd, std::string_view name, unsigned char dType, ino_t ino,
                   int type, std::uint32_t mark, std::vector<std::string>& added,
                   std::vector<std::string>& removed) {
        auto found = state.verdicts.find(name);
        const std::string nameText(name);
        bool passed = false, stable = false;
        testName(dirFd, nameText.c_str(), dType, type, passed, stable);
        if (mayChangeAlone(dType, stable)) {
            state.volatileNames.emplace_back(name);
            state.volatilePassed.push_back(passed);
        }
        const bool before = found != state.verdicts.end() && found->second.passed;
        if (found == state.verdicts.end())
            found = state.verdicts.emplace(nameText, Verdict{}).first;
        found->second = Verdict{ino, passed, stable, mark};
        if (passed && !before) added.push_back(nameText);
        if (!passed && before) removed.push_back(nameText);
    }

    // The verdicts a folder's first reading left in scan order, entered into the table
    // when something first needs them: the first listing of a big folder is one pass of
    // the directory and the type tests, nothing more.
    static void enterVerdicts(State& state) {
        if (state.firstReading.empty()) return;
        state.verdicts.reserve(state.firstReading.size());
        for (FirstEntry& e : state.firstReading)
            state.verdicts.emplace(std::move(e.name), Verdict{e.ino, e.passed, e.stable, e.seen});
        state.firstReading.clear();
        state.firstReading.shrink_to_fit();
    }

    // A watched folder brought up to date from the names its watch reported: each is
    // looked at again (gone, added, replaced, rewritten), nothing else is read.
    void applyChanges(State& state, int tab) {
        enterVerdicts(state);
        std::vector<std::string> added, removed;
        const std::string folder = state.prefix.size() > 1
                                       ? state.prefix.substr(0, state.prefix.size() - 1)
                                       : state.prefix;
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) {
            state.lost = true;
            return;
        }
        for (const std::string& name : state.changed) {
            const int type = extensionType(name.c_str(), name.size(), tab);
            if (type == 0) continue;
            // Its old entry among the names tested at every reuse goes; the test below
            // puts it back when it is still such a name.
            for (std::size_t i = 0; i < state.volatileNames.size(); ++i) {
                if (state.volatileNames[i] != name) continue;
                state.volatileNames.erase(state.volatileNames.begin() + std::ptrdiff_t(i));
                state.volatilePassed.erase(state.volatilePassed.begin() + std::ptrdiff_t(i));
                break;
            }
            struct stat lst;
            if (::fstatat(dirFd, name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) {
                auto found = state.verdicts.find(name);
                if (found != state.verdicts.end()) {
                    if (found->second.passed) removed.push_back(name);
                    state.verdicts.erase(found);
                }
                continue;
            }
            const unsigned char dType = S_ISREG(lst.st_mode)   ? DT_REG
                                        : S_ISLNK(lst.st_mode) ? DT_LNK
                                        : S_ISDIR(lst.st_mode) ? DT_DIR
                                                               : DT_UNKNOWN;
            testEntry(state, dirFd, name, dType, lst.st_ino, type, state.scans, added, removed);
        }
        ::close(dirFd);
        state.changed.clear();
        if (!added.empty() || !removed.empty()) patch(state, added, removed);
    }

    // Reads the folder; true when that was its first reading, which tests every entry.
    bool scan(State& state, int tab, const std::string& folder, const struct stat& st) {
        ++folderReads_;
        const std::uint32_t mark = ++state.scans;
        const bool first =
            state.scans == 1 && state.verdicts.empty() && state.listing->files.empty();
        if (first)
            firstScan(state, tab, folder, mark);
        else
            rescan(state, tab, folder, mark);
        // The stamp from before the scan: a change during the scan makes it stale.
        state.mtime = st.st_mtim;
        state.ctime = st.st_ctim;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        state.settled = static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec >= kSettleSeconds;
        return first;
    }

    // Calls entry(dirFd, e, name, type) for every entry of folder whose name has an
    // extension of the tab.
    template <class Entry>
    static void forEachListedEntry(const std::string& folder, int tab, Entry&& entry) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        const int dirFd = ::dirfd(dir);
        while (const dirent* e = ::readdir(dir)) {
            const std::size_t length = std::strlen(e->d_name);
            const int type = extensionType(e->d_name, length, tab);
            if (type != 0) entry(dirFd, e, std::string_view(e->d_name, length), type);
        }
        ::closedir(dir);
    }

    // The first reading of a folder: its listing made straight from the directory pass,
    // sorted once; the verdicts are kept in scan order for later.
    void firstScan(State& state, int tab, const std::string& folder, std::uint32_t mark) {
        state.volatileNames.clear();
        state.volatilePassed.clear();
        std::vector<std::string> files;
        forEachListedEntry(
            folder, tab, [&](int dirFd, const dirent* e, std::string_view view, int type) {
                bool passed = false, stable = false;
                testName(dirFd, e->d_name, e->d_type, type, passed, stable);
                std::string name(view);
                if (mayChangeAlone(e->d_type, stable)) {
                    state.volatileNames.push_back(name);
                    state.volatilePassed.push_back(passed);
                }
                if (passed) files.push_back(state.prefix + name);
                state.firstReading.push_back({std::move(name), e->d_ino, passed, stable, mark});
            });
        sortFileList(files);
        auto next = std::make_shared<TabListing>();
        next->files = std::move(files);
        next->generation = ++generations_;
        state.listing = std::move(next);
    }

    void rescan(State& state, int tab, const std::string& folder, std::uint32_t mark) {
        enterVerdicts(state);
        std::vector<std::string> added, removed;
        state.volatileNames.clear();
        state.volatilePassed.clear();
        forEachListedEntry(
            folder, tab, [&](int dirFd, const dirent* e, std::string_view name, int type) {
                auto found = state.verdicts.find(name);
                if (found != state.verdicts.end() && found->second.stable &&
                    found->second.ino == e->d_ino) {
                    found->second.seen = mark;
                    return;
                }
                // A new, replaced, failing or linked entry: tested now.
                testEntry(state, dirFd, name, e->d_type, e->d_ino, type, mark, added, removed);
            });
        for (auto v = state.verdicts.begin(); v != state.verdicts.end();) {
            if (v->second.seen != mark) {
                if (v->second.passed) removed.push_back(v->first);
                v = state.verdicts.erase(v);
            } else {
                ++v;
            }
        }
        if (!added.empty() || !removed.empty()) patch(state, added, removed);
    }

    // The sorted list with the names that came and went; a caller still holding the old
    // list keeps it unchanged.
    void patch(State& state, const std::vector<std::string>& added,
               const std::vector<std::string>& removed) {
        std::shared_ptr<TabListing> next = state.listing.use_count() == 1
                                               ? state.listing
                                               : std::make_shared<TabListing>(*state.listing);
        std::vector<std::string>& files = next->files;
        for (const std::string& name : removed) {
            const std::string path = state.prefix + name;
            auto at = std::lower_bound(files.begin(), files.end(), path, fileListLess);
            if (at != files.end() && *at == path) files.erase(at);
        }
        if (added.size() > 64) {
            for (const std::string& name : added) files.push_back(state.prefix + name);
            sortFileList(files);
        } else {
            for (const std::string& name : added) {
                std::string path = state.prefix + name;
                auto at = std::lower_bound(files.begin(), files.end(), path, fileListLess);
                files.insert(at, std::move(path));
            }
        }
        next->patchedFrom = next->generation;
        next->added.clear();
        next->removed.clear();
        for (const std::string& name : added) next->added.push_back(state.prefix + name);
        for (const std::string& name : removed) next->removed.push_back(state.prefix + name);
        next->generation = ++generations_;
        state.listing = std::move(next);
    }

    std::mutex mutex_;
    std::map<std::string, State> states_;
    std::uint64_t generations_ = 0;
    std::uint64_t folderReads_ = 0;
    int inotify_ = -1;  // one inotify instance for every watched folder
};

FolderListings& folderListings() {
    static FolderListings listings;
    return listings;
}

}  // namespace

void FindFiles(const std::string& folder, const std::string& extension,
               std::vector<std::string>& list) {
    scanFolder(folder, {extension}, list, nullptr);
}

bool fileListLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(foldAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

void sortFileList(std::vector<std::string>& list) {
    if (list.size() < 2) return;
    // The entries of a listing share their folder (and automatic names their beginning):
    // only what follows the longest common beginning is folded and compared. Its first
    // eight folded bytes, read as one number, settle most comparisons; the folded keys are
    // held in one block of memory for the rest.
    std::size_t common = list[0].size();
    for (const auto& s : list) {
        std::size_t i = 0;
        while (i < common && i < s.size() && s[i] == list[0][i]) ++i;
        common = i;
    }
    std::size_t total = 0;
    for (const auto& s : list) total += s.size() - common;
    std::string keys;
    keys.resize(total);
    std::vector<std::size_t> starts(list.size() + 1);
    struct Entry {
        std::uint64_t head;  // the first 8 folded key bytes, the first one highest
        std::size_t index;
    };
    std::vector<Entry> order(list.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        starts[i] = at;
        std::uint64_t head = 0;
        for (std::size_t k = common; k < list[i].size(); ++k) {
            const char c = foldAscii(list[i][k]);
            if (k - common < 8)
                head |= std::uint64_t{static_cast<unsigned char>(c)} << (56 - 8 * (k - common));
            keys[at++] = c;
        }
        order[i] = {head, i};
    }
    starts[list.size()] = at;
    const std::string_view all(keys);
    auto key = [&](std::size_t i) { return all.substr(starts[i], starts[i + 1] - starts[i]); };
    // Equal heads with a key of up to 8 bytes on either side: the shorter key is a prefix
    // of the other, and the full comparison below orders them as the bytes do.
    std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        const int c = key(a.index).compare(key(b.index));
        return c != 0 ? c < 0 : list[a.index] < list[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(list.size());
    for (const Entry& e : order) sorted.push_back(std::move(list[e.index]));
    list.swap(sorted);
}

std::shared_ptr<const TabListing> listTabFiles(int tab, const std::string& folder,
                                               bool* allTested) {
    return folderListings().list(tab, folder, allTested);
}

void forgetListedFile(int tab, const std::string& folder, const std::string& path) {
    folderListings().forget(tab, folder, path);
}

std::vector<std::string> collectTabFiles(int tab, const std::string& folder) {
    return listTabFiles(tab, folder)->files;
}

std::vector<std::string> collectTabFilesUncached(int tab, const std::string& folder) {
    std::vector<std::string> list;
    collectUncached(tab, folder, list, nullptr);
    return list;
}

void clearListingCache() {
    folderListings().clear();
}

std::uint64_t listingFolderReads() {
    return folderListings().folderReads();
}

void markSaved(FileListDate& state, const std::string& path) {
    state.SavedPath = path;
    state.JumpToSaved = 1;
}

std::array<std::string, kThumbnailsPerPage> FileListPage(FileListDate& state,
                                                         const std::vector<std::string>& sorted) {
    const auto count = static_cast<std::int32_t>(sorted.size());
    state.FileCount = count;
    if (state.JumpToSaved) {
        const auto it = std::find(sorted.begin(), sorted.end(), state.SavedPath);
        state.SavedIndex = it == sorted.end() ? -1 : static_cast<std::int32_t>(it - sorted.begin());
        state.CurrentPage = state.SavedIndex / kThumbnailsPerPage;  // -1 / 5 == 0
        state.JumpToSaved = 0;
    }
    state.LastPage = (count - 1) / kThumbnailsPerPage;
    state.LastPageRest = (count - 1) % kThumbnailsPerPage;
    if (state.CurrentPage > state.LastPage) state.CurrentPage = state.LastPage;
    if (state.CurrentPage < 0) state.CurrentPage = 0;

    std::array<std::string, kThumbnailsPerPage> shown;
    for (int k = 0; k < kThumbnailsPerPage; ++k) {
        const std::int64_t i =
            static_cast<std::int64_t>(state.CurrentPage) * kThumbnailsPerPage + k;
        if (i < count) {
            shown[k] = sorted[static_cast<std::size_t>(i)];
            state.ShownPath[k] = shown[k];
        }
    }
    return shown;
}

bool pagePrevious(FileListDate& state) {
    if (state.CurrentPage <= 0) return false;
    --state.CurrentPage;
    return true;
}

bool pageNext(FileListDate& state) {
    if (state.CurrentPage >= state.LastPage) return false;
    ++state.CurrentPage;
    return true;
}

std::string pageLabel(const FileListDate& state) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3.3d/%3.3d", static_cast<int>(state.CurrentPage + 1),
                  static_cast<int>(state.LastPage + 1));
    return buf;
}

ListRect thumbnailFrameRect(int slot) {
    return {3 + 144 * (slot - 1), 11, kThumbnailFrameWidth, kThumbnailFrameHeight};
}

ListRect centredInFrame(const ListRect& frame, int width, int height) {
    return {frame.x + (frame.width - width) / 2, frame.y + (frame.height - height) / 2, width,
            height};
}

ListRect thumbnailRect(int slot) {
    return centredInFrame(thumbnailFrameRect(slot), kThumbnailWidth, kThumbnailHeight);
}

}  // namespace ravo::stills
