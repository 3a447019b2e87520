// The program-wide message box: every question and error in the user's language
// goes through TMessageBoxDlg::ShowMessageDlg. The box widens itself to its text,
// centres itself on the screen at every call and answers 1 (OK) or 2 (Cancel,
// Escape, close box); a save question answers 1 (Save), 3 (Don't Save) or 2 (Escape,
// close box: the user stops what would have let the changes go), and a keep question 1
// (Keep), 3 (Discard) or 2 (Escape, close box: nothing is thrown away). It is shown over the window
// its caller names, else over the window the user is at, so no part of the program needs the main
// window to show a message.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "platform/vcl/Components.h"

// MsgBoxButtons: 0 OK, 1 OK and Cancel, 2 Save and Don't Save, 3 Keep and Discard. MsgBoxIcon:
// 0 question, 1 attention, 2 error, 3 information.
enum MsgBoxButtons : int {
    MsgBoxOK = 0,
    MsgBoxOKCancel = 1,
    MsgBoxSaveDontSave = 2,
    MsgBoxKeepDiscard = 3
};
// The answer of the Don't Save button (Save answers 1, Escape and the close box 2).
constexpr int MsgBoxDontSave = 3;
// The answer of the Discard button (Keep answers 1, Escape and the close box 2).
constexpr int MsgBoxDiscard = 3;
// Buttons whose second one has an answer of its own, apart from Escape's.
constexpr bool namedAnswers(int buttons) {
    return buttons == MsgBoxSaveDontSave || buttons == MsgBoxKeepDiscard;
}
enum MsgBoxIcon : int {
    MsgIconQuestion = 0,
    MsgIconAttention = 1,
    MsgIconError = 2,
    MsgIconInformation = 3
};

class TMessageBoxDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMessageBoxDlg(QWidget* parent = nullptr);
    ~TMessageBoxDlg() override;

    // Shows text with caption, waits for the user and returns 1 for OK (Save, Keep), 2 for
    // Cancel, Escape or the close box, 3 for Don't Save (Discard). Uses the program's instance when
    // it exists. While test answers are scripted, the box is laid out but not shown and the next
    // answer is taken.
    //
    // One box at a time: a message (OK only) that comes while a message box is open is
    // folded into it (a repeat of the same message counts up, another message is added
    // below) and the call returns 1 at once; while a question is open, it waits in a queue
    // and is shown when the question closes. A question asked while a box is open needs
    // its answer, so it gets a box of its own above the open one.
    //
    // While shown, the box is a child of `parent`'s window when that window is shown, else
    // of the active modal dialog, else of the active window (else it keeps its own parent),
    // so the window system keeps it above the window the user is at; it goes back to its own
    // parent when it closes, and at once if that window is destroyed meanwhile.
    static int ShowMessageDlg(const QString& text, const QString& caption, int buttons, int icon,
                              QWidget* parent = nullptr);

    // A message (OK only) shown from the event loop once the handler running now has
    // returned: a box opened there does not hold that handler's timer or notifier.
    static void ShowLater(const QString& text, const QString& caption, int icon,
                          QWidget* parent = nullptr);

    // While one of these lives, a message (OK only) is not shown but kept here and the call
    // returns 1 at once; its owner takes the messages and decides what becomes of each (shown
    // later, or logged). A question is asked as usual. Scopes nest: the innermost keeps.
    class HeldMessages {
    public:
        struct Message {
            QString text, caption;
            int icon = 0;
            QPointer<QWidget> parent;
        };
        HeldMessages();
        ~HeldMessages();
        HeldMessages(const HeldMessages&) = delete;
        HeldMessages& operator=(const HeldMessages&) = delete;
        std::vector<Message> take() { return std::exchange(messages_, {}); }

    private:
        friend class TMessageBoxDlg;
        HeldMessages* outer_;
        std::vector<Message> messages_;
    };

    // Lays the box out for one call without showing it (steps shared with ShowMessageDlg).
    void Prepare(const QString& text, const QString& caption, int buttons, int icon);

    void TntFormCreate();

    // The layout arithmetic: the form's width for a label of the given width (at least
    // room for both buttons), and the left edges of OK and Cancel in a form that wide.
    static int FormWidthFor(int labelWidth, int okWidth, int cancelWidth);
    static std::pair<int, int> ButtonLefts(int formWidth, int okWidth, int cancelWidth,
                                           int buttons);

    TTntLabel* TntMessage_Text = nullptr;
    TImage* TntImage_Attention = nullptr;
    TImage* TntImage_Question = nullptr;
    TImage* TntImage_Error = nullptr;
    TImage* TntImage_Info = nullptr;
    TTntButton* OKBtn = nullptr;
    TTntButton* CancelBtn = nullptr;

private:
    struct Folded {
        QString text;
        int count = 1;
    };
    struct Queued {
        QString text, caption;
        int icon = 0;
    };
    int run(const QString& text, const QString& caption, int buttons, int icon, QWidget* over);
    // Adds a message to this open box and lays it out again.
    void fold(const QString& text);
    QString foldedText() const;
    // Shows the messages that waited for a question to close, folded into one box.
    static void showQueued();

    std::vector<Folded> folded_;
    QString caption_;
    int buttons_ = 0;
    int icon_ = 0;
    // The box being shown, if any; the messages waiting for it to close.
    static TMessageBoxDlg* open_;
    static std::vector<Queued> queued_;
    static HeldMessages* held_;
};

extern TMessageBoxDlg* MessageBoxDlg;
