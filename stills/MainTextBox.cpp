// The still editor's text box: a borderless plain-text box lying over the still in
// Panel1, moved and sized by its edges, marked by eight small handles, and burnt
// into the picture as one undo step by the next press of the text tool.
//
// Box and handle positions are panel pixels. The text tool works only while the
// picture is shown at its own size, so still-control pixels are picture pixels and
// the picture position of a box point is its panel position minus the still's.
#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/MainForm.h"
#include "app/core/DefaultData.h"
#include "platform/vcl/ScriptedAnswers.h"

using ravo::vcl::make;

namespace {

// Splits the packed colour into its red, green and blue parts; the resulting QColor is fully
// opaque.
QColor qColour(std::uint32_t c) {
    return QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
}
// Only red, green and blue are packed, so any alpha in the chosen colour is dropped.
std::uint32_t fromQColour(const QColor& c) {
    return ravo::makeColour(static_cast<std::uint8_t>(c.red()),
                            static_cast<std::uint8_t>(c.green()),
                            static_cast<std::uint8_t>(c.blue()));
}

// Asks for a colour; in scripted test mode the next scripted text ("#rrggbb") answers
// and no answer is a cancel.
QColor askTextColour(QWidget* owner, const QColor& initial) {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (script.enabled()) {
        // The request is logged before the answer is taken, so a test can check that a colour was
        // asked for even when it cancels.
        script.record({QStringLiteral("colour"), QString(), QString(), 0, 0});
        // An empty answer gives an invalid QColor, which the callers treat as a cancel and leave
        // the colour unchanged. Text that QColor cannot parse is likewise invalid.
        const QString text = script.takeText().value_or(QString());
        return text.isEmpty() ? QColor() : QColor(text);
    }
    return QColorDialog::getColor(initial, owner);
}

void setBoxColours(TMemo* box, std::uint32_t text, std::uint32_t background) {
    // Text colours the letters and Base fills the box behind them, so the box on screen matches
    // what a burn-in draws.
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, qColour(text));
    pal.setColor(QPalette::Base, qColour(background));
    box->setPalette(pal);
}

// Routes the box's mouse events to the main window; text editing goes on as usual.
class TextBoxMouseFilter : public QObject {
public:
    // The form is the filter's QObject parent, so the filter is deleted with the form.
    explicit TextBoxMouseFilter(TMainForm* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                form_->ControlVCLMouseDown(e->button(), e->position().toPoint());
                // Every press reaches ControlVCLMouseDown first. The box itself sees only a left
                // press away from the edges (drag mode still 0), so such a press places the text
                // cursor. Right presses and edge presses are swallowed so they do not select text.
                return e->button() == Qt::RightButton || form_->TextBoxDragMode != 0;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                form_->ControlVCLMouseMove(e->buttons(), e->position().toPoint());
                // Moves are always forwarded so the hover cursor follows the edges, but they reach
                // the box only when no drag is running.
                return form_->TextBoxDragMode != 0;
            }
            case QEvent::MouseButtonRelease: {
                // The mode is read before ControlVCLMouseUp resets it to 0; otherwise a drag's
                // release would leak into the box.
                const bool dragging = form_->TextBoxDragMode != 0;
                form_->ControlVCLMouseUp();
                return dragging;
            }
            default:
                return false;
        }
    }

private:
    TMainForm* form_;
};

}  // namespace

// ---- Handles ------------------------------------------------------------------------

void TMainForm::CreateDragSpot(int index, Qt::CursorShape cursor) {
    // The handle is a child of Panel1, so it shares the box's panel coordinates.
    TPanel* spot = make<TPanel>(Panel1, "DragSpot");
    spot->setObjectName(QString());
    // Each handle is a 4 by 4 black square; SetDragSpotPos places it later.
    spot->setGeometry(0, 0, 4, 4);
    spot->setFrameShape(QFrame::NoFrame);
    spot->setAutoFillBackground(true);
    QPalette pal = spot->palette();
    pal.setColor(QPalette::Window, Qt::black);
    spot->setPalette(pal);
    spot->setCursor(cursor);
    // The tag holds the handle's index, 0 to 7.
    spot->setProperty("tag", index);
    spot->hide();
    DragSpots[index] = spot;
}

