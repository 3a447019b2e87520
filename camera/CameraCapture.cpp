// The camera's capture commands: snapshots into the still view, the still button, AVI
// recording, the Setting menu's video items, and the camera view's notices of a lost
// picture and of a recording that ended by itself.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <utility>

#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/avi/ClipNotes.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/Compressors.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/system/WorkingSet.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/ImageList.h"
#include "stills/core/PictureLoader.h"
#include "tools/ToolWidgets.h"
#include "tools/core/TimingSchedule.h"

using ravo::lang::hintText;
using ravo::lang::messageText;

namespace {
// Shows a picture in the still view: stretched and fitted into its panel, aspect kept.
// picture is in the pixmap's format (RGB32) already.
void showStill(TPanel* panel, TImage* view, QImage picture) {
    QSize fit = picture.size();
    view->setPixmap(QPixmap::fromImage(std::move(picture)));
    view->setScaledContents(true);
    const QRect room = panel->contentsRect();
    fit.scale(room.size(), Qt::KeepAspectRatio);
    view->setGeometry(room.x() + (room.width() - fit.width()) / 2,
                      room.y() + (room.height() - fit.height()) / 2, fit.width(), fit.height());
    view->show();
}
}  // namespace

void CameraController::WireCameraSignals() {
    // The picture stopped for good (camera unplugged, streaming error): disconnect, so
    // the window never shows "connected" without a picture.
    connect(ui.MainCameraView, &TVideoCameraDS::videoLost, this, [this](const QString& message) {
        ravo::log::append("Video Lost: " + message.toStdString());
        if (Globals.CameraConnected && !seams_.window.connectBusy()) {
            WMDeviceChange();  // a camera that left the list is handled as unplugged
            if (Globals.CameraConnected) Connect_BtnClick();
        }
    });
    // A recording that ended by itself (write error, camera lost) leaves recording mode.
    connect(ui.MainCameraView, &TVideoCameraDS::recordingEnded, this,
            [this](quint64 clip, bool ok, const QString& path, const QString& error) {
                // The clip's writer and encoder are gone: their heap goes back.
                giveMemoryBackWhenQuiet();
                const bool diskFull = ui.MainCameraView->FilterGraph->lastError() ==
                                      ravo::media::MediaError::DiskFull;
                if (Globals.VideoRecording && clip == RecordingClipNumber) {
                    // The recording running now ended by itself.
                    StopRecordVideo();
                } else {
                    // A clip an earlier stop left being finished is complete: its thumbnail
                    // is made again, and the recording running now (if any) goes on.
                    seams_.lists.refreshList(CaptureAvi);
                }
                if (!ok && !Globals.AppClosing) {
                    ravo::log::append("Record Error: " + error.toStdString());
                    if (!seams_.tools.tellTimedCaptureFailure()) return;
                    // A recording that ran and then failed (the disk filled up, the
                    // compressor failed or could not catch up) keeps what it recorded as a
                    // finished clip, and the message names it; a clip that never got a
                    // frame is not kept at all.
                    const bool kept = QFileInfo::exists(path);
                    const QString text =
                        !diskFull && kept
                            ? ravo::lang::languageText(
                                  "RecordStopped_MsgBox",
                                  "The recording stopped because of an error. What was "
                                  "recorded until then is kept in:") +
                                  QStringLiteral("\n") + path + QStringLiteral("\n") + error
                        : !diskFull
                            ? messageText("CannotRecordVideo_MsgBox") + QStringLiteral("\n") + error
                        : kept ? ravo::lang::languageText(
                                     "RecordDiskFull_MsgBox",
                                     "The recording stopped because the disk is full. What "
                                     "was recorded until then is kept in:") +
                                     QStringLiteral("\n") + path
                               : ravo::lang::languageText("RecordDiskFullEmpty_MsgBox",
                                                          "The recording could not be made because "
                                                          "the disk is full. No file was kept:") +
                                     QStringLiteral("\n") + path;
                    TMessageBoxDlg::ShowMessageDlg(text, messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                                   MsgIconError);
                }
            });
}

// ---- Snapshots ----

void CameraController::CaptureImage_BtnClick() {
    // An edited still is offered for saving first; Esc, or a save that wrote nothing,
    // keeps it and takes no still.
    if (!seams_.still.mayReplaceStillByCapture()) return;
    SnapShotCom(false);
}

void CameraController::StillButtonCapture() {
    if (!seams_.still.mayReplaceStillByCapture()) return;
    if (GrabStillButtonFrame()) SnapShotCom(true);
}

