// Window TToolInfoDlg (object ToolInfoDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TToolInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TToolInfoDlg(QWidget* parent = nullptr);
};

extern TToolInfoDlg* ToolInfoDlg;
