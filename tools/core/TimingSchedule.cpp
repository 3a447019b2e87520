/*
 * Holds the settings and working schedule records and counts the working copy down one second per
 * TC_StateStep call. TC_StateStep moves a TimingClock through start delay, interval and, for AVI,
 * recording, reloading each countdown from TimingCapSettings through TC_LoadCountdown as it enters
 * a state. The settings copy is therefore never counted down. TC_CountDown converts seconds into
 * the counter's unit with the clock's second and minute counts, so the clock is reset at each
 * state change. totalTime computes the same schedule's length for display, rounding to hundredths
 * under a fixed rounding mode.
 */
#include "tools/core/TimingSchedule.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "core/Log.h"

namespace ravo::tools {

TIMEING_CAPTURE_INFO TimingCapSettings;
TIMEING_CAPTURE_INFO TimingCapWork;
std::array<std::string, 4> ToolSourceFolder;
std::array<std::string, 4> ToolSaveFolder;

std::uint32_t unitSeconds(std::int32_t unit) {
    if (unit == UnitMinutes) return 60;
    if (unit == UnitHours) return 3600;
    return 1;
}

std::string scheduleSaveFolder(std::int32_t fileType) {
    if (TimingCapWork.Running != 1 || TimingCapWork.FileType != fileType) return {};
    return TimingCapWork.SavePath;
}

namespace {
// Stays -1 while no TimedStillScope is alive.
int TimedStillTypeNow = -1;
}

int timedStillType() {
    return TimedStillTypeNow;
}

// The type in effect is saved and restored on destruction, so nested scopes unwind to the outer
// one's type.
TimedStillScope::TimedStillScope(int fileType) : before_(TimedStillTypeNow) {
    TimedStillTypeNow = fileType;
}

TimedStillScope::~TimedStillScope() {
    TimedStillTypeNow = before_;
}

void resetTimingRecords() {
    TimingCapSettings = TIMEING_CAPTURE_INFO{};
    TimingCapWork = TIMEING_CAPTURE_INFO{};
}

void TC_ResetState(TimingClock& clock) {
    clock.ScheduleState = 0;
    TC_ResetClock(clock);
}

void TC_ResetClock(TimingClock& clock) {
    clock.SecondCount = 0;
    clock.MinuteCount = 0;
    clock.HourCount = 0;
}

void TC_LoadCountdown(int item) {
    switch (item) {
        case 0:
            try {
                // The whole-record copy includes the SavePath string, whose copy can throw; the
                // catch only logs it.
                TimingCapWork = TimingCapSettings;
            } catch (...) {
                ravo::log::append("memcpy error");
            }
            break;
        case 1:
            TimingCapWork.StartTime = TimingCapSettings.StartTime;
            break;
        case 2:
            TimingCapWork.IntervalTime = TimingCapSettings.IntervalTime;
            break;
        case 3:
            TimingCapWork.RecordTime = TimingCapSettings.RecordTime;
            break;
        case 4:
            TimingCapWork.TotalTime = TimingCapSettings.TotalTime;
            break;
        case 5:
            TimingCapWork.FilesNumber = TimingCapSettings.FilesNumber;
            break;
        default:
            break;
    }
}

// A zero counter is left alone, so TotalSeconds stops falling too. The counter drops by one per
// call for seconds, per 60 calls for minutes and per 3600 for hours, so StartTime 2 in minutes
// reaches 0 on call 120. For seconds the second count is never wrapped here, only by
// TC_ResetClock.
void TC_CountDown(TimingClock& clock, std::int32_t unit, std::uint32_t& counter) {
    if (counter == 0) return;
    ++clock.SecondCount;
    if (TimingCapWork.TotalSeconds > 0) --TimingCapWork.TotalSeconds;
    if (unit == UnitSeconds) --counter;
    if (clock.SecondCount == 60 && (unit == UnitMinutes || unit == UnitHours)) {
        clock.SecondCount = 0;
        ++clock.MinuteCount;
        if (unit == UnitMinutes) --counter;
        if (clock.MinuteCount == 60 && unit == UnitHours) {
            clock.MinuteCount = 0;
            ++clock.HourCount;
            --counter;
        }
    }
}

void TC_DecFilesNumber() {
    if (TimingCapWork.FilesNumber > 0) --TimingCapWork.FilesNumber;
}

bool TC_StateStep(TimingClock& clock) {
    TIMEING_CAPTURE_INFO& w = TimingCapWork;
    const bool avi = w.FileType == 2;
    // Running is read only here. A new schedule enters the start delay with a fresh clock, and
    // state 0 without Running falls to default and does nothing.
    if (w.Running == 1 && clock.ScheduleState == 0) {
        TC_ResetClock(clock);
        TC_LoadCountdown(1);
        clock.ScheduleState = 1;
    }
    switch (clock.ScheduleState) {
        case 1:
            // A start time of 0 makes the first call due at once, since TC_CountDown leaves a zero
            // counter alone.
            TC_CountDown(clock, w.StartUnit, w.StartTime);
            ravo::log::append("Start Time=" + std::to_string(w.StartTime));
            if (w.StartTime > 0) return false;
            TC_ResetClock(clock);
            if (avi) {
                TC_LoadCountdown(3);
                clock.ScheduleState = 3;
            } else {
                TC_LoadCountdown(2);
                clock.ScheduleState = 2;
            }
            // Each due capture takes one file off FilesNumber. Example: stills, 3 files, start 0,
            // interval 2 s give captures on calls 1, 3 and 5, and call 6 finds no files left and
            // stops.
            TC_DecFilesNumber();
            return true;
        case 2:
            if (w.FilesNumber > 0) {
                TC_CountDown(clock, w.IntervalUnit, w.IntervalTime);
                ravo::log::append("FileNum" + std::to_string(w.FilesNumber));
                if (w.IntervalTime > 0) return false;
                TC_ResetClock(clock);
                // For AVI the due tick starts the next clip and its record countdown. The interval
                // is reloaded either way, for the gap after it.
                if (avi) {
                    TC_LoadCountdown(3);
                    clock.ScheduleState = 3;
                }
                TC_LoadCountdown(2);
                TC_DecFilesNumber();
                return true;
            }
            w.Running = 0;
            TimingCapSettings.Running = 0;
            clock.ScheduleState = 0;
            ravo::log::append("Finished");
            return false;
        case 3:
            // Reaching zero ends the clip. It returns true for the recording toggle and goes back
            // to the interval without taking a file.
            TC_CountDown(clock, w.RecordUnit, w.RecordTime);
            ravo::log::append("Recording" + std::to_string(w.RecordTime));
            if (w.RecordTime > 0) return false;
            TC_ResetClock(clock);
            clock.ScheduleState = 2;
            return true;
        default:
            return false;
    }
}

int TC_TimerTick(TimingClock& clock) {
    return TC_StateStep(clock) ? TimingCapWork.FileType : -1;
}

// nearbyint rounds in the current mode, so to-nearest is set for the call and the caller's mode is
// restored after it. Halves go to even: 0.125 is 12.5 hundredths and becomes 0.12.
double roundHundredths(double x) {
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x * 100.0) / 100.0;
    std::fesetround(old);
    return r;
}

