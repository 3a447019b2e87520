#include "core/ParallelRows.h"

#include <QThreadPool>
#include <algorithm>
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

}  // namespace ravo
