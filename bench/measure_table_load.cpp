// Loading a large measurement table (39,000 rows, a 2.7 MB text file) into the measurement
// window, run as the user runs it (the window's load of a listed file), against reading and
// splitting the same file alone (the file read and parsed on the UI thread, nothing shown).
// Beside the total: the longest time the UI thread did not turn during the load, measured by a
// 10 ms timer beside it, and the resident memory after the loads and after the table was
// cleared.
//
//   bench_measure_table_load [rows] [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/Startup.h"
#include "bench/support/BenchProgram.h"
#include "measure/MeasInfoForm.h"
#include "measure/core/MeasTable.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"

namespace {

// A table file of the window's own form: five cells per row, each followed by a TAB.
QByteArray tableFile(int rows) {
    QString text = QStringLiteral("0\r\nDejaVu Sans\r\nNo.\tTool\tItem\tValue\tUnit\t\r\n");
    for (int i = 0; i < rows; ++i)
        text += QString::asprintf("[%02d]\tLine\tLength(L)\t%.4f\tum\t\r\n", i % 100 + 1,
                                  100.0 + i * 0.0125);
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

double residentMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 39000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ravo::vcl::ScriptedAnswers::instance().enable(true);
    ravo::app::createWindows();
    MeasInfoForm->show();

    const QString path = home.filePath(QStringLiteral("big.txt"));
    const QByteArray bytes = tableFile(rows);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    const double startMb = residentMb();
    ravo::bench::Pairs total, hold;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0;
        const double held = ravo::bench::longestHold(
            [&] {
                // The load is the window's job: its time runs until the grid is filled. The
                // event loop sleeps until an event comes, as the program's does (a wait with a
                // time limit returns at once when nothing is queued, and its spinning took the
                // processor from the load's thread).
                MeasInfoForm->LoadMeasureFile(path);
                while (ravo::sys::Job::anyRunning())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            },
            ours);
        if (MeasInfoForm->table().rowCount() != rows + 1) {
            std::fprintf(stderr, "the load gave %d rows\n", MeasInfoForm->table().rowCount());
            return 1;
        }
        ravo::bench::runEventsFor(50);
        double ref = 0;
        const double refHeld = ravo::bench::longestHold(
            [&] {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly)) return;
                QString why;
                const auto loaded = ravo::measure::parseMeasTableText(f.readAll(), &why);
                if (!loaded || int(loaded->cells.size()) != rows + 1) std::abort();
            },
            ref);
        total.add(ours, ref);
        hold.add(held, refHeld);
    }
    const double loadedMb = residentMb();
    MeasInfoForm->ClearTable();
    ravo::bench::runEventsFor(50);
    const double clearedMb = residentMb();

    std::printf("%d rows, %lld bytes\n", rows, static_cast<long long>(bytes.size()));
    total.print("measure-table-load", "read and parse alone", 1.5);
    char why[160];
    std::snprintf(why, sizeof why,
                  "the longest UI-thread hold; resident %.0f MB before, %.0f MB after %d loads, "
                  "%.0f MB after Clear",
                  startMb, loadedMb, rounds, clearedMb);
    hold.print("measure-table-load-ui-hold", "read and parse on the UI thread", 0, why);
    ravo::app::destroyWindows();
    return 0;
}
