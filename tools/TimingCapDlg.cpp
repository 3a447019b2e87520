#include "tools/TimingCapDlg.h"

TTimingCapDlg* TimingCapDlg = nullptr;

TTimingCapDlg::TTimingCapDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimingCapDlg"));
}
