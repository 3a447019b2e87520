#include "common/MessageBox.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "common/DetailTexts.h"
#include "common/LanguageText.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/ScriptedAnswers.h"

TMessageBoxDlg* MessageBoxDlg = nullptr;
TMessageBoxDlg* TMessageBoxDlg::open_ = nullptr;
std::vector<TMessageBoxDlg::Queued> TMessageBoxDlg::queued_;
TMessageBoxDlg::HeldMessages* TMessageBoxDlg::held_ = nullptr;

TMessageBoxDlg::HeldMessages::HeldMessages() : outer_(held_) {
    held_ = this;
}

TMessageBoxDlg::HeldMessages::~HeldMessages() {
    held_ = outer_;
}

void TMessageBoxDlg::ShowLater(const QString& text, const QString& caption, int icon,
                               QWidget* parent) {
    QPointer<QWidget> over(parent);
    QMetaObject::invokeMethod(
        qApp, [text, caption, icon, over] { ShowMessageDlg(text, caption, MsgBoxOK, icon, over); },
        Qt::QueuedConnection);
}

namespace {
// Layout of the form, in client coordinates.
constexpr int kClientWidth = 217;
constexpr int kClientHeight = 98;
constexpr int kLabelLeft = 70;
constexpr int kLabelTop = 24;
constexpr int kButtonTop = 68;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The text with a line break inserted wherever a run without any break opportunity (a
// long path, a long file name) would not fit a line `width` pixels wide; the label's word
// wrap breaks the rest at word boundaries as usual.
QString breakOverlongRuns(const QString& text, const QFont& font, int width) {
    QString out;
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        if (p > 0) out += u'\n';
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        int start = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const int end = line.textStart() + line.textLength();
            if (end >= paragraph.size()) break;
            breaks.setPosition(end);
            if (!breaks.isAtBoundary()) {  // cut inside a run: the label could not wrap it
                out += paragraph.mid(start, end - start) + u'\n';
                start = end;
            }
        }
        layout.endLayout();
        out += paragraph.mid(start);
    }
    return out;
}

