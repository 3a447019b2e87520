// ToolsController: the capture tools. It owns the timed capture (the schedule's clock, its
// one-second timer, whether this run's failure was told, the readying of its folder) and
// starts, steps and stops it; it owns the conversions' runs (VideoToPicturesRun,
// PicturesToVideoRun), the compressor chosen for Pictures to Video and each conversion's
// progress on the status window; it opens the two conversions and the tool status window,
// keeps the tools' running and new-files values, and puts the language's texts on the
// tool windows. The tool windows join it at construction, and it and the runs reach them
// only through it. The dialogs show what it owns through its calls and edit copies of the
// settings, which they hand back to it: the records and the timers stay its own.
//
// What it needs from the rest of the program comes through small pieces: the Tools-menu
// items it reads and enables (ToolsMenus), and the calls it makes into the camera
// (ToolsCameraSeams), the still list (ToolsStillListSeams) and the window
// (ToolsWindowSeams).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "tools/core/ConversionNotes.h"
#include "tools/core/TimingSchedule.h"

class PicturesToVideoRun;
class VideoToPicturesRun;
struct AviWriterHandle;
struct IMAGE2VIDEO_INFO;
struct VIDEO2IMAGE_INFO;
class QTimer;
class TTntMenuItem;
class TTimingCapDlg;
class TVid2ImgDlg;
class TImg2VidDlg;
class TToolInfoDlg;

// The capture tools' calls into the camera.
struct ToolsCameraSeams {
    virtual ~ToolsCameraSeams() = default;
    // A still now (saved by the capture tail); a timed clip started in the schedule's
    // folder (false when it could not start; the camera told why); whether a recording
    // runs or the user is starting one; the clip recorded now (empty for none); the
    // recording stopped; the recording's compressor choice (the menu's command);
    // askCompressor shows the compressor list for a conversion, starting at index: false
    // when cancelled, else the chosen index (0 for none) in index. The recording's choice
    // stays as it is.
    virtual void snapShot() = 0;
    virtual bool startScheduledClip() = 0;
    virtual bool recordingBusy() = 0;
    virtual QString recordingClip() = 0;
    virtual void stopRecording() = 0;
    virtual void chooseVideoCompressor() = 0;
    virtual bool askCompressor(int& index) = 0;
};

// The capture tools' calls into the still list.
struct ToolsStillListSeams {
    virtual ~ToolsStillListSeams() = default;
    // The tab shown (showListTab without, openListTab with the tab-change handler), the
    // tab's files read again, the list's current folder, the JPEG quality (index 0 high,
    // 1 middle, 2 low).
    virtual void showListTab(int tab) = 0;
    virtual void openListTab(int tab) = 0;
    virtual void listFiles(int tab) = 0;
    virtual QString currentListPath() = 0;
    virtual void setCurrentListPath(const QString& path) = 0;
    virtual void chooseJpegQuality(int index) = 0;
};

// The capture tools' calls into the main window.
struct ToolsWindowSeams {
    virtual ~ToolsWindowSeams() = default;
    // The hidden log list emptied, the working set trimmed, the window's place.
    virtual void clearLogList() = 0;
    virtual void trimProcessMemory() = 0;
    virtual QRect windowGeometry() = 0;
};

// The menu items the tools read their captions from and keep enabled.
struct ToolsMenus {
    TTntMenuItem* TimingCapture_Tool = nullptr;
    TTntMenuItem* Vid2Img_Tool = nullptr;
    TTntMenuItem* Img2Vid_Tool = nullptr;
    TTntMenuItem* InfoStatus_Tool = nullptr;
    TTntMenuItem* VideoCompress = nullptr;
    TTntMenuItem* JPG_Quality = nullptr;
    TTntMenuItem* NHeight_Q = nullptr;
    TTntMenuItem* NMiddle_Q = nullptr;
    TTntMenuItem* NLow_Q = nullptr;
};

class ToolsController : public QObject {
    Q_OBJECT
public:
    ToolsController(ToolsCameraSeams& camera, ToolsStillListSeams& stillList,
                    ToolsWindowSeams& window, QObject* parent = nullptr);
    ~ToolsController() override;

    void SetMenus(const ToolsMenus& menus) { menus_ = menus; }
    const ToolsMenus& Menus() const { return menus_; }
    ToolsCameraSeams& CameraSeams() const { return camera_; }
    ToolsStillListSeams& StillListSeams() const { return stillList_; }
    ToolsWindowSeams& WindowSeams() const { return window_; }

