// The idle update's pace: it runs when the UI thread is about to wait, at most once per
// shortest gap, and what changed within a gap is still shown once the gap is over even
// when no other event comes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/vcl/IdleHook.h"

namespace {

// Runs the event loop for ms while a timer wakes it every wakeMs (0: nothing wakes it).
void runFor(int ms, int wakeMs) {
    QEventLoop loop;
    QTimer wake;
    if (wakeMs > 0) wake.start(wakeMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(IdleHookTest, AStreamOfEventsRunsTheRoutineAtMostOncePerGap) {
    struct Row {
        int gapMs;
        int minRuns, maxRuns;  // over one second of a 5 ms stream
    };
    for (const Row& r : {Row{0, 60, 1000}, Row{100, 6, 11}}) {
        int runs = 0;
        ravo::vcl::IdleHook hook([&] { ++runs; }, nullptr, r.gapMs);
        runFor(1000, 5);
        EXPECT_GE(runs, r.minRuns) << "gap " << r.gapMs;
        EXPECT_LE(runs, r.maxRuns) << "gap " << r.gapMs;
    }
}

TEST(IdleHookTest, AChangeWithinTheGapIsShownOnceTheGapIsOver) {
    int runs = 0;
    QElapsedTimer clock;
    qint64 secondRunAt = -1;
    ravo::vcl::IdleHook hook(
        [&] {
            if (++runs == 2) secondRunAt = clock.elapsed();
        },
        nullptr, 100);
    runFor(20, 0);  // the first wait runs it at once
    ASSERT_EQ(runs, 1);
    // One event within the gap, then nothing: one more run once the gap is over, and
    // none after it while nothing happens.
    clock.start();
    QTimer::singleShot(5, [] {});
    runFor(500, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_GE(secondRunAt, 60);
    EXPECT_LT(secondRunAt, 300);
}

}  // namespace
