/*
 * Adapts the main window and its camera, stills and editor controllers to the measuring's seam
 * interfaces, so the measuring code calls narrow virtual methods instead of reaching into the
 * window. makeMeasureSeams builds one adapter per seam and hands them back in a
 * MeasureSeamAdapters. Every adapter keeps a reference to the form, so the form has to outlive
 * them. Most methods forward a single call, and the window-facing ones first check that an
 * optional widget exists. The still and lists adapters each hold their own reference to the same
 * stills controller.
 */
#include "app/MeasureSeams.h"

#include "app/ControllerRef.h"
#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "stills/ImageViewForm.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"

namespace {

using ravo::app::ControllerRef;

// The window-facing seam covers the log, fonts, the dialog parent, the display size and the draw
// ruler bar.
class WindowSideOfMeasure final : public MeasureWindowSeams {
public:
    explicit WindowSideOfMeasure(TMainForm& form) : f_(form) {}

    QWidget* dialogParent() override { return &f_; }
    QFont windowFont() override { return f_.font(); }
    std::uint8_t fontCharset() override { return f_.FontCharset; }
    void appendLog(const QString& line) override { f_.AppendLog(line); }
    // With no log memo the call does nothing.
    void clearLog() override {
        if (f_.Memo2) f_.Memo2->clear();
    }
    void trimProcessMemory() override { f_.TrimProcessMemory(); }
    void showMagnificationCaption(const QString& caption) override {
        if (f_.mmMagniShow) f_.mmMagniShow->setText(caption);
    }
    // Flips between the two display sizes by triggering the menu actions, so their own handlers do
    // the resize. When 4:3 full screen is checked, Normal Screen is triggered; otherwise 4:3 full
    // screen is. Without the 4:3 action nothing happens.
    void toggleDisplaySize() override {
        if (f_.NFull_Screen_4_3 && f_.NFull_Screen_4_3->isChecked()) {
            if (f_.NNormal_Screen) f_.NNormal_Screen->trigger();
        } else if (f_.NFull_Screen_4_3) {
            f_.NFull_Screen_4_3->trigger();
        }
    }
    void showDrawRulerBar(bool on) override {
        if (on) {
            // The draw mode excludes the other modes of the bar.
            for (TTntToolButton* other :
                 {f_.ChangeModeTB_Compare, f_.ChangeModeTB_Cross, f_.ChangeModeTB_VideoCtrl,
                  f_.ChangeModeTB_SceneCtrl, f_.ChangeModeTB_DeviceCtrl})
                if (other && other->isChecked()) other->setChecked(false);
            // Only the draw ruler bar stays visible in the mode bar's place. It is moved there and
            // raised so it sits above any bar that shares that spot.
            for (TToolBar* bar : {f_.Compare_ToolBar, f_.Cross_ToolBar, f_.VideoCtrl_ToolBar,
                                  f_.SceneControl_ToolBar, f_.QZ32_DevCtrl_ToolBar})
                if (bar) bar->hide();
            f_.DrawRuler_ToolBar->move(f_.ModeBarPlace);
            f_.DrawRuler_ToolBar->show();
            f_.DrawRuler_ToolBar->raise();
        } else {
            f_.DrawRuler_ToolBar->hide();
        }
    }

private:
    TMainForm& f_;
};

class CameraSideOfMeasure final : public MeasureCameraSeams {
public:
    CameraSideOfMeasure(TMainForm& form, ControllerRef<CameraController> camera)
        : f_(form), camera_(camera) {}

    void changeModeReset(int nextIndex) override { camera_->ChangeModeTB_ChangeReset(nextIndex); }
    int changeModeIndex() override { return camera_->ChangeModeIndex; }
    // The index is narrowed to uint8_t, so a value outside 0..255 wraps; for example, 256 stores
    // 0.
    void setChangeModeIndex(int index) override {
        camera_->ChangeModeIndex = static_cast<std::uint8_t>(index);
    }
    // This is a static call and does not go through the camera controller held here.
    void ClearCrossCompareOverlay() override { CameraController::ClearCrossCompareOverlay(); }
    void captureImageCom() override { camera_->CaptureImageCom(); }
    bool searchDevicesFor(TVideoCameraDS& view) override { return camera_->SearchDevicesFor(view); }
    bool connectView(TVideoCameraDS& view) override { return camera_->ConnectView(view); }
    void calibrationViewClosed() override { camera_->ViewClosed(); }
    // The window's call: it hands the camera the program's start options.
    void initialGuid() override { f_.InitialGuid(); }
    // Reads the device path of the main camera view, not of the view passed to connectView.
    QString cameraDevicePath() override { return f_.MainCameraView->DevicePath; }
    void connectClick() override { camera_->Connect_BtnClick(); }

private:
    TMainForm& f_;
    ControllerRef<CameraController> camera_;
};

// The lens position bar is the window's: it is placed among the window's widgets.
class HeadSideOfMeasure final : public MeasureHeadSeams {
public:
    explicit HeadSideOfMeasure(TMainForm& form) : f_(form) {}

