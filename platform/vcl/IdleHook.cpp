/*
 * Calls a routine on its thread whenever the event dispatcher is about to block. aboutToWait
 * either runs the routine through runNow or, while the shortest gap is not yet over, arms a
 * single-shot timer. The next wait after the timer fires runs the routine. running_ turns away
 * re-entrant calls.
 */
#include "platform/vcl/IdleHook.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "platform/vcl/Application.h"

namespace ravo::vcl {

IdleHook::IdleHook(std::function<void()> routine, QObject* parent, int shortestGapMs)
    : QObject(parent), routine_(std::move(routine)), gapMs_(std::max(0, shortestGapMs)) {
    // Only wakes the thread once the gap is over; the wait that follows runs the routine.
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setTimerType(Qt::PreciseTimer);
    // A thread without a dispatcher never calls aboutToWait, so the routine then runs only through
    // runNow.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleHook::aboutToWait,
                Qt::DirectConnection);
    }
}

IdleHook::~IdleHook() = default;

void IdleHook::aboutToWait() {
    if (running_ || !routine_) return;
    if (gapMs_ > 0 && lastRun_.isValid()) {
        // With a gap of 100 and 70 elapsed, the timer is set for 30 ms.
        const qint64 left = gapMs_ - lastRun_.elapsed();
        // When 1 ms or less is left, the routine runs at once.
        if (left > 1) {
            if (!pending_->isActive()) pending_->start(int(left));
            return;
        }
    }
    runNow();
}

void IdleHook::runNow() {
    if (running_ || !routine_) return;
    running_ = true;
    pending_->stop();
    // The gap is counted from the start of the last run.
    lastRun_.start();
    runGuarded(routine_);
    running_ = false;
}

}  // namespace ravo::vcl
