// CPU time of the program's own work inside one process, for the CPU-time ratios the
// benchmarks print beside their wall-time ratios.
//
// The program's work runs on the calling (UI) thread and on the Qt thread pool's threads
// (row bands, JPEG bands, background writes); a running program also has the camera's
// streaming threads, whose steady cost is not part of a handler's figure. workCpuMs()
// sums the CPU clocks of the calling thread and of every pool thread ("Thread (pooled)"),
// read at nanosecond resolution through each thread's own CPU clock. A single-threaded
// reference is measured with threadCpuMs() of the calling thread alone.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ravo::bench {

// The kernel's CPU-time clock of one thread of this process, by its thread id.
inline clockid_t threadClock(pid_t tid) {
    return clockid_t((~unsigned(tid) << 3) | 6u);
}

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

// The ids of the thread pool's threads, read from /proc/self/task.
inline std::vector<pid_t> poolThreads() {
    std::vector<pid_t> ids;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return ids;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char path[64], name[32] = {};
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        if (n > 0 && std::strncmp(name, "Thread (pooled)", 15) == 0)
            ids.push_back(pid_t(std::atoi(e->d_name)));
    }
    ::closedir(dir);
    return ids;
}

// Calling thread + thread pool. Pool threads found once per call; their clocks are read
// together at the end, so the listing's own cost stays outside the sum.
inline double workCpuMs() {
    const std::vector<pid_t> pool = poolThreads();
    double sum = threadCpuMs();
    for (const pid_t tid : pool) sum += clockMs(threadClock(tid));
    return sum;
}

}  // namespace ravo::bench
