// The measuring of the main camera view: the draw-ruler bar's tools and history, freezing
// the view on a frame or a picture file, saving or copying the picture with the figures
// burnt in, the ruler scale applied to the view, and the measuring layers' part in connect
// and disconnect.
#include "measure/MeasureController.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>

#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "measure/CalibrateWindow.h"
#include "measure/CameraMeasure.h"
#include "measure/DrawRulerIcons.h"
#include "measure/QtCanvas.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "measure/core/MeasureRecords.h"
#include "measure/core/MonitorSize.h"
#include "measure/core/RulerScale.h"
#include "platform/monitors/MonitorEdid.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/Components.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"

using ravo::Image24;
using ravo::measure::ui::colourIcon;
using ravo::measure::ui::toolIcon;

MeasureController::MeasureController(const MeasureSeams& seams) : seams_(seams) {}

MeasureController::~MeasureController() {
    // The engine belongs to its parent object and may outlive the controller: it no longer
    // calls back.
    if (engineGuard_) {
        engineGuard_->onStateChanged = nullptr;
        engineGuard_->onRulerTexts = nullptr;
        engineGuard_->onStoreMagnificationCaption = nullptr;
        engineGuard_->onMagnificationCaption = nullptr;
        engineGuard_->onDisplaySizeToggle = nullptr;
    }
}

void MeasureController::Attach(TVideoCameraDS* cameraView, QObject* parent) {
    w_.cameraView = cameraView;
    MainMeasure = new TCameraMeasure(cameraView, parent);
    engineGuard_ = MainMeasure;
    MainMeasure->onStateChanged = [this] { DrawRuler_UpdateButtons(); };
    // The head's lens position bar keeps clear of what the ruler writes on the picture.
    MainMeasure->onRulerTexts = [this](const std::vector<QRect>& texts) {
        seams_.head.lensBarAvoid(texts);
    };
    MainMeasure->onStoreMagnificationCaption = [this](const std::string& caption) {
        StoreMagnificationCaption(caption);
    };
    MainMeasure->onMagnificationCaption = [this](const QString& caption) {
        seams_.window.showMagnificationCaption(caption);
    };
    MainMeasure->onDisplaySizeToggle = [this] { seams_.window.toggleDisplaySize(); };
}

void MeasureController::StartRulerScale() {
    CurrentRulerScale = RulerScaleControl{};
    ravo::ruler::EnumMonitorDevices(CurrentRulerScale, ravo::monitors::connectedMonitorEdids());
}

void MeasureController::SetWidgets(const MeasureWidgets& widgets) {
    TVideoCameraDS* view = w_.cameraView;
    w_ = widgets;
    w_.cameraView = view;
}

void MeasureController::StoreMagnificationCaption(const std::string& caption) {
    Globals.MagnificationCaption = caption;
}

// ---- Mode bar ----

void MeasureController::ChangeModeTB_DrawClick() {
    const bool on = w_.modeDraw->isChecked();
    seams_.camera.changeModeReset(3);
    // The chosen drawing tool takes effect again (it also lifts the drawing block the
    // overlay modes set); coming from the cross-hair or compare overlay, the ruler is laid
    // over the picture again.
    if (w_.cameraView->DrawStyle != 0) {
        DrawRuler_ApplyDrawStyle();
        const int mode = seams_.camera.changeModeIndex();
        if ((mode == 0 || mode == 1) && MainMeasure) MainMeasure->redrawRulerLayer();
    } else {
        w_.cameraView->setCursor(Qt::ArrowCursor);
    }
    seams_.camera.setChangeModeIndex(3);
    seams_.camera.ClearCrossCompareOverlay();
    // The draw mode excludes the other modes of the bar.
    seams_.window.showDrawRulerBar(on);
    w_.cameraView->DrawModeOn = on;
}

// ---- Freezing ----

void MeasureController::DrawRuler_ResumeLive() {
    if (!MainMeasure) return;
    auto& records = MainMeasure->engine().records();
    records.DrawObjectBackup.RulerHidden = false;
    MainMeasure->FilterGraph_Play();
    MainMeasure->engine().SetFrameFrozen(false);
}

void MeasureController::DrawRulerTB_LockFrameClick() {
    if (!MainMeasure) return;
    if (w_.loadImage->isChecked()) {
        w_.loadImage->setChecked(false);
        DrawRuler_ResumeLive();
    }
    if (!w_.lockFrame->isChecked()) {
        DrawRuler_ResumeLive();
        return;
    }
    MainMeasure->engine().SetFrameFrozen(true);
    if (!MainMeasure->FilterGraph_Pause(false, QString())) {
        // Nothing was frozen: the button comes back up over the live picture.
        w_.lockFrame->setChecked(false);
        DrawRuler_ResumeLive();
        TMessageBoxDlg::ShowMessageDlg(ravo::lang::messageText("CannotSnapShot_MsgBox"),
                                       ravo::lang::messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                       MsgIconError);
    }
}

