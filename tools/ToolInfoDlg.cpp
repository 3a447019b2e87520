#include "tools/ToolInfoDlg.h"

TToolInfoDlg* ToolInfoDlg = nullptr;

TToolInfoDlg::TToolInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ToolInfoDlg"));
}
