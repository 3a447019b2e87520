// The timed-capture schedule, one second at a time: when captures and recording
// toggles fall, when the schedule ends, and the total-time figures the dialog shows.
#include <gtest/gtest.h>

#include <vector>

#include "core/Log.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;

namespace {

// One row of the table: the settings a user enters, then what the run must show. For
// TwoClipsOfThreeSeconds (clips, two files, interval 2 s, record 3 s) the due ticks are 1 and 4
// (the first clip starts and ends) and 6 and 9 (the second). The run stops on tick 10, and the
// total is 3 + 2 + 3 = 8 seconds.
struct Plan {
    const char* name;
    int fileType;
    std::uint32_t files, start;
    std::int32_t startUnit;
    std::uint32_t interval;
    std::int32_t intervalUnit;
    std::uint32_t record;
    std::int32_t recordUnit;
    // For clips (fileType 2) each file adds two ticks, one where recording starts and one where it
    // stops. Stills add one tick per picture.
    std::vector<int> dueTicks;  // ticks (from 1) on which a capture or toggle is due
    int stopTick;               // tick on which Running falls
    std::uint32_t totalSeconds;
    // Stills print as "4 [sec.]" and clips as "8(sec.)", so the expected text differs by kind.
    const char* totalText;  // with the English unit words
};
// A case prints as its name (in test listings and failure messages).
inline void PrintTo(const Plan& c, std::ostream* os) {
    *os << c.name;
}

// Maps a unit to its English word. Any value other than hours or minutes falls to seconds.
const char* unitWord(std::int32_t u) {
    return u == UnitHours ? "hour" : u == UnitMinutes ? "min." : "sec.";
}

class ScheduleTest : public ::testing::TestWithParam<Plan> {};

TEST_P(ScheduleTest, RunsTickByTick) {
    const Plan& p = GetParam();
    // The settings and the run state are shared globals, so each case resets them before it
    // starts.
    resetTimingRecords();
    const TotalTimeFigures t = totalTime(p.fileType, p.files, p.start, p.startUnit, p.interval,
                                         p.intervalUnit, p.record, p.recordUnit);
    EXPECT_EQ(t.TotalSeconds, p.totalSeconds);
    EXPECT_EQ(totalTimeText(t, unitWord(t.DisplayUnit)), p.totalText);

    // Every setting, TotalSeconds included, is in place before TC_LoadCountdown(0) loads the run
    // from them.
    TimingCapSettings.FileType = p.fileType;
    TimingCapSettings.FilesNumber = static_cast<std::int32_t>(p.files);
    TimingCapSettings.StartTime = p.start;
    TimingCapSettings.StartUnit = p.startUnit;
    TimingCapSettings.IntervalTime = p.interval;
    TimingCapSettings.IntervalUnit = p.intervalUnit;
    TimingCapSettings.RecordTime = p.record;
    TimingCapSettings.RecordUnit = p.recordUnit;
    TimingCapSettings.TotalSeconds = t.TotalSeconds;
    TimingCapSettings.Running = 1;
    TC_LoadCountdown(0);

    TimingClock clock;
    std::vector<int> due;
    int stop = 0;
    // Each tick is one second. The cap of 20000 is far above the largest stop tick (3602), and the
    // loop ends on the first tick where Running falls. A negative k means nothing is due on that
    // tick.
    for (int tick = 1; tick <= 20000 && !stop; ++tick) {
        const int k = TC_TimerTick(clock);
        if (k >= 0) {
            EXPECT_EQ(k, p.fileType);
            due.push_back(tick);
        }
        if (TimingCapWork.Running == 0) stop = tick;
    }
    EXPECT_EQ(due, p.dueTicks);
    EXPECT_EQ(stop, p.stopTick);
    EXPECT_EQ(TimingCapSettings.Running, 0);
    // The countdown of the total must reach exactly zero when the run ends.
    EXPECT_EQ(TimingCapWork.TotalSeconds, 0u) << "seconds left at the end";
    EXPECT_EQ(clock.ScheduleState, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, ScheduleTest,
    ::testing::Values(
        Plan{"StartDelayZeroTakesOnFirstTick", 1, 1, 0, 0, 1, 0, 10, 0, {1}, 2, 0, "0 [sec.]"},
        Plan{"ThreeStillsEveryTwoSeconds", 0, 3, 0, 0, 2, 0, 10, 0, {1, 3, 5}, 6, 4, "4 [sec.]"},
        Plan{"TwoClipsOfThreeSeconds", 2, 2, 0, 0, 2, 0, 3, 0, {1, 4, 6, 9}, 10, 8, "8(sec.)"},
        Plan{"OneMinuteDelayThenTenSeconds",
             1,
             3,
             1,
             1,
             10,
             0,
             10,
             0,
             {60, 70, 80},
             81,
             80,
             "80 [sec.]"},
        Plan{"TwoOneMinuteClips", 2, 2, 0, 0, 30, 0, 1, 1, {1, 61, 91, 151}, 152, 150, "2.5(min.)"},
        Plan{"IntervalInHours", 0, 2, 0, 0, 1, 2, 10, 0, {1, 3601}, 3602, 3600, "1 [hour]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shown text keeps the float's full expansion, while TotalTime is rounded to hundredths
// (1.02). TotalSeconds is the 1 s start plus one 60 s interval, so 61.
TEST(ScheduleFigures, ShownTotalKeepsTheFloatExpansionAndTheRecordRoundsIt) {
    // Stills: 2 files 1 minute apart, start 1 second: 1 + 1/60 minutes.
    const TotalTimeFigures t = totalTime(1, 2, 1, UnitSeconds, 1, UnitMinutes, 10, UnitSeconds);
    // The single-precision 1.0166667 written with 15 significant digits.
    EXPECT_EQ(totalTimeText(t, "min."), "1.01666665077209 [min.]");
    EXPECT_FLOAT_EQ(t.TotalTime, 1.02f);
    EXPECT_EQ(t.TotalSeconds, 61u);
    EXPECT_DOUBLE_EQ(roundHundredths(0.125), 0.12);  // halves to the even hundredth
}

// Each TC_CountDown call is one second. Two minutes need 120 calls and one hour 3600, and a zero
// count stays zero rather than wrapping.
TEST(ScheduleFigures, CountDownOfMinutesAndHoursLastsTheirSeconds) {
    resetTimingRecords();
    TimingClock clock;
    std::uint32_t minutes = 2, hours = 1;
    int calls = 0;
    while (minutes > 0) TC_CountDown(clock, UnitMinutes, minutes), ++calls;
    EXPECT_EQ(calls, 120);
    // The clock is reset so the hour count does not begin from the state the minute count left.
    TC_ResetClock(clock);
    calls = 0;
    while (hours > 0) TC_CountDown(clock, UnitHours, hours), ++calls;
    EXPECT_EQ(calls, 3600);
    std::uint32_t zero = 0;
    TC_CountDown(clock, UnitSeconds, zero);
    EXPECT_EQ(zero, 0u);
}

// The log is cleared first so only this run's step lines are checked.
TEST(ScheduleFigures, StepsAreLogged) {
    ravo::log::clear();
    resetTimingRecords();
    TimingCapSettings.FileType = 0;
    TimingCapSettings.FilesNumber = 1;
    TimingCapSettings.StartTime = 1;
    TimingCapSettings.IntervalTime = 1;
    TimingCapSettings.Running = 1;
    TC_LoadCountdown(0);
    TimingClock clock;
    while (TimingCapWork.Running) TC_StateStep(clock);
    EXPECT_TRUE(ravo::log::contains("Start Time=0"));
    EXPECT_TRUE(ravo::log::contains("Finished"));
}

}  // namespace
