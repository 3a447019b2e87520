// Shared pieces of the fuzz targets: a scratch file for readers that take a path, and a
// check that stops the run (so libFuzzer keeps the input) when an oracle fails.
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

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

}  // namespace ravo::fuzz

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ravo::fuzz::oracleFailed(#cond, __FILE__, __LINE__))
