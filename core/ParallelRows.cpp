#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <latch>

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
    // Whoever runs first takes the next item; the caller works too and waits only for the
    // items taken, never for a helper still queued behind busy threads (which then finds
    // nothing left and touches nothing of this call's).
    struct Shared {
        std::atomic<int> next{0}, finished{0};
        int count = 0;
        const std::function<void(int)>* body = nullptr;
        std::mutex mutex;
        std::condition_variable allDone;
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->body = &body;
    auto work = [](Shared& s) {
        for (int i = s.next++; i < s.count; i = s.next++) {
            (*s.body)(i);
            if (++s.finished == s.count) {
                std::lock_guard lock(s.mutex);
                s.allDone.notify_all();
            }
        }
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::clamp(count - 1, 0, std::max(0, pool->maxThreadCount() - 1));
    for (int h = 0; h < helpers; ++h) pool->start([shared, work] { work(*shared); });
    work(*shared);
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->finished.load() == count; });
}

}  // namespace ravo
