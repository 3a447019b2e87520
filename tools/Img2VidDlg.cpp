#include "tools/Img2VidDlg.h"

TImg2VidDlg* Img2VidDlg = nullptr;

TImg2VidDlg::TImg2VidDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Img2VidDlg"));
}
