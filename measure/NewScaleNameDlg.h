// Window TNewScaleNameDlg (object NewScaleNameDlg), created once at start and living until the
// program ends: asks for the name of a new scale, or a new name for the current one.
#pragma once

#include <QDialog>
#include <QString>

class TTntButton;
class TTntEdit;
class TTntGroupBox;
class MeasureController;

// The name typed in the dialog.
extern QString NewScaleName;

class TNewScaleNameDlg : public QDialog {
    Q_OBJECT
public:
    TNewScaleNameDlg(QWidget* parent, MeasureController& controller);

    // Shows the dialog until a non-empty name is given (true, in NewScaleName) or it is
    // cancelled (false). In scripted test mode each showing takes a queued text; no text
    // means Cancel.
    bool askName();

    void FormShow();

protected:
    // Shown by any path, the dialog speaks the language in use.
    void showEvent(QShowEvent* e) override;

public:
    // Takes the edit into NewScaleName; an empty name is refused with a message.
    bool OKBtnClick();
    void ApplyLanguage();

    TTntGroupBox* PleaseNewName_GB = nullptr;
    TTntEdit* InputNameEdit = nullptr;
    TTntButton *OKBtn = nullptr, *CancelBtn = nullptr;

private:
    MeasureController& controller_;
};

extern TNewScaleNameDlg* NewScaleNameDlg;