void TMainForm::newDragSpot() {
    // Index order is top-left, left middle, bottom-left, top middle, bottom middle, top-right,
    // right middle, bottom-right. This matches the positions in SetDragSpotPos, so opposite
    // corners share a diagonal cursor.
    const Qt::CursorShape cursors[8] = {
        Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeFDiagCursor};
    for (int i = 0; i < 8; ++i) CreateDragSpot(i, cursors[i]);
}

void TMainForm::SetDragSpotPos() {
    // Does nothing until both the box and the handles exist.
    if (!RichEdit_TextOut || !DragSpots[0]) return;
    const int l = RichEdit_TextOut->x(), t = RichEdit_TextOut->y();
    const int w = RichEdit_TextOut->width(), h = RichEdit_TextOut->height();
    // Handles sit just inside the box. For a box at (100,50) of size 80x40, the top-left handle is
    // at (100,50), the right-middle one at (176,68) and the bottom-right one at (176,86).
    const QPoint at[8] = {{l, t},
                          {l, t - 2 + h / 2},
                          {l, t + h - 4},
                          {l - 2 + w / 2, t},
                          {l - 2 + w / 2, t + h - 4},
                          {l + w - 4, t},
                          {l + w - 4, t - 2 + h / 2},
                          {l + w - 4, t + h - 4}};
    for (int i = 0; i < 8; ++i) DragSpots[i]->move(at[i]);
}

void TMainForm::VisibleDragSpotPos(bool visible) {
    for (TPanel* spot : DragSpots) {
        if (!spot) continue;
        // isHidden() equal to the wanted visibility means the handle is in the opposite state, so
        // only those handles are switched.
        if (spot->isHidden() == visible) spot->setVisible(visible);
        // Raising on every show keeps the handles above the box, which is raised when it opens.
        if (visible) spot->raise();
    }
}

// ---- Tool bar ----------------------------------------------------------------------

void TMainForm::ImgBar_TextClick() {
    // Redraws the still from the editor's base picture, wiping anything drawn on screen that has
    // not been burnt in.
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    // Down() is read after the click toggled it. Entering the tool enables the text controls and
    // resets the background to opaque. Leaving it hides the box and handles without burning the
    // text in.
    if (ImgBar_Text->Down()) {
        EditSelectRect = {};
        ResetDrawStyleIcon();
        ImgBar_ComboBox_TextSize->setEnabled(true);
        ImgBar_TextColor->setEnabled(true);
        ImgBar_TextBgTransparent->setEnabled(true);
        ImgBar_TextBgColor->setEnabled(true);
        TextBgTransparent = false;
        ImgBar_TextBgTransparent->setDown(false);
        ViewImage_RW->setCursor(Qt::CrossCursor);
        EditToolMode = 9;
    } else {
        EditToolMode = 11;
        ViewImage_RW->setCursor(Qt::CrossCursor);
        VisibleDragSpotPos(false);
        RichEdit_TextOut->hide();
    }
    ImgBar_SelectRang->setDown(false);
    ImgBar_Move->setDown(false);
}

void TMainForm::ImgBar_TextColorClick() {
    if (ImgBar_SelectRang->Down()) EraseSelectionOutline();
    const QColor chosen = askTextColour(this, qColour(TextColor));
    if (!chosen.isValid()) return;
    TextColor = fromQColour(chosen);
    setBoxColours(RichEdit_TextOut, TextColor, TextBgColor);
}

void TMainForm::ImgBar_TextBgColorClick() {
    if (ImgBar_SelectRang->Down()) EraseSelectionOutline();
    const QColor chosen = askTextColour(this, qColour(TextBgColor));
    if (!chosen.isValid()) return;
    TextBgColor = fromQColour(chosen);
    setBoxColours(RichEdit_TextOut, TextColor, TextBgColor);
}

void TMainForm::ImgBar_TextBgTransparentClick() {
    TextBgTransparent = ImgBar_TextBgTransparent->Down();
}

void TMainForm::ImgBar_ComboBox_TextSizeChange() {
    // An empty combo has index -1.
    if (ImgBar_ComboBox_TextSize->currentIndex() < 0) return;
    // toInt gives 0 for text that is not a number, and the check below ignores that.
    const int points = ImgBar_ComboBox_TextSize->currentText().toInt();
    if (points <= 0) return;
    // A font of n points on a 96 dots-per-inch screen is n x 96 / 72 pixels high.
    TextFontPixels = static_cast<int>(std::lround(points * 96.0 / 72.0));
    QFont f = RichEdit_TextOut->font();
    f.setPixelSize(TextFontPixels);
    RichEdit_TextOut->setFont(f);
}

