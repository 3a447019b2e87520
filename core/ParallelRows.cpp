#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ravo {

namespace {

// What the threads of one pass share. It lives as long as the last thread holding it: a
// pool thread that starts after the pass is over still reads the band counter.
struct Bands {
    const std::function<void(int, int)>* body = nullptr;
    int rows = 0;
    int count = 0;
    std::atomic<int> next{0};     // the next band to claim
    std::atomic<int> pending{0};  // bands not finished yet

    // Runs bands until none is left to claim. body is only used for a claimed band, and
    // the caller waits for every claimed band, so it is still alive here.
    void work() {
        for (;;) {
            const int band = next.fetch_add(1, std::memory_order_relaxed);
            if (band >= count) return;
            const int first = static_cast<int>(static_cast<long long>(rows) * band / count);
            const int end = static_cast<int>(static_cast<long long>(rows) * (band + 1) / count);
            (*body)(first, end);
            if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) pending.notify_all();
        }
    }
};

}  // namespace

void parallelRows(int rows, const std::function<void(int, int)>& body, int maxThreads) {
    constexpr int kMinRowsPerBand = 16;
    constexpr int kBandsPerThread = 4;
    if (rows <= 0) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    int threads = std::max(1, pool->maxThreadCount());
    if (maxThreads > 0) threads = std::min(threads, maxThreads);
    const int count = std::clamp(rows / kMinRowsPerBand, 1, threads * kBandsPerThread);
    if (count <= 1 || threads <= 1) {
        body(0, rows);
        return;
    }
    auto bands = std::make_shared<Bands>();
    bands->body = &body;
    bands->rows = rows;
    bands->count = count;
    bands->pending.store(count, std::memory_order_relaxed);
    const int helpers = std::min(threads, count) - 1;
    for (int i = 0; i < helpers; ++i) pool->start([bands] { bands->work(); });
    bands->work();
    for (int left = bands->pending.load(std::memory_order_acquire); left != 0;
         left = bands->pending.load(std::memory_order_acquire))
        bands->pending.wait(left, std::memory_order_acquire);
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

void releasePoolThreads(int timeoutMs) {
    // Once every task is done, the pool also ends and joins its idle threads.
    QThreadPool::globalInstance()->waitForDone(timeoutMs);
}

}  // namespace ravo
