// Window TTimingCapDlg (object TimingCapDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TTimingCapDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTimingCapDlg(QWidget* parent = nullptr);
};

extern TTimingCapDlg* TimingCapDlg;