void MeasureController::DrawRulerTB_LoadImageClick() {
    if (!MainMeasure) return;
    if (!w_.loadImage->isChecked()) {
        if (w_.lockFrame->isChecked()) w_.lockFrame->setChecked(false);
        DrawRuler_ResumeLive();
        return;
    }
    ravo::stills::ui::FileDialogRequest request;
    request.filters = {QStringLiteral("Bitmaps (*.bmp)"),
                       QStringLiteral("JPEG Image File (*.jpg)")};
    const bool fromAviTab = Globals.ActiveListTab == CaptureAvi;
    if (Globals.ActiveListTab == CaptureBmp) {
        request.filterIndex = 1;
        request.folder = ravo::stills::ui::listFolder(CaptureBmp);
    } else {
        request.filterIndex = 2;
        request.folder = ravo::stills::ui::listFolder(CaptureJpg);
    }
    const QString path = ravo::stills::ui::askFileName(seams_.window.dialogParent(), request);
    if (path.isEmpty()) {
        // Cancel changes nothing else: a locked frame stays locked with its figures, and the
        // list keeps its tab.
        w_.loadImage->setChecked(false);
        return;
    }
    if (fromAviTab) seams_.lists.showListTab(CaptureJpg);
    if (w_.lockFrame->isChecked()) {
        w_.lockFrame->setChecked(false);
        DrawRuler_ResumeLive();
    }
    MainMeasure->engine().SetFrameFrozen(true);
    QString error;
    if (!MainMeasure->FilterGraph_Pause(true, path, &error)) {
        // A missing or unreadable picture: button up, live picture back, and the user is told.
        w_.loadImage->setChecked(false);
        DrawRuler_ResumeLive();
        ravo::stills::ui::showError("OpenImageFailed_MsgBox", error);
    }
}

// ---- Save and copy ----

bool MeasureController::Save_ImageFileWithScale(bool takesStillsPlace) {
    if (!MainMeasure) return false;
    DrawObjectData& d = MainMeasure->engine().drawObject();
    d.OutputSaved = false;
    Image24 output;
    if (!MainMeasure->SaveDrawImage(output)) return false;
    const QImage copy = ravo::measure::imageView(output).copy();
    d.DrawToOutputImage = true;  // the save sees a picture with the scale burnt in
    const bool saved =
        takesStillsPlace ? seams_.still.saveStill(copy) : seams_.still.saveStillAside(copy);
    d.DrawToOutputImage = false;
    if (!takesStillsPlace) return saved;
    // Only a written copy takes the still's place (named by the save, the ring starting
    // from it); a cancelled or failed save leaves the still, unsaved capture included.
    if (saved) {
        seams_.still.showInStillView(copy);
        seams_.editor.stillReplaced();
    }
    return saved;
}

void MeasureController::DrawRulerTB_SaveImageClick() {
    // The copy with the scale takes the still's place: a modified still is offered for
    // saving first, and stays (nothing else written) when the user chose to save it and
    // nothing was written.
    if (!seams_.still.mayReplaceStill()) return;
    Save_ImageFileWithScale();
}

void MeasureController::DrawRulerTB_CopyImageClick() {
    if (!MainMeasure) return;
    DrawObjectData& d = MainMeasure->engine().drawObject();
    d.OutputToClipboard = true;
    d.OutputSaved = false;
    Image24 output;
    const bool made = MainMeasure->SaveDrawImage(output);
    d.OutputToClipboard = false;
    if (!made) return;
    const QImage copy = ravo::measure::imageView(output).copy();
    QApplication::clipboard()->setImage(copy);
    // The copy takes the still's place; a modified still the user chose to keep and that
    // could not be written stays (the copy is on the clipboard all the same).
    if (!seams_.still.mayReplaceStill()) return;
    seams_.still.showInStillView(copy);
    seams_.camera.captureImageCom();
}

// ---- Scale and labels ----

void MeasureController::DrawRulerTB_SetScaleClick() {
    if (!SetRulerDlg) return;
    const bool accepted = SetRulerDlg->exec() == QDialog::Accepted;
    // Cancel brings the scale in force back; a calibration's reconnect may have given the view
    // the calibrated scale meanwhile, and then the view takes the scale in force again.
    if (accepted || (MainMeasure && !MainMeasure->MeasuresInCurrentScale()))
        DrawRuler_RefreshScale();
}

namespace {

// The engine measures in the current ruler scale, the screen pixel size follows the monitor
// width in use, and the ruler layer is drawn again.
void applyRulerScale(TCameraMeasure* measure) {
    if (!measure || !measure->view()) return;
    QScreen* screen = measure->view()->screen();
    ravo::ruler::CaclculateScreenSize(CurrentRulerScale, screen ? screen->geometry().width() : 0);
    measure->RefreshRuler();
}

}  // namespace

