// Window TImg2VidDlg (object Img2VidDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TImg2VidDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImg2VidDlg(QWidget* parent = nullptr);
};

extern TImg2VidDlg* Img2VidDlg;
