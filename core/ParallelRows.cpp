#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <latch>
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

// Shared with the pool's runners, so a runner that starts after the group is gone finds
// an empty queue and touches nothing else.
struct TaskGroup::State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    int running = 0;

    // Takes one queued task and runs it; false when none was left.
    bool runOne() {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (queue.empty()) return false;
            task = std::move(queue.front());
            queue.pop_front();
            ++running;
        }
        task();
        std::lock_guard lock(mutex);
        if (--running == 0 && queue.empty()) idle.notify_all();
        return true;
    }
};

TaskGroup::TaskGroup() : state_(std::make_shared<State>()) {}

TaskGroup::~TaskGroup() {
    wait();
}

void TaskGroup::run(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(task));
    }
    QThreadPool::globalInstance()->start([state = state_] { state->runOne(); });
}

void TaskGroup::wait() {
    while (state_->runOne()) {
    }
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->running == 0 && state_->queue.empty(); });
}

void parallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    if (count == 1 || QThreadPool::globalInstance()->maxThreadCount() < 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    TaskGroup group;
    for (int i = 1; i < count; ++i) group.run([&body, i] { body(i); });
    body(0);
    group.wait();
}

}  // namespace ravo
