// Shared pieces of the fuzz targets: a scratch file for readers that take a path, a check
// that stops the run (so libFuzzer keeps the input) when an oracle fails, and the worker
// threads started before the first input.
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <latch>

namespace ravo::fuzz {

// A file of this process holding the input (in /dev/shm when there is one: no disk).
inline QString scratchFile(const char* name, const uint8_t* data, size_t size) {
    static const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString path =
        folder + QStringLiteral("/ravo-fuzz-%1-").arg(::getpid()) + QString::fromLatin1(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void oracleFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "oracle failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// Starts every thread of the shared pool now and keeps them for the whole run. libFuzzer
// checks each input for leaks; a pool thread that is just starting holds memory of its
// own start-up, and a check that falls then reports it as the input's leak. Called from
// LLVMFuzzerInitialize by the targets whose code works in bands on the pool.
inline void startPoolThreadsForGood() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    static std::latch allStarted(threads);
    // Each task holds its thread until all are running, so the pool must start them all.
    for (int i = 0; i < threads; ++i) pool->start([] { allStarted.arrive_and_wait(); });
    allStarted.wait();
}

}  // namespace ravo::fuzz

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ravo::fuzz::oracleFailed(#cond, __FILE__, __LINE__))
