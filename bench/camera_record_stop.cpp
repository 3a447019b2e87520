// How long the window waits when the user starts and stops a recording: the virtual
// camera's textured MJPG 1600 x 1200 connected in the main window, Auto Save on, and a
// recording of a few seconds through each compressor the compressor dialog offers (and
// none), each chosen in the compressor dialog. Printed per compressor: the record button's handler
// at the start and at the stop (what the window waits for), the time until the clip is complete (a
// compressor behind the camera finishes it while the window goes on), and the frames recorded.
// Then a summary line: a disconnect while the slowest of them still drains, the window's
// longest hold until the clip is complete against that of the live window over the same time.
//
//   bench_camera_record_stop [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/MainForm.h"
#include "bench/support/BenchProgram.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageFile.h"
#include "common/core/Globalvar.h"
#include "platform/media/Compressors.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    ravo::media::VirtualCamera camera;
    if (!ravo::bench::startProgram(camera, true)) return 1;
    if (!MainForm->AutoSave->isChecked()) MainForm->AutoSaveClick();
    // A compressor that cannot take the size is told in a message box: answered at once.
    ravo::vcl::ScriptedAnswers::instance().enable(true);

    std::vector<std::pair<QString, QString>> choices{{QString(), QStringLiteral("(none)")}};
    for (const auto& c : ravo::media::listedCompressors())
        choices.push_back({c.info.friendlyName, c.info.element});
    QString slow, slowElement;
    qint64 slowestMs = -1;
    std::vector<double> totals;
    for (const auto& [friendlyName, name] : choices) {
        // Chosen in the compressor dialog, as the user does; the user takes a moment
        // before Record, in which the compressor is tried at the camera's size.
        ravo::vcl::ScriptedAnswers::instance().pushText(
            friendlyName.isEmpty() ? ravo::lang::text("NoCompressor_Dlg") : friendlyName);
        MainForm->VideoCompressClick();
        while (MainForm->Camera().CompressorCheckRunning()) ravo::bench::runEventsFor(20);
        QElapsedTimer start;
        start.start();
        MainForm->RecordVideo_BtnClick();
        const qint64 startMs = start.elapsed();
        if (!Globals.VideoRecording) {
            std::printf("%-16s did not record\n", qPrintable(name));
            continue;
        }
        ravo::bench::runEventsFor(seconds * 1000);
        const auto frames = MainForm->MainCameraView->FilterGraph->recordedFrames();
        QElapsedTimer stop;
        stop.start();
        MainForm->RecordVideo_BtnClick();
        const qint64 stopMs = stop.elapsed();
        // A clip the stop left finishing completes while the window goes on.
        while (MainForm->MainCameraView->ClipFinishing()) ravo::bench::runEventsFor(20);
        std::printf(
            "%-16s start %5lld ms  stop %5lld ms  clip complete after %6lld ms  (%llu frames "
            "reached the recording)\n",
            qPrintable(name), startMs, stopMs, stop.elapsed(), (unsigned long long)frames);
        if (!friendlyName.isEmpty() && stop.elapsed() > slowestMs) {
            slowestMs = stop.elapsed();
            slow = friendlyName;
            slowElement = name;
        }
        std::fflush(stdout);
    }

    // A disconnect while a clip still drains into the compressor that took longest above to
    // complete its clip: the window's longest hold from the disconnect until the clip is complete,
    // measured by a 10 ms timer beside it, against the longest hold of the live window over
    // the same time with nothing stopped.
    ravo::bench::Pairs pairs;
    for (int round = 0; !slow.isEmpty() && round < 3; ++round) {
        if (!Globals.CameraConnected) MainForm->Connect_BtnClick();
        ravo::vcl::ScriptedAnswers::instance().pushText(slow);
        MainForm->VideoCompressClick();
        while (MainForm->Camera().CompressorCheckRunning()) ravo::bench::runEventsFor(20);
        MainForm->RecordVideo_BtnClick();
        if (!Globals.VideoRecording) break;
        ravo::bench::runEventsFor(seconds * 1000);
        QElapsedTimer clip;
        clip.start();
        const double ours = ravo::bench::longestHold([] {
            MainForm->Connect_BtnClick();  // the disconnect
            while (ravo::sys::Job::anyRunning()) ravo::bench::runEventsFor(5);
        });
        const qint64 finishedMs = clip.elapsed();
        MainForm->Connect_BtnClick();
        const double ref = ravo::bench::longestHold(
            [&] { ravo::bench::runEventsFor(int(std::max<qint64>(finishedMs, 100))); });
        pairs.add(ours, ref);
        totals.push_back(double(finishedMs));
    }
    char why[120];
    std::snprintf(why, sizeof why, "clip complete %.0f ms after the disconnect, through %s",
                  ravo::bench::median(totals), qPrintable(slowElement));
    pairs.print("record-drain-disconnect-ui-hold", "live window, nothing stopped", 0, why);
    return 0;
}
