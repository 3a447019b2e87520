#include "devices/RemoteControlDlg.h"

#include "app/MainForm.h"
#include "devices/Bridge_com.h"
#include "devices/core/QZ32Head.h"

using namespace ravo::heads;

TRemoteControl_Dlg* RemoteControl_Dlg = nullptr;

TRemoteControl_Dlg::TRemoteControl_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RemoteControl_Dlg"));
}

void TRemoteControl_Dlg::RCD_ShowFWVersion() {
    if (!MainForm) return;
    int v = 0;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWMajor, v)) FWMajor = v;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWMinor, v)) FWMinor = v;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWPatch, v)) FWPatch = v;
}

void TRemoteControl_Dlg::RCD_ReadHeadSettings() {
    if (!MainForm) return;
    int v = 0;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MotorOffset, v))
        QZ32_DevCtrlState.MotorOffset = v;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_UsbPattern, v))
        QZ32_DevCtrlState.UsbPattern = std::uint16_t(v);
    const int hdmiRegister = FWMinor >= 14 ? QZ32Reg_HdmiPattern : QZ32Reg_UsbPattern;
    if (MainForm->QZ32_DevCtrl_I2C_ReadCheck(hdmiRegister, v))
        QZ32_DevCtrlState.HdmiPattern = std::uint16_t(v);
}

void TRemoteControl_Dlg::RCD_ShowSensorID() {
    if (!MainForm || !MainForm->DeviceChannel) return;
    MainForm->QZ32_DevCtrl_ReadSensorID();
    MainForm->DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
}
