// The ruler-scale dialog's Semi-Automatic Calibration: the calibration window takes the camera
// from the main view for its own picture, and the main view gets it back afterwards, with its
// Overlap mode and the figures it showed on the live picture.
#include <algorithm>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasureRecords.h"
#include "platform/vcl/Components.h"

void TSetRulerDlg::SemiAutomaticBtnClick() {
    if (CalibrationReconnect || !Globals.DevicePresent || !CalibrateWindow) return;
    // Figures on the live picture come back after the calibration; those on a frozen picture
    // go with it, so the user is asked first.
    if (Globals.CameraConnected && controller_.FrozenFiguresShown()) {
        QString question = ravo::lang::languageText(
            "CalibrateClearsFigures_MsgBox",
            "The calibration needs the camera: the figures on the frozen picture and their rows "
            "in the measurement table will be removed. Go on?");
        if (TMessageBoxDlg::ShowMessageDlg(question, windowTitle(), MsgBoxOKCancel,
                                           MsgIconQuestion) != 1)
            return;
    }
    MeasureRecords& r = ravo::measure::sharedRecords();
    // The user's Overlap mode, taken before the disconnect below ends it with the connection,
    // and the figures on the live picture with their table rows, which come back with it.
    const bool overlapChosen = r.DrawOverlapMode;
    const MeasureController::KeptFigures figures =
        Globals.CameraConnected ? controller_.KeepLiveFigures() : MeasureController::KeptFigures{};
    if (Globals.CameraConnected) {
        CalibrationReconnect = true;
        controller_.seams().camera.connectClick();  // the calibration window uses the camera itself
    }
    RulerScaleControl& s = CurrentRulerScale;
    const bool overlap = r.DrawOverlapMode;
    const bool disabled = r.DrawObject.DrawDisabled;
    const std::int32_t tool = r.DrawObject.Tool;
    const bool hidden = r.DrawObject.RulerHidden;
    const std::int32_t hp = s.HorizontalPos, vp = s.VerticalPos, ho = s.HorizontalOrigin,
                       vo = s.VerticalOrigin;
    r.DrawOverlapMode = false;
    s.ScaleUnit = static_cast<std::int16_t>(std::max(0, ScaleUnit_CB->currentIndex()));
    s.HorizontalPos = std::max(0, HorizontalPos_RG.itemIndex());
    s.VerticalPos = std::max(0, VerticalPos_RG.itemIndex());
    s.HorizontalOrigin = std::max(0, HorizontalOrigin_RG.itemIndex());
    s.VerticalOrigin = std::max(0, VerticalOrigin_RG.itemIndex());
    CalibrateWindow->exec();
    ScaleRecordCommand(6);
    r.DrawOverlapMode = overlap;
    for (DrawObjectData* d : {&r.DrawObject, &r.DrawObjectBackup}) {
        d->DrawDisabled = disabled;
        d->Tool = tool;
        d->RulerHidden = hidden;
    }
    s.HorizontalPos = hp;
    s.VerticalPos = vp;
    s.HorizontalOrigin = ho;
    s.VerticalOrigin = vo;
    if (CalibrationReconnect) {
        controller_.seams().camera.connectClick();
        CalibrationReconnect = false;
        // Back on the camera, the Overlap mode the user had comes back with it.
        TTntToolButton* overlapButton = controller_.widgets().overlap;
        if (overlapChosen && Globals.CameraConnected && overlapButton &&
            !overlapButton->isChecked()) {
            overlapButton->setChecked(true);
            controller_.DrawRulerTB_OverlapClick();
        }
        if (Globals.CameraConnected) controller_.RestoreLiveFigures(figures);
    }
}
