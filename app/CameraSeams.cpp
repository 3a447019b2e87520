// The window's side of the camera's seams: each call runs the window's published name
// for it (or, for a value another subsystem owns, writes it until that owner publishes
// the call).
#include "app/CameraSeams.h"

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasureRecords.h"
#include "measure/core/RulerScale.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsController.h"
#include "stills/core/ImageList.h"

namespace {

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
    void followCaptureSizeIfChosen() override {
        if (f_.NBy_Resolution->isChecked()) f_.NBy_ResolutionClick();
    }
    void showCaptureOutsideNormalSize() override {
        if (f_.NNormal_Screen && !f_.NNormal_Screen->isChecked() && ImageViewForm)
            ImageViewForm->ShowViewImage(TempImagePath, 1);
    }
    void saveSettings() override { f_.SysInfoUserSet(); }

private:
    TMainForm& f_;
};

class StillSideOfCamera final : public CameraStillSeams {
public:
    explicit StillSideOfCamera(TMainForm& form) : f_(form) {}

    bool saveStill() override { return f_.Save_ImageFile(); }
    bool mayReplaceStillByCapture() override {
        return f_.Stills().MayReplaceStill(ravo::stills::StillDocument::Replacement::Capture);
    }
    bool stillEditedForCapture() override {
        return f_.Stills().StillModified(ravo::stills::StillDocument::Replacement::Capture);
    }
    bool saveCaptureAside(ravo::Image24 picture, const QImage& shown, const ravo::EncodedJpeg* jpeg,
                          const ravo::ReducedPicture* thumbnailBase) override {
        return f_.Stills().SaveCaptureAside(std::move(picture), shown, jpeg, thumbnailBase);
    }
    bool saveStill(ravo::Image24 picture, const ravo::EncodedJpeg* jpeg,
                   const ravo::ReducedPicture* thumbnailBase) override {
        return f_.Save_ImageFile(std::move(picture), jpeg, thumbnailBase);
    }
    bool saveShownStill(const ravo::EncodedJpeg* jpeg,
                        const ravo::ReducedPicture* thumbnailBase) override {
        return f_.Stills().SaveShownStill(jpeg, thumbnailBase);
    }
    void stillInNoFile() override { f_.Stills().Still.showsUnsavedCapture(); }

private:
    TMainForm& f_;
};

class ListsSideOfCamera final : public CameraListSeams {
public:
    explicit ListsSideOfCamera(TMainForm& form) : f_(form) {}

    void deleteAllOfListTab(int tab) override {
        f_.ListImageContextPopup(tab, 1);
        f_.DeleteAllFile1Click();
    }
    QString photoNumber(int kind) override { return f_.GetPhotoNumber(kind); }
    void markVideoSaved(const QString& path) override {
        f_.Stills().MarkSaved(CaptureAvi, path.toStdString());
    }
    void showList(int tab) override {
        f_.PageControl1->setCurrentIndex(tab);
        f_.FileList(tab);
    }
    void refreshList(int tab) override {
        if (f_.PageControl1->currentIndex() == tab) f_.FileList(tab);
    }

private:
    TMainForm& f_;
};

class EditorSideOfCamera final : public CameraEditorSeams {
public:
    explicit EditorSideOfCamera(TMainForm& form) : f_(form) {}

    void restartUndoRing() override { f_.RestartUndoRing(); }
    void resetFilterButtons() override { f_.ImaProToolBtn_Reset(); }

private:
    TMainForm& f_;
};

class ToolsSideOfCamera final : public CameraToolsSeams {
public:
    explicit ToolsSideOfCamera(TMainForm& form) : f_(form) {}

    bool tellTimedCaptureFailure() override { return f_.TellTimedCaptureFailure(); }

private:
    TMainForm& f_;
};

class MeasureSideOfCamera final : public CameraMeasureSeams {
public:
    explicit MeasureSideOfCamera(TMainForm& form) : f_(form) {}