    // ---- The tool windows ----
    // Each window joins its controller when it is made; the controller and the runs reach
    // the windows only through here (null before a window is made and once it is gone).
    void Attach(TTimingCapDlg* dialog);
    void Attach(TVid2ImgDlg* dialog);
    void Attach(TImg2VidDlg* dialog);
    void Attach(TToolInfoDlg* window);
    TTimingCapDlg* TimingDialog() const;
    TVid2ImgDlg* VideoToPicturesDialog() const;
    TImg2VidDlg* PicturesToVideoDialog() const;
    TToolInfoDlg* StatusWindow() const;
    // The status window's state field and Enable/Disable buttons show whether each tool
    // runs now.
    void ShowRunningStates();

    // ---- Tools-menu commands ----
    void TimingCapture_ToolClick();
    void Vid2Img_ToolClick();
    void Img2Vid_ToolClick();
    void InfoStatus_ToolClick();

    // ---- The timed capture ----
    // Starts (the timer runs, this run's failure is not told yet) or stops the schedule.
    void TimingCaptureCom(bool start);
    // Readies a run of the schedule in TimingCapSettings, for Execute and for Enable
    // alike: its folder made again when it is gone (the tool's own folder of the
    // schedule's type when it cannot be), the list of the type set to it, the work copy
    // loaded to run. False, the user told which folder, when no folder can be made: no
    // run is started then.
    bool ReadyTimedCaptureRun();
    // The same for settings the timing-capture dialog hands over: they become the
    // schedule's settings only when the run is readied (false: the settings stay as they
    // were).
    bool ReadyTimedCaptureRun(const ravo::tools::TIMEING_CAPTURE_INFO& settings);
    // The schedule's settings (what a run loads) and its work copy (the run counting down),
    // for the dialog and the status window to show.
    const ravo::tools::TIMEING_CAPTURE_INFO& TimedCaptureSettings() const;
    const ravo::tools::TIMEING_CAPTURE_INFO& TimedCaptureWork() const;
    // Both records anew from settings, the clock at rest: the dialog's first settings.
    void ResetTimedCapture(const ravo::tools::TIMEING_CAPTURE_INFO& settings);
    // A schedule of clips starts only while no recording runs: the user's recording is
    // never taken over. False, the user told why, when one runs (fileType 2 only).
    bool ScheduleMayStart(int fileType);
    // The status window's Enable/Disable: stops a running schedule, or starts it again
    // from its start delay once its folder is ready. A press while the last one is still
    // being handled does nothing.
    void ToggleTimedCapture();
    // One second of the schedule: a still or a clip's start or end when one is due. Its
    // messages never hold the timer: each is shown after the tick, once per run.
    void TimingCapture_TimerTimer();
    // A still or clip of a running timed capture that could not be written is told once
    // per run; the schedule keeps counting and later failures only go to the log, so a
    // full disk does not bring a box on every tick. True when this failure is to be told.
    bool TellTimedCaptureFailure();
    // The clips of this run: those recorded, and those that could not be (a recording of
    // the user's ran at their start, or the start failed).
    int ScheduleClipsMade = 0;
    int ScheduleClipsNotMade = 0;
    // The clip this schedule started and records now; empty when it records none. The
    // schedule ends only this clip, never one of the user's.
    QString ScheduleClip;
    void TC_ResetState() { ravo::tools::TC_ResetState(Clock); }
    int TC_TimerTick() { return ravo::tools::TC_TimerTick(Clock); }
    ravo::tools::TimingClock Clock;  // ScheduleState and the countdown clock
    QTimer* TimingCapture_Timer = nullptr;
    bool TimedCaptureFailureShown = false;

    // ---- The conversions ----
    enum class Conversion { VideoToPictures, PicturesToVideo };
    // Each conversion tool's record, its tick and its running conversion. The dialogs
    // edit copies of the settings and hand them over through the calls below.
    VideoToPicturesRun& VideoToPictures() { return *videoToPictures_; }
    PicturesToVideoRun& PicturesToVideo() { return *picturesToVideo_; }
    // Whether the conversion runs now (from its start until its files are on the disk).
    bool ConversionRunning(Conversion c) const;
    // Video to Pictures: the dialog's settings kept as the tool's record while no
    // conversion runs; the conversion's state back to no video open (when none runs); a
    // conversion of the settings the dialog checked started.
    void KeepVideoToPicturesSettings(const VIDEO2IMAGE_INFO& settings);
    void ResetVideoToPictures();
    void StartVideoToPictures(const VIDEO2IMAGE_INFO& settings);
    // Pictures to Video: the dialog's settings kept as the tool's record while no
    // conversion runs; the video file of a conversion of settings created in folder, under
    // its name or the next free one (null when it cannot be); that video closed again
    // when it cannot be started (false, the user told why, when closing failed); the
    // conversion of files (JPEG pictures when jpg) into it started; the pictures that
    // could not be read told (none read: that no video was made).
    void KeepPicturesToVideoSettings(const IMAGE2VIDEO_INFO& settings);
    AviWriterHandle* CreatePicturesToVideo(const IMAGE2VIDEO_INFO& settings, const QString& folder);
    bool DiscardPicturesToVideo(AviWriterHandle* writer);
    void StartPicturesToVideo(const QStringList& files, bool jpg, AviWriterHandle* writer);
    void TellSkippedPictures(const QStringList& skipped, int framesWritten);
    // The compressor of Pictures to Video, in the recording compressors' coding (0 none):
    // the conversion's own choice, kept between its runs; the recording's is its own.
    // AskPicturesToVideoCompressor shows the compressor list at that choice: false when
    // cancelled (the choice stays), else the new choice, kept.
    std::int32_t Img2VidCompressor = 0;
    bool AskPicturesToVideoCompressor(int& index);

