// Runs a routine whenever the UI thread is about to wait for events, the way
// the window framework runs a form's idle update. Re-entrant calls (the routine
// itself causing the dispatcher to block) are ignored.
//
// With a shortest gap, the routine runs at most once per gap: a wait that comes sooner
// after the last run (the camera's frames wake the thread 30 times a second) runs it once
// the gap is over instead, so what changed meanwhile is shown at most a gap late and a
// steady stream of events does not run it each time.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QTimer;

namespace ravo::vcl {

class IdleHook : public QObject {
    Q_OBJECT
public:
    IdleHook(std::function<void()> routine, QObject* parent = nullptr, int shortestGapMs = 0);
    ~IdleHook() override;
    // Runs the routine now (unless it is running), whatever the gap.
    void runNow();

private:
    void aboutToWait();
    std::function<void()> routine_;
    bool running_ = false;
    int gapMs_ = 0;
    QElapsedTimer lastRun_;
    QTimer* pending_ = nullptr;  // wakes the thread once the gap is over
};

}  // namespace ravo::vcl