    bool saveStillWithScale() override { return f_.Save_ImageFileWithScale(); }
    bool saveStillWithScaleAside() override { return f_.Measure().Save_ImageFileWithScale(false); }
    void measureCameraConnected() override { f_.DrawRuler_CameraConnected(); }
    void measureCameraDisconnected() override { f_.DrawRuler_CameraDisconnected(); }
    void reloadScalesAfterIdentify() override {
        if (SetRulerDlg && !SetRulerDlg->CalibrationReconnect) {
            SetRulerDlg->LoadScaleFile();
            f_.DrawRuler_RefreshScale();
        }
    }
    void drawModeReapply() override { f_.ChangeModeTB_DrawClick(); }
    void endOverlap() override {
        if (f_.DrawRulerTB_Overlap && f_.DrawRulerTB_Overlap->isChecked()) {
            f_.DrawRulerTB_Overlap->setChecked(false);
            f_.DrawRulerTB_OverlapClick();
        }
    }
    void releaseFrameForFormatChange() override {
        if (f_.DrawRulerTB_LockFrame && f_.DrawRulerTB_LockFrame->isChecked()) {
            f_.DrawRulerTB_LockFrame->setChecked(false);
            f_.DrawRulerTB_LockFrameClick();
        } else if (f_.DrawRulerTB_LoadImage && f_.DrawRulerTB_LoadImage->isChecked()) {
            f_.DrawRulerTB_LoadImage->setChecked(false);
            f_.DrawRulerTB_LoadImageClick();
        } else {
            f_.DrawRuler_ResumeLive();
        }
    }
    void leaveDrawMode(int nextIndex) override {
        if (nextIndex == 0 || nextIndex == 1) f_.DrawRulerTB_ClearFrameClick();
        for (TTntToolButton* b : {f_.DrawRulerTB_LockFrame, f_.DrawRulerTB_LoadImage})
            if (b && b->isChecked()) {
                b->setChecked(false);
                f_.DrawRuler_ResumeLive();
            }
    }
    void disableFigureDrawing() override {
        ravo::measure::sharedRecords().DrawObject.DrawDisabled = true;
    }

private:
    TMainForm& f_;
};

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
    explicit HeadSideOfCamera(TMainForm& form) : f_(form) {}

    void stopHeadPoll() override {
        if (f_.Head().QZ32_Timer_DevCtrlTB) f_.Head().QZ32_Timer_DevCtrlTB->stop();
    }
    void headRemoteClick() override { f_.QZ32_DevCtrl_RemoteClick(); }
    void headResetInterface() override { f_.QZ32_DevCtrl_ResetInterface(); }
    void headIdentifyQZ31() override { f_.QZ31_DevCtrl_Identify(); }
    void headAfterConnect() override { f_.QZ32_DevCtrl_AfterConnect(); }
    void headHandBack() override { f_.QZ32_DevCtrl_HandBack(); }
    void setHeadKind(bool qz32, bool qz33) override { f_.Head().SetHeadKind(qz32, qz33); }

private:
    TMainForm& f_;
};

}  // namespace

namespace ravo::app {
std::unique_ptr<CameraSeamAdapters> makeCameraSeams(TMainForm& form) {
    auto seams = std::make_unique<CameraSeamAdapters>();
    seams->window = std::make_unique<WindowSideOfCamera>(form);
    seams->still = std::make_unique<StillSideOfCamera>(form);
    seams->lists = std::make_unique<ListsSideOfCamera>(form);
    seams->editor = std::make_unique<EditorSideOfCamera>(form);
    seams->tools = std::make_unique<ToolsSideOfCamera>(form);
    seams->measure = std::make_unique<MeasureSideOfCamera>(form);
    seams->calibration = std::make_unique<CalibrationSideOfCamera>();
    seams->head = std::make_unique<HeadSideOfCamera>(form);
    return seams;
}
}  // namespace ravo::app
