// Window TCompressorFilterDlg (object CompressorFilterDlg), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TCompressorFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCompressorFilterDlg(QWidget* parent = nullptr);
};

extern TCompressorFilterDlg* CompressorFilterDlg;
