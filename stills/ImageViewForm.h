// Window TImageViewForm (object ImageViewForm), created once at start and living until the program ends.
#pragma once

#include <QDialog>

class TImageViewForm : public QDialog {
    Q_OBJECT
public:
    explicit TImageViewForm(QWidget* parent = nullptr);
};

extern TImageViewForm* ImageViewForm;
