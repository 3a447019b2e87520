// TMainForm::UpdateActions: the idle-time update of the main window's controls.
//
// The subsystems change the program-wide state values (Globalvar.h); this routine,
// run whenever the UI thread is about to wait, derives the enabled, visible and
// pressed state of the controls from them. It writes a property only when its
// value changes, so a run with nothing new does nothing visible.
#include <optional>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "measure/core/MeasureRecords.h"
#include "stills/StillsSettings.h"
#include "tools/ToolsController.h"

namespace {

void showIf(QWidget* w, bool visible) {
    if (w && w->isHidden() == visible) w->setVisible(visible);
}
void enableIf(QWidget* w, bool enabled) {
    if (w && w->isEnabled() != enabled) w->setEnabled(enabled);
}
void showIf(QAction* a, bool visible) {
    if (a && a->isVisible() != visible) a->setVisible(visible);
}
void enableIf(QAction* a, bool enabled) {
    if (a && a->isEnabled() != enabled) a->setEnabled(enabled);
}
void downIf(TTntToolButton* b, bool down) {
    if (b && b->Down() != down) b->setDown(down);
}
bool isDown(const TTntToolButton* b) {
    return b && b->Down();
}

}  // namespace

void TMainForm::UpdateActions() {
    // 1.
    if (Globals.AppClosing) return;

    const bool empty = !ViewImage_RW || ViewImage_RW->pixmap().isNull();
    const bool modified = StillImageModified();
    const bool normalSize = NNormal_Screen && NNormal_Screen->isChecked();
    const bool vmr9 = VMR9Available;
    const bool connected = Globals.CameraConnected;
    const bool playing = Globals.VideoPlaying;

    // 2. Image viewer window menu (Image_Process, Print_Image, Delete_Image): the
    //    viewer window adds these items.

    // 3. Main buttons.
    showIf(Connect_Btn, Globals.DevicePresent);
    const DrawObjectData& drawing = ravo::measure::sharedRecords().DrawObject;
    showIf(CaptureImage_Btn, (connected || playing) && vmr9 && !drawing.DrawFrameFrozen);
    showIf(RecordVideo_Btn, connected);
    // Record waits while the last clip is still being finished behind the program.
    enableIf(RecordVideo_Btn, !(MainCameraView && MainCameraView->ClipFinishing()));
    if (camera_) Camera().ShowRecordWait();  // and its hint says why, and how far the clip is
    if (normalSize) {
        showIf(SaveImage_Btn, !empty && modified);
        showIf(EditorImage_Btn, !empty);
        showIf(DelViewVideo_Btn, !empty);
        showIf(ImageProcess_Btn, !empty);
        showIf(PrinterImage_Btn, !empty);
        enableIf(SaveFile, !empty);
        enableIf(PrintImage, !empty);
        enableIf(OpenFile, true);
    } else {
        showIf(SaveImage_Btn, false);
        showIf(EditorImage_Btn, false);
        showIf(DelViewVideo_Btn, false);
        showIf(ImageProcess_Btn, false);
        showIf(PrinterImage_Btn, false);
        enableIf(SaveFile, false);
        enableIf(PrintImage, false);
        enableIf(OpenFile, false);
        // The image viewer window's Save_Image (enabled when modified) comes with the viewer.
    }
    showIf(LogoImage_RW, empty);

    // 4. Still-image editor: its tool bars follow the still and the undo ring.
    Editor().UpdateActions();

    // 5. Setting and Tool menus.
    enableIf(VideoFormat, connected);
    enableIf(VideoSource, connected);
    enableIf(MotionCapture_Tool, connected && vmr9);
    enableIf(TimingCapture_Tool, connected && vmr9 && !Globals.TimingCapWorkRunning);
    enableIf(Vid2Img_Tool, !Globals.Vid2ImgRunning);
    enableIf(Img2Vid_Tool, !Globals.Img2VidRunning);
    enableIf(SetMJPGPreview, !connected);
    if (!(connected && vmr9)) Tools().ClearScheduleCaptureFlags();

    // 6. Player end state.
    if (MideaPlay_ToolBar && !MideaPlay_ToolBar->isHidden() && MainCameraView &&
        MainCameraView->GetPlayerEndState()) {
        enableIf(MediaPlay_Btn, true);
        enableIf(MediaPause_Btn, false);
        enableIf(MediaStop_Btn, false);
    }
    // 7. Cross-hair size bars: each usable while its figure is chosen.
    enableIf(CrossTB_CrossSB, isDown(CrossTB_Cross));
    enableIf(CrossTB_AreaSB, isDown(CrossTB_Area));
    enableIf(CrossTB_RectSB, isDown(CrossTB_Rect));
    enableIf(CrossTB_CircleSB, isDown(CrossTB_Circle));
    // 8. Compare bar: a still to take as reference, and the modes once one is assigned.
    enableIf(CompareTB_AssignWindowsImage, ViewImage_RW && !ViewImage_RW->pixmap().isNull());
    for (TTntToolButton* mode : {CompareTB_Compare, CompareTB_LeftRight, CompareTB_RightLeft,
                                 CompareTB_TopBottom, CompareTB_BottomTop})
        enableIf(mode, Globals.CompareReferenceReady);

    // 9, 10. Mode tool bars.
    if (!connected || playing) {
        showIf(ChangeMode_ToolBar, false);
        showIf(Cross_ToolBar, false);
        showIf(Compare_ToolBar, false);
        showIf(VideoCtrl_ToolBar, false);
        showIf(DrawRuler_ToolBar, false);
        // The camera view's lens position bar (dsLensPositionBar) follows with the view.
        if (Globals.DevicePresent && !playing) {
            if (!Globals.QZ32Enabled) {
                Head().SetHeadKind(true, true);
                enableIf(NDevCtrlToolbar, true);
                enableIf(QZ32_DevCtrl_Remote, true);
            }
        } else {
            Head().SetHeadKind(false, false);
            enableIf(NDevCtrlToolbar, false);
            enableIf(QZ32_DevCtrl_Remote, false);
        }
        showIf(QZ32_DevCtrl_ToolBar, NDevCtrlToolbar && NDevCtrlToolbar->isChecked());
        showIf(SceneControl_ToolBar, false);
    } else {
        showIf(ChangeMode_ToolBar, true);
        showIf(SceneMode_ToolBar, false);
        if (!vmr9) {
            // The overlay modes need the renderer's mixer.
            downIf(ChangeModeTB_Cross, false);
            enableIf(ChangeModeTB_Cross, false);
            downIf(ChangeModeTB_Compare, false);
            enableIf(ChangeModeTB_Compare, false);
            downIf(ChangeModeTB_Draw, false);
            enableIf(ChangeModeTB_Draw, false);
            if (!isDown(ChangeModeTB_DeviceCtrl) && !isDown(ChangeModeTB_VideoCtrl) &&
                !isDown(ChangeModeTB_SceneCtrl))
                downIf(ChangeModeTB_VideoCtrl, true);
        }
        // The first mode button down, in the bar's order, decides the bars.
        struct Bars {
            bool compare, cross, video, draw, device, scene;
        };
        const Bars none{false, false, false, false, false, false};
        std::optional<Bars> bars;
        if (isDown(ChangeModeTB_Compare)) {
            bars = none;
            bars->compare = vmr9;
        } else if (isDown(ChangeModeTB_Cross)) {
            bars = none;
            bars->cross = vmr9;
        } else if (isDown(ChangeModeTB_VideoCtrl)) {
            bars = none;
            bars->video = true;
            for (TTntToolButton* flip : {VideoCtrlTB_RightOthers, VideoCtrlTB_RightSelf,
                                         VideoCtrlTB_LeftOthers, VideoCtrlTB_LeftSelf})
                enableIf(flip, vmr9);
        } else if (isDown(ChangeModeTB_Draw)) {
            bars = none;
            bars->draw = vmr9;
            enableIf(DrawRuler_ToolBar, !drawing.ObjectInProgress);
        } else if (isDown(ChangeModeTB_DeviceCtrl)) {
            bars = none;
            bars->device = true;
        } else if (isDown(ChangeModeTB_SceneCtrl)) {
            bars = none;
            bars->scene = vmr9;
        }
        if (bars) {
            showIf(Compare_ToolBar, bars->compare);
            showIf(Cross_ToolBar, bars->cross);
            showIf(VideoCtrl_ToolBar, bars->video);
            showIf(DrawRuler_ToolBar, bars->draw);
            showIf(QZ32_DevCtrl_ToolBar, bars->device);
            showIf(SceneControl_ToolBar, bars->scene);
        }
        // The lens position bar follows QZ32_DevCtrl_ToolBar with the camera view.
        if (MainCameraView && QZ32_DevCtrl_ToolBar)
            showIf(MainCameraView->dsLensPositionBar, !QZ32_DevCtrl_ToolBar->isHidden());
    }

    // 11. Video-control track bars: each enabled while its button is down.
    enableIf(VideoCtrlTB_BrightnessTKB, isDown(VideoCtrlTB_Brightness));
    enableIf(VideoCtrlTB_ContrastTKB, isDown(VideoCtrlTB_Contrast));
    enableIf(VideoCtrlTB_ExposureTKB, isDown(VideoCtrlTB_Exposure));
    // 12. Drawing history.
    const bool overlap = isDown(DrawRulerTB_Overlap) && !drawing.ObjectInProgress;
    enableIf(DrawRulerTB_Undo, overlap && Globals.UndoAvailable);
    enableIf(DrawRulerTB_Redo, overlap && Globals.RedoAvailable);

    // 13. Display size.
    showIf(ReturnMain_Btn, !normalSize);
    showIf(ReturnMain_Panel, !normalSize);
    showIf(FullForm_Panel, !normalSize);

    // 14.
    enableIf(ImageViewer_Tool, !ImageViewerOpen);

    // 15. Player flip buttons.
    if (playing) {
        for (TTntToolButton* flip :
             {MediaRightOthers_Btn, MediaRightSelf_Btn, MediaLeftOthers_Btn, MediaLeftSelf_Btn})
            enableIf(flip, vmr9);
    }

    // 16. Tool status window: InfoStatus_Tool is disabled while the window is shown
    //     (and its buttons follow the tools) once the window exists.
    ToolActions_Update();

    // 17.
    showIf(mmMagniShow, connected && !playing && !Globals.CrossCompareOverlay);
}
