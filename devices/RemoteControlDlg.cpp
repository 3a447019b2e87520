#include "devices/RemoteControlDlg.h"

TRemoteControl_Dlg* RemoteControl_Dlg = nullptr;

TRemoteControl_Dlg::TRemoteControl_Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RemoteControl_Dlg"));
}