// ---- Opening, growing and burning in ----------------------------------------------

void TMainForm::OpenTextBox(int x1, int y1, int x2, int y2) {
    // The two corners may come in any order. They are in still-control pixels and are shifted into
    // the panel by the still's position; corners (50,40) and (10,20) give a 40x20 box at the
    // still's origin plus (10,20).
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    RichEdit_TextOut->setGeometry(ViewImage_RW->x() + std::min(x1, x2),
                                  ViewImage_RW->y() + std::min(y1, y2), w, h);
    // A box 15 pixels or less on either side gets its geometry set but stays hidden, with no
    // handles.
    if (w > 15 && h > 15) {
        RichEdit_TextOut->show();
        RichEdit_TextOut->raise();
        RichEdit_TextOut->setFocus();
        SetDragSpotPos();
        VisibleDragSpotPos(true);
    }
}

namespace {
// The width one line of the box takes in the box's own font as it is drawn (the font
// the system actually found, tabs expanded as the box expands them), plus the room
// of the text cursor after the last letter.
int lineWidthInBox(const TMemo* box, const QString& line) {
    QTextLayout layout(line, box->font());
    QTextOption option;
    option.setTabStopDistance(box->tabStopDistance());
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Laid out with no wrap and a huge line width, the line's natural width is its full drawn
    // width.
    QTextLine text = layout.createLine();
    qreal width = 0;
    if (text.isValid()) {
        text.setLineWidth(1e6);
        width = text.naturalTextWidth();
    }
    layout.endLayout();
    // The width is rounded up, and the cursor width plus one pixel is added so the cursor after
    // the last letter stays in view.
    return static_cast<int>(std::ceil(width)) + box->cursorWidth() + 1;
}
}  // namespace

void TMainForm::RichEdit_TextOutChange() {
    // The box only ever grows. For P = 16, a 10-letter line is estimated at (16 - 0.5) / 2 x 10 =
    // 77.5 pixels unless layout measures more.
    const int p = TextFontPixels;
    const QStringList lines = RichEdit_TextOut->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // A rough width of (P - 0.5) / 2 per letter, but never less than the line
        // really takes: a narrower box scrolls its first letters out of sight and the
        // burnt text would run past its background.
        const double estimated =
            std::max((p - 0.5) * 0.5 * line.size(),
                     static_cast<double>(lineWidthInBox(RichEdit_TextOut, line)));
        if (RichEdit_TextOut->width() < estimated) {
            RichEdit_TextOut->resize(static_cast<int>(estimated), RichEdit_TextOut->height());
            SetDragSpotPos();
        }
    }
    // Each line takes P + 4 pixels, the same pitch CommitTextBox draws with. Three lines at P = 16
    // need 60 pixels.
    const int needed = static_cast<int>(lines.size()) * (p + 4);
    if (needed >= RichEdit_TextOut->height()) {
        RichEdit_TextOut->resize(RichEdit_TextOut->width(), needed);
        SetDragSpotPos();
    }
}

void TMainForm::CommitTextBox() {
    // The selection actions are turned off whenever the text is committed.
    ImgBar_SelectSave->setEnabled(false);
    ImgBar_Copy->setEnabled(false);
    ImgBar_Cut->setEnabled(false);
    // The flag is cleared first and set again only if text is actually drawn.
    CommonData.TextCommitPending = false;
    const QString text = RichEdit_TextOut->toPlainText();
    // With no text or no picture, nothing is drawn, but the box is still cleared and hidden below.
    if (!text.isEmpty() && !EditBackBitmap.isNull()) {
        // The painter works on a copy. EditBackBitmap is replaced only after the painter's scope
        // closes.
        QImage picture = EditBackBitmap.copy();
        // Box panel position minus still position gives picture pixels, because the tool runs only
        // at the picture's own size.
        const int left = RichEdit_TextOut->x() - ViewImage_RW->x();
        const int top = RichEdit_TextOut->y() - ViewImage_RW->y();
        {
            QPainter painter(&picture);
            QFont font = RichEdit_TextOut->font();
            font.setPixelSize(TextFontPixels);
            painter.setFont(font);
            // An opaque background fills the whole box rectangle, not just the letters.
            if (!TextBgTransparent)
                painter.fillRect(
                    QRect(left, top, RichEdit_TextOut->width(), RichEdit_TextOut->height()),
                    qColour(TextBgColor));
            painter.setPen(qColour(TextColor));
            const QStringList lines = text.split(QLatin1Char('\n'));
            // Line i is drawn at top + i x (P + 4). Its band is 16384 pixels wide, so text is laid
            // out in one line rather than wrapped.
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(
                    QRect(left, top + i * (TextFontPixels + 4), 1 << 14, TextFontPixels + 4),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, lines[i]);
        }
        CommonData.TextCommitPending = true;
        EditBackBitmap = picture;
    }
    // Signals are blocked so clearing the box does not run RichEdit_TextOutChange.
    RichEdit_TextOut->blockSignals(true);
    RichEdit_TextOut->clear();
    RichEdit_TextOut->blockSignals(false);
    setBoxColours(RichEdit_TextOut, TextColor, TextBgColor);
    RichEdit_TextOut->hide();
    SetDragSpotPos();
    VisibleDragSpotPos(false);
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    EditMousePhase = 4;
}

