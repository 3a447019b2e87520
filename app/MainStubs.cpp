// Smallest working bodies of main-window methods whose full behaviour lives with
// other subsystems. Each is replaced by its subsystem's implementation.
#include "app/MainForm.h"
#include "app/core/Globalvar.h"

void TMainForm::GetScreenResoultion() {}
void TMainForm::NNormal_ScreenClick() {}
void TMainForm::LoadUserSettings() {}
void TMainForm::SysInfoUserSet() {}
void TMainForm::UpdateInterface(const std::string&) {}
void TMainForm::QZ32_DevCtrl_ResetInterface() {}
void TMainForm::ExitImageProcess() {}
void TMainForm::StopToolThreads() {}
void TMainForm::CloseToolStatusWindow() {}
void TMainForm::PlayVideo_BtnClick() {}