    // Each conversion's progress as the status window shows it on the conversion's tab:
    // the bar and the status line ("Processing 26%(569/2250)"), whose word follows the
    // language in use. The conversions report here; the window is only written here.
    // The bar runs from 0 to maximum and starts at 0; a range of 0 to 0 (a busy bar) is
    // never set, a conversion of one picture has 0 to 1.
    void SetConversionRange(Conversion c, int maximum);
    void SetConversionPosition(Conversion c, int position);
    void FillConversionBar(Conversion c);
    // The status line: the word of wordKey (a shared tool text, or the failure word), a
    // space, then figures.
    void SetConversionStatus(Conversion c, const char* wordKey, const QString& figures);
    // The status lines again in the language in use.
    void RelabelConversionStatus();
    // The status window's Enable/Disable: asks a running conversion to stop.
    void StopConversion(Conversion c);
    // The folders a conversion reads from and writes to, for the status window's buttons:
    // the run's own when it exists, else the tool's default folder.
    QString ConversionSourceFolder(Conversion c) const;
    QString ConversionSaveFolder(Conversion c) const;

    // ---- Running and new-files values (the program-wide values the tools own) ----
    // The idle update found no connected camera able to capture: no still or clip of a
    // schedule is taken.
    void ClearScheduleCaptureFlags();
    // The still list took the files a conversion wrote.
    void ClearNewFilesFlags();
    void SetVid2ImgRunning(bool running);
    void SetImg2VidRunning(bool running);
    void NoteVid2ImgNewFiles();
    void NoteImg2VidNewFiles();

    // ---- The tools' part of the idle update ----
    void ToolActions_Update();

    // ---- Caption loaders: component captions from the language file, then the shared
    //      tool texts on the unit boxes, radio items and buttons ----
    void TimingCapture_InfoSet();
    void Video2ImageDlg_InfoSet();
    void Image2VideoDlg_InfoSet();
    void ToolInformation_InfoSet();

    // ---- A quit during a conversion ----
    // The running conversions and how far each is, a paragraph each, for the exit question
    // (empty when none runs).
    QString RunningConversionsText() const;
    // The user answered the exit question that named them: the conversions it cuts short
    // are not told again at the next start.
    void ConversionsCutTold() { cutTold_ = true; }
    // The message of conversions an earlier run's end cut short (empty for none).
    static QString CutConversionsMessage(const std::vector<ravo::tools::ConversionNote>& notes);

    // ---- Shut-down ----
    // The ticks stop; a conversion cut short here is noted for the next start.
    void StopToolThreads();
    void CloseToolStatusWindow();

private:
    ToolsCameraSeams& camera_;
    ToolsStillListSeams& stillList_;
    ToolsWindowSeams& window_;
    ToolsMenus menus_;
    QPointer<TTimingCapDlg> timingDialog_;
    QPointer<TVid2ImgDlg> videoToPicturesDialog_;
    QPointer<TImg2VidDlg> picturesToVideoDialog_;
    QPointer<TToolInfoDlg> statusWindow_;
    struct StatusLine {
        const char* Key = nullptr;  // the word of the last status line
        QString Figures;            // its figures: "26%(569/2250)"
    };
    StatusLine statusLines_[2];
    std::unique_ptr<VideoToPicturesRun> videoToPictures_;
    std::unique_ptr<PicturesToVideoRun> picturesToVideo_;
    void showStatusLine(Conversion c);
    // The messages of a tick's failures (their first lines) told in this run of the schedule.
    QStringList toldThisRun_;
    bool cutTold_ = false;
    void timedCaptureTick();
    bool scheduleClipRecording();
    void startScheduledClip();
    void endScheduledClip();
};
