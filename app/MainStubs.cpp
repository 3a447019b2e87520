// Smallest working bodies of main-window methods whose full behaviour lives with
// other subsystems. Each is replaced by its subsystem's implementation.
#include "app/MainForm.h"
#include "app/core/Globalvar.h"

void TMainForm::SettingCrossTB_Range() {}
void TMainForm::QZ32_DevCtrl_ResetInterface() {}
void TMainForm::ExitImageProcess() {}
void TMainForm::PlayVideo_BtnClick() {}
// Loaders and follow-ups of the re-labelling whose windows are labelled elsewhere.
void TMainForm::QZ32_DevCtrlTB_InfoSet() {}
void TMainForm::ImageViewForm_InfoSet() {}
void TMainForm::ShowMeasureInfoDlg_InfoSet() {}
void TMainForm::MeasureInfoDlg_InfoSet() {}
void TMainForm::QZ32_DevCtrlTB_AF_Range_InfoSet() {}
void TMainForm::QZ32_DevCtrl_FovDistUpdate(int, int) {}
int TMainForm::QZ32_CurrentFovIndex() const { return 14; }
