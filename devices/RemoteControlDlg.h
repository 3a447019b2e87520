// Window TRemoteControl_Dlg (object RemoteControl_Dlg), created once at start by the head
// controller and living until the program ends. It is never shown: the connect routine and the
// remote-mode switch use its reads of the head's firmware version, the head settings and the image
// sensor's chip id.
#pragma once

#include <QDialog>
#include <cstdint>

class HeadController;

class TRemoteControl_Dlg : public QDialog {
    Q_OBJECT
public:
    TRemoteControl_Dlg(HeadController& head, QWidget* parent = nullptr);

    // Registers 47, 46, 45 into FWMajor, FWMinor, FWPatch; a failed read keeps the value.
    void RCD_ShowFWVersion();
    // Registers 18, 17 and 20 (17 again before firmware minor 14) into the head state's
    // MotorOffset, UsbPattern and HdmiPattern; each only on a successful read.
    void RCD_ReadHeadSettings();
    // The sensor's chip id, then the head controller selected again.
    void RCD_ShowSensorID();

    std::int32_t FWMajor = 0, FWMinor = 0, FWPatch = 0;

private:
    HeadController& head_;
};

extern TRemoteControl_Dlg* RemoteControl_Dlg;
