// The main window's capture-tool commands: the Tools-menu entries, the timed-capture
// start/stop and its one-second timer, the tools' caption loaders, their part of the
// idle update, and their share of the shut-down.
#include <QComboBox>

#include "app/MainForm.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolWidgets.h"
#include "tools/Vid2ImgDlg.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;

namespace {
// Calls setEnabled only when the state actually changes, so the idle update costs nothing while
// states hold; a null widget is skipped.
template <class W>
void enableIf(W* w, bool on) {
    if (w && w->isEnabled() != on) w->setEnabled(on);
}
// A missing menu item gives an empty caption instead of a null dereference.
QString itemText(TTntMenuItem* item) {
    return item ? item->text() : QString();
}
}  // namespace

// Guarded by the timer pointer, so a second call neither creates another timer nor connects the
// menu actions again, which would run every handler twice per trigger.
void TMainForm::WireToolHandlers() {
    if (!TimingCapture_Timer) {
        TimingCapture_Timer = new QTimer(this);
        TimingCapture_Timer->setObjectName(QStringLiteral("TimingCapture_Timer"));
        // One tick per second drives the timed capture's countdown.
        TimingCapture_Timer->setInterval(1000);
        connect(TimingCapture_Timer, &QTimer::timeout, this,
                [this] { TimingCapture_TimerTimer(); });
        connect(TimingCapture_Tool, &QAction::triggered, this,
                [this] { TimingCapture_ToolClick(); });
        connect(Vid2Img_Tool, &QAction::triggered, this, [this] { Vid2Img_ToolClick(); });
        connect(Img2Vid_Tool, &QAction::triggered, this, [this] { Img2Vid_ToolClick(); });
        connect(InfoStatus_Tool, &QAction::triggered, this, [this] { InfoStatus_ToolClick(); });
    }
}

// Runs the timed-capture dialog modally; a cancelled dialog changes nothing.
void TMainForm::TimingCapture_ToolClick() {
    if (!TimingCapDlg) return;
    const int result = TimingCapDlg->exec();
    if (result != QDialog::Accepted) return;
    // Without a camera, both records' Running flags are cleared, so the call below always takes
    // the stop path.
    if (!Globals.CameraConnected) {
        TimingCapWork.Running = 0;
        TimingCapSettings.Running = 0;
    }
    // The info window opens only for a running capture, but its timed-capture tab is selected
    // either way.
    if (TimingCapWork.Running && ToolInfoDlg) ToolInfoDlg->ShowInfoForm();
    if (ToolInfoDlg) ToolInfoDlg->Tool_Info_PC->setCurrentWidget(ToolInfoDlg->TITC_Info_TS);
    TimingCaptureCom(TimingCapWork.Running != 0);
}

// After an accepted dialog, the info window opens on this tool's tab; a cancel leaves it as it
// was.
void TMainForm::Vid2Img_ToolClick() {
    if (!Vid2ImgDlg) return;
    if (Vid2ImgDlg->exec() != QDialog::Accepted) return;
    if (ToolInfoDlg) {
        ToolInfoDlg->ShowInfoForm();
        ToolInfoDlg->Tool_Info_PC->setCurrentWidget(ToolInfoDlg->TIVI_Info_TS);
    }
}

void TMainForm::Img2Vid_ToolClick() {
    if (!Img2VidDlg) return;
    if (Img2VidDlg->exec() != QDialog::Accepted) return;
    if (ToolInfoDlg) {
        ToolInfoDlg->ShowInfoForm();
        ToolInfoDlg->Tool_Info_PC->setCurrentWidget(ToolInfoDlg->TIIV_Info_TS);
    }
}

void TMainForm::InfoStatus_ToolClick() {
    if (ToolInfoDlg) ToolInfoDlg->ShowInfoForm();
}

// Starting arms the one-second timer and raises the video flag for FileType 2, the still flag
// otherwise; stopping also clears the countdown, resets the dialog and ends a recording that is
// still going.
void TMainForm::TimingCaptureCom(bool start) {
    Globals.TimingCapWorkRunning = start;
    if (start) {
        if (TimingCapture_Timer) TimingCapture_Timer->start();
        if (TimingCapWork.FileType == 2)
            Globals.TimingCapVideoRunning = true;
        else
            Globals.TimingCapStillRunning = true;
    } else {
        if (TimingCapture_Timer) TimingCapture_Timer->stop();
        TC_LoadCountdown(0);
        if (TimingCapDlg) TimingCapDlg->TC_ResetState();
        if (TimingCapWork.FileType == 2) {
            Globals.TimingCapVideoRunning = false;
            if (Globals.VideoRecording) StopRecordVideo();
        } else {
            Globals.TimingCapStillRunning = false;
        }
        Globals.TimingCapWorkRunning = false;
        if (ToolInfoDlg && ToolInfoDlg->InfoShown) ToolInfoDlg->TITC_InfoUpdate();
    }
    // The page follows the file type, clamped to the three pages: a FileType of 5 shows page 2, -1
    // shows page 0.
    const int tab = std::clamp(TimingCapWork.FileType, 0, 2);
    if (PageControl1) PageControl1->setCurrentIndex(tab);
    FileList(tab);
    // Cleared on both start and stop.
    TimingCapSettings.EnableGuard = false;
}

