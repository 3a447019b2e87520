/*
 * Reads the QZ32 head's firmware version, stored settings and image-sensor id through the head
 * controller's checked I2C reads, storing each value only when its read succeeds.
 * RCD_ReadHeadSettings picks its HDMI register from FWMinor, so RCD_ShowFWVersion has to run
 * before it.
 */
#include "devices/RemoteControlDlg.h"

#include "devices/Bridge_com.h"
#include "devices/HeadController.h"
#include "devices/core/QZ32Head.h"

using namespace ravo::heads;

TRemoteControl_Dlg* RemoteControl_Dlg = nullptr;

TRemoteControl_Dlg::TRemoteControl_Dlg(HeadController& head, QWidget* parent)
    : QDialog(parent), head_(head) {
    setObjectName(QStringLiteral("RemoteControl_Dlg"));
}

void TRemoteControl_Dlg::RCD_ShowFWVersion() {
    int v = 0;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWMajor, v)) FWMajor = v;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWMinor, v)) FWMinor = v;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_FWPatch, v)) FWPatch = v;
}

void TRemoteControl_Dlg::RCD_ReadHeadSettings() {
    int v = 0;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MotorOffset, v)) head_.State.MotorOffset = v;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_UsbPattern, v))
        head_.State.UsbPattern = std::uint16_t(v);
    // FWMinor stays 0 until RCD_ShowFWVersion reads it, and then register 17 is read a second time
    // for HdmiPattern.
    const int hdmiRegister = FWMinor >= 14 ? QZ32Reg_HdmiPattern : QZ32Reg_UsbPattern;
    if (head_.QZ32_DevCtrl_I2C_ReadCheck(hdmiRegister, v))
        head_.State.HdmiPattern = std::uint16_t(v);
}

void TRemoteControl_Dlg::RCD_ShowSensorID() {
    // Without a bridge channel nothing is read and no device is selected.
    if (!head_.Channel()) return;
    head_.QZ32_DevCtrl_ReadSensorID();
    head_.Channel()->I2C_SelectDevice(BridgeDevice_Head);
}
