// Window TRemoteControl_Dlg (object RemoteControl_Dlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TRemoteControl_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TRemoteControl_Dlg(QWidget* parent = nullptr);
};

extern TRemoteControl_Dlg* RemoteControl_Dlg;
