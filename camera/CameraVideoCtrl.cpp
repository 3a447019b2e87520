// Video control and device control of the mode bar: the video-control tool bar's
// brightness, contrast and exposure buttons and bars, and the flips of the live
// picture. Each connect sets the three bars up again from the camera.
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"

std::int32_t VideoCtrlFlipMode = 3;

void CameraController::ChangeModeTB_VideoCtrlClick() {
    const bool on = ui.ChangeModeTB_VideoCtrl->isChecked();
    ChangeModeTB_ChangeReset(2);
    ChangeModeIndex = 2;
    if (on) {
        // One mode bar at a time.
        for (TTntToolButton* other :
             {ui.ChangeModeTB_Compare, ui.ChangeModeTB_Cross, ui.ChangeModeTB_Draw,
              ui.ChangeModeTB_SceneCtrl, ui.ChangeModeTB_DeviceCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        for (TToolBar* bar : {ui.Compare_ToolBar, ui.Cross_ToolBar, ui.DrawRuler_ToolBar,
                              ui.SceneControl_ToolBar, ui.QZ32_DevCtrl_ToolBar})
            if (bar) bar->hide();
        if (ui.MainCameraView) ui.MainCameraView->DrawModeOn = false;
        ui.VideoCtrl_ToolBar->move(seams_.window.modeBarPlace());
        ui.VideoCtrl_ToolBar->show();
        ui.VideoCtrl_ToolBar->raise();
    } else {
        ui.VideoCtrl_ToolBar->hide();
    }
}

void CameraController::ChangeModeTB_DeviceCtrlClick() {
    const bool on = ui.ChangeModeTB_DeviceCtrl->isChecked();
    ChangeModeTB_ChangeReset(5);
    ChangeModeIndex = 5;
    if (on) {
        for (TTntToolButton* other :
             {ui.ChangeModeTB_Compare, ui.ChangeModeTB_Cross, ui.ChangeModeTB_VideoCtrl,
              ui.ChangeModeTB_Draw, ui.ChangeModeTB_SceneCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        for (TToolBar* bar : {ui.Compare_ToolBar, ui.Cross_ToolBar, ui.VideoCtrl_ToolBar,
                              ui.DrawRuler_ToolBar, ui.SceneControl_ToolBar})
            if (bar) bar->hide();
        if (ui.MainCameraView) ui.MainCameraView->DrawModeOn = false;
        ui.QZ32_DevCtrl_ToolBar->move(seams_.window.devCtrlBarPlace());
        ui.QZ32_DevCtrl_ToolBar->show();
        ui.QZ32_DevCtrl_ToolBar->raise();
    } else {
        ui.QZ32_DevCtrl_ToolBar->hide();
    }
    Globals.CrossCompareOverlay = false;
}

void CameraController::VideoCtrlTB_InitButtons() {
    TVideoCameraDS* view = ui.MainCameraView;
    ui.VideoCtrlTB_Brightness->setEnabled(
        view->VideoProcAmp_tbCom(ui.VideoCtrlTB_BrightnessTKB, 0, 0));
    ui.VideoCtrlTB_Contrast->setEnabled(view->VideoProcAmp_tbCom(ui.VideoCtrlTB_ContrastTKB, 1, 0));
    ui.VideoCtrlTB_Exposure->setEnabled(
        view->CameraControl_tbCom(ui.VideoCtrlTB_ExposureTKB, 4, 0));
    // The pressed flip button tells the flip the live picture has (the player may have
    // changed it).
    TTntToolButton* byMode[] = {ui.VideoCtrlTB_LeftSelf, ui.VideoCtrlTB_LeftOthers,
                                ui.VideoCtrlTB_RightSelf, ui.VideoCtrlTB_RightOthers};
    if (view->FlipMode >= 0 && view->FlipMode <= 3) byMode[view->FlipMode]->setChecked(true);
}

void CameraController::VideoCtrlTB_FlipClick(int mode) {
    ui.MainCameraView->SetFlipMode(mode);
    VideoCtrlFlipMode = mode;
}

void CameraController::VideoCtrlTB_BrightnessClick() {
    // Released: the camera's default again. Pressed: the bar becomes usable.
    if (!ui.VideoCtrlTB_Brightness->isChecked())
        ui.MainCameraView->VideoProcAmp_tbCom(ui.VideoCtrlTB_BrightnessTKB, 0, 0);
}

void CameraController::VideoCtrlTB_ContrastClick() {
    if (!ui.VideoCtrlTB_Contrast->isChecked())
        ui.MainCameraView->VideoProcAmp_tbCom(ui.VideoCtrlTB_ContrastTKB, 1, 0);
}

void CameraController::VideoCtrlTB_ExposureClick() {
    if (ui.VideoCtrlTB_Exposure->isChecked()) {
        // Manual at the exposure the camera has now.
        ui.MainCameraView->CameraControl_Auto(4, 2);
    } else {
        // Bar and camera back to the default, in automatic mode.
        ui.MainCameraView->CameraControl_tbCom(ui.VideoCtrlTB_ExposureTKB, 4, 2);
        ui.MainCameraView->CameraControl_Auto(4, 1);
    }
}

void CameraController::VideoCtrlTB_BrightnessTKBChange() {
    ui.MainCameraView->VideoProcAmp_tbCom(ui.VideoCtrlTB_BrightnessTKB, 0, 1);
}

void CameraController::VideoCtrlTB_ContrastTKBChange() {
    ui.MainCameraView->VideoProcAmp_tbCom(ui.VideoCtrlTB_ContrastTKB, 1, 1);
}

void CameraController::VideoCtrlTB_ExposureTKBChange() {
    ui.MainCameraView->CameraControl_tbCom(ui.VideoCtrlTB_ExposureTKB, 4, 1);
}
