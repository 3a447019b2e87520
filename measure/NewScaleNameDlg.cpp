#include "measure/NewScaleNameDlg.h"

TNewScaleNameDlg* NewScaleNameDlg = nullptr;

TNewScaleNameDlg::TNewScaleNameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewScaleNameDlg"));
}
