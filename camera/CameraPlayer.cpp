// The camera's player commands: the play button, the common open of a video file
// (also used by the File menu, the AVI thumbnails and the list's Open item), leaving
// the player, and the media tool bar MideaPlay_ToolBar under the picture.
//
// States: closed (bar hidden) -> running (Play disabled) <-> paused (Pause disabled)
// and stopped (Pause and Stop disabled, cued at the start, frame 30 shown). The end of
// the file stops, or with the repeat setting starts again from the beginning.
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"

using ravo::lang::hintText;
using ravo::lang::messageText;

void CameraController::PlayVideo_BtnClick() {
    if (Globals.VideoPlaying) {
        ExitMediaPlayer();
        seams_.window.trimProcessMemory();
        return;
    }
    ravo::stills::ui::FileDialogRequest dialog;
    dialog.folder = ravo::stills::ui::listFolder(CaptureAvi);
    dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
    dialog.filterIndex = 1;
    dialog.defaultSuffix = QStringLiteral("avi");
    const QString path = ravo::stills::ui::askFileName(seams_.window.dialogParent(), dialog);
    if (path.isEmpty()) return;  // cancelled
    PlayerVideoCom(path);
    seams_.lists.showList(CaptureAvi);
}

void CameraController::PlayerVideoCom(const QString& path) {
    if (Globals.CameraConnected) Connect_BtnClick();  // disconnects
    if (Globals.VideoRecording) RecordVideoCom();
    if (Globals.VideoPlaying) ui.MainCameraView->ClosePlayer();

    if (!ui.MainCameraView->OpenPlayer(path)) {
        // A player that was open is gone: leave player mode, so the bar and the play
        // button never stand for a file that is not there.
        if (Globals.VideoPlaying) ExitMediaPlayer();
        TMessageBoxDlg::ShowMessageDlg(messageText("CannotPlayVideo_MsgBox"),
                                       messageText("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        return;
    }
    ui.LogoPanel->hide();
    ui.MainCameraView->show();
    ui.MideaPlay_ToolBar->move(seams_.window.modeBarPlace());
    ui.MideaPlay_ToolBar->show();
    ui.MideaPlay_ToolBar->raise();
    seams_.window.setButtonGlyph(ui.PlayVideo_Btn, "stopplay.bmp");
    ui.PlayVideo_Btn->setToolTip(hintText("StopPlayVideo_Btn"));
    ui.MediaPlay_Btn->setEnabled(false);
    ui.MediaPause_Btn->setEnabled(true);
    ui.MediaStop_Btn->setEnabled(true);
    // The pressed flip button is the flip the picture is shown with.
    TTntToolButton* byMode[] = {ui.MediaLeftOthers_Btn, ui.MediaLeftSelf_Btn, ui.MediaRightSelf_Btn,
                                ui.MediaRightOthers_Btn};
    const int mode = ui.MainCameraView->FlipMode;
    (mode >= 0 && mode <= 3 ? byMode[mode] : ui.MediaRightOthers_Btn)->setChecked(true);
    Globals.VideoPlaying = true;
}

void CameraController::ExitMediaPlayer() {
    if (ui.MideaPlay_ToolBar->isHidden()) return;
    Globals.VideoPlaying = false;
    seams_.window.setButtonGlyph(ui.PlayVideo_Btn, "playvideo.bmp");
    ui.PlayVideo_Btn->setToolTip(hintText("PlayVideo_Btn"));
    ui.MideaPlay_ToolBar->hide();
    ui.MediaRewind_Btn->setChecked(false);
    if (!ui.MainCameraView->ClosePlayer()) {
        ui.LogoPanel->show();
        ui.LogoPanel->raise();
    }
}

void CameraController::MediaPlay_BtnClick() {
    if (ui.MediaPlay_Btn->isEnabled()) ui.MainCameraView->VideoPlay();
}

void CameraController::MediaPause_BtnClick() {
    if (ui.MediaPause_Btn->isEnabled()) ui.MainCameraView->VideoPause();
}

void CameraController::MediaStop_BtnClick() {
    if (ui.MediaStop_Btn->isEnabled()) ui.MainCameraView->VideoStop();
}

void CameraController::MediaRewind_BtnClick() {
    ui.MainCameraView->ReVideoPlay();
}

void CameraController::MediaFlipClick(int mode) {
    ui.MainCameraView->SetFlipMode(mode);
    ui.MainCameraView->RefreshPlayerStill();
}

// The view's player commands keep the media bar in step.
void CameraController::PlayerButtonsChanged(bool play, bool pause, bool stop) {
    ui.MediaPlay_Btn->setEnabled(play);
    ui.MediaPause_Btn->setEnabled(pause);
    ui.MediaStop_Btn->setEnabled(stop);
}

void CameraController::PlayerRepeatReleased() {
    ui.MediaRewind_Btn->setChecked(false);
}
