// The program-wide message box: every question and error in the user's language
// goes through TMessageBoxDlg::ShowMessageDlg.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// MsgBoxButtons: 0 OK, 1 OK and Cancel. MsgBoxIcon: 0 question, 1 attention, 2 error, 3 information.
enum MsgBoxButtons : int { MsgBoxOK = 0, MsgBoxOKCancel = 1 };
enum MsgBoxIcon : int { MsgIconQuestion = 0, MsgIconAttention = 1, MsgIconError = 2, MsgIconInformation = 3 };

class TMessageBoxDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMessageBoxDlg(QWidget* parent = nullptr);

    // Shows text with caption, waits for the user and returns 1 for OK, 2 for
    // Cancel, Escape or the close box. Uses the program's instance when it exists.
    static int ShowMessageDlg(const QString& text, const QString& caption, int buttons, int icon);

private:
    int run(const QString& text, const QString& caption, int buttons, int icon);

    QLabel* iconLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

extern TMessageBoxDlg* MessageBoxDlg;
