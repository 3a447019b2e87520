// Shared by the benchmarks that run the program itself: the main window with the
// virtual camera connected the way the user connects it, waiting in the event loop,
// and the paired figures with their summary line
//   NAME  ours X ms  vs REFERENCE  Y ms  ratio R (target <= T)  cpu ratio C (target <= T2)
//         [ratio min/median/max]
// The wall-time ratio says how long the user waits; the CPU-time ratio says what the work
// costs, so banded work on several cores is not flattered against a one-core reference.
#pragma once

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "bench/support/WorkCpu.h"
#include "common/core/Globalvar.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"

namespace ravo::bench {

inline void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The user's profile in a temporary folder (call before the application object exists).
inline void privateProfile(QTemporaryDir& home) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
}

// Measures backgroundCpu: the process's CPU on threads other than this one while the event
// loop runs for ms (the preview's own steady cost off the UI thread).
inline void measureBackgroundCpu(int ms = 1500) {
    backgroundCpu() = 0;
    const double p0 = processCpuMs(), u0 = threadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    runEventsFor(ms);
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double others = (processCpuMs() - p0) - (threadCpuMs() - u0);
    backgroundCpu() = wall > 0 ? std::max(0.0, others / wall) : 0;
}

// Creates every window, shows the main window and connects a virtual camera giving MJPG
// 1600 x 1200 (chosen through the menu item), as the user does. False when it did not.
inline bool startProgram(media::VirtualCamera& camera, bool detailedPicture) {
    QApplication::setQuitOnLastWindowClosed(false);
    ravo::bridge::setBridgeLibrary(std::make_shared<ravo::bridge::SimulatedBridge>("QZ32"));
    media::VirtualCameraSpec spec;
    spec.detailed = detailedPicture;
    camera = media::VirtualCamera::plug(spec);
    ravo::app::createWindows();
    MainForm->show();
    if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
    MainForm->Connect_BtnClick();
    if (!Globals.CameraConnected) {
        std::fprintf(stderr, "the virtual camera did not connect\n");
        return false;
    }
    runEventsFor(2500);  // every picture of the camera's cycle encoded once
    measureBackgroundCpu();
    return true;
}

// The longest gap between two turns of a 10 ms timer while work runs (the work serves the
// event loop, or holds it).
inline double longestHold(const std::function<void()>& work) {
    QElapsedTimer since;
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    probe.start(10);
    since.start();
    work();
    return std::max(longest, since.nsecsElapsed() / 1e6);
}

// The same after a short settling of the event loop, with the whole time of the work.
inline double longestHold(const std::function<void()>& work, double& total) {
    runEventsFor(30);
    QElapsedTimer clock;
    clock.start();
    const double longest = longestHold(work);
    total = clock.nsecsElapsed() / 1e6;
    return longest;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall and CPU time of one call: the CPU of the whole process, less the steady work of
// the other threads over that time (backgroundCpu).
struct Timed {
    double wallMs = 0, cpuMs = 0;
};

inline Timed timedSince(std::chrono::steady_clock::time_point t0, double c0) {
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = workCpuMs() - c0 - backgroundCpu() * wall;
    return {wall, std::max(0.0, cpu)};
}

template <class F>
Timed timeWork(F&& f) {
    const double c0 = workCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return timedSince(t0, c0);
}

// The same, the CPU read once landed() holds (polled for up to waitMs after the call
// returns): the work that goes on after the call until its result lands is in the
// figure. The wall time is the call's. False in landedOk when it never held.
template <class F, class L>
Timed timeWorkUntil(F&& f, L&& landed, bool& landedOk, int waitMs = 2000) {
    const double c0 = workCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const Timed call = timedSince(t0, c0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!(landedOk = landed()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return {call.wallMs, std::max(call.cpuMs, timedSince(t0, c0).cpuMs)};
}

// Paired figures: ours and the reference measured one after the other, ratio per pair,
// for wall time and (where given) CPU time.
struct Pairs {
    std::vector<double> ours, ref, ratio, cpuRatio;
    void add(double o, double r) {
        ours.push_back(o);
        ref.push_back(r);
        ratio.push_back(r > 0 ? o / r : 0);
    }
    void add(const Timed& o, const Timed& r) {
        add(o.wallMs, r.wallMs);
        cpuRatio.push_back(r.cpuMs > 0 ? o.cpuMs / r.cpuMs : 0);
    }
    // A target of 0 prints the figure for information (why: what it holds beyond the
    // figure that has the target). The CPU ratio has its own target, or is for
    // information when cpuTarget is 0.
    void print(const char* name, const char* reference, double target, const char* why = nullptr,
               double cpuTarget = 0) const {
        if (ratio.empty()) return;
        std::vector<double> r = ratio;
        std::sort(r.begin(), r.end());
        char goal[160];
        if (target > 0)
            std::snprintf(goal, sizeof goal, "target <= %.3g", target);
        else
            std::snprintf(goal, sizeof goal, "for information: %s", why ? why : "no target");
        char cpu[160] = "";
        if (!cpuRatio.empty()) {
            std::vector<double> c = cpuRatio;
            std::sort(c.begin(), c.end());
            char cpuGoal[64];
            if (cpuTarget > 0)
                std::snprintf(cpuGoal, sizeof cpuGoal, "target <= %.3g", cpuTarget);
            else
                std::snprintf(cpuGoal, sizeof cpuGoal, "for information");
            std::snprintf(cpu, sizeof cpu, "  cpu ratio %.2f (%s)", median(c), cpuGoal);
        }
        std::printf(
            "%s  ours %.3f ms  vs %s  %.3f ms  ratio %.2f (%s)%s   [ratio "
            "min/median/max %.2f/%.2f/%.2f over %zu pairs]\n",
            name, median(ours), reference, median(ref), median(r), goal, cpu, r.front(), median(r),
            r.back(), r.size());
        std::fflush(stdout);
    }
};

}  // namespace ravo::bench
