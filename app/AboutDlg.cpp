#include "app/AboutDlg.h"

TAboutQZDlg* AboutQZDlg = nullptr;

TAboutQZDlg::TAboutQZDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutQZDlg"));
}
