// Waiting in widget and media tests: runs the event loop until a condition holds,
// never a fixed sleep. The timeout only bounds a failing test.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace ravo::test {

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace ravo::test