void MeasureController::DrawRulerTB_SetShowInfoClick() {
    // The label settings apply to figures finished afterwards; the result is not needed.
    if (ShowMeasureInfoDlg) ShowMeasureInfoDlg->exec();
}

void MeasureController::DrawRuler_RefreshScale() {
    if (!MainMeasure) return;
    applyRulerScale(MainMeasure);
    // The figures on the layer, kept ones or the last one, are labelled and listed anew.
    MainMeasure->engine().RedrawForNewScale();
    seams_.head.placeLensPositionBar();
}

// ---- Tools, pen and history ----

void MeasureController::ST_StyleClick(int tool) {
    if (tool < 0 || tool > 15) return;
    w_.cameraView->DrawStyle = static_cast<std::uint8_t>(tool);
    DrawRuler_ApplyDrawStyle();
}

void MeasureController::DrawRuler_ApplyLanguageTexts() {
    ravo::measure::MeasureTexts texts;
    if (w_.drawStyleItems)
        for (int code = 0; code < 16; ++code) {
            TTntMenuItem* item = (*w_.drawStyleItems)[code];
            if (item && !item->text().isEmpty())
                texts.toolCaptions[code] = item->text().toStdU16String();
        }
    // ShowDrawInfoDialogData slots 9 to 20 hold the words in the order of MeasureTexts.
    for (int w = 0; w < ravo::measure::MeasureTexts::WordCount; ++w)
        if (!ShowDrawInfoDialogData[9 + w].isEmpty())
            texts.words[w] = ShowDrawInfoDialogData[9 + w].toStdU16String();
    if (MainMeasure) MainMeasure->engine().setTexts(texts);
    if (CalibrateWindow && CalibrateWindow->CalibrationMeasure)
        CalibrateWindow->CalibrationMeasure->engine().setTexts(texts);
}

void MeasureController::DrawRuler_ApplyDrawStyle() {
    if (!MainMeasure) return;
    const int tool = w_.cameraView->DrawStyle;
    w_.drawStyle->setIcon(toolIcon(tool));
    const bool cross = MainMeasure->engine().ApplyDrawStyle(tool);
    w_.cameraView->setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor);
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRulerTB_OverlapClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().SetOverlapMode(w_.overlap->isChecked());
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRulerTB_UndoClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().UndoList();
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRulerTB_RedoClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().RedoList();
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRulerTB_PenStyleChange(int item) {
    if (!MainMeasure || item < 0 || item > 6) return;
    if (w_.penStyle->currentIndex() != item) w_.penStyle->setCurrentIndex(item);
    MainMeasure->engine().SetPenStyleItem(item);
}

void MeasureController::DrawRulerTB_SetColorClick() {
    if (!MainMeasure) return;
    const ravo::Colour current = MainMeasure->engine().drawObject().PenColor;
    // The stored near-white shows as white in the dialog.
    const ravo::Colour shown = current == ravo::measure::kWhitePen ? 0xFFFFFFu : current;
    const QColor chosen = ravo::vcl::askColour(
        seams_.window.dialogParent(),
        QColor(ravo::colourRed(shown), ravo::colourGreen(shown), ravo::colourBlue(shown)));
    if (!chosen.isValid()) return;
    MainMeasure->engine().SetPenColour(
        ravo::makeColour(chosen.red(), chosen.green(), chosen.blue()));
    w_.setColor->setIcon(colourIcon(MainMeasure->engine().drawObject().PenColor));
}

void MeasureController::DrawRulerTB_ClearFrameClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().ClearData(1);
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRuler_UpdateButtons() {
    if (!MainMeasure) return;
    const MeasureRecords& r = MainMeasure->engine().records();
    Globals.UndoAvailable = r.DrawOverlapMode && r.UndoAvailable;
    Globals.RedoAvailable = r.DrawOverlapMode && r.RedoAvailable;
    if (w_.undo) w_.undo->setEnabled(Globals.UndoAvailable);
    if (w_.redo) w_.redo->setEnabled(Globals.RedoAvailable);
}

// ---- Connect and disconnect ----

void MeasureController::DrawRuler_CameraConnected() {
    if (!MainMeasure) return;
    MainMeasure->EntryMeasurementMode();
    applyRulerScale(MainMeasure);
    DrawRuler_UpdateButtons();
}

void MeasureController::DrawRuler_CameraDisconnected() {
    if (!MainMeasure) return;
    if (w_.lockFrame) w_.lockFrame->setChecked(false);
    if (w_.loadImage) w_.loadImage->setChecked(false);
    MainMeasure->engine().records().DrawObjectBackup.RulerHidden = false;
    MainMeasure->ExitMeasurementMode();
    DrawRuler_UpdateButtons();
}

void MeasureController::DisableFigureDrawing() {
    ravo::measure::sharedRecords().DrawObject.DrawDisabled = true;
}