// ---- Moving and sizing the box ------------------------------------------------------

void TMainForm::ControlVCLMouseMove(Qt::MouseButtons buttons, QPoint at) {
    TMemo* box = RichEdit_TextOut;
    // With no drag running, the hover position picks the cursor. The outer 6 pixels on left or
    // right give horizontal or diagonal cursors; the top and bottom strips give vertical ones. In
    // an 80x40 box, (3,3) gets SizeFDiag and (77,37) gets SizeFDiag too. The cursor chosen here is
    // what ControlVCLMouseDown reads to pick the edges.
    if (TextBoxDragMode == 0) {
        const int x = at.x(), y = at.y(), w = box->width(), h = box->height();
        Qt::CursorShape shape;
        if (x <= 5)
            shape = y <= 5      ? Qt::SizeFDiagCursor
                    : y > h - 6 ? Qt::SizeBDiagCursor
                                : Qt::SizeHorCursor;
        else if (x > w - 6)
            shape = y <= 5      ? Qt::SizeBDiagCursor
                    : y > h - 6 ? Qt::SizeFDiagCursor
                                : Qt::SizeHorCursor;
        else if (y >= 6 && y <= h - 6)
            shape = (buttons & Qt::RightButton) ? Qt::SizeAllCursor : Qt::IBeamCursor;
        else
            shape = Qt::SizeVerCursor;
        box->viewport()->setCursor(shape);
        return;
    }
    const QRect s = ViewImage_RW->geometry();
    const int pw = Panel1->width(), ph = Panel1->height();
    // The travel is measured in panel pixels from the press point, because the box itself moves
    // under the mouse during a drag.
    const QPoint travel = box->mapTo(Panel1, at) - TextPressPoint;
    int left = box->x(), top = box->y(), width = box->width(), height = box->height();
    // Mode 1 moves the whole box. It is clamped first inside the still and then inside the panel,
    // so the panel limits win when the two disagree.
    if (TextBoxDragMode == 1) {
        left = TextPressRect.x() + travel.x();
        top = TextPressRect.y() + travel.y();
        left = std::max(left, s.x());
        top = std::max(top, s.y());
        left = std::min(left, s.x() + s.width() - width);
        top = std::min(top, s.y() + s.height() - height);
        left = std::max(left, 0);
        top = std::max(top, 0);
        left = std::min(left, pw - width);
        top = std::min(top, ph - height);
    }
    // Bits 2, 4, 8 and 16 drag the left, right, top and bottom edges; a corner sets two of them.
    // The left edge stops at the still or the panel while the right edge stays put. Press x = 100
    // with width 80, moved 30 left, gives left 70 and width 110; if the still starts at 90, it
    // gives left 90 and width 90.
    if (TextBoxDragMode & 2) {
        left = std::max({TextPressRect.x() + travel.x(), s.x(), 0});
        width = TextPressRect.width() + TextPressRect.x() - left;
    }
    if (TextBoxDragMode & 4) {
        width = TextPressRect.width() + travel.x();
        // The right edge is cut at the still's right side and then at the panel's.
        if (left + width > s.x() + s.width()) width = s.width() - std::abs(left - s.x());
        if (left + width > pw) width = pw - left;
    }
    if (TextBoxDragMode & 8) {
        top = std::max({TextPressRect.y() + travel.y(), s.y(), 0});
        height = TextPressRect.height() + TextPressRect.y() - top;
    }
    if (TextBoxDragMode & 16) {
        height = TextPressRect.height() + travel.y();
        if (top + height > s.y() + s.height()) height = s.height() - std::abs(top - s.y());
        if (top + height > ph) height = ph - top;
    }
    // Dragging one edge past the opposite edge can give zero or negative size, so each side is
    // kept at least 1.
    box->setGeometry(left, top, std::max(width, 1), std::max(height, 1));
    SetDragSpotPos();
}

