#include "measure/CalibrateWindow.h"

TCalibrateWindow* CalibrateWindow = nullptr;

TCalibrateWindow::TCalibrateWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalibrateWindow"));
}
