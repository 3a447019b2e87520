// Window TShowMeasureInfoDlg (object ShowMeasureInfoDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TShowMeasureInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TShowMeasureInfoDlg(QWidget* parent = nullptr);
};

extern TShowMeasureInfoDlg* ShowMeasureInfoDlg;
