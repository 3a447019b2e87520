// The JPG list tab of the running program over a folder of 10,000 pictures, with the
// virtual camera connected and Auto Save on, each figure paired call by call:
//
//   list-first                 the tab's first rebuild (nothing known of the folder yet)
//                              vs one readdir pass plus a two-byte read of every file
//   list-after-capture         a rebuild right after a capture into that folder
//                              vs one readdir pass
//   capture-in-10000-folder    the capture button's handler in that folder
//                              vs the same handler with an empty JPG folder
//
// Folder time stamps are left as the captures make them (nothing is back-dated); the
// picture each capture adds is removed again outside the timing, so every pair starts
// from the same folders.
//
//   bench_stills_listing [pairs] [files]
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
#include "platform/vcl/Application.h"
#include "stills/StillsSettings.h"
#include "stills/core/ImageList.h"
#include "stills/core/JpegFile.h"

namespace {

using ravo::bench::Pairs;

double readdirMs(const std::string& folder, bool readMarks) {
    QElapsedTimer t;
    t.start();
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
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
    return t.nsecsElapsed() / 1e6;
}

double timedMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The pictures a capture added to folder (names not in before), removed again.
void removeAdded(const QString& folder, const QStringList& before) {
    for (const QString& n : QDir(folder).entryList(QDir::Files))
        if (!before.contains(n)) QFile::remove(folder + QLatin1Char('/') + n);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const int count = argc > 2 ? std::max(10, std::atoi(argv[2])) : 10000;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);

    // The big folder: small real pictures under automatic names, as a long session leaves.
    const QString many = home.filePath(QStringLiteral("many"));
    const QString empty = home.filePath(QStringLiteral("empty"));
    QDir().mkpath(many);
    QDir().mkpath(empty);
    ravo::Image24 small(64, 48);
    small.fill(0x406080);
    std::vector<std::uint8_t> jpeg;
    ravo::stills::encodeJpeg(small, 90, jpeg);
    for (int i = 0; i < count; ++i) {
        QFile f(QStringLiteral("%1/Jpg_20240101_%2.jpg").arg(many).arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
    }
    const QStringList manyBefore = QDir(many).entryList(QDir::Files);
    const QStringList emptyBefore;

    ravo::media::VirtualCamera camera;
    if (!ravo::bench::startProgram(camera, true)) return 1;
    if (!MainForm->AutoSave->isChecked()) MainForm->AutoSave->trigger();
    auto useFolder = [&](const QString& folder) {
        ravo::stills::ui::setListFolder(1, folder);
        MainForm->FileList(1);
    };

    Pairs first, after, capture;
    for (int i = 0; i < pairs; ++i) {
        ravo::bench::runEventsFor(40);
        // The first listing: nothing known of the folder.
        ravo::stills::ui::setListFolder(1, many);
        ravo::stills::clearListingCache();
        const double firstMs = timedMs([] { MainForm->FileList(1); });
        first.add(firstMs, readdirMs(many.toStdString(), true));

        // A capture into the big folder, then the next rebuild.
        const double inMany = timedMs([] { MainForm->CaptureImage_BtnClick(); });
        const double afterMs = timedMs([] { MainForm->FileList(1); });
        after.add(afterMs, readdirMs(many.toStdString(), false));
        removeAdded(many, manyBefore);

        // The same capture with an empty JPG folder.
        useFolder(empty);
        ravo::bench::runEventsFor(40);
        const double inEmpty = timedMs([] { MainForm->CaptureImage_BtnClick(); });
        removeAdded(empty, emptyBefore);
        capture.add(inMany, inEmpty);
        useFolder(many);
    }
    ravo::app::destroyWindows();
    std::printf("%d files in the big folder\n\n", count);
    first.print("list-first", "readdir pass + 2-byte read of each file", 2.0);
    after.print("list-after-capture", "one readdir pass", 2.0);
    capture.print("capture-in-10000-folder", "capture in an empty folder", 1.5);
    return 0;
}