// Each second the dialog's tick returns what to capture now: 2 records video, 0 or 1 takes a
// snapshot after switching to that page, and any other value (such as -1) captures nothing this
// tick.
void TMainForm::TimingCapture_TimerTimer() {
    if (Globals.CameraConnected && TimingCapDlg) {
        const int k = TimingCapDlg->TC_TimerTick();
        if (k >= 0 && k <= 2) {
            if (PageControl1) PageControl1->setCurrentIndex(k);
            if (k == 2)
                RecordVideoCom();
            else
                SnapShotCom(false);
        }
    }
    if (ToolInfoDlg && ToolInfoDlg->InfoShown) ToolInfoDlg->TITC_InfoUpdate();
    // A camera lost mid-run clears Running, and the check below then stops the whole timed
    // capture.
    if (!Globals.CameraConnected) {
        TimingCapWork.Running = 0;
        TimingCapSettings.Running = 0;
    }
    if (TimingCapWork.Running == 0) TimingCaptureCom(false);
}

// The Info-status menu entry is enabled only while the info window is hidden; its buttons are
// updated only while it is shown.
void TMainForm::ToolActions_Update() {
    const bool shown = ToolInfoDlg && ToolInfoDlg->InfoShown;
    enableIf(InfoStatus_Tool, !shown);
    if (shown) {
        enableIf(ToolInfoDlg->TITC_Enable_Btn, Globals.CameraConnected);
        enableIf(ToolInfoDlg->TIVI_EnDis_Btn, Globals.Vid2ImgRunning);
        enableIf(ToolInfoDlg->TIIV_EnDis_Btn, Globals.Img2VidRunning);
    }
}

// ---- Caption loaders: component captions from the language file, then the shared
//      tool texts on the unit boxes, radio items and buttons. ----

void TMainForm::TimingCapture_InfoSet() {
    TTimingCapDlg* d = TimingCapDlg;
    if (!d) return;
    // The window title reuses the Tools-menu entry's text, so menu and dialog stay in step with
    // the language file.
    d->setWindowTitle(itemText(TimingCapture_Tool));
    loadCaptionsFromLanguageFile(d);
    if (VideoCompress && d->TC_Compression_Btn)
        d->TC_Compression_Btn->setText(VideoCompress->text());
    const QStringList units{toolText("TCOM_SS"), toolText("TCOM_MM"), toolText("TCOM_HH")};
    // All three unit boxes get the same three texts in the same order, so an index means the same
    // unit in each.
    for (QComboBox* box : {static_cast<QComboBox*>(d->TC_StartTimeUnit_CB),
                           static_cast<QComboBox*>(d->TC_IntervalTimeUnit_CB),
                           static_cast<QComboBox*>(d->TC_RecordTimeUnit_CB)})
        if (box) refillCombo(box, units);
    // The quality radio group is relabelled only when both it and the quality menu entry exist.
    if (d->TC_JPG_Quility_RG.box && JPG_Quality) {
        d->TC_JPG_Quility_RG.box->setTitle(JPG_Quality->text());
        d->TC_JPG_Quility_RG.setItems({itemText(NHeight_Q), itemText(NMiddle_Q), itemText(NLow_Q)});
    }
}

void TMainForm::Video2ImageDlg_InfoSet() {
    TVid2ImgDlg* d = Vid2ImgDlg;
    if (!d) return;
    d->setWindowTitle(itemText(Vid2Img_Tool));
    loadCaptionsFromLanguageFile(d);
    if (d->V2I_IntervalTimeUnit_CB)
        refillCombo(d->V2I_IntervalTimeUnit_CB,
                    {toolText("TCOM_Frame"), toolText("TCOM_SS"), toolText("TCOM_MM")});
    if (d->V2I_JPG_Quility_RG.box && JPG_Quality) {
        d->V2I_JPG_Quility_RG.box->setTitle(JPG_Quality->text());
        d->V2I_JPG_Quility_RG.setItems(
            {itemText(NHeight_Q), itemText(NMiddle_Q), itemText(NLow_Q)});
    }
}

void TMainForm::Image2VideoDlg_InfoSet() {
    TImg2VidDlg* d = Img2VidDlg;
    if (!d) return;
    d->setWindowTitle(itemText(Img2Vid_Tool));
    loadCaptionsFromLanguageFile(d);
}

void TMainForm::ToolInformation_InfoSet() {
    TToolInfoDlg* d = ToolInfoDlg;
    if (!d) return;
    loadCaptionsFromLanguageFile(d);
    // Tabs 0, 1 and 2 take the names of the timed-capture, video-to-pictures and pictures-to-video
    // menu entries.
    if (d->Tool_Info_PC) {
        d->Tool_Info_PC->setTabText(0, itemText(TimingCapture_Tool));
        d->Tool_Info_PC->setTabText(1, itemText(Vid2Img_Tool));
        d->Tool_Info_PC->setTabText(2, itemText(Img2Vid_Tool));
    }
    d->UpdateFuncStatus();
}

// ---- Shut-down ----

void TMainForm::StopToolThreads() {
    if (Vid2ImgDlg) Vid2ImgDlg->V2I_ThreadTerminate();
    if (Img2VidDlg) Img2VidDlg->I2V_ThreadTerminate();
    if (TimingCapture_Timer) TimingCapture_Timer->stop();
}

void TMainForm::CloseToolStatusWindow() {
    if (ToolInfoDlg) ToolInfoDlg->CloseInfoForm();
}