void CameraController::SnapShotCom(bool alreadyGrabbed) {
    // A timed still never waits on a question: over a still with the user's edits it is
    // written to its file all the same, without taking the still's place, so the edits
    // stay on screen until the user saves or lets them go.
    const bool aside =
        !alreadyGrabbed && Globals.TimingCapStillRunning && seams_.still.stillEditedForCapture();
    if (aside) {
        QImage shown;
        if (!GrabCameraFrame(false, shown)) {
            TMessageBoxDlg::ShowMessageDlg(messageText("CannotSnapShot_MsgBox"),
                                           messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                           MsgIconError);
            return;
        }
        ravo::Image24 still = std::exchange(GrabbedStill, {});
        ravo::EncodedJpeg jpeg = std::exchange(GrabbedStillJpeg, {});
        const ravo::ReducedPicture thumbnail = std::exchange(GrabbedStillThumbnail, {});
        if (ravo::tools::TimingCapWork.SaveScale)
            seams_.measure.saveStillWithScaleAside();
        else
            seams_.still.saveCaptureAside(std::move(still), shown, &jpeg, &thumbnail);
        giveMemoryBackWhenQuiet();
        return;
    }
    if (!alreadyGrabbed && !GrabCameraStill(false)) {
        TMessageBoxDlg::ShowMessageDlg(messageText("CannotSnapShot_MsgBox"),
                                       messageText("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        return;
    }
    CaptureImageCom();
}

bool CameraController::GrabStillButtonFrame() {
    return GrabCameraStill(true);
}

bool CameraController::GrabCameraFrame(bool stillButton, QImage& shown) {
    ravo::Image24 still;
    // A still saved automatically as JPEG, as it is, is encoded while its frame is
    // decoded: the file is on disk sooner.
    // (A timed still is of its schedule's type, whatever tab the list shows.)
    const int timedType = ravo::tools::timedStillType();
    const int stillTab = timedType >= 0 ? timedType : Globals.ActiveListTab;
    const bool savedAsJpegAsItIs = (Globals.AutoSaveEnabled || Globals.TimingCapStillRunning) &&
                                   !ravo::tools::TimingCapWork.SaveScale && stillTab != 0;
    GrabbedStillJpeg = {};
    GrabbedStillThumbnail = {};
    shown = QImage();
    // The grab also makes, from the same rows, the still reduced for the list's
    // thumbnail.
    const ravo::media::VideoFormat format = ui.MainCameraView->FilterGraph->format();
    GrabbedStillThumbnail.factor = ravo::stills::thumbnailReduction(
        format.width, format.height, ravo::stills::kThumbnailWidth, ravo::stills::kThumbnailHeight);
    TVideoCameraDS* view = ui.MainCameraView;
    bool grabbed = false;
    if (stillButton)
        // The frame of the button's press, as the camera gave it.
        grabbed = savedAsJpegAsItIs
                      ? view->GetStillButtonImage(still, Globals.JpegQuality, GrabbedStillJpeg,
                                                  &shown, &GrabbedStillThumbnail)
                      : view->GetStillButtonImage(still);
    else
        grabbed = savedAsJpegAsItIs
                      ? view->VideoSnapShot(still, SnapShotSource, Globals.JpegQuality,
                                            GrabbedStillJpeg, &shown, &GrabbedStillThumbnail)
                      : view->VideoSnapShot(still, SnapShotSource);
    if (!grabbed || (still.empty() && shown.isNull())) return false;
    GrabbedStill = std::move(still);
    return true;
}

bool CameraController::GrabCameraStill(bool stillButton) {
    QImage shown;
    if (!GrabCameraFrame(stillButton, shown)) return false;
    // A camera frame saved as it is comes as the pixmap's picture alone: no 24-bit
    // copy is made unless a filter or another write asks for one.
    GrabbedStillShown = GrabbedStill.empty();
    showStill(ui.Panel1, ui.ViewImage_RW,
              shown.isNull() ? ravo::stills::ui::toPixmapImage(GrabbedStill) : std::move(shown));
    return true;
}

void CameraController::CaptureImageCom() {
    const bool automatic = Globals.AutoSaveEnabled || Globals.TimingCapStillRunning;
    // The frame just grabbed is the still's picture; written from it, not read back.
    ravo::Image24 grabbed = std::move(GrabbedStill);
    GrabbedStill = ravo::Image24();
    ravo::EncodedJpeg grabbedJpeg = std::move(GrabbedStillJpeg);
    GrabbedStillJpeg = {};
    const ravo::ReducedPicture grabbedThumbnail = std::move(GrabbedStillThumbnail);
    GrabbedStillThumbnail = {};
    const bool grabbedShown = std::exchange(GrabbedStillShown, false);
    // A written still shows its file and has restarted the undo ring from itself already.
    bool saved = false;
    if (automatic) {
        // "Save Scale" of the timed-capture schedule holds for auto-save too: the still is
        // then written with the ruler and the figures burnt in and the scale in its name.
        if (ravo::tools::TimingCapWork.SaveScale)
            saved = seams_.measure.saveStillWithScale();
        else if (grabbedShown && !grabbedJpeg.bytes.empty())
            saved = seams_.still.saveShownStill(&grabbedJpeg, &grabbedThumbnail);
        else if (grabbed.empty())
            saved = seams_.still.saveStill();
        else
            saved = seams_.still.saveStill(std::move(grabbed), &grabbedJpeg, &grabbedThumbnail);
    }
    // A written still shows the file it was written to, so Delete removes that file. A
    // still not written (no automatic save, or one that failed) is in no file and counts
    // as modified: the Save button offers it and Open asks before it is replaced.
    if (!saved) {
        ravo::log::append("Still not in a file: the capture was not saved");
        seams_.editor.restartUndoRing();
        seams_.still.stillInNoFile();
    }
    seams_.editor.resetFilterButtons();
    // Outside the Normal display size the still view is not on screen: the image viewer
    // window shows the capture.
    seams_.window.showCaptureOutsideNormalSize();
    giveMemoryBackWhenQuiet();
}

void CameraController::giveMemoryBackWhenQuiet() {
    if (!memoryBack_) {
        memoryBack_ = new QTimer(this);
        memoryBack_->setSingleShot(true);
        memoryBack_->setInterval(1000);
        connect(memoryBack_, &QTimer::timeout, this, [this] {
            ui.MainCameraView->DropSpareShownBuffers();
            ravo::sys::trimWorkingSet();
        });
    }
    memoryBack_->start();
}

// ---- Recording ----

void CameraController::RecordVideoCom() {
    if (Globals.VideoRecording) {
        StopRecordVideo();
        seams_.window.trimProcessMemory();
    } else if (ClipFinishing()) {
        // Record waits for the last clip: the user hears why nothing starts.
        TMessageBoxDlg::ShowMessageDlg(RecordWaitText(), messageText("AttentionTitle_MsgBox"),
                                       MsgBoxOK, MsgIconInformation);
    } else {
        StartRecordVideo();
    }
}

namespace {
std::function<void(const QString&)>& clipNameWatcher() {
    static std::function<void(const QString&)> watcher;
    return watcher;
}
}  // namespace

void CameraController::setClipNameWatcher(std::function<void(const QString&)> watcher) {
    clipNameWatcher() = std::move(watcher);
}

bool CameraController::RecordingOrStarting() const {
    return Globals.VideoRecording || recordStarting_;
}

QString CameraController::RecordingClip() const {
    return Globals.VideoRecording ? SaveDialog1FileName : QString();
}

bool CameraController::StartRecordVideo(bool scheduled) {
    // One start at a time: a timer's start while the user's dialog is open waits its turn.
    if (RecordingOrStarting()) return false;
    recordStarting_ = true;
    struct Started {
        bool& flag;
        ~Started() { flag = false; }
    } started{recordStarting_};
    // A timed clip records into the folder its schedule chose, whatever folder the list
    // shows by now (a conversion or the user may have moved it elsewhere). The user's own
    // clip goes where the user says, also while a schedule runs.
    const std::string scheduleFolder =
        scheduled ? ravo::tools::scheduleSaveFolder(CaptureAvi) : std::string();
    const QString folder = scheduleFolder.empty() ? ravo::stills::ui::listFolder(CaptureAvi)
                                                  : QString::fromStdString(scheduleFolder);
    // A timed clip that cannot be made is told once per run; later ones go to the log.
    auto tellFailure = [&](const QString& text) {
        if (scheduled && !seams_.tools.tellTimedCaptureFailure()) return;
        TMessageBoxDlg::ShowMessageDlg(text, messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                       MsgIconError);
    };
    const QString number = seams_.lists.photoNumber(1);
    const QString name = QStringLiteral("Avi_") + number;
    const std::uint64_t connection = ui.MainCameraView->ConnectionNumber();
    const bool wasConnected = ui.MainCameraView->StillConnected(connection);
    const bool automatic = Globals.AutoSaveEnabled || scheduled;
    QString path;
    bool replace = false;
    bool recording = false;
    if (automatic) {
        // An automatic name never replaces a file that is there already: the counter
        // moves on to the first free name, also past a name another program (a second
        // instance recording at the same moment) takes between the look and the start.
        QDir().mkpath(folder);
        const std::int32_t issued = DefData.AviNumber;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::optional<QString> free = ravo::stills::ui::takeFreeVideoName(folder);
            if (number.isEmpty() || !free) {
                ravo::log::append("Record Error: no free clip name in " + folder.toStdString());
                tellFailure(messageText("CannotRecordVideo_MsgBox"));
                return false;
            }
            path = *free;
            if (const auto& watcher = clipNameWatcher()) watcher(path);
            recording = ui.MainCameraView->StillConnected(connection) &&
                        ui.MainCameraView->VideoCaptureAvi(path, false, false);
            // A failed start leaves no file: one there now was made by someone else.
            if (recording || !ravo::stills::pathExists(path.toStdString())) break;
            ravo::log::append("Record: " + path.toStdString() + " was taken meanwhile");
            ravo::stills::ui::skipVideoNumber();
        }
        if (DefData.AviNumber != issued) seams_.window.saveSettings();
    } else if (ravo::sys::Job::anyRunning()) {
        // No save dialog opens over a job's progress window: the user hears why nothing is
        // recorded once the job has ended, and presses Record again.
        ravo::log::append("Record refused while " + ravo::sys::Job::runningTitle().toStdString() +
                          " runs");
        tellFailure(messageText("CannotRecordVideo_MsgBox") + QStringLiteral("\n") +
                    ravo::lang::languageText("WaitForJob_MsgBox", "Wait until %1 has ended.")
                        .arg(ravo::sys::Job::runningTitle()));
        return false;
    } else {
        ravo::stills::ui::FileDialogRequest dialog;
        dialog.save = true;
        dialog.folder = folder;
        dialog.fileName = name;
        dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
        dialog.filterIndex = 1;
        dialog.defaultSuffix = QStringLiteral("avi");
        path = ravo::stills::ui::askFileName(seams_.window.dialogParent(), dialog);
        if (path.isEmpty()) return false;  // cancelled
        // The save dialog asked before it let a file that is there be chosen.
        replace = QFileInfo::exists(path);
        // A clip that a recording or a conversion (here or in another copy of the program)
        // is writing is theirs until it is finished: it is not recorded over.
        if (replace && ravo::avi::clipBeingWritten(path)) {
            ravo::log::append("Record refused, clip being written: " + path.toStdString());
            tellFailure(messageText("CannotRecordVideo_MsgBox") + QStringLiteral("\n") +
                        ravo::lang::languageText(
                            "ClipBeingWritten_MsgBox",
                            "This clip is being written (recorded, or made from pictures, by "
                            "this program or another copy of it) and is not replaced. Choose "
                            "another name, or wait until it is finished:") +
                        QStringLiteral("\n") + QDir::toNativeSeparators(path));
            return false;
        }
        recording = ui.MainCameraView->StillConnected(connection) &&
                    ui.MainCameraView->VideoCaptureAvi(path, replace, true);
    }
    // The camera may have gone while a dialog was open: nothing is recorded then.
    const bool cameraGone = wasConnected && !ui.MainCameraView->StillConnected(connection);
    if (cameraGone || !recording) {
        const QString why =
            cameraGone ? TVideoCameraDS::CameraGoneText() : ui.MainCameraView->RecordFailureText;
        tellFailure(messageText("CannotRecordVideo_MsgBox") +
                    (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        return false;
    }
    SaveDialog1FileName = path;
    RecordingClipNumber = ui.MainCameraView->RecordingNumber();
    seams_.lists.markVideoSaved(path);
    seams_.lists.showList(CaptureAvi);
    Globals.VideoRecording = true;
    seams_.window.setButtonGlyph(ui.RecordVideo_Btn, "stopvideo.bmp");
    ui.RecordVideo_Btn->setToolTip(hintText("RecordStopVideo_Btn"));
    return true;
}

bool CameraController::ClipFinishing() const {
    return ui.MainCameraView->ClipFinishing();
}

QString CameraController::RecordWaitText() const {
    std::uint64_t encoded = 0, recorded = 0;
    if (!ui.MainCameraView || !ui.MainCameraView->ClipFinishingFrames(encoded, recorded))
        return {};
    return ravo::lang::languageText("ClipStillFinishing_MsgBox",
                                    "The last clip is still being finished.") +
           QLatin1Char('\n') +
           ravo::lang::languageText("RecordWaitsForClip_Hint",
                                    "Record waits until it is complete: %1 of %2 frames are "
                                    "in the clip.")
               .arg(encoded)
               .arg(recorded);
}

void CameraController::ShowRecordWait() {
    if (!ui.RecordVideo_Btn) return;
    const QString wait = RecordWaitText();
    if (!wait.isEmpty()) {
        if (ui.RecordVideo_Btn->toolTip() != wait) ui.RecordVideo_Btn->setToolTip(wait);
        RecordWaitShown = true;
    } else if (RecordWaitShown) {
        RecordWaitShown = false;
        ui.RecordVideo_Btn->setToolTip(
            hintText(Globals.VideoRecording ? "RecordStopVideo_Btn" : "RecordVideo_Btn"));
    }
}

void CameraController::StopRecordVideo() {
    ui.MainCameraView->VideoCaptureAviStop();
    RecordingClipNumber = 0;
    seams_.window.setButtonGlyph(ui.RecordVideo_Btn, "videorecord.bmp");
    ui.RecordVideo_Btn->setToolTip(hintText("RecordVideo_Btn"));
    Globals.VideoRecording = false;
    if (!SaveDialog1FileName.isEmpty()) seams_.lists.markVideoSaved(SaveDialog1FileName);
    seams_.lists.showList(CaptureAvi);
}

// ---- Setting menu: video items ----

void CameraController::VideoFormatClick() {
    ui.MainCameraView->SetHandle(seams_.window.dialogParent());
    // A locked or loaded frame is released first: the format change restarts the live picture.
    seams_.measure.releaseFrameForFormatChange();
    // A recording cannot run on across the restart of the graph: once a new format is
    // chosen, the recording is finished (finalised, the button back to Record) and the
    // user is told where the clip is, before the graph restarts.
    const bool ok = ui.MainCameraView->VideoFormatDlg([this] {
        if (!Globals.VideoRecording) return;
        const QString clip = SaveDialog1FileName;
        StopRecordVideo();  // the graph's close lets a clip behind it finish off this thread
        TMessageBoxDlg::ShowMessageDlg(ravo::tools::ui::toolMessage("RecordFinishedByFormat_MsgBox")
                                           .arg(QDir::toNativeSeparators(clip)),
                                       messageText("AttentionTitle_MsgBox"), MsgBoxOK,
                                       MsgIconInformation);
    });
    if (CaptureSizeChanged) seams_.window.followCaptureSizeIfChosen();
    if (!ok && Globals.CameraConnected && !ui.MainCameraView->Connected) {
        // Neither the new nor the previous format runs any more: disconnect cleanly.
        Connect_BtnClick();
    }
    CaptureSizeChanged = false;
    if (!ui.MainCameraView->GetPreviewDefalutState(1)) ui.SetMJPGPreview->setChecked(false);
}

void CameraController::VideoSourceClick() {
    ui.MainCameraView->SetHandle(seams_.window.dialogParent());
    ui.MainCameraView->VideoSourceDlg();
}

void CameraController::VideoCompressClick() {
    if (!CompressorFilterDlg) return;
    if (CompressorFilterDlg->run() == QDialog::Accepted) {
        ui.MainCameraView->SetCompressorIndex(SelectedCompressorIndex);
        warmCompressorCheck();
    }
}

void CameraController::warmCompressorCheck() {
    TVideoCameraDS* view = ui.MainCameraView;
    if (!view || !view->Connected || view->CompressorIndex <= 0 || compressorCheck_) return;
    const auto all = ravo::media::allCompressors();
    if (view->CompressorIndex > int(all.size())) return;
    const QString element = all[view->CompressorIndex - 1].element;
    const ravo::media::VideoFormat format = view->FilterGraph->format();
    const ravo::media::EncoderSettings settings = ravo::media::encoderSettings(element);
    // The try's verdict is remembered for the run; the recording's own try then passes at once.
    compressorCheck_ = QThread::create([element, format, settings] {
        (void)ravo::media::checkEncoder(element, format.width, format.height, settings);
    });
    connect(compressorCheck_, &QThread::finished, this, [this] {
        compressorCheck_->wait();
        delete compressorCheck_;
        compressorCheck_ = nullptr;
    });
    compressorCheck_->start(QThread::LowPriority);
}

void CameraController::SetMJPGPreviewChecked(bool checked) {
    ui.MainCameraView->SetPreviewDefalutState(1, checked);
    ravo::settings::SettingsOwner::setMJPG_2M(checked);
}

void CameraController::SetMJPGPreviewClick() {
    ui.SetMJPGPreview->setChecked(!ui.SetMJPGPreview->isChecked());
    ui.MainCameraView->SetPreviewDefalutState(1, ui.SetMJPGPreview->isChecked());
    ravo::settings::SettingsOwner::setMJPG_2M(ui.SetMJPGPreview->isChecked());
}
