#include "camera/SelectFilter.h"

TCompressorFilterDlg* CompressorFilterDlg = nullptr;

TCompressorFilterDlg::TCompressorFilterDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompressorFilterDlg"));
}
