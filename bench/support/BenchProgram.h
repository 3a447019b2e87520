// Shared by the benchmarks that run the program itself: the main window with the
// virtual camera connected the way the user connects it, waiting in the event loop,
// and the paired figures with their summary line
//   NAME  ours X ms  vs REFERENCE  Y ms  ratio R (target <= T)   [ratio min/median/max]
#pragma once

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "app/core/Globalvar.h"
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
    return true;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Paired figures: ours and the reference measured one after the other, ratio per pair.
struct Pairs {
    std::vector<double> ours, ref, ratio;
    void add(double o, double r) {
        ours.push_back(o);
        ref.push_back(r);
        ratio.push_back(r > 0 ? o / r : 0);
    }
    // A target of 0 prints the figure for information (why: what it holds beyond the
    // figure that has the target).
    void print(const char* name, const char* reference, double target,
               const char* why = nullptr) const {
        if (ratio.empty()) return;
        std::vector<double> r = ratio;
        std::sort(r.begin(), r.end());
        char goal[160];
        if (target > 0)
            std::snprintf(goal, sizeof goal, "target <= %.3g", target);
        else
            std::snprintf(goal, sizeof goal, "for information: %s", why ? why : "no target");
        std::printf("%s  ours %.3f ms  vs %s  %.3f ms  ratio %.2f (%s)   [ratio "
                    "min/median/max %.2f/%.2f/%.2f over %zu pairs]\n",
                    name, median(ours), reference, median(ref), median(r), goal, r.front(),
                    median(r), r.back(), r.size());
        std::fflush(stdout);
    }
};

}  // namespace ravo::bench
