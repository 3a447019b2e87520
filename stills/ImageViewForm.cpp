#include "stills/ImageViewForm.h"

TImageViewForm* ImageViewForm = nullptr;

TImageViewForm::TImageViewForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImageViewForm"));
}