QRect screenRect(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The program's box takes the button texts of the language in use.
void labelProgramBox() {
    if (!MessageBoxDlg) return;
    MessageBoxDlg->OKBtn->setText(DialogButtonData[0]);
    MessageBoxDlg->CancelBtn->setText(DialogButtonData[1]);
}

// The window a box is shown over: the caller's window when it is shown, else the window the
// user is at (a modal dialog first, as it is the one taking the input).
QWidget* windowToShowOver(QWidget* caller) {
    if (caller && caller->window()->isVisible()) return caller->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// Makes a box a child of the window it is shown over for as long as it is shown, so the
// window system keeps it above that window and on its screen; the box goes back to its own
// parent afterwards, and at once if that window is destroyed meanwhile (a window destroys
// its children after telling of its own end), so the box never goes with it. Going back
// hides a box that is open: rescued() tells that it must be shown again for its answer.
class ShownOver {
public:
    ShownOver(QDialog* box, QWidget* over) : box_(box), home_(box->parentWidget()) {
        if (!over || over == home_.data() || over == box) return;
        box->setParent(over, box->windowFlags());
        moved_ = true;
        watch_ = QObject::connect(over, &QObject::destroyed, box, [this] { goHome(); });
    }
    ~ShownOver() { goHome(); }
    bool rescued() { return std::exchange(rescued_, false); }
    ShownOver(const ShownOver&) = delete;
    ShownOver& operator=(const ShownOver&) = delete;

private:
    void goHome() {
        if (!moved_) return;
        moved_ = false;
        QObject::disconnect(watch_);
        const bool open = box_->isVisible();
        box_->setParent(home_.data(), box_->windowFlags());
        rescued_ = open;
    }
    QDialog* box_;
    QPointer<QWidget> home_;
    bool moved_ = false;
    bool rescued_ = false;
    QMetaObject::Connection watch_;
};
}  // namespace

TMessageBoxDlg::TMessageBoxDlg(QWidget* parent) : QDialog(parent) {
    using ravo::vcl::make;
    setObjectName(QStringLiteral("MessageBoxDlg"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    resize(kClientWidth, kClientHeight);

    TntMessage_Text = make<TTntLabel>(this, "TntMessage_Text");
    TntMessage_Text->move(kLabelLeft, kLabelTop);
    TntMessage_Text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TntMessage_Text->setTextFormat(Qt::PlainText);

    struct Picture {
        TImage** field;
        const char* name;
        QStyle::StandardPixmap pixmap;
    };
    const Picture pictures[] = {
        {&TntImage_Attention, "TntImage_Attention", QStyle::SP_MessageBoxWarning},
        {&TntImage_Question, "TntImage_Question", QStyle::SP_MessageBoxQuestion},
        {&TntImage_Error, "TntImage_Error", QStyle::SP_MessageBoxCritical},
        {&TntImage_Info, "TntImage_Info", QStyle::SP_MessageBoxInformation},
    };
    for (const Picture& p : pictures) {
        *p.field = make<TImage>(this, p.name);
        (*p.field)->setGeometry(16, 16, 32, 32);
        (*p.field)->setPixmap(style()->standardIcon(p.pixmap).pixmap(32, 32));
    }

    OKBtn = make<TTntButton>(this, "OKBtn");
    OKBtn->setGeometry(23, kButtonTop, kButtonWidth, kButtonHeight);
    OKBtn->setDefault(true);
    CancelBtn = make<TTntButton>(this, "CancelBtn");
    CancelBtn->setGeometry(119, kButtonTop, kButtonWidth, kButtonHeight);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    // Cancel answers 2, as Escape and the close box do; Don't Save and Discard have an
    // answer of their own.
    connect(CancelBtn, &QPushButton::clicked, this,
            [this] { done(namedAnswers(buttons_) ? MsgBoxDontSave : 2); });

    TntFormCreate();
}

TMessageBoxDlg::~TMessageBoxDlg() {
    // The program's box goes with its parent window; a message that comes later gets a box
    // of its own.
    if (MessageBoxDlg == this) MessageBoxDlg = nullptr;
    if (open_ == this) open_ = nullptr;
}

void TMessageBoxDlg::TntFormCreate() {
    for (TImage* p : {TntImage_Attention, TntImage_Question, TntImage_Error, TntImage_Info})
        p->hide();
    TntMessage_Text->setText(QString());
    setWindowTitle(QString());
    labelProgramBox();
}

void TMessageBoxDlg::Prepare(const QString& text, const QString& caption, int buttons, int icon) {
    // 1.
    const QRect screen = screenRect(this);

    // 3-4. The current language, then text, caption and buttons.
    labelProgramBox();
    // A box shown while the main window is still being built (the program's own box does
    // not exist yet, or no language record is loaded) labels its buttons itself.
    const struct {
        TTntButton* button;
        const QString& text;
        const char* key;
        const char* english;
    } buttonTexts[] = {{OKBtn, DialogButtonData[0], "OKBtn_Dlg", "OK"},
                       {CancelBtn, DialogButtonData[1], "CancelBtn_Dlg", "Cancel"}};
    for (const auto& b : buttonTexts)
        if (b.button->text().isEmpty())
            b.button->setText(b.text.isEmpty() ? ravo::lang::languageText(b.key, b.english)
                                               : b.text);
    // A save question names its answers by what they do; the buttons grow to their texts.
    if (buttons == MsgBoxSaveDontSave) {
        OKBtn->setText(ravo::lang::languageText("SaveBtn_Dlg", "Save"));
        CancelBtn->setText(ravo::lang::languageText("DontSaveBtn_Dlg", "Don't Save"));
    } else if (buttons == MsgBoxKeepDiscard) {
        OKBtn->setText(ravo::lang::languageText("KeepBtn_Dlg", "Keep"));
        CancelBtn->setText(ravo::lang::languageText("DiscardBtn_Dlg", "Discard"));
    }
    for (TTntButton* b : {OKBtn, CancelBtn})
        b->resize(std::max(kButtonWidth, b->fontMetrics().horizontalAdvance(b->text()) + 24),
                  kButtonHeight);
    TntMessage_Text->setText(text);
    setWindowTitle(caption);
    CancelBtn->setVisible(buttons != MsgBoxOK);

    // 5-6. The label holds its text plus 20 pixels; the form holds the label and at
    // least both buttons. The form, frame included, never grows past the screen: at most
    // nine tenths of it, and a longer text wraps.
    const int widest = screen.width() * 9 / 10;
    const int highest = screen.height() * 9 / 10;
    const QFontMetrics fm(TntMessage_Text->font());
    int textWidth = 0;
    for (const QString& line : text.split(u'\n'))
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    int labelWidth = textWidth + 20;
    int formWidth = FormWidthFor(labelWidth, OKBtn->width(), CancelBtn->width());
    const int minimum = OKBtn->width() + CancelBtn->width() + 40;
    const bool wraps = formWidth > widest;
    if (wraps) {
        formWidth = std::max(minimum, widest);
        labelWidth = formWidth - kLabelLeft - 15;
    }
    TntMessage_Text->setWordWrap(wraps);
    if (wraps)
        TntMessage_Text->setText(breakOverlongRuns(text, TntMessage_Text->font(), labelWidth));
    const int labelHeight = wraps ? TntMessage_Text->heightForWidth(labelWidth)
                                  : fm.lineSpacing() * int(text.count(u'\n') + 1);
    TntMessage_Text->resize(labelWidth, std::max(labelHeight, fm.height()));

    // The buttons stay below the text however many lines it has.
    const int buttonTop = std::max(kButtonTop, kLabelTop + TntMessage_Text->height() + 12);
    const int formHeight =
        std::min(buttonTop + kButtonHeight + (kClientHeight - kButtonTop - kButtonHeight),
                 std::max(kClientHeight, highest));

    // 7.
    const auto [okLeft, cancelLeft] =
        ButtonLefts(formWidth, OKBtn->width(), CancelBtn->width(), buttons);
    OKBtn->move(okLeft, buttonTop);
    CancelBtn->move(cancelLeft, buttonTop);

    // 8.
    TImage* pictures[] = {TntImage_Question, TntImage_Attention, TntImage_Error, TntImage_Info};
    for (int i = 0; i < 4; ++i) pictures[i]->setVisible(i == icon);

    // 9.
    setFixedSize(formWidth, formHeight);
    move(screen.x() + (screen.width() - formWidth) / 2,
         screen.y() + (screen.height() - formHeight) / 2);
}

int TMessageBoxDlg::FormWidthFor(int labelWidth, int okWidth, int cancelWidth) {
    const int width = kLabelLeft + labelWidth + 15;
    const int minimum = okWidth + cancelWidth + 40;
    return minimum >= width ? minimum : width;
}

std::pair<int, int> TMessageBoxDlg::ButtonLefts(int formWidth, int okWidth, int cancelWidth,
                                                int buttons) {
    if (buttons == MsgBoxOK) return {formWidth / 2 - okWidth / 2, 119};
    const int third = formWidth / 3;
    const int half = okWidth / 2 + cancelWidth / 2 + 20;
    const int shift = half > third ? (half - third) / 2 : 0;
    return {third - okWidth / 2 - shift, 2 * third - cancelWidth / 2 + shift};
}

int TMessageBoxDlg::ShowMessageDlg(const QString& shownText, const QString& caption, int buttons,
                                   int icon, QWidget* parent) {
    if (held_ && buttons == MsgBoxOK) {
        held_->messages_.push_back({shownText, caption, icon, parent});
        return 1;
    }
    // The program's detail phrases under the message (a failed step, a damaged file) in the
    // language in use, like the message itself.
    const QString text = ravo::lang::localizedDetails(shownText);
    // While a job's progress window is up no box opens over it: a message waits until the
    // last job has ended, a question is not asked and takes its Cancel answer.
    if (ravo::sys::Job::anyRunning()) {
        const QString first = text.section(u'\n', 0, 0);
        if (buttons != MsgBoxOK) {
            ravo::log::append("Not asked while " + ravo::sys::Job::runningTitle().toStdString() +
                              " runs: " + first.toStdString());
            return 2;
        }
        QPointer<QWidget> over(parent);
        ravo::sys::Job::whenNoneRunning(qApp, [shownText, caption, buttons, icon, over] {
            ShowMessageDlg(shownText, caption, buttons, icon, over);
        });
        return 1;
    }
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (script.enabled()) {
        if (MessageBoxDlg) MessageBoxDlg->Prepare(text, caption, buttons, icon);
        script.record({QStringLiteral("message"), text, caption, buttons, icon});
        const int answer = script.take(buttons == MsgBoxOK ? 1 : 2);
        if (namedAnswers(buttons) && answer == MsgBoxDontSave) return MsgBoxDontSave;
        return answer == 1 ? 1 : 2;
    }
    if (open_ && buttons == MsgBoxOK) {
        if (open_->buttons_ == MsgBoxOK) {
            open_->fold(text);
        } else {
            queued_.push_back({text, caption, icon});  // shown when the question has closed
        }
        return 1;
    }
    QWidget* const over = windowToShowOver(parent);
    if (MessageBoxDlg && !open_) return MessageBoxDlg->run(text, caption, buttons, icon, over);
    // A question while a box is open, or a message before the program's own box exists
    // (while the windows are built): a box of its own, with the buttons named as the
    // re-labelling names them.
    TMessageBoxDlg box;
    box.OKBtn->setText(DialogButtonData[0]);
    box.CancelBtn->setText(DialogButtonData[1]);
    return box.run(text, caption, buttons, icon, over);
}

int TMessageBoxDlg::run(const QString& text, const QString& caption, int buttons, int icon,
                        QWidget* over) {
    folded_ = {{text, 1}};
    caption_ = caption;
    buttons_ = buttons;
    icon_ = icon;
    ShownOver shownOver(this, over);
    Prepare(text, caption, buttons, icon);
    TMessageBoxDlg* const below = open_;
    open_ = this;
    // 10. Escape and the close box reject the box, which answers 2.
    int code = exec();
    while (shownOver.rescued()) {  // shown again, over its own parent
        Prepare(foldedText(), caption_, buttons_, icon_);
        code = exec();
    }
    const int result = code == 1 || code == MsgBoxDontSave ? code : 2;
    open_ = below;
    folded_.clear();
    // Messages that waited for this box come right after it, once no box is open.
    if (!open_ && !queued_.empty())
        QMetaObject::invokeMethod(
            qApp, [] { showQueued(); }, Qt::QueuedConnection);
    return result;
}

void TMessageBoxDlg::fold(const QString& text) {
    // The same kind of message (same first line: a failed save names another file each
    // time) counts up and shows its latest details; another kind is added below.
    const QString kind = text.section(u'\n', 0, 0);
    auto same = std::find_if(folded_.begin(), folded_.end(),
                             [&](const Folded& f) { return f.text.section(u'\n', 0, 0) == kind; });
    if (same != folded_.end()) {
        same->text = text;
        ++same->count;
    } else {
        folded_.push_back({text, 1});
    }
    Prepare(foldedText(), caption_, buttons_, icon_);
}

QString TMessageBoxDlg::foldedText() const {
    QStringList parts;
    for (const Folded& f : folded_)
        parts << (f.count > 1 ? f.text + QStringLiteral("\n") +
                                    ravo::lang::languageText("MessageRepeated_MsgBox",
                                                             "(this message came %1 times)")
                                        .arg(f.count)
                              : f.text);
    return parts.join(QStringLiteral("\n\n"));
}

void TMessageBoxDlg::showQueued() {
    if (queued_.empty() || open_) return;  // an open box calls again when it closes
    const std::vector<Queued> waiting = std::move(queued_);
    queued_.clear();
    TMessageBoxDlg* box = MessageBoxDlg;
    std::unique_ptr<TMessageBoxDlg> own;
    if (!box) {
        own = std::make_unique<TMessageBoxDlg>();
        own->OKBtn->setText(DialogButtonData[0]);
        box = own.get();
    }
    // The first message opens the box; the others are folded in as it opens.
    QMetaObject::invokeMethod(
        box,
        [box, rest = std::vector<Queued>(waiting.begin() + 1, waiting.end())] {
            for (const Queued& q : rest) box->fold(q.text);
        },
        Qt::QueuedConnection);
    box->run(waiting.front().text, waiting.front().caption, MsgBoxOK, waiting.front().icon,
             windowToShowOver(nullptr));
}
