// Window TSetRulerDlg (object SetRulerDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TSetRulerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetRulerDlg(QWidget* parent = nullptr);
};

extern TSetRulerDlg* SetRulerDlg;
