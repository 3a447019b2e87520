// Main-window methods of the ruler scales: the loaders of the ruler-scale and name dialogs,
// the preset names after a change of language, and the sizes of the scale tag of saved names.
#include "app/MainForm.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/RulerScale.h"
#include "platform/vcl/FitTexts.h"
#include "stills/core/CaptureFileNaming.h"

void TMainForm::RulerScaleDlg_InfoSet() {
    if (!SetRulerDlg) return;
    SetRulerDlg->setFont(font());
    SetRulerDlg->ApplyLanguage();
    ravo::vcl::fitTexts(SetRulerDlg);
}

void TMainForm::NewScaleNameDlg_InfoSet() {
    if (!NewScaleNameDlg) return;
    NewScaleNameDlg->setFont(font());
    NewScaleNameDlg->ApplyLanguage();
    ravo::vcl::fitTexts(NewScaleNameDlg);
}

void TMainForm::RulerPresets_LanguageChanged() {
    if (SetRulerDlg) SetRulerDlg->BuildPresetScales(true);
}

bool TMainForm::CurrentRulerScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) {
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
