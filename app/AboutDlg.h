// Window TAboutQZDlg (object AboutQZDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TAboutQZDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutQZDlg(QWidget* parent = nullptr);
};

extern TAboutQZDlg* AboutQZDlg;
