// Identification of the QZ31 head: its two status bytes at registers 254 and 255,
// read with the channel's read framing on for these reads only.
#include "app/MainForm.h"
#include "devices/Bridge_com.h"
#include "devices/core/QZ32Head.h"

using ravo::heads::DeviceControlTB_Ctrl;

void TMainForm::QZ31_DevCtrl_Identify() {
    if (!DeviceChannel) return;
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    DeviceChannel->Bridge_ReadFraming = true;
    DeviceControlTB_Ctrl.PendingAction = 254;
    QZ31_DevCtrl_I2C_SendAction();
    if (DeviceControlTB_Ctrl.StatusA >= 1) {
        DeviceControlTB_Ctrl.PendingAction = 255;
        QZ31_DevCtrl_I2C_SendAction();
    }
    DeviceChannel->Bridge_ReadFraming = false;
}

void TMainForm::QZ31_DevCtrl_I2C_SendAction() {
    // The status actions write nothing: their byte is cleared and the receiver reads it.
    const int action = DeviceControlTB_Ctrl.PendingAction;
    if (action == 254)
        DeviceControlTB_Ctrl.StatusA = 0;
    else if (action == 255)
        DeviceControlTB_Ctrl.StatusB = 0;
    else
        return;
    QZ31_DevCtrl_I2C_ReceiverAction();
}

bool TMainForm::QZ31_DevCtrl_I2C_ReceiverAction() {
    if (!DeviceChannel) return false;
    const int action = DeviceControlTB_Ctrl.PendingAction;
    const int value = DeviceChannel->I2C_Read(std::uint16_t(action));
    if (action == 254)
        DeviceControlTB_Ctrl.StatusA = value;
    else if (action == 255)
        DeviceControlTB_Ctrl.StatusB = value;
    else
        return false;
    DeviceControlTB_Ctrl.PendingAction = 0;
    return true;
}
