// CPU time of the program's own work inside one process, for the CPU-time ratios the
// benchmarks print beside their wall-time ratios.
//
// The program's work runs on the calling (UI) thread, on the thread pool's threads (row
// bands, JPEG bands, background writes) and on any thread of its own it starts; some of it
// goes on after the call that asked for it has returned. workCpuMs() is therefore the CPU
// clock of the whole process (every thread, those that ended included), read at
// nanosecond resolution. A running program also has steady work of its own that no
// handler asked for (the camera's streaming threads decoding the preview): where a
// benchmark runs the camera it measures that rate once (backgroundCpu below) and the
// timed figures leave it out.
#pragma once

#include <time.h>

namespace ravo::bench {

inline double clockMs(clockid_t id) {
    timespec ts{};
    if (::clock_gettime(id, &ts) != 0) return 0;
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double threadCpuMs() {
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

inline double processCpuMs() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Every thread of the process.
inline double workCpuMs() {
    return processCpuMs();
}

// The process's steady CPU per millisecond of wall time on the threads other than the
// calling one (the camera's streaming threads while the UI thread waits), set by a
// benchmark that runs the camera; 0 when none runs. A timed figure subtracts it over its
// wall time: while a handler holds the UI thread, those threads go on at that rate.
inline double& backgroundCpu() {
    static double perMs = 0;
    return perMs;
}

}  // namespace ravo::bench
