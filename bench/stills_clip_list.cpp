// The AVI list tab of the running program: how long the UI thread spends in a rebuild of
// the tab (the handler a tab change, a finished recording or paging runs) over a folder
// of N clips whose thumbnails are not known yet, next to one readdir pass of that folder.
//
//   clip-list-rebuild       FileList(2) with the clips' thumbnails not made yet
//                           vs one readdir pass of the folder
//   clip-list-until-shown   from the rebuild until the page's five thumbnails are shown
//                           (for information: the work the rebuild no longer waits for)
//
// Every pair starts from clips the list has not seen: each clip is rewritten (new file
// identity) before the rebuild. Clips are 320 x 240 uncompressed, 40 frames; every
// fifth one has lost its end (no index), as a clip cut by an unplug may.
//
//   bench_stills_clip_list [pairs] [clips]
#include <dirent.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "platform/avi/AviWriter.h"
#include "platform/system/ProgramFolder.h"
#include "platform/vcl/Application.h"
#include "stills/StillsSettings.h"

namespace {

using ravo::bench::Pairs;

double readdirMs(const std::string& folder) {
    QElapsedTimer t;
    t.start();
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    return t.nsecsElapsed() / 1e6;
}

QByteArray clipBytes(const QString& scratch) {
    ravo::avi::AviWriter writer;
    ravo::avi::VideoFormat format;
    format.width = 320;
    format.height = 240;
    format.rate = 25;
    if (!writer.open(scratch.toStdString(), format)) return {};
    for (int n = 0; n < 40; ++n) {
        ravo::Image24 frame(320, 240);
        frame.fill(ravo::Colour(0x102030 + n * 0x030201));
        if (!writer.addFrame(frame)) return {};
    }
    if (!writer.close()) return {};
    QFile f(scratch);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes every clip anew (a new file each time, so no thumbnail of it is known).
bool writeClips(const QString& folder, int count, const QByteArray& whole) {
    for (int i = 0; i < count; ++i) {
        const QString path =
            QStringLiteral("%1/Avi_20240101_%2.avi").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        QFile::remove(path);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        const QByteArray bytes = i % 5 == 4 ? whole.left(whole.size() * 2 / 3) : whole;
        if (f.write(bytes) != bytes.size()) return false;
    }
    return true;
}

bool pageShown() {
    const QPixmap placeholder(ravo::sys::programFolder() +
                              QStringLiteral("Bitmap/ShowMap/Recording.bmp"));
    for (TImage* image : MainForm->ListImage[2]) {
        if (image->toolTip().isEmpty()) continue;
        const QImage shown = image->pixmap().toImage();
        // A clip whose picture is readable shows it; the cut ones keep the placeholder.
        if (shown.isNull()) return false;
        if (!image->toolTip().endsWith(QStringLiteral("4.avi")) &&
            shown == placeholder.toImage().convertToFormat(shown.format()))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const int count = argc > 2 ? std::max(5, std::atoi(argv[2])) : 50;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString folder = home.filePath(QStringLiteral("clips"));
    QDir().mkpath(folder);
    const QByteArray whole = clipBytes(home.filePath(QStringLiteral("scratch.avi")));
    if (whole.isEmpty()) return 1;

    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(2, folder);
    Pairs rebuild, shown;
    for (int i = 0; i < pairs; ++i) {
        if (!writeClips(folder, count, whole)) return 1;
        ravo::bench::runEventsFor(40);
        QElapsedTimer t;
        t.start();
        MainForm->FileList(2);
        const double rebuildMs = t.nsecsElapsed() / 1e6;
        rebuild.add(rebuildMs, readdirMs(folder.toStdString()));
        while (!pageShown() && t.elapsed() < 30000) ravo::bench::runEventsFor(2);
        shown.add(t.nsecsElapsed() / 1e6, rebuildMs);
    }
    ravo::app::destroyWindows();
    std::printf("%d clips in the folder, five shown\n\n", count);
    rebuild.print("clip-list-rebuild", "one readdir pass", 0,
                  "the UI thread's time in the rebuild");
    shown.print("clip-list-until-shown", "the rebuild itself", 0,
                "until the page's thumbnails are shown");
    return 0;
}
