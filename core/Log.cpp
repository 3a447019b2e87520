/*
 * Keeps every appended line in a mutex-guarded list and hands it to the installed sink; lines(),
 * clear() and contains() work on that same list.
 */
#include "core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ravo::log {
namespace {
std::mutex mutex;
std::vector<std::string> kept;
Sink sink;
}  // namespace

void append(std::string_view line) {
    Sink current;
    {
        std::lock_guard lock(mutex);
        kept.emplace_back(line);
        // Past 10000 lines the oldest 5000 are dropped, so the list then holds 5001.
        if (kept.size() > 10000) kept.erase(kept.begin(), kept.begin() + 5000);
        current = sink;
    }
    // The sink runs after the lock is released, so a sink that appends again does not deadlock.
    if (current) current(std::string(line));
    if (std::getenv("RAVO_LOG_STDERR")) std::fprintf(stderr, "ravo: %.*s\n", int(line.size()), line.data());
}

Sink setSink(Sink s) {
    std::lock_guard lock(mutex);
    std::swap(sink, s);
    return s;
}

std::vector<std::string> lines() {
    std::lock_guard lock(mutex);
    return kept;
}

void clear() {
    std::lock_guard lock(mutex);
    kept.clear();
}

bool contains(std::string_view line) {
    std::lock_guard lock(mutex);
    return std::find(kept.begin(), kept.end(), line) != kept.end();
}

}  // namespace ravo::log
