// The camera's seams, answered by the controllers that own the work and by the window
// for its widgets.
#include "app/CameraSeams.h"

#include "app/ControllerRef.h"
#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "devices/HeadController.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasureRecords.h"
#include "measure/core/RulerScale.h"
#include "stills/ImageViewForm.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/core/ImageList.h"
#include "tools/ToolsController.h"

namespace {

using ravo::app::ControllerRef;

// Passes each window call straight to the main form's members and fields. It holds a reference, so
// the form must outlive the adapter.
class WindowSideOfCamera final : public CameraWindowSeams {
public:
    explicit WindowSideOfCamera(TMainForm& form) : f_(form) {}

    QWidget* dialogParent() override { return &f_; }
    void closeWindow() override { f_.close(); }
    void trimProcessMemory() override { f_.TrimProcessMemory(); }
    void setButtonGlyph(TTntBitBtn* button, const char* file) override {
        f_.SetButtonGlyph(button, file);
    }
    bool connectBusy() override { return f_.ConnectBusy; }
    void setConnectBusy(bool busy) override { f_.ConnectBusy = busy; }
    QPoint modeBarPlace() override { return f_.ModeBarPlace; }
    QPoint devCtrlBarPlace() override { return f_.DevCtrlBarPlace; }
    // Re-runs the resolution handler only while that menu choice is checked; otherwise it does
    // nothing.
    void followCaptureSizeIfChosen() override {
        if (f_.NBy_Resolution->isChecked()) f_.NBy_ResolutionClick();
    }
    // Shows the temporary capture in the viewer window only when the display is not in normal size
    // and the viewer exists.
    void showCaptureOutsideNormalSize() override {
        if (f_.NNormal_Screen && !f_.NNormal_Screen->isChecked() && ImageViewForm)
            ImageViewForm->ShowViewImage(TempImagePath, 1);
    }
    void saveSettings() override { f_.SysInfoUserSet(); }

private:
    TMainForm& f_;
};

// Reaches the stills controller through ControllerRef, which reads the form's owner at each call.
// The controller therefore only has to exist by the first call, not when the adapter is built.
class StillSideOfCamera final : public CameraStillSeams {
public:
    explicit StillSideOfCamera(ControllerRef<StillsController> stills) : stills_(stills) {}

    bool saveStill() override { return stills_->Save_ImageFile(); }
    bool mayReplaceStillByCapture() override {
        return stills_->MayReplaceStill(ravo::stills::StillDocument::Replacement::Capture);
    }
    bool stillEditedForCapture() override {
        return stills_->StillModified(ravo::stills::StillDocument::Replacement::Capture);
    }
    bool saveCaptureAside(ravo::Image24 picture, const QImage& shown, const ravo::EncodedJpeg* jpeg,
                          const ravo::ReducedPicture* thumbnailBase) override {
        // The picture is moved on to the controller, so the caller's copy is given up.
        return stills_->SaveCaptureAside(std::move(picture), shown, jpeg, thumbnailBase);
    }
    bool saveStill(ravo::Image24 picture, const ravo::EncodedJpeg* jpeg,
                   const ravo::ReducedPicture* thumbnailBase) override {
        return stills_->Save_ImageFile(std::move(picture), jpeg, thumbnailBase);
    }
    bool saveShownStill(const ravo::EncodedJpeg* jpeg,
                        const ravo::ReducedPicture* thumbnailBase) override {
        return stills_->SaveShownStill(jpeg, thumbnailBase);
    }
    // Marks the shown still as an unsaved capture, with no file behind it.
    void stillInNoFile() override { stills_->Still.showsUnsavedCapture(); }

private:
    ControllerRef<StillsController> stills_;
};

// Uses both the form (page control) and the stills controller; it is made with the same stills
// owner as StillSideOfCamera.
class ListsSideOfCamera final : public CameraListSeams {
public:
    ListsSideOfCamera(TMainForm& form, ControllerRef<StillsController> stills)
        : f_(form), stills_(stills) {}

    // Calls the tab's popup handler with 1 before the delete-all, in that order.
    void deleteAllOfListTab(int tab) override {
        stills_->ListImageContextPopup(tab, 1);
        stills_->DeleteAllFile1Click();
    }
    QString photoNumber(int kind) override { return stills_->GetPhotoNumber(kind); }
    void markVideoSaved(const QString& path) override {
        stills_->MarkSaved(CaptureAvi, path.toStdString());
    }
    // Switches the page control to the tab before listing it.
    void showList(int tab) override {
        f_.PageControl1->setCurrentIndex(tab);
        stills_->FileList(tab);
    }
    // Unlike showList, this never switches tabs. A list that is not current is left alone, and it
    // is rebuilt when shown.
    void refreshList(int tab) override {
        if (f_.PageControl1->currentIndex() == tab) stills_->FileList(tab);
    }

private:
    TMainForm& f_;
    ControllerRef<StillsController> stills_;
};

class EditorSideOfCamera final : public CameraEditorSeams {
public:
    explicit EditorSideOfCamera(ControllerRef<StillEditor> editor) : editor_(editor) {}

    void restartUndoRing() override { editor_->RestartUndoRing(); }
    void resetFilterButtons() override { editor_->ImaProToolBtn_Reset(); }

private:
    ControllerRef<StillEditor> editor_;
};

class ToolsSideOfCamera final : public CameraToolsSeams {
public:
    explicit ToolsSideOfCamera(ControllerRef<ToolsController> tools) : tools_(tools) {}