void TMainForm::ControlVCLMouseDown(Qt::MouseButton button, QPoint at) {
    TMemo* box = RichEdit_TextOut;
    // The press point and the box's rectangle are the base that every later move measures from.
    TextPressPoint = box->mapTo(Panel1, at);
    TextPressRect = box->geometry();
    TextBoxDragMode = 0;
    if (button == Qt::LeftButton) {
        // Points more than 5 pixels from the left belong to the right edge. So SizeFDiag means
        // bottom-right (4 + 16) or top-left (2 + 8), and SizeBDiag means top-right (4 + 8) or
        // bottom-left (2 + 16).
        const bool far = at.x() > 5;
        switch (box->viewport()->cursor().shape()) {
            case Qt::SizeHorCursor:
                TextBoxDragMode = far ? 4 : 2;
                break;
            case Qt::SizeFDiagCursor:
                TextBoxDragMode = far ? 4 + 16 : 2 + 8;
                break;
            case Qt::SizeVerCursor:
                TextBoxDragMode = at.y() > 5 ? 16 : 8;
                break;
            case Qt::SizeBDiagCursor:
                TextBoxDragMode = far ? 4 + 8 : 2 + 16;
                break;
            // The I-beam leaves mode 0, so the press edits text.
            default:
                break;
        }
    } else if (button == Qt::RightButton) {
        // The right button moves the box from any point on it.
        box->viewport()->setCursor(Qt::SizeAllCursor);
        TextBoxDragMode = 1;
    }
}

void TMainForm::ControlVCLMouseUp() {
    TextBoxDragMode = 0;
    // The cursor stays an I-beam until the next hover move sets it again.
    RichEdit_TextOut->viewport()->setCursor(Qt::IBeamCursor);
}

// ---- Construction -----------------------------------------------------------------

void TMainForm::BuildImageTextBox() {
    // The box and its handles are built only once.
    if (RichEdit_TextOut) return;
    RichEdit_TextOut = make<TMemo>(Panel1, "RichEdit_TextOut");
    TMemo* box = RichEdit_TextOut;
    // No wrapping and no scroll bars. The box relies on RichEdit_TextOutChange to grow enough to
    // show each whole line.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameShape(QFrame::NoFrame);
    box->setTabChangesFocus(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    // With no margin, text starts at the box's top-left corner, where CommitTextBox draws it.
    box->document()->setDocumentMargin(0);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(TextFontPixels);
    box->setFont(f);
    setBoxColours(box, TextColor, TextBgColor);
    box->viewport()->setCursor(Qt::IBeamCursor);
    // Mouse tracking sends moves with no button held, so the hover cursor can change.
    box->viewport()->setMouseTracking(true);
    // The filter is on the viewport, which is where a plain text edit receives its mouse events.
    box->viewport()->installEventFilter(new TextBoxMouseFilter(this));
    box->hide();
    connect(box, &QPlainTextEdit::textChanged, this, [this] { RichEdit_TextOutChange(); });
    newDragSpot();

    connect(ImgBar_Text, &QToolButton::clicked, this, [this] { ImgBar_TextClick(); });
    connect(ImgBar_TextColor, &QToolButton::clicked, this, [this] { ImgBar_TextColorClick(); });
    connect(ImgBar_TextBgColor, &QToolButton::clicked, this, [this] { ImgBar_TextBgColorClick(); });
    connect(ImgBar_TextBgTransparent, &QToolButton::clicked, this,
            [this] { ImgBar_TextBgTransparentClick(); });
    connect(ImgBar_ComboBox_TextSize, &QComboBox::currentIndexChanged, this,
            [this] { ImgBar_ComboBox_TextSizeChange(); });
}
