/*
 * Shows a modal OK or OK/Cancel message with a standard icon and reduces every outcome to 1 or 2.
 * When scripted answers are on, it records the message and returns the scripted answer instead of
 * showing anything.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/vcl/ScriptedAnswers.h"

// Null until the program creates its box; until then each message gets a temporary box of its own.
TMessageBoxDlg* MessageBoxDlg = nullptr;

TMessageBoxDlg::TMessageBoxDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MessageBoxDlg"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    iconLabel_ = new QLabel(this);
    textLabel_ = new QLabel(this);
    textLabel_->setWordWrap(true);
    row->addWidget(iconLabel_, 0, Qt::AlignTop);
    row->addWidget(textLabel_, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The buttons end the dialog with 1 and 2. Escape and the close box reject it with 0, which
    // run maps to 2.
    connect(okButton_, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(2); });
}

int TMessageBoxDlg::ShowMessageDlg(const QString& text, const QString& caption, int buttons,
                                   int icon) {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (script.enabled()) {
        script.record({QStringLiteral("message"), text, caption, buttons, icon});
        // The scripted default is 1 when OK is the only button and 2 otherwise; any answer other
        // than 1 becomes 2.
        int answer = script.take(buttons == MsgBoxOK ? 1 : 2);
        return answer == 1 ? 1 : 2;
    }
    if (MessageBoxDlg) return MessageBoxDlg->run(text, caption, buttons, icon);
    TMessageBoxDlg box;
    return box.run(text, caption, buttons, icon);
}

int TMessageBoxDlg::run(const QString& text, const QString& caption, int buttons, int icon) {
    setWindowTitle(caption);
    textLabel_->setText(text);
    QStyle::StandardPixmap pix = QStyle::SP_MessageBoxQuestion;
    // Any icon value other than attention, error and information shows the question icon.
    if (icon == MsgIconAttention) pix = QStyle::SP_MessageBoxWarning;
    else if (icon == MsgIconError) pix = QStyle::SP_MessageBoxCritical;
    else if (icon == MsgIconInformation) pix = QStyle::SP_MessageBoxInformation;
    iconLabel_->setPixmap(style()->standardIcon(pix).pixmap(32, 32));
    cancelButton_->setVisible(buttons == MsgBoxOKCancel);
    okButton_->setDefault(true);
    adjustSize();
    int result = exec();
    return result == 1 ? 1 : 2;
}
