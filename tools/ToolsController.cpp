// The capture tools' controller: the Tools-menu commands, the timed-capture start/stop and
// its one-second timer, the tools' caption loaders, their part of the idle update, and
// their share of the shut-down.
#include "tools/ToolsController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <string_view>

#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/vcl/FitTexts.h"
#include "stills/StillsSettings.h"
#include "tools/Img2VidDlg.h"
#include "tools/PicturesToVideoRun.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolFolders.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolWidgets.h"
#include "tools/Vid2ImgDlg.h"
#include "tools/VideoToPicturesRun.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;

namespace {
template <class W>
void enableIf(W* w, bool on) {
    if (w && w->isEnabled() != on) w->setEnabled(on);
}
QString itemText(TTntMenuItem* item) {
    return item ? item->text() : QString();
}
// Shared tool texts over the file's captions; a text the records lack leaves the caption.
void labelFrom(TTntLabeledEdit* e, const char* key) {
    const QString t = toolText(key);
    // An empty text means the key is in neither the records nor the English table, so the caption
    // that loadCaptionsFromLanguageFile set stays.
    if (e && !t.isEmpty()) e->EditLabel->setText(t);
}
void captionFrom(QAbstractButton* b, const char* key) {
    const QString t = toolText(key);
    if (b && !t.isEmpty()) b->setText(t);
}
void folderModeFrom(RadioItems& rg, const char* captionKey, QStringList keys) {
    const QString caption = toolText(captionKey);
    if (rg.box && !caption.isEmpty()) rg.box->setTitle(caption);
    QStringList texts;
    for (const QString& k : keys) texts << toolText(k.toLatin1().constData());
    // Items are replaced only when every key has a text. One missing key leaves all items as they
    // were, so a group never mixes captions from the file with shared texts.
    if (!texts.contains(QString())) rg.setItems(texts);
}
// The JPEG quality choice of a dialog that writes pictures: the menu's caption and items.
void jpegQualityFrom(RadioItems& rg, const ToolsMenus& menus) {
    if (!rg.box || !menus.JPG_Quality) return;
    rg.box->setTitle(menus.JPG_Quality->text());
    // The three quality menu items give the captions of buttons 0, 1 and 2, in the order
    // NHeight_Q, NMiddle_Q, NLow_Q.
    rg.setItems({itemText(menus.NHeight_Q), itemText(menus.NMiddle_Q), itemText(menus.NLow_Q)});
}
// Where a dialog's run writes: the folder's name, the saving place and how the folder is made.
void saveFolderCaptions(TTntLabeledEdit* folderName, QAbstractButton* savePathButton,
                        TTntLabeledEdit* savePath, RadioItems& folderMode) {
    labelFrom(folderName, "TCOM_FolderName");
    captionFrom(savePathButton, "TCOM_FileSavingPos");
    labelFrom(savePath, "TCOM_SavingPath");
    folderModeFrom(folderMode, "TCOM_FolderGenerateMode",
                   {"TCOM_Auto", "TCOM_Keyin", "TCOM_Assign"});
}
void executeCancelCaptions(QAbstractButton* execute, QAbstractButton* cancel) {
    captionFrom(execute, "TCOM_Execute");
    captionFrom(cancel, "TCOM_Cancel");
}
}  // namespace

ToolsController::ToolsController(ToolsCameraSeams& camera, ToolsStillListSeams& stillList,
                                 ToolsWindowSeams& window, QObject* parent)
    : QObject(parent),
      camera_(camera),
      stillList_(stillList),
      window_(window),
      videoToPictures_(std::make_unique<VideoToPicturesRun>(*this)),
      picturesToVideo_(std::make_unique<PicturesToVideoRun>(*this)) {
    // The timer is parented to the controller, so it is deleted with it. It is only started by
    // TimingCaptureCom(true) and stopped by TimingCaptureCom(false) or StopToolThreads.
    TimingCapture_Timer = new QTimer(this);
    TimingCapture_Timer->setObjectName(QStringLiteral("TimingCapture_Timer"));
    TimingCapture_Timer->setInterval(1000);
    connect(TimingCapture_Timer, &QTimer::timeout, this, [this] { TimingCapture_TimerTimer(); });
}

ToolsController::~ToolsController() = default;

