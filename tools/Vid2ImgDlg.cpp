#include "tools/Vid2ImgDlg.h"

TVid2ImgDlg* Vid2ImgDlg = nullptr;

TVid2ImgDlg::TVid2ImgDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Vid2ImgDlg"));
}
