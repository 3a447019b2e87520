// Window TNewScaleNameDlg (object NewScaleNameDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TNewScaleNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewScaleNameDlg(QWidget* parent = nullptr);
};

extern TNewScaleNameDlg* NewScaleNameDlg;
