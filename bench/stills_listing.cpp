// The JPG list tab of the running program, with the virtual camera connected and Auto
// Save on, each figure paired call by call:
//
//   ListFolderFirst1k, ListFolderFirst10k, ListFolderFirst50k
//                              the tab's first rebuild over a folder of 1,000, 10,000 and
//                              50,000 pictures of different sizes (nothing known of the
//                              folder yet) vs one readdir pass plus a two-byte read of
//                              every file, made right after the listing; with the
//                              folder's pages dropped from the page cache as well
//                              (only its own files', never the machine's), printed for
//                              information
//   list-after-capture-cached  a rebuild right after a capture into the 10,000 folder
//                              vs one readdir pass: a cache figure (the folder's watch
//                              hands over the new name; the folder is not read)
//   capture-in-10000-folder    the capture button's handler in that folder
//                              vs the same handler with an empty JPG folder
//
// Each line carries the CPU ratio (every thread of the process, less the camera's steady
// streaming work, against the reference) beside the wall ratio. Folder time stamps are left as the
// captures make them (nothing is back-dated); the picture each capture adds is removed
// again outside the timing, so every pair starts from the same folders.
//
//   bench_stills_listing [pairs]
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "core/JpegFile.h"
#include "platform/vcl/Application.h"
#include "stills/StillsSettings.h"
#include "stills/core/ImageList.h"

namespace {

using ravo::bench::Pairs;

void readdirPass(const std::string& folder, bool readMarks) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        names.emplace_back(e->d_name);
        if (readMarks && e->d_type == DT_REG) {
            const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC);
            char mark[2];
            if (fd >= 0) {
                if (::read(fd, mark, 2) < 0) names.pop_back();
                ::close(fd);
            }
        }
    }
    ::closedir(dir);
}

// Drops the pages of folder and of its files from the page cache (written out first, so
// none stays behind dirty); the rest of the machine's cache is left alone. False when
// the folder cannot be read.
bool dropFolderPages(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    ::syncfs(::dirfd(dir));
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_REG) continue;
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    ::posix_fadvise(::dirfd(dir), 0, 0, POSIX_FADV_DONTNEED);
    ::closedir(dir);
    return true;
}

// A folder of count small real pictures under automatic names, as a long session leaves,
// each followed by up to 8 KB of padding so the files differ in size.
bool makeFolder(const QString& folder, int count) {
    QDir().mkpath(folder);
    ravo::Image24 small(64, 48);
    small.fill(0x406080);
    std::vector<std::uint8_t> jpeg;
    ravo::encodeJpeg(small, 90, jpeg);
    const std::vector<char> padding(8192, 0);
    unsigned seed = 2024u;
    for (int i = 0; i < count; ++i) {
        QFile f(
            QStringLiteral("%1/Jpg_20240101_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
        seed = seed * 1103515245u + 12345u;
        f.write(padding.data(), qint64((seed >> 8) % padding.size()));
    }
    return true;
}

// The pictures a capture added to folder (names not in before), removed again.
void removeAdded(const QString& folder, const QStringList& before) {
    for (const QString& n : QDir(folder).entryList(QDir::Files))
        if (!before.contains(n)) QFile::remove(folder + QLatin1Char('/') + n);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    using ravo::bench::Timed;
    using ravo::bench::timeWork;

    struct Size {
        const char* name;
        int count;
        QString folder;
        Pairs warm, cold;
    };
    std::vector<Size> sizes = {{"ListFolderFirst1k", 1000, {}, {}, {}},
                               {"ListFolderFirst10k", 10000, {}, {}, {}},
                               {"ListFolderFirst50k", 50000, {}, {}, {}}};
    for (Size& s : sizes) {
        s.folder = home.filePath(QStringLiteral("many%1").arg(s.count));
        if (!makeFolder(s.folder, s.count)) return 1;
    }
    const QString many = sizes[1].folder;
    const QString empty = home.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QStringList manyBefore = QDir(many).entryList(QDir::Files);
    const QStringList emptyBefore;

    ravo::media::VirtualCamera camera;
    if (!ravo::bench::startProgram(camera, true)) return 1;
    if (!MainForm->AutoSave->isChecked()) MainForm->AutoSave->trigger();
    auto useFolder = [&](const QString& folder) {
        ravo::stills::ui::setListFolder(1, folder);
        MainForm->FileList(1);
    };
    // RAVO_BENCH_WARM=1 leaves the cold pass out (for profiling the warm one).
    const bool canDrop = qEnvironmentVariableIsEmpty("RAVO_BENCH_WARM");

    Pairs after, capture;
    for (Size& s : sizes) readdirPass(s.folder.toStdString(), true);  // the page cache warm
    for (int i = 0; i < pairs; ++i) {
        // The first listing: nothing known of the folder.
        for (Size& s : sizes) {
            ravo::bench::runEventsFor(40);
            ravo::stills::ui::setListFolder(1, s.folder);
            ravo::stills::clearListingCache();
            // The reference is the pass right after the listing: no pass of its own warms
            // the processor's caches for the listing.
            const Timed first = timeWork([] { MainForm->FileList(1); });
            s.warm.add(first, timeWork([&] { readdirPass(s.folder.toStdString(), true); }));
        }

        // A capture into the 10,000 folder, then the next rebuild.
        useFolder(many);
        ravo::bench::runEventsFor(40);
        const Timed inMany = timeWork([] { MainForm->CaptureImage_BtnClick(); });
        const Timed afterCapture = timeWork([] { MainForm->FileList(1); });
        after.add(afterCapture, timeWork([&] { readdirPass(many.toStdString(), false); }));
        removeAdded(many, manyBefore);

        // The same capture with an empty JPG folder.
        useFolder(empty);
        ravo::bench::runEventsFor(40);
        const Timed inEmpty = timeWork([] { MainForm->CaptureImage_BtnClick(); });
        removeAdded(empty, emptyBefore);
        capture.add(inMany, inEmpty);
    }
    // The first listing again from a cold cache, each side after its own drop.
    for (int i = 0; canDrop && i < 3; ++i) {
        for (Size& s : sizes) {
            ravo::stills::ui::setListFolder(1, s.folder);
            ravo::stills::clearListingCache();
            if (!dropFolderPages(s.folder.toStdString())) {
                std::fprintf(stderr, "cannot read %s to drop its pages\n", qPrintable(s.folder));
                return 1;
            }
            const Timed cold = timeWork([] { MainForm->FileList(1); });
            if (!dropFolderPages(s.folder.toStdString())) {
                std::fprintf(stderr, "cannot read %s to drop its pages\n", qPrintable(s.folder));
                return 1;
            }
            s.cold.add(cold, timeWork([&] { readdirPass(s.folder.toStdString(), true); }));
        }
    }
    ravo::app::destroyWindows();
    std::printf("folders of 1,000, 10,000 and 50,000 pictures; page cache %s\n\n",
                canDrop ? "warm, and without the folder's pages for information"
                        : "warm (RAVO_BENCH_WARM)");
    const char* marks = "readdir pass + 2-byte read of each file";
    for (const Size& s : sizes) s.warm.print(s.name, marks, 1.2, nullptr, 1.2);
    for (const Size& s : sizes)
        s.cold.print((std::string(s.name) + "Cold").c_str(), marks, 0, "a cold page cache");
    after.print("list-after-capture-cached", "one readdir pass", 2.0);
    capture.print("capture-in-10000-folder", "capture in an empty folder", 1.5);
    return 0;
}
