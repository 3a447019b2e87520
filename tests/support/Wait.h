// Waiting in widget and media tests: runs the event loop until a condition holds,
// never a fixed sleep. The timeout only bounds a failing test.
#pragma once

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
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

// True once a named pipe is at path: the program made its control pipe and reads it.
inline bool isNamedPipe(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace ravo::test
