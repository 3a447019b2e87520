// Delete All over a folder of pictures, run as the user runs it (the list pop-up's item,
// the question answered OK): the longest time the UI thread did not turn, measured by a
// 10 ms timer beside it, against the same files removed by a plain unlink loop on the UI
// thread (which holds the window for the whole loop). For information: the work itself
// goes to the trash (a record and a rename per file), so the total is not compared.
//
//   bench_stills_delete_all [files] [rounds]
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchProgram.h"
#include "core/JpegFile.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"

namespace {

bool fillFolder(const QString& folder, int count, const QByteArray& picture) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QString::asprintf("/p_%05d.jpg", i));
        if (!f.open(QIODevice::WriteOnly) || f.write(picture) != picture.size()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10001;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")).toUtf8());
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    script.enable(true);
    ravo::app::createWindows();

    ravo::Image24 img(64, 48);
    const QString sample = home.filePath(QStringLiteral("sample.jpg"));
    if (!ravo::writeJpegFile(sample.toStdString(), img, 90)) return 1;
    QFile sampleFile(sample);
    if (!sampleFile.open(QIODevice::ReadOnly)) return 1;
    const QByteArray picture = sampleFile.readAll();

    const QString folder = home.filePath(QStringLiteral("Jpg"));
    ravo::stills::ui::setListFolder(1, folder);
    ravo::bench::Pairs pairs;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        if (!fillFolder(folder, count, picture)) return 1;
        MainForm->FileList(1);
        MainForm->ListImageContextPopup(1, 1);
        script.reset();
        script.push(1);
        double total = 0;
        const double ours = ravo::bench::longestHold(
            [] {
                MainForm->DeleteAllFile1Click();
                // The job runs on; the UI thread serves its loop until the job has ended.
                while (ravo::sys::Job::anyRunning()) ravo::bench::runEventsFor(5);
            },
            total);
        totals.push_back(total);
        if (!QDir(folder).entryList(QDir::Files).isEmpty()) {
            std::fprintf(stderr, "Delete All left files behind\n");
            return 1;
        }
        QDir(home.filePath(QStringLiteral("xdg/Trash"))).removeRecursively();

        if (!fillFolder(folder, count, picture)) return 1;
        double refTotal = 0;
        const double ref = ravo::bench::longestHold(
            [&] {
                for (const QString& f : QDir(folder).entryList(QDir::Files))
                    ::unlink(QFile::encodeName(folder + QLatin1Char('/') + f).constData());
            },
            refTotal);
        pairs.add(ours, ref);
    }
    std::printf("%d pictures\n", count);
    char why[96];
    std::snprintf(why, sizeof why, "Delete All took %.0f ms in total, to the trash",
                  ravo::bench::median(totals));
    pairs.print("delete-all-ui-hold", "unlink loop on the UI thread", 0, why);
    ravo::app::destroyWindows();
    return 0;
}
