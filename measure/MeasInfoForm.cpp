#include "measure/MeasInfoForm.h"

TMeasInfoForm* MeasInfoForm = nullptr;

TMeasInfoForm::TMeasInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MeasInfoForm"));
}
