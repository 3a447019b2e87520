// Counts the turns the UI thread takes while an action and the job it starts run, and
// whether the progress window of long file work was there at one of them: work that holds
// the UI thread shows neither. The action returns at once when it starts a job; the count
// goes on until no job runs.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/system/WorkWithProgress.h"
#include "tests/support/Wait.h"

namespace ravo::test {

// Runs the event loop until no job runs; false when one still runs after timeoutMs.
inline bool waitForJobs(int timeoutMs = 60000) {
    return waitFor([] { return !ravo::sys::Job::anyRunning(); }, timeoutMs);
}

struct UiTurns {
    int ticks = 0;
    bool sawProgressWindow = false;
    bool jobEnded = false;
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
        jobEnded = waitForJobs();
        tick.stop();
    }
};

}  // namespace ravo::test
