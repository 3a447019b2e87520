#include "measure/SetRulerDlg.h"

TSetRulerDlg* SetRulerDlg = nullptr;

TSetRulerDlg::TSetRulerDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetRulerDlg"));
}
