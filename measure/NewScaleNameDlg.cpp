/*
 * Asks for a scale name in a small fixed-size modal dialog. The typed text is left in the global
 * NewScaleName. The OK button runs OKBtnClick and then always accepts the dialog. askName repeats
 * FormShow and a showing until it has a non-empty name or the user cancels. In scripted test mode,
 * askName puts a queued text into the edit and checks it through OKBtnClick, so no modal window is
 * ever shown.
 */
#include "measure/NewScaleNameDlg.h"

#include <QMessageBox>

#include "common/LanguageFile.h"
#include "common/core/LangRecords.h"
#include "measure/MeasureController.h"
#include "measure/core/RulerScale.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/HeldKeys.h"
#include "platform/vcl/ScriptedAnswers.h"

TNewScaleNameDlg* NewScaleNameDlg = nullptr;
QString NewScaleName;

TNewScaleNameDlg::TNewScaleNameDlg(QWidget* parent, MeasureController& controller)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("NewScaleNameDlg"));
    setModal(true);
    setFixedSize(300, 120);
    PleaseNewName_GB = new TTntGroupBox(this);
    PleaseNewName_GB->setObjectName(QStringLiteral("PleaseNewName_GB"));
    PleaseNewName_GB->setGeometry(8, 4, 284, 60);
    InputNameEdit = new TTntEdit(PleaseNewName_GB);
    InputNameEdit->setObjectName(QStringLiteral("InputNameEdit"));
    InputNameEdit->setGeometry(10, 24, 264, 23);
    OKBtn = new TTntButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(110, 80, 85, 27);
    OKBtn->setDefault(true);
    CancelBtn = new TTntButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(205, 80, 85, 27);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();  // the caller asks again after an empty name
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ravo::vcl::actOncePerPress(this);
    ApplyLanguage();
}

void TNewScaleNameDlg::ApplyLanguage() {
    setWindowTitle(NewScaleNameDialogData[0]);
    PleaseNewName_GB->setTitle(NewScaleNameDialogData[1]);
    OKBtn->setText(DialogButtonData[0]);
    CancelBtn->setText(DialogButtonData[1]);
}

void TNewScaleNameDlg::FormShow() {
    controller_.NewScaleNameDlg_InfoSet();
    // In rename mode the edit starts from the current scale's name, otherwise from the language's
    // default name. Selecting all lets the first key typed replace it.
    InputNameEdit->setText(CurrentRulerScale.RenameMode ? CurrentRulerScale.ScaleName
                                                        : ravo::lang::text("NewScaleName_Default"));
    InputNameEdit->selectAll();
}

void TNewScaleNameDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    controller_.NewScaleNameDlg_InfoSet();
}

bool TNewScaleNameDlg::OKBtnClick() {
    NewScaleName = InputNameEdit->text();
    // A non-empty name ends here. An empty one is still written into NewScaleName, and askName
    // reads it as the signal to ask again.
    if (!NewScaleName.isEmpty()) return true;
    const QString text = ravo::lang::text("ScaleNameEmpty_MsgBox");
    const QString caption = ravo::lang::text("AttentionTitle_MsgBox");
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // Under a script the warning is recorded instead of shown, because a modal message box would
    // block the test run.
    if (script.enabled()) {
        script.record({QStringLiteral("message"), text, caption, 0, 1});
    } else {
        QMessageBox::warning(this, caption, text);
    }
    return false;
}

bool TNewScaleNameDlg::askName() {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // Each pass calls FormShow, which refills the edit, so a name refused as empty is replaced by
    // the default or current name before the next showing.
    for (;;) {
        FormShow();
        if (script.enabled()) {
            const auto typed = script.takeText();
            // An empty script queue counts as Cancel, which keeps the loop from spinning forever
            // in scripted mode.
            if (!typed) return false;
            InputNameEdit->setText(*typed);
        } else if (exec() != QDialog::Accepted) {
            return false;
        }
        // Interactively the OK button has already run OKBtnClick, so only the stored name is
        // checked. Under a script no button was pressed, so OKBtnClick is called here to take and
        // check the edit. An empty result goes round again.
        if (script.enabled() ? OKBtnClick() : !NewScaleName.isEmpty()) return true;
    }
}