    bool tellTimedCaptureFailure() override { return tools_->TellTimedCaptureFailure(); }

private:
    ControllerRef<ToolsController> tools_;
};

// Works on the ruler tool buttons of the form and the measuring controller. Each button is
// null-checked before use.
class MeasureSideOfCamera final : public CameraMeasureSeams {
public:
    MeasureSideOfCamera(TMainForm& form, ControllerRef<MeasureController> measure)
        : f_(form), measure_(measure) {}

    bool saveStillWithScale() override { return measure_->Save_ImageFileWithScale(); }
    bool saveStillWithScaleAside() override { return measure_->Save_ImageFileWithScale(false); }
    void measureCameraConnected() override { measure_->DrawRuler_CameraConnected(); }
    void measureCameraDisconnected() override { measure_->DrawRuler_CameraDisconnected(); }
    void reloadScalesAfterIdentify() override {
        // Reloads scales only when the ruler dialog exists and is not in a calibration reconnect;
        // the ruler redraw follows the reload.
        if (SetRulerDlg && !SetRulerDlg->CalibrationReconnect) {
            SetRulerDlg->LoadScaleFile();
            measure_->DrawRuler_RefreshScale();
        }
    }
    void drawModeReapply() override { measure_->ChangeModeTB_DrawClick(); }
    void endOverlap() override {
        // The button is unchecked before its click handler runs, so the handler sees the new
        // state.
        if (f_.DrawRulerTB_Overlap && f_.DrawRulerTB_Overlap->isChecked()) {
            f_.DrawRulerTB_Overlap->setChecked(false);
            measure_->DrawRulerTB_OverlapClick();
        }
    }
    // Only one branch runs. A locked frame is released first, else a loaded image, and live video
    // is resumed only when neither is checked.
    void releaseFrameForFormatChange() override {
        if (f_.DrawRulerTB_LockFrame && f_.DrawRulerTB_LockFrame->isChecked()) {
            f_.DrawRulerTB_LockFrame->setChecked(false);
            measure_->DrawRulerTB_LockFrameClick();
        } else if (f_.DrawRulerTB_LoadImage && f_.DrawRulerTB_LoadImage->isChecked()) {
            f_.DrawRulerTB_LoadImage->setChecked(false);
            measure_->DrawRulerTB_LoadImageClick();
        } else {
            measure_->DrawRuler_ResumeLive();
        }
    }
    void leaveDrawMode(int nextIndex) override {
        // Indices 0 and 1 clear the drawn frame first. Then each of the two buttons still checked
        // is unchecked and live is resumed, so with both checked, live resumes twice.
        if (nextIndex == 0 || nextIndex == 1) measure_->DrawRulerTB_ClearFrameClick();
        for (TTntToolButton* b : {f_.DrawRulerTB_LockFrame, f_.DrawRulerTB_LoadImage})
            if (b && b->isChecked()) {
                b->setChecked(false);
                measure_->DrawRuler_ResumeLive();
            }
    }
    void disableFigureDrawing() override { measure_->DisableFigureDrawing(); }

private:
    TMainForm& f_;
    ControllerRef<MeasureController> measure_;
};

// Holds no state and reads the global ruler scale and calibration window. calibrating() is true
// only when the mode flag is set and the window exists.
class CalibrationSideOfCamera final : public CameraCalibrationSeams {
public:
    bool calibrating() override { return CurrentRulerScale.CalibrationMode && CalibrateWindow; }
    QString calibrationDevicePath() override {
        return CalibrateWindow->CalibrationCameraView->DevicePath;
    }
    void closeCalibrationIfStillCalibrating() override {
        if (CurrentRulerScale.CalibrationMode) CalibrateWindow->CloseWindow();
    }
};

class HeadSideOfCamera final : public CameraHeadSeams {
public:
    explicit HeadSideOfCamera(ControllerRef<HeadController> head) : head_(head) {}

    void stopHeadPoll() override {
        // The poll timer is stopped only if it has been created.
        if (head_->QZ32_Timer_DevCtrlTB) head_->QZ32_Timer_DevCtrlTB->stop();
    }
    void headRemoteClick() override { head_->QZ32_DevCtrl_RemoteClick(); }
    void headResetInterface() override { head_->QZ32_DevCtrl_ResetInterface(); }
    void headIdentifyQZ31() override { head_->QZ31_DevCtrl_Identify(); }
    void headAfterConnect() override { head_->QZ32_DevCtrl_AfterConnect(); }
    void headHandBack() override { head_->QZ32_DevCtrl_HandBack(); }
    void setHeadKind(bool qz32, bool qz33) override { head_->SetHeadKind(qz32, qz33); }

private:
    ControllerRef<HeadController> head_;
};

}  // namespace

namespace ravo::app {
// Builds all eight adapters. Controller adapters get a ControllerRef over the form's owner
// members, so they can be made before those controllers. The form must outlive the returned
// object.
std::unique_ptr<CameraSeamAdapters> makeCameraSeams(TMainForm& form) {
    auto seams = std::make_unique<CameraSeamAdapters>();
    seams->window = std::make_unique<WindowSideOfCamera>(form);
    seams->still = std::make_unique<StillSideOfCamera>(ControllerRef(form.stills_));
    seams->lists = std::make_unique<ListsSideOfCamera>(form, ControllerRef(form.stills_));
    seams->editor = std::make_unique<EditorSideOfCamera>(ControllerRef(form.editor_));
    seams->tools = std::make_unique<ToolsSideOfCamera>(ControllerRef(form.tools_));
    seams->measure = std::make_unique<MeasureSideOfCamera>(form, ControllerRef(form.measure_));
    seams->calibration = std::make_unique<CalibrationSideOfCamera>();
    seams->head = std::make_unique<HeadSideOfCamera>(ControllerRef(form.head_));
    return seams;
}
}  // namespace ravo::app
