#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>

namespace ravo {

void parallelRows(int rows, const std::function<void(int, int)>& body) {
    constexpr int kMinRowsPerBand = 64;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int bands = std::clamp(rows / kMinRowsPerBand, 1, std::max(1, pool->maxThreadCount()));
    if (bands <= 1) {
        if (rows > 0) body(0, rows);
        return;
    }
    std::latch done(bands - 1);
    const int step = (rows + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int first = b * step, end = std::min(rows, first + step);
        pool->start([&, first, end] {
            if (first < end) body(first, end);
            done.count_down();
        });
    }
    body(0, std::min(rows, step));  // the calling thread takes the first band
    done.wait();
}

void parallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::min(count - 1, std::max(0, pool->maxThreadCount()));
    if (helpers == 0) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    // Shared with the pool's tasks: a task that starts after the call has returned finds
    // no index left and touches nothing but this.
    struct State {
        std::atomic<int> next{0};
        int finished = 0;  // guarded by mutex
        std::mutex mutex;
        std::condition_variable allDone;
        const std::function<void(int)>* body = nullptr;
        int count = 0;
    };
    auto state = std::make_shared<State>();
    state->body = &body;
    state->count = count;
    auto work = [](State& s) {
        for (int i = s.next.fetch_add(1); i < s.count; i = s.next.fetch_add(1)) {
            (*s.body)(i);
            std::lock_guard lock(s.mutex);
            if (++s.finished == s.count) s.allDone.notify_all();
        }
    };
    for (int h = 0; h < helpers; ++h) pool->start([state, work] { work(*state); });
    work(*state);
    std::unique_lock lock(state->mutex);
    state->allDone.wait(lock, [&] { return state->finished == state->count; });
}

}  // namespace ravo
