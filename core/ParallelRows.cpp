#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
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
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::clamp(count - 1, 0, std::max(0, pool->maxThreadCount() - 1));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) body(i);
    };
    std::latch done(helpers);
    for (int h = 0; h < helpers; ++h)
        pool->start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
}

}  // namespace ravo