void ToolsController::TimingCapture_ToolClick() {
    if (!timingDialog_) return;
    // exec() is modal: the code below runs only after the dialog has closed, which is why the
    // camera is checked again afterwards.
    const int result = timingDialog_->exec();
    if (result != QDialog::Accepted) return;
    if (!Globals.CameraConnected) {
        // The camera went while the dialog was open: no schedule starts, and the user
        // learns why instead of seeing nothing happen.
        if (TimingCapWork.Running)
            TMessageBoxDlg::ShowMessageDlg(
                ravo::lang::languageText("CameraGoneDuringDialog_MsgBox",
                                         "The camera was disconnected while the dialog was "
                                         "open. Its answer was not applied."),
                toolMessage("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
        TimingCapWork.Running = 0;
        TimingCapSettings.Running = 0;
    }
    // The status window is shown only for a run that starts, but its page is switched to timed
    // capture in either case.
    if (TimingCapWork.Running && statusWindow_) statusWindow_->ShowInfoForm();
    if (statusWindow_) statusWindow_->Tool_Info_PC->setCurrentWidget(statusWindow_->TITC_Info_TS);
    // With nothing running, this call takes the stop path, which stops the timer and resets the
    // countdown and the schedule state.
    TimingCaptureCom(TimingCapWork.Running != 0);
}

void ToolsController::Vid2Img_ToolClick() {
    // The command is refused while a video-to-pictures run is going. On acceptance the status
    // window opens at that conversion's page.
    if (!videoToPicturesDialog_ || Globals.Vid2ImgRunning) return;
    if (videoToPicturesDialog_->exec() != QDialog::Accepted) return;
    if (statusWindow_) {
        statusWindow_->ShowInfoForm();
        statusWindow_->Tool_Info_PC->setCurrentWidget(statusWindow_->TIVI_Info_TS);
    }
}

void ToolsController::Img2Vid_ToolClick() {
    // One conversion at a time; the item is disabled while one runs.
    if (!picturesToVideoDialog_ || Globals.Img2VidRunning) return;
    if (picturesToVideoDialog_->exec() != QDialog::Accepted) return;
    if (statusWindow_) {
        statusWindow_->ShowInfoForm();
        statusWindow_->Tool_Info_PC->setCurrentWidget(statusWindow_->TIIV_Info_TS);
    }
}

void ToolsController::Attach(TTimingCapDlg* dialog) {
    // The Attach calls only store the pointers, without taking ownership. Every command checks its
    // pointer first, so an unattached dialog makes its command do nothing.
    timingDialog_ = dialog;
}
void ToolsController::Attach(TVid2ImgDlg* dialog) {
    videoToPicturesDialog_ = dialog;
}
void ToolsController::Attach(TImg2VidDlg* dialog) {
    picturesToVideoDialog_ = dialog;
}
void ToolsController::Attach(TToolInfoDlg* window) {
    statusWindow_ = window;
}
TTimingCapDlg* ToolsController::TimingDialog() const {
    return timingDialog_;
}
TVid2ImgDlg* ToolsController::VideoToPicturesDialog() const {
    return videoToPicturesDialog_;
}
TImg2VidDlg* ToolsController::PicturesToVideoDialog() const {
    return picturesToVideoDialog_;
}
TToolInfoDlg* ToolsController::StatusWindow() const {
    return statusWindow_;
}

void ToolsController::ShowRunningStates() {
    if (statusWindow_) statusWindow_->UpdateFuncStatus();
}

void ToolsController::InfoStatus_ToolClick() {
    if (statusWindow_) statusWindow_->ShowInfoForm();
}

void ToolsController::TimingCaptureCom(bool start) {
    Globals.TimingCapWorkRunning = start;
    if (start) {
        // A new run starts with clean per-run bookkeeping: the one-box failure flag, the set of
        // message kinds already told, the clip counters and the schedule's clip name.
        TimedCaptureFailureShown = false;
        toldThisRun_.clear();
        ScheduleClipsMade = ScheduleClipsNotMade = 0;
        ScheduleClip.clear();
        if (TimingCapture_Timer) TimingCapture_Timer->start();
        // File type 2 is the clip schedule; every other type counts as a still schedule.
        if (TimingCapWork.FileType == 2)
            Globals.TimingCapVideoRunning = true;
        else
            Globals.TimingCapStillRunning = true;
    } else {
        if (TimingCapture_Timer) TimingCapture_Timer->stop();
        // The countdown and the schedule state are reset before the clip is ended and the flags
        // are cleared.
        TC_LoadCountdown(0);
        TC_ResetState();
        if (TimingCapWork.FileType == 2) {
            // Only the schedule's own clip ends with it; a recording of the user's runs on.
            endScheduledClip();
            // The counts are logged only while the video flag is still set, which it is cleared
            // right after, so a second stop does not log them again.
            if (Globals.TimingCapVideoRunning)
                ravo::log::append("Timed clips: " + std::to_string(ScheduleClipsMade) + " made, " +
                                  std::to_string(ScheduleClipsNotMade) + " not made");
            Globals.TimingCapVideoRunning = false;
        } else {
            Globals.TimingCapStillRunning = false;
        }
        Globals.TimingCapWorkRunning = false;
        if (statusWindow_ && statusWindow_->InfoShown) statusWindow_->TITC_InfoUpdate();
    }
    // Clamping keeps the list tab inside 0..2; for example, a file type of 5 shows tab 2.
    const int tab = std::clamp(TimingCapWork.FileType, 0, 2);
    stillList_.showListTab(tab);
    stillList_.listFiles(tab);
    // The guard is cleared on both the start and the stop path, including when this is reached
    // from ToggleTimedCapture.
    TimingCapSettings.EnableGuard = false;
}

bool ToolsController::ScheduleMayStart(int fileType) {
    // Only a clip schedule is refused, and only while the camera reports a recording; still
    // schedules always pass.
    if (fileType != 2 || !camera_.recordingBusy()) return true;
    ravo::log::append("Timed clips not started: a recording runs");
    TMessageBoxDlg::ShowMessageDlg(
        ravo::lang::languageText("TimedClipsWhileRecording_MsgBox",
                                 "A recording is running. Stop it before you start timed "
                                 "clips: the timed capture never takes over your recording."),
        toolMessage("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
    return false;
}

bool ToolsController::ReadyTimedCaptureRun() {
    const int type = std::clamp(TimingCapSettings.FileType, 0, 2);
    if (!ScheduleMayStart(type)) return false;
    const QString toolFolder = joinPath(ravo::stills::ui::defaultListFolder(type),
                                        QString::fromLatin1(TimingCapFolderPrefix[type]));
    // Never a run into a folder that is gone, where every capture would fail. A refused
    // run keeps the schedule's folder for a later try.
    std::string folder = TimingCapSettings.SavePath;
    // The helper may change folder through the reference. Because it returns before SavePath is
    // written, a refused run leaves the schedule's folder as it was.
    if (!makeSaveFolderOrTell(folder, toolFolder)) return false;
    TimingCapSettings.SavePath = folder;
    // The list of that file type is pointed at the run's folder, and slot 1 of ToolSaveFolder
    // takes the type's default list folder.
    ravo::stills::ui::setListFolder(type, QString::fromStdString(folder));
    ToolSaveFolder[1] = ravo::stills::ui::defaultListFolder(type).toStdString();
    TimingCapSettings.Running = 1;
    TC_LoadCountdown(0);
    return true;
}

bool ToolsController::ReadyTimedCaptureRun(const TIMEING_CAPTURE_INFO& settings) {
    const TIMEING_CAPTURE_INFO before = TimingCapSettings;
    TimingCapSettings = settings;
    // The caller's settings never change the guard, which may be set by a toggle that is in
    // progress.
    TimingCapSettings.EnableGuard = before.EnableGuard;
    if (ReadyTimedCaptureRun()) return true;
    // A refused run restores every field of the previous settings, not only the ones that
    // makeSaveFolderOrTell touched.
    TimingCapSettings = before;
    return false;
}

const TIMEING_CAPTURE_INFO& ToolsController::TimedCaptureSettings() const {
    return TimingCapSettings;
}

const TIMEING_CAPTURE_INFO& ToolsController::TimedCaptureWork() const {
    return TimingCapWork;
}

void ToolsController::ResetTimedCapture(const TIMEING_CAPTURE_INFO& settings) {
    // The timing records and the schedule state are cleared before the settings are replaced, and
    // the countdown is then reloaded from zero.
    resetTimingRecords();
    TC_ResetState();
    TimingCapSettings = settings;
    TC_LoadCountdown(0);
}

void ToolsController::ToggleTimedCapture() {
    // EnableGuard latches a toggle that is in progress, so a second press that arrives while a
    // message box runs its own event loop returns here at once.
    if (TimingCapSettings.EnableGuard) return;
    TimingCapSettings.EnableGuard = true;
    // The window's buttons are refreshed while the guard is set.
    if (statusWindow_) statusWindow_->UpdateFuncStatus();
    const bool start = TimingCapWork.Running == 0;
    // A run is started as Execute readies one.
    if (start && !ReadyTimedCaptureRun()) {
        // A refused start never reaches TimingCaptureCom, which would otherwise clear the guard,
        // so it is released here.
        TimingCapSettings.EnableGuard = false;
        return;
    }
    // Both Running flags are cleared before the stop, so the work and the settings agree that
    // nothing runs.
    if (!start) TimingCapSettings.Running = TimingCapWork.Running = 0;
    TimingCaptureCom(start);
    TimingCapSettings.EnableGuard = false;
}

bool ToolsController::TellTimedCaptureFailure() {
    // With no schedule running, the caller may always tell the user. During a run, only the first
    // failure gets a box; later calls return false until TimingCaptureCom(true) resets the flag.
    if (!Globals.TimingCapStillRunning && !Globals.TimingCapVideoRunning) return true;
    if (TimedCaptureFailureShown) return false;
    TimedCaptureFailureShown = true;
    return true;
}

void ToolsController::TimingCapture_TimerTimer() {
    // Nothing a tick meets waits for the user: the messages of its still, its clip, its
    // folder or the disk are shown once the tick has returned, in a box that lets this
    // timer run on, and a failure this run told already only goes to the log.
    TMessageBoxDlg::HeldMessages held;
    // While held exists, message boxes asked for during the tick are collected instead of shown,
    // and take() hands them over afterwards.
    timedCaptureTick();
    for (const TMessageBoxDlg::HeldMessages::Message& m : held.take()) {
        // A message's kind is its first line. For example, "Folder missing\nA" and a later "Folder
        // missing\nB" share the kind "Folder missing", so the second one only reaches the log.
        const QString kind = m.text.section(u'\n', 0, 0);
        if (toldThisRun_.contains(kind)) {
            ravo::log::append("Timed capture, told already: " + m.text.toStdString());
            continue;
        }
        toldThisRun_ << kind;
        TMessageBoxDlg::ShowLater(m.text, m.caption, m.icon, m.parent);
    }
}

void ToolsController::timedCaptureTick() {
    if (Globals.CameraConnected && timingDialog_) {
        // A result in 0..2 names the file type, and thus the list tab, that this tick captures;
        // any other value captures nothing.
        const int k = TC_TimerTick();
        if (k >= 0 && k <= 2) {
            stillList_.showListTab(k);
            if (k == 2) {
                // The schedule says whether a clip starts (recording state) or ends.
                if (Clock.ScheduleState == 3)
                    startScheduledClip();
                else
                    endScheduledClip();
            } else {
                // The still is of the schedule's type and goes into its folder, whatever
                // tab the list is held on.
                const TimedStillScope still(k);
                camera_.snapShot();
            }
        }
    }
    // The figures are refreshed on every tick while the window is shown, including the tick on
    // which the camera is found gone.
    if (statusWindow_ && statusWindow_->InfoShown) statusWindow_->TITC_InfoUpdate();
    if (!Globals.CameraConnected) {
        // A lost camera clears both flags, so the check below stops the run on this same tick.
        TimingCapWork.Running = 0;
        TimingCapSettings.Running = 0;
    }
    // Any tick that finds the work no longer running stops the timer and resets everything through
    // the stop path.
    if (TimingCapWork.Running == 0) TimingCaptureCom(false);
}

bool ToolsController::scheduleClipRecording() {
    // The schedule's clip is recognised by its name matching what the camera now records; an empty
    // name never matches.
    return !ScheduleClip.isEmpty() && camera_.recordingClip() == ScheduleClip;
}

void ToolsController::startScheduledClip() {
    // A clip that ended by itself (a format change, a write error, the user's stop) is
    // the schedule's no longer.
    if (!scheduleClipRecording()) ScheduleClip.clear();
    const bool usersRecording = camera_.recordingBusy();
    // The camera's state is checked first, so a user's recording is never replaced by a scheduled
    // clip.
    if (!usersRecording && camera_.startScheduledClip()) {
        // The clip's name is kept so that endScheduledClip stops only this clip.
        ScheduleClip = camera_.recordingClip();
        ++ScheduleClipsMade;
        return;
    }
    ++ScheduleClipsNotMade;
    // When the start failed with no user recording, the clip counts as not made but no box is
    // shown here.
    if (!usersRecording) return;  // the camera told why the start failed
    // The user's recording runs: it is left alone, and this clip is not made.
    ravo::log::append("Timed clip not made: a recording of the user's runs");
    // Only the first refusal of a run shows a box; later ones are only logged and counted.
    if (!TellTimedCaptureFailure()) return;
    TMessageBoxDlg::ShowMessageDlg(
        ravo::lang::languageText("TimedClipNotMade_MsgBox",
                                 "A timed clip was not recorded because your own recording "
                                 "was running. The timed capture goes on and counts it as "
                                 "not made."),
        toolMessage("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
}

void ToolsController::endScheduledClip() {
    // The recording is stopped only when it is the schedule's own clip; the name is cleared in
    // every case.
    if (scheduleClipRecording()) camera_.stopRecording();
    ScheduleClip.clear();
}

// ---- The conversions' progress ----

namespace {
QProgressBar* conversionBar(TToolInfoDlg* window, ToolsController::Conversion c) {
    if (!window) return nullptr;
    return c == ToolsController::Conversion::VideoToPictures ? window->TIVI_ConvertStatus_PB
                                                             : window->TIIV_ConvertStatus_PB;
}
// A folder of a run when it exists, else the tool's default folder.
QString folderOrDefault(const std::string& folder, const std::string& fallback) {
    const QString f = QString::fromStdString(folder);
    // The run's folder is used only when it is set and exists; otherwise the fallback is returned
    // without checking it.
    return !f.isEmpty() && folderExists(f) ? f : QString::fromStdString(fallback);
}
}  // namespace

void ToolsController::SetConversionRange(Conversion c, int maximum) {
    if (!statusWindow_) return;
    // A maximum below 1 is raised to 1, so the bar never has an empty range. For example, a run of
    // 0 pictures gets the range 0..1 at position 0.
    const int top = std::max(maximum, 1);
    if (c == Conversion::VideoToPictures) {
        statusWindow_->TIVI_SetProgressRange(top, 0);
        statusWindow_->TIVI_SetProgress(0);
    } else {
        statusWindow_->TIIV_SetProgressRange(top, 0);
        statusWindow_->TIIV_SetProgress(0);
    }
}

void ToolsController::SetConversionPosition(Conversion c, int position) {
    if (!statusWindow_) return;
    if (c == Conversion::VideoToPictures)
        statusWindow_->TIVI_SetProgress(position);
    else
        statusWindow_->TIIV_SetProgress(position);
}

void ToolsController::FillConversionBar(Conversion c) {
    // Setting the position to the bar's own maximum shows it full, whatever range the run had set.
    if (QProgressBar* bar = conversionBar(statusWindow_, c))
        SetConversionPosition(c, bar->maximum());
}

void ToolsController::SetConversionStatus(Conversion c, const char* wordKey,
                                          const QString& figures) {
    // The key and the figures are kept per conversion, so RelabelConversionStatus can rebuild the
    // line in another language without the run repeating them.
    statusLines_[int(c)] = {wordKey, figures};
    showStatusLine(c);
}

void ToolsController::showStatusLine(Conversion c) {
    const StatusLine& line = statusLines_[int(c)];
    // A conversion that has not reported yet has no key and shows nothing.
    if (!statusWindow_ || !line.Key) return;
    // "ToolFailed_Status" is read from the language file, with "Failed" as fallback; every other
    // key goes through toolText. For example, "TCOM_Processing" with figures "40%" shows
    // "Processing 40%" in English.
    const QString word = std::string_view(line.Key) == "ToolFailed_Status"
                             ? ravo::lang::languageText(line.Key, "Failed")
                             : toolText(line.Key);
    const QString text = word + QLatin1Char(' ') + line.Figures;
    if (c == Conversion::VideoToPictures)
        statusWindow_->TIVI_SetStatus(text);
    else
        statusWindow_->TIIV_SetStatus(text);
}

void ToolsController::RelabelConversionStatus() {
    showStatusLine(Conversion::VideoToPictures);
    showStatusLine(Conversion::PicturesToVideo);
}

bool ToolsController::ConversionRunning(Conversion c) const {
    // This reads the run objects' own Running field, not the Globals flags that StopConversion
    // checks.
    return c == Conversion::VideoToPictures ? videoToPictures_->Info.Running != 0
                                            : picturesToVideo_->Info.Running != 0;
}

void ToolsController::KeepVideoToPicturesSettings(const VIDEO2IMAGE_INFO& settings) {
    // Settings are stored only while the conversion is idle, so a running conversion's settings
    // are never replaced.
    if (!videoToPictures_->Info.Running) videoToPictures_->Info = settings;
}

void ToolsController::ResetVideoToPictures() {
    if (!videoToPictures_->Info.Running) videoToPictures_->Reset();
}

void ToolsController::StartVideoToPictures(const VIDEO2IMAGE_INFO& settings) {
    if (videoToPictures_->Info.Running) return;  // one conversion at a time
    videoToPictures_->Info = settings;
    videoToPictures_->Start();
}

void ToolsController::KeepPicturesToVideoSettings(const IMAGE2VIDEO_INFO& settings) {
    if (!picturesToVideo_->Info.Running) picturesToVideo_->Info = settings;
}

AviWriterHandle* ToolsController::CreatePicturesToVideo(const IMAGE2VIDEO_INFO& settings,
                                                        const QString& folder) {
    // While a run is going this returns null; otherwise the settings are stored before the writer
    // is created.
    if (picturesToVideo_->Info.Running) return nullptr;  // one conversion at a time
    picturesToVideo_->Info = settings;
    return picturesToVideo_->CreateVideo(folder);
}

bool ToolsController::DiscardPicturesToVideo(AviWriterHandle* writer) {
    // The writer is handed to the run first, because CloseVideo closes the run's writer; the
    // result of closing is passed back.
    picturesToVideo_->Writer = writer;
    return picturesToVideo_->CloseVideo();
}

void ToolsController::StartPicturesToVideo(const QStringList& files, bool jpg,
                                           AviWriterHandle* writer) {
    picturesToVideo_->Start(files, jpg, writer);
}

bool ToolsController::AskPicturesToVideoCompressor(int& index) {
    // The choice starts from the last compressor. It is stored, and index set, only when the
    // camera's dialog confirms; on cancel both stay as they were.
    int choice = Img2VidCompressor;
    if (!camera_.askCompressor(choice)) return false;
    Img2VidCompressor = choice;
    index = choice;
    return true;
}

void ToolsController::TellSkippedPictures(const QStringList& skipped, int framesWritten) {
    picturesToVideo_->TellSkippedPictures(skipped, framesWritten);
}

void ToolsController::StopConversion(Conversion c) {
    if (c == Conversion::VideoToPictures) {
        // Abort is called only while the Globals flag is set, so stopping an idle conversion does
        // nothing.
        if (Globals.Vid2ImgRunning) videoToPictures_->Abort();
    } else {
        if (Globals.Img2VidRunning) picturesToVideo_->Abort();
    }
}

QString ToolsController::ConversionSourceFolder(Conversion c) const {
    if (c == Conversion::VideoToPictures)
        return folderOrDefault(videoToPictures_->Info.SourceFolder, ToolSourceFolder[2]);
    return folderOrDefault(picturesToVideo_->Info.SourceFolder, ToolSourceFolder[3]);
}

QString ToolsController::ConversionSaveFolder(Conversion c) const {
    if (c == Conversion::VideoToPictures)
        return folderOrDefault(videoToPictures_->Info.SaveFolder, ToolSaveFolder[2]);
    return folderOrDefault(picturesToVideo_->Info.SaveFolder, ToolSaveFolder[3]);
}

void ToolsController::ClearScheduleCaptureFlags() {
    Globals.TimingCapStillRunning = false;
    Globals.TimingCapVideoRunning = false;
}

void ToolsController::ClearNewFilesFlags() {
    Globals.Vid2ImgNewFiles = false;
    Globals.Img2VidNewFiles = false;
}

void ToolsController::SetVid2ImgRunning(bool running) {
    Globals.Vid2ImgRunning = running;
}

void ToolsController::SetImg2VidRunning(bool running) {
    Globals.Img2VidRunning = running;
}

void ToolsController::NoteVid2ImgNewFiles() {
    Globals.Vid2ImgNewFiles = true;
}

void ToolsController::NoteImg2VidNewFiles() {
    Globals.Img2VidNewFiles = true;
}

void ToolsController::ToolActions_Update() {
    const bool shown = statusWindow_ && statusWindow_->InfoShown;
    // The menu command that shows the status window is enabled only while the window is hidden.
    enableIf(menus_.InfoStatus_Tool, !shown);
    if (shown) {
        // The buttons show the action they take, also for a tool started while the
        // window was open.
        statusWindow_->UpdateFuncStatus();
        // The timed-capture button needs the camera, and each conversion's button is enabled only
        // while that conversion runs.
        enableIf(statusWindow_->TITC_Enable_Btn, Globals.CameraConnected);
        enableIf(statusWindow_->TIVI_EnDis_Btn, Globals.Vid2ImgRunning);
        enableIf(statusWindow_->TIIV_EnDis_Btn, Globals.Img2VidRunning);
    }
}

// ---- Caption loaders: component captions from the language file, then the shared
//      tool texts on the unit boxes, radio items and buttons. ----

void ToolsController::TimingCapture_InfoSet() {
    TTimingCapDlg* d = timingDialog_;
    if (!d) return;
    d->setWindowTitle(itemText(menus_.TimingCapture_Tool));
    // The file's captions come first, and the shared tool texts then override them. fitTexts runs
    // last, so sizes follow the final texts.
    loadCaptionsFromLanguageFile(d);
    if (menus_.VideoCompress && d->TC_Compression_Btn)
        d->TC_Compression_Btn->setText(menus_.VideoCompress->text());
    // The unit boxes list seconds, minutes and hours in that order. refillCombo keeps each box's
    // index, so the chosen unit survives a change of language.
    const QStringList units{toolText("TCOM_SS"), toolText("TCOM_MM"), toolText("TCOM_HH")};
    for (QComboBox* box : {static_cast<QComboBox*>(d->TC_StartTimeUnit_CB),
                           static_cast<QComboBox*>(d->TC_IntervalTimeUnit_CB),
                           static_cast<QComboBox*>(d->TC_RecordTimeUnit_CB)})
        if (box) refillCombo(box, units);
    jpegQualityFrom(d->TC_JPG_Quility_RG, menus_);
    labelFrom(d->TC_StartTime_LE, "TCOM_StartTime");
    labelFrom(d->TC_FilesNumber_LE, "TCOM_FilesNumber");
    labelFrom(d->TC_TotalTime_LE, "TCOM_TotalTime");
    labelFrom(d->TC_IntervalTime_LE, "TCOM_IntervalTime");
    labelFrom(d->TC_RecordTime_LE, "TCOM_RecordTime");
    saveFolderCaptions(d->TC_FolderName_LE, d->TC_SavePath_Btn, d->TC_SavePath_LE,
                       d->TC_FolderGenerateMode_RG);
    executeCancelCaptions(d->TC_Execute_Btn, d->TC_Cancel_Btn);
    ravo::vcl::fitTexts(timingDialog_);
}

void ToolsController::Video2ImageDlg_InfoSet() {
    TVid2ImgDlg* d = videoToPicturesDialog_;
    if (!d) return;
    d->setWindowTitle(itemText(menus_.Vid2Img_Tool));
    loadCaptionsFromLanguageFile(d);
    if (d->V2I_IntervalTimeUnit_CB)
        refillCombo(d->V2I_IntervalTimeUnit_CB,
                    {toolText("TCOM_Frame"), toolText("TCOM_SS"), toolText("TCOM_MM")});
    jpegQualityFrom(d->V2I_JPG_Quility_RG, menus_);
    captionFrom(d->V2I_Open_Btn, "TCOM_OpenVideoFile");
    labelFrom(d->V2I_FileName_LE, "TCOM_FileName");
    labelFrom(d->V2I_OpenPath_LE, "TCOM_SourcePath");
    labelFrom(d->V2I_TotalFiles_LE, "TCOM_TotalFiles");
    labelFrom(d->V2I_TotalTime_LE, "TCOM_TotalTime");
    labelFrom(d->V2I_IntervalTime_LE, "TCOM_IntervalTime");
    saveFolderCaptions(d->V2I_FolderName_LE, d->V2I_SavePath_Btn, d->V2I_SavePath_LE,
                       d->V2I_FolderGenerateMode_RG);
    executeCancelCaptions(d->V2I_Execute_Btn, d->V2I_Cancel_Btn);
    ravo::vcl::fitTexts(videoToPicturesDialog_);
}

void ToolsController::Image2VideoDlg_InfoSet() {
    TImg2VidDlg* d = picturesToVideoDialog_;
    if (!d) return;
    d->setWindowTitle(itemText(menus_.Img2Vid_Tool));
    loadCaptionsFromLanguageFile(d);
    // The compression group's items are Disable then Enable, giving button ids 0 and 1.
    folderModeFrom(d->I2V_Compression_RG, "TCOM_Compression", {"TCOM_Disable", "TCOM_Enable"});
    // The direction items come from the language file with "FRW" and "REV" as fallbacks, not from
    // the shared tool record.
    d->I2V_Direction_RG.setItems({ravo::lang::languageText("I2V_Direction_FRW", "FRW"),
                                  ravo::lang::languageText("I2V_Direction_REV", "REV")});
    folderModeFrom(d->I2V_FileGenerateMode_RG, "TCOM_FileGenerateMode",
                   {"TCOM_Auto", "TCOM_Keyin"});
    labelFrom(d->I2V_FileName_LE, "TCOM_FileName");
    labelFrom(d->I2V_TotalFiles_LE, "TCOM_TotalFiles");
    executeCancelCaptions(d->I2V_Execute_Btn, d->I2V_Cancel_Btn);
    ravo::vcl::fitTexts(picturesToVideoDialog_);
}

void ToolsController::ToolInformation_InfoSet() {
    TToolInfoDlg* d = statusWindow_;
    if (!d) return;
    d->setWindowTitle(ravo::lang::text("ToolInfoDlg->Caption"));
    loadCaptionsFromLanguageFile(d);
    // The file-type label uses the caption key of the timing dialog's file-type group, so both
    // windows show the same word.
    if (d->TITC_FileType_LE)
        d->TITC_FileType_LE->EditLabel->setText(ravo::lang::text("TC_FileType_RG->Caption"));
    if (d->Tool_Info_PC) {
        // Tabs 0, 1 and 2 take the captions of the three tool menu items, matching the pages that
        // the three tool commands switch to.
        d->Tool_Info_PC->setTabText(0, itemText(menus_.TimingCapture_Tool));
        d->Tool_Info_PC->setTabText(1, itemText(menus_.Vid2Img_Tool));
        d->Tool_Info_PC->setTabText(2, itemText(menus_.Img2Vid_Tool));
    }
    labelFrom(d->TITC_StartTime_LE, "TCOM_StartTime");
    labelFrom(d->TITC_FileNum_LE, "TCOM_FilesNumber");
    labelFrom(d->TITC_IntervalTime_LE, "TCOM_IntervalTime");
    labelFrom(d->TITC_RecTime_LE, "TCOM_RecordTime");
    labelFrom(d->TITC_TotalTime_LE, "TCOM_TotalTime");
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(d->TITC_SavingFolder_Btn),
                               static_cast<QAbstractButton*>(d->TIVI_SavingFolder_Btn),
                               static_cast<QAbstractButton*>(d->TIIV_SavingFolder_Btn)})
        captionFrom(b, "TCOM_OpenSavingPos");
    captionFrom(d->TIVI_SourceFolder_Btn, "TCOM_OpenSourcePos");
    captionFrom(d->TIIV_SourceFolder_Btn, "TCOM_OpenSourcePos");
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(d->TITC_Close_Btn),
                               static_cast<QAbstractButton*>(d->TIVI_Close_Btn),
                               static_cast<QAbstractButton*>(d->TIIV_Close_Btn)})
        captionFrom(b, "TCOM_Close");
    // An empty text leaves the status captions that the language file set.
    const QString status = toolText("TCOM_ProcessionStatus");
    if (!status.isEmpty()) {
        d->TIVI_StatusInfo_ST->setText(status);
        d->TIIV_StatusInfo_ST->setText(status);
    }
    // The timed capture's figures carry unit words: those of the language in use.
    d->TITC_InfoUpdate();
    // fitTexts comes after TITC_InfoUpdate, so it sizes the figures that carry the unit words.
    ravo::vcl::fitTexts(statusWindow_);
}

// ---- Shut-down ----

namespace {
QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}
QString picturesToVideoFile(const PicturesToVideoRun& run) {
    // The video's path is the run's save folder joined with its file name; it is used both in the
    // exit question and in the cut note.
    return joinPath(QString::fromStdString(run.Info.SaveFolder), run.Info.FileName);
}
}  // namespace

QString ToolsController::RunningConversionsText() const {
    QStringList parts;
    const VideoToPicturesRun& v = *videoToPictures_;
    // A run that is already finishing is not named, since it is past the point where ending the
    // program would cut it.
    if (v.Info.Running && !v.Finishing)
        parts << ravo::lang::languageText(
                     "ConversionRunningV2I_MsgBox",
                     "Video to Pictures is running: %1 of %2 pictures are written. It stops when "
                     "the program ends; the pictures written so far are kept.")
                     .arg(v.CurrentFile - v.SkippedPictures.size())
                     .arg(v.Info.TotalFiles);
    const PicturesToVideoRun& p = *picturesToVideo_;
    if (p.Info.Running && !p.Finishing)
        parts << ravo::lang::languageText(
                     "ConversionRunningI2V_MsgBox",
                     "Pictures to Video is running: %1 of %2 pictures are in %3. It stops when "
                     "the program ends; the video keeps the pictures so far.")
                     .arg(p.Info.FramesWritten)
                     .arg(p.JobFiles.size())
                     .arg(nativePath(picturesToVideoFile(p)));
    // Paragraphs are separated by a blank line; with no conversion running, the text is empty.
    return parts.join(QStringLiteral("\n\n"));
}

QString ToolsController::CutConversionsMessage(const std::vector<ConversionNote>& notes) {
    // With no notes there is no message at all, not even the heading line.
    if (notes.empty()) return {};
    QStringList lines;
    for (const ConversionNote& n : notes) {
        if (n.kind == ConversionNote::Kind::PicturesToVideo)
            lines << ravo::lang::languageText("ConversionCutI2V_Line",
                                              "Pictures to Video into %1: %2 of %3 pictures are "
                                              "in the video")
                         .arg(nativePath(n.target))
                         .arg(n.done)
                         .arg(n.total);
        else if (n.done >= 0)
            lines << ravo::lang::languageText("ConversionCutV2I_Line",
                                              "Video to Pictures of %1 into %2: %3 of %4 "
                                              "pictures were written")
                         .arg(nativePath(n.source), nativePath(n.target))
                         .arg(n.done)
                         .arg(n.total);
        else
            lines << ravo::lang::languageText("ConversionCutV2IUnknown_Line",
                                              "Video to Pictures of %1 into %2: it stopped before "
                                              "its %3 pictures were all written")
                         .arg(nativePath(n.source), nativePath(n.target))
                         .arg(n.total);
    }
    return ravo::lang::languageText("ConversionsCut_MsgBox",
                                    "These conversions were cut short when the program ended; "
                                    "what they had written is kept:") +
           QStringLiteral("\n") + lines.join(QStringLiteral("\n"));
}

void ToolsController::StopToolThreads() {
    // A conversion the program's end cuts short is told at the next start, unless the
    // exit question named it already.
    const VideoToPicturesRun& v = *videoToPictures_;
    if (v.Info.Running && !v.Finishing) {
        // When the exit question already named the run, any earlier note of that kind is cleared
        // instead of stored.
        if (cutTold_)
            clearConversionNote(ConversionNote::Kind::VideoToPictures);
        else
            noteConversion({ConversionNote::Kind::VideoToPictures, v.Info.VideoPath,
                            QString::fromStdString(v.Info.SaveFolder),
                            int(v.CurrentFile - v.SkippedPictures.size()), v.Info.TotalFiles});
    }
    const PicturesToVideoRun& p = *picturesToVideo_;
    // A pictures-to-video run is noted only when the exit question did not name it; no earlier
    // note is cleared here.
    if (p.Info.Running && !p.Finishing && !cutTold_)
        noteConversion({ConversionNote::Kind::PicturesToVideo,
                        QString::fromStdString(p.Info.SourceFolder), picturesToVideoFile(p),
                        p.Info.FramesWritten, int(p.JobFiles.size())});
    // The notes above are taken before the ticks stop, so they hold the counts the runs had
    // reached.
    videoToPictures_->StopTicks();
    picturesToVideo_->StopTicks();
    // The pictures-to-video preview plays on its dialog's tick: it stops with the tools.
    if (picturesToVideoDialog_) picturesToVideoDialog_->I2V_ThreadTerminate();
    // The schedule's timer is stopped here too, so no capture tick runs while the program shuts
    // down.
    if (TimingCapture_Timer) TimingCapture_Timer->stop();
}

void ToolsController::CloseToolStatusWindow() {
    // The window is closed through its own CloseInfoForm, not by deleting it.
    if (statusWindow_) statusWindow_->CloseInfoForm();
}
