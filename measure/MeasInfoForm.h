// Window TMeasInfoForm (object MeasInfoForm), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TMeasInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TMeasInfoForm(QWidget* parent = nullptr);
};

extern TMeasInfoForm* MeasInfoForm;
