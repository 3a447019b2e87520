// Counts the turns the UI thread takes while an action runs, and whether the progress
// window of long file work was there at one of them: work that holds the UI thread
// shows neither.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/system/WorkWithProgress.h"

namespace ravo::test {

struct UiTurns {
    int ticks = 0;
    bool sawProgressWindow = false;
    void during(const std::function<void()>& action) {
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            ++ticks;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(ravo::sys::kProgressWindowName))
                    sawProgressWindow = true;
        });
        tick.start();
        action();
        tick.stop();
    }
};

}  // namespace ravo::test
