// The timed-capture schedule: its record, the one-second countdown and the total time.
//
// TimingCapSettings is what the timing-capture dialog shows and edits; TimingCapWork is
// the working copy the schedule counts down. One call of TC_StateStep is one second of
// the schedule (the tools' controller's one-second timer makes the calls; tests call it tick
// by tick). Log lines go to the program log (ravo::log).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ravo::tools {

// Time units of the schedule: item indices of the unit combo boxes.
enum TimeUnit : std::int32_t { UnitSeconds = 0, UnitMinutes = 1, UnitHours = 2 };
std::uint32_t unitSeconds(std::int32_t unit);  // 1, 60, 3600 (seconds for anything else)

// The schedule record (settings copy and work copy).
struct TIMEING_CAPTURE_INFO {
    std::int32_t Running = 0;
    std::int32_t FileType = 0;  // 0 BMP, 1 JPG, 2 AVI
    std::uint32_t StartTime = 0;
    std::int32_t StartUnit = 0;
    std::uint32_t IntervalTime = 0;
    std::int32_t IntervalUnit = 0;
    std::uint32_t RecordTime = 0;
    std::int32_t RecordUnit = 0;
    float TotalTime = 0;
    // 64-bit: the longest schedule the four-digit fields allow (9999 clips of 9999 hours
    // and 9999 hours between them) lasts about 7.2e11 seconds, far past 32 bits.
    std::uint64_t TotalSeconds = 0;
    std::int32_t FilesNumber = 0;
    bool SaveScale = false;
    std::string SavePath;         // UTF-8
    std::int32_t FolderMode = 0;  // 0 Auto, 1 Key in, 2 Assign
    bool EnableGuard = false;
};

extern TIMEING_CAPTURE_INFO TimingCapSettings;
extern TIMEING_CAPTURE_INFO TimingCapWork;

// Folder texts of the capture tools, slot 1 timed capture, 2 video to images,
// 3 images to video (slot 0 unused). UTF-8.
extern std::array<std::string, 4> ToolSourceFolder;
extern std::array<std::string, 4> ToolSaveFolder;

// The schedule's clock and state (fields of the timing-capture dialog).
struct TimingClock {
    std::uint8_t ScheduleState = 0;  // 0 idle, 1 start delay, 2 interval, 3 recording
    std::int32_t SecondCount = 0;
    std::int32_t MinuteCount = 0;
    std::int32_t HourCount = 0;
};

// The folder a running schedule of captures of fileType (0 BMP, 1 JPG, 2 AVI) writes
// into, chosen when it started; empty when no such schedule runs. The schedule keeps
// it for its whole run, whatever list folder the user or a conversion shows meanwhile.
std::string scheduleSaveFolder(std::int32_t fileType);

// The still a running schedule is taking now: its file type (0 BMP, 1 JPG), -1 when no
// timed still is being taken. The tools' controller marks its still command with it, so
// the still is numbered, typed and placed as its schedule says, whatever list tab the
// window shows (a running conversion holds the list on its own tab).
int timedStillType();
class TimedStillScope {
public:
    explicit TimedStillScope(int fileType);
    ~TimedStillScope();
    TimedStillScope(const TimedStillScope&) = delete;
    TimedStillScope& operator=(const TimedStillScope&) = delete;

private:
    int before_;
};

// Both records zero-filled, the clock reset.
void resetTimingRecords();

void TC_ResetState(TimingClock& clock);
void TC_ResetClock(TimingClock& clock);
// item 0: the whole record; 1 StartTime, 2 IntervalTime, 3 RecordTime, 4 TotalTime,
// 5 FilesNumber: that field only, from the settings copy into the work copy.
void TC_LoadCountdown(int item);
// One second of a countdown of counter, given in unit.
void TC_CountDown(TimingClock& clock, std::int32_t unit, std::uint32_t& counter);
// One second of the schedule; true when a capture (or a recording toggle) is due now.
bool TC_StateStep(TimingClock& clock);
// TimingCapWork.FileType when TC_StateStep returns true, else -1.
int TC_TimerTick(TimingClock& clock);
void TC_DecFilesNumber();

// The total time of a schedule as the dialog shows it.
struct TotalTimeFigures {
    float ShownTime = 0;  // the total in the display unit, as shown
    float TotalTime = 0;  // ShownTime rounded to hundredths (the record's field)
    std::uint64_t TotalSeconds = 0;
    std::int32_t DisplayUnit = 0;  // record unit for AVI, interval unit for stills
    bool avi = false;
};
// N files, S/I/R start, interval and record values with their units.
TotalTimeFigures totalTime(int fileType, std::uint32_t files, std::uint32_t start,
                           std::int32_t startUnit, std::uint32_t interval,
                           std::int32_t intervalUnit, std::uint32_t record,
                           std::int32_t recordUnit);
// The total's text: "T(unit)" for AVI, "T [unit]" for stills; T (ShownTime) in the
// general format of its 32-bit value (up to 15 significant digits, no trailing zeros).
std::string totalTimeText(const TotalTimeFigures& t, const std::string& unitText);
// x rounded to hundredths, halves to the even hundredth.
double roundHundredths(double x);
// The general format of a 32-bit float value ("%.15g" of its exact double value).
std::string generalFloatText(float v);

}  // namespace ravo::tools
