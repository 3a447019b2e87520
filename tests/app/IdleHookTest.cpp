// The idle update's pace: it runs when the UI thread is about to wait, at most once per
// shortest gap, and what changed within a gap is still shown once the gap is over even
// when no other event comes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/vcl/IdleHook.h"

namespace {

// Runs the event loop for ms while a timer wakes it every wakeMs (0: nothing wakes it);
// the number of times it woke.
int runFor(int ms, int wakeMs) {
    QEventLoop loop;
    QTimer wake;
    int wakes = 0;
    QObject::connect(&wake, &QTimer::timeout, [&] { ++wakes; });
    if (wakeMs > 0) wake.start(wakeMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return wakes;
}

TEST(IdleHookTest, AStreamOfEventsRunsTheRoutineAtMostOncePerGap) {
    // Without a gap every wake is followed by a run; with one, a second of a 5 ms stream
    // runs it about ten times, however many wakes the loaded machine delivers.
    for (const int gapMs : {0, 100}) {
        int runs = 0;
        ravo::vcl::IdleHook hook([&] { ++runs; }, nullptr, gapMs);
        QElapsedTimer clock;
        clock.start();
        const int wakes = runFor(1000, 5);
        const qint64 elapsed = clock.elapsed();
        if (gapMs == 0) {
            EXPECT_GE(2 * runs, wakes) << "a wake runs it";
        } else {
            EXPECT_GE(wakes, 3 * runs) << "the stream does not run it each time";
            EXPECT_GE(runs, 2);
            EXPECT_LE(runs, elapsed / gapMs + 2);
        }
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