// N files leave N-1 gaps. Stills with 5 files, interval 10 s and start 1 min give 40 + 60 = 100 in
// seconds. AVI with 2 one-minute clips, interval 30 s and start 0 gives 2 + 0.5 = 2.5 in minutes
// and 150 TotalSeconds. In both cases the start term is added after rounding.
TotalTimeFigures totalTime(int fileType, std::uint32_t files, std::uint32_t start,
                           std::int32_t startUnit, std::uint32_t interval,
                           std::int32_t intervalUnit, std::uint32_t record,
                           std::int32_t recordUnit) {
    TotalTimeFigures t;
    const double n = files;
    const double gaps = files > 0 ? n - 1 : 0;
    const double fs = unitSeconds(startUnit), fi = unitSeconds(intervalUnit),
                 fr = unitSeconds(recordUnit);
    double total = 0;
    if (fileType == 2) {
        t.avi = true;
        t.DisplayUnit = recordUnit;
        total = roundHundredths(n * record + gaps * interval * fi / fr) + start * fs / fr;
    } else {
        t.DisplayUnit = intervalUnit;
        total = roundHundredths(gaps * interval) + start * fs / fi;
    }
    // TotalTime rounds the float of the sum again, so it can differ from ShownTime when the start
    // term brings more than two decimals.
    t.ShownTime = static_cast<float>(total);
    t.TotalTime = static_cast<float>(roundHundredths(t.ShownTime));
    const double seconds =
        (fileType == 2 ? n * record * fr : 0) + gaps * interval * fi + start * fs;
    // Exact in a double (below 2^53) and in range of the 64-bit field for any schedule
    // the dialog takes.
    t.TotalSeconds = static_cast<std::uint64_t>(seconds);
    return t;
}

std::string generalFloatText(float v) {
    char buf[64];
    // The float's exact double shows its binary error: 0.1f prints as 0.100000001490116, while
    // 2.5f prints as 2.5.
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(v));
    return buf;
}

std::string totalTimeText(const TotalTimeFigures& t, const std::string& unitText) {
    const std::string value = generalFloatText(t.ShownTime);
    // AVI puts the unit in parentheses with no space, and stills put it in brackets after a space.
    return t.avi ? value + "(" + unitText + ")" : value + " [" + unitText + "]";
}

}  // namespace ravo::tools
