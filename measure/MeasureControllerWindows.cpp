// The measuring's windows: the loaders of the ruler-scale, scale-name, label-settings,
// calibration and measurement windows, the preset names after a change of language, the
// sizes of the scale tag of saved names, and the table written beside a saved picture.
#include <QDialog>
#include <QFileInfo>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "core/Log.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "measure/core/RulerScale.h"
#include "platform/vcl/FitTexts.h"

void MeasureController::RulerScaleDlg_InfoSet() {
    if (!SetRulerDlg) return;
    SetRulerDlg->setFont(seams_.window.windowFont());
    SetRulerDlg->ApplyLanguage();
    ravo::vcl::fitTexts(SetRulerDlg);
}

void MeasureController::NewScaleNameDlg_InfoSet() {
    if (!NewScaleNameDlg) return;
    NewScaleNameDlg->setFont(seams_.window.windowFont());
    NewScaleNameDlg->ApplyLanguage();
    ravo::vcl::fitTexts(NewScaleNameDlg);
}

void MeasureController::RulerPresets_LanguageChanged() {
    if (SetRulerDlg) SetRulerDlg->BuildPresetScales(true);
}

bool MeasureController::CurrentRulerScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) {
    // The saved name's scale tag is made of the current scale's unit and stored integers.
    unit = CurrentRulerScale.ScaleUnit;
    sizes.StoredWidthMm = CurrentRulerScale.StoredWidthMm;
    sizes.StoredHeightMm = CurrentRulerScale.StoredHeightMm;
    sizes.StoredWidthInch = CurrentRulerScale.StoredWidthInch;
    sizes.StoredHeightInch = CurrentRulerScale.StoredHeightInch;
    sizes.StoredWidthUm = CurrentRulerScale.StoredWidthUm;
    sizes.StoredHeightUm = CurrentRulerScale.StoredHeightUm;
    sizes.StoredWidthMil = CurrentRulerScale.StoredWidthMil;
    sizes.StoredHeightMil = CurrentRulerScale.StoredHeightMil;
    return true;
}

bool MeasureController::SaveMeasureTable(const QString& base,
                                         const std::function<void()>& undoPicture) {
    if (!MeasInfoForm) return true;
    QString error;
    if (MeasInfoForm->SaveMeasureFile(base, &error)) return true;
    ravo::log::append("Exception Error at SaveMeasureFile");
    // A failed write leaves what was there: a table of that name, or no table at all; the
    // picture written with it is put back as it was before the user is told, so the two
    // belong together also while the message waits (and if the program ends meanwhile).
    if (undoPicture) undoPicture();
    const bool kept = QFileInfo(MeasInfoForm->MeasureFilePath(base)).isFile();
    TMessageBoxDlg::ShowMessageDlg(
        (kept ? ravo::lang::languageText("MeasTableNotSaved_MsgBox",
                                         "The measurement table could not be saved. A file "
                                         "of that name keeps its earlier content:")
              : ravo::lang::languageText("MeasTableNotCreated_MsgBox",
                                         "The measurement table could not be saved. No "
                                         "table file was created:")) +
            QStringLiteral("\n") + error + QStringLiteral("\n") +
            ravo::lang::languageText("MeasPairKept_MsgBox",
                                     "The picture was not saved either: it stays as it was."),
        MeasInfoForm->windowTitle(), MsgBoxOK, MsgIconError);
    return false;
}

namespace {
bool figuresShown(TCameraMeasure& m) {
    return !m.tableRows().empty() ||
           (MeasInfoForm && !MeasInfoForm->table().cell(0, 1).isEmpty()) ||
           m.engine().history().size() > 1;
}
}  // namespace

bool MeasureController::FrozenFiguresShown() {
    return MainMeasure && MainMeasure->frozen() && figuresShown(*MainMeasure);
}

MeasureController::KeptFigures MeasureController::KeepLiveFigures() {
    KeptFigures k;
    if (!MainMeasure || MainMeasure->frozen() || !figuresShown(*MainMeasure)) return k;
    k.kept = true;
    k.drawing = MainMeasure->engine().keepDrawing();
    k.rows = MainMeasure->tableRows();
    if (MeasInfoForm) k.table = MeasInfoForm->table();
    return k;
}

void MeasureController::RestoreLiveFigures(const KeptFigures& k) {
    if (!k.kept || !MainMeasure || MainMeasure->frozen()) return;
    if (!MainMeasure->engine().restoreDrawing(k.drawing)) return;
    MainMeasure->restoreTableRows(k.rows);
    if (MeasInfoForm) MeasInfoForm->restoreTable(k.table);
    DrawRuler_UpdateButtons();
}

void MeasureController::MeasureInfoDlg_InfoSet() {
    if (MeasInfoForm) MeasInfoForm->ApplyLanguageTexts();
}

void MeasureController::ShowMeasureInfoDlg_InfoSet() {
    if (ShowMeasureInfoDlg) ShowMeasureInfoDlg->ApplyLanguageTexts();
}

void MeasureController::CalibrateDlg_InfoSet() {
    if (!CalibrateWindow) return;
    CalibrateWindow->ApplyLanguageTexts();
    DrawRuler_ApplyLanguageTexts();
    CalibrateWindow->FitLanguageTexts();
}
