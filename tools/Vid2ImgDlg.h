// Window TVid2ImgDlg (object Vid2ImgDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TVid2ImgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVid2ImgDlg(QWidget* parent = nullptr);
};

extern TVid2ImgDlg* Vid2ImgDlg;