    void lensBarAvoid(const std::vector<QRect>& texts) override { f_.LensBarAvoid(texts); }
    // Places the bar at the window's stored LensBarTop.
    void placeLensPositionBar() override { f_.PlaceLensPositionBar(f_.LensBarTop); }

private:
    TMainForm& f_;
};

class StillSideOfMeasure final : public MeasureStillSeams {
public:
    StillSideOfMeasure(TMainForm& form, ControllerRef<StillsController> stills)
        : f_(form), stills_(stills) {}

    bool mayReplaceStill() override { return stills_->MayReplaceStill(); }
    bool saveStill(const QImage& picture) override { return stills_->Save_ImageFile(picture); }
    bool saveStillAside(const QImage& picture) override { return stills_->SaveStillPart(picture); }
    // Shows the picture letterboxed in Panel1: its size is scaled to fit the panel's contents
    // rectangle while keeping the aspect ratio, then centred. For a 640x480 picture in an 800x500
    // room at 0,0, the fit is 666x500 and the view goes to x 67, y 0.
    void showInStillView(const QImage& picture) override {
        TImage* view = f_.ViewImage_RW;
        view->setPixmap(QPixmap::fromImage(picture));
        view->setScaledContents(true);
        const QRect room = f_.Panel1->contentsRect();
        QSize fit = picture.size();
        fit.scale(room.size(), Qt::KeepAspectRatio);
        view->setGeometry(room.x() + (room.width() - fit.width()) / 2,
                          room.y() + (room.height() - fit.height()) / 2, fit.width(), fit.height());
        view->show();
    }
    bool openJpgFile(const QString& path) override { return stills_->OpenJpgFileCom(path); }
    bool openBmpFile(const QString& path) override { return stills_->OpenBmpFileCom(path); }
    void showTempImageInViewer() override {
        // Does nothing while no image view window exists.
        if (ImageViewForm) ImageViewForm->ShowViewImage(TempImagePath, 0);
    }

private:
    TMainForm& f_;
    ControllerRef<StillsController> stills_;
};

class EditorSideOfMeasure final : public MeasureStillEditorSeam {
public:
    explicit EditorSideOfMeasure(ControllerRef<StillEditor> editor) : editor_(editor) {}

    void stillReplaced() override {
        // As after a load: no filter or tool button left down, no result pending.
        editor_->ImaProToolBtn_Reset();
        editor_->RestartUndoRing();
    }

private:
    ControllerRef<StillEditor> editor_;
};

class ListsSideOfMeasure final : public MeasureListsSeams {
public:
    ListsSideOfMeasure(TMainForm& form, ControllerRef<StillsController> stills)
        : f_(form), stills_(stills) {}

    void showListTab(int tab) override {
        // Without the page control the tab stays as it is.
        if (f_.PageControl1) f_.PageControl1->setCurrentIndex(tab);
    }
    QString currentListPath() override { return stills_->CurrentListPath(); }
    void picturesDeleted(const QStringList& paths) override { stills_->PicturesDeleted(paths); }

private:
    TMainForm& f_;
    ControllerRef<StillsController> stills_;
};

}  // namespace

namespace ravo::app {
// Each call makes a fresh set of adapters, and the caller owns them through the returned pointer.
std::unique_ptr<MeasureSeamAdapters> makeMeasureSeams(TMainForm& form) {
    auto seams = std::make_unique<MeasureSeamAdapters>();
    seams->window = std::make_unique<WindowSideOfMeasure>(form);
    seams->camera = std::make_unique<CameraSideOfMeasure>(form, ControllerRef(form.camera_));
    seams->head = std::make_unique<HeadSideOfMeasure>(form);
    seams->still = std::make_unique<StillSideOfMeasure>(form, ControllerRef(form.stills_));
    seams->editor = std::make_unique<EditorSideOfMeasure>(ControllerRef(form.editor_));
    seams->lists = std::make_unique<ListsSideOfMeasure>(form, ControllerRef(form.stills_));
    return seams;
}
}  // namespace ravo::app
