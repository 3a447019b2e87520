// Window TCalibrateWindow (object CalibrateWindow), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TCalibrateWindow : public QDialog {
    Q_OBJECT
public:
    explicit TCalibrateWindow(QWidget* parent = nullptr);
};

extern TCalibrateWindow* CalibrateWindow;
