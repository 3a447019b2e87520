#include "measure/ShowMeasureInfoDlg.h"

TShowMeasureInfoDlg* ShowMeasureInfoDlg = nullptr;

TShowMeasureInfoDlg::TShowMeasureInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowMeasureInfoDlg"));
}
