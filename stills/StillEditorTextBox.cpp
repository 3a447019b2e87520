// The still editor's text box: a borderless plain-text box lying over the still in
// its panel, moved and sized by its edges, marked by eight small handles, and burnt
// into the picture as one undo step by the next press of the text tool.
//
// Box and handle positions are panel pixels. The text tool works only while the
// picture is shown at its own size, so still-control pixels are picture pixels and
// the picture position of a box point is its panel position minus the still's.
#include <QColorDialog>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"

using namespace ravo::stills::editor;

namespace {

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
        script.record({QStringLiteral("colour"), QString(), QString(), 0, 0});
        const QString text = script.takeText().value_or(QString());
        return text.isEmpty() ? QColor() : QColor(text);
    }
    return QColorDialog::getColor(initial, owner);
}

}  // namespace

// ---- Handles ------------------------------------------------------------------------

void StillEditor::SetDragSpotPos() {
    if (!v.RichEdit_TextOut || !v.DragSpots[0]) return;
    const int l = v.RichEdit_TextOut->x(), t = v.RichEdit_TextOut->y();
    const int w = v.RichEdit_TextOut->width(), h = v.RichEdit_TextOut->height();
    const QPoint at[8] = {{l, t},
                          {l, t - 2 + h / 2},
                          {l, t + h - 4},
                          {l - 2 + w / 2, t},
                          {l - 2 + w / 2, t + h - 4},
                          {l + w - 4, t},
                          {l + w - 4, t - 2 + h / 2},
                          {l + w - 4, t + h - 4}};
    for (int i = 0; i < 8; ++i) v.DragSpots[i]->move(at[i]);
}

void StillEditor::VisibleDragSpotPos(bool visible) {
    for (TPanel* spot : v.DragSpots) {
        if (!spot) continue;
        if (spot->isHidden() == visible) spot->setVisible(visible);
        if (visible) spot->raise();
    }
}

// ---- Tool bar ----------------------------------------------------------------------

void StillEditor::ImgBar_TextClick() {
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    if (v.ImgBar_Text->Down()) {
        EditSelectRect = {};
        ResetDrawStyleIcon();
        v.ImgBar_ComboBox_TextSize->setEnabled(true);
        v.ImgBar_TextColor->setEnabled(true);
        v.ImgBar_TextBgTransparent->setEnabled(true);
        v.ImgBar_TextBgColor->setEnabled(true);
        TextBgTransparent = false;
        v.ImgBar_TextBgTransparent->setDown(false);
        v.ViewImage_RW->setCursor(Qt::CrossCursor);
        EditToolMode = ToolText;
    } else {
        // Releasing the tool keeps what was typed: it is burnt in before the box goes.
        CommitOpenTextBox();
        EditToolMode = ToolNone;
        v.ViewImage_RW->setCursor(Qt::CrossCursor);
        DiscardTextBox();
    }
    releaseToolsExcept(v.ImgBar_Text);
}

void StillEditor::ImgBar_TextColorClick() {
    if (v.ImgBar_SelectRang->Down()) EraseSelectionOutline();
    const QColor chosen = askTextColour(seams.window.dialogOwner(), qColour(TextColor));
    if (!chosen.isValid()) return;
    TextColor = fromQColour(chosen);
    setBoxColours(v.RichEdit_TextOut, TextColor, TextBgColor);
}

void StillEditor::ImgBar_TextBgColorClick() {
    if (v.ImgBar_SelectRang->Down()) EraseSelectionOutline();
    const QColor chosen = askTextColour(seams.window.dialogOwner(), qColour(TextBgColor));
    if (!chosen.isValid()) return;
    TextBgColor = fromQColour(chosen);
    setBoxColours(v.RichEdit_TextOut, TextColor, TextBgColor);
}

void StillEditor::ImgBar_TextBgTransparentClick() {
    TextBgTransparent = v.ImgBar_TextBgTransparent->Down();
}

void StillEditor::ImgBar_ComboBox_TextSizeChange() {
    if (v.ImgBar_ComboBox_TextSize->currentIndex() < 0) return;
    const int points = v.ImgBar_ComboBox_TextSize->currentText().toInt();
    if (points <= 0) return;
    // A font of n points on a 96 dots-per-inch screen is n x 96 / 72 pixels high.
    TextFontPixels = static_cast<int>(std::lround(points * 96.0 / 72.0));
    QFont f = v.RichEdit_TextOut->font();
    f.setPixelSize(TextFontPixels);
    v.RichEdit_TextOut->setFont(f);
}

// ---- Opening, growing and burning in ----------------------------------------------

void StillEditor::OpenTextBox(int x1, int y1, int x2, int y2) {
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    v.RichEdit_TextOut->setGeometry(v.ViewImage_RW->x() + std::min(x1, x2),
                                    v.ViewImage_RW->y() + std::min(y1, y2), w, h);
    if (w > 15 && h > 15) {
        v.RichEdit_TextOut->show();
        v.RichEdit_TextOut->raise();
        v.RichEdit_TextOut->setFocus();
        SetDragSpotPos();
        VisibleDragSpotPos(true);
    }
    TellTextBoxState();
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
    QTextLine text = layout.createLine();
    qreal width = 0;
    if (text.isValid()) {
        text.setLineWidth(1e6);
        width = text.naturalTextWidth();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(width)) + box->cursorWidth() + 1;
}
}  // namespace

void StillEditor::RichEdit_TextOutChange() {
    TellTextBoxState();
    const int p = TextFontPixels;
    const QStringList lines = v.RichEdit_TextOut->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // A rough width of (P - 0.5) / 2 per letter, but never less than the line
        // really takes: a narrower box scrolls its first letters out of sight and the
        // burnt text would run past its background.
        const double estimated =
            std::max((p - 0.5) * 0.5 * line.size(),
                     static_cast<double>(lineWidthInBox(v.RichEdit_TextOut, line)));
        if (v.RichEdit_TextOut->width() < estimated) {
            v.RichEdit_TextOut->resize(static_cast<int>(estimated), v.RichEdit_TextOut->height());
            SetDragSpotPos();
        }
    }
    const int needed = static_cast<int>(lines.size()) * (p + 4);
    if (needed >= v.RichEdit_TextOut->height()) {
        v.RichEdit_TextOut->resize(v.RichEdit_TextOut->width(), needed);
        SetDragSpotPos();
    }
}

void StillEditor::CommitTextBox() {
    v.ImgBar_SelectSave->setEnabled(false);
    v.ImgBar_Copy->setEnabled(false);
    v.ImgBar_Cut->setEnabled(false);
    CommonData.TextCommitPending = false;
    // Only a box on screen holds text of this picture.
    const QString text =
        v.RichEdit_TextOut->isHidden() ? QString() : v.RichEdit_TextOut->toPlainText();
    if (!text.isEmpty() && !EditBackBitmap.isNull()) {
        QImage picture = EditBackBitmap.copy();
        const int left = v.RichEdit_TextOut->x() - v.ViewImage_RW->x();
        const int top = v.RichEdit_TextOut->y() - v.ViewImage_RW->y();
        {
            QPainter painter(&picture);
            QFont font = v.RichEdit_TextOut->font();
            font.setPixelSize(TextFontPixels);
            painter.setFont(font);
            if (!TextBgTransparent)
                painter.fillRect(
                    QRect(left, top, v.RichEdit_TextOut->width(), v.RichEdit_TextOut->height()),
                    qColour(TextBgColor));
            painter.setPen(qColour(TextColor));
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(
                    QRect(left, top + i * (TextFontPixels + 4), 1 << 14, TextFontPixels + 4),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, lines[i]);
        }
        CommonData.TextCommitPending = true;
        EditBackBitmap = picture;
    }
    v.RichEdit_TextOut->blockSignals(true);
    v.RichEdit_TextOut->clear();
    v.RichEdit_TextOut->blockSignals(false);
    setBoxColours(v.RichEdit_TextOut, TextColor, TextBgColor);
    v.RichEdit_TextOut->hide();
    SetDragSpotPos();
    VisibleDragSpotPos(false);
    TellTextBoxState();
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    EditMousePhase = PhaseTextFrame;
}

bool StillEditor::TextBoxOpenWithText() const {
    return Globals.ImageEditMode && v.RichEdit_TextOut && !v.RichEdit_TextOut->isHidden() &&
           !v.RichEdit_TextOut->isEmptyText();
}

void StillEditor::TellTextBoxState() {
    seams.still.document().textBoxChanged(TextBoxOpenWithText());
}

void StillEditor::DiscardTextBox() {
    if (!v.RichEdit_TextOut) return;
    if (!v.RichEdit_TextOut->isEmptyText()) {
        v.RichEdit_TextOut->blockSignals(true);
        v.RichEdit_TextOut->clear();
        v.RichEdit_TextOut->blockSignals(false);
    }
    if (!v.RichEdit_TextOut->isHidden()) v.RichEdit_TextOut->hide();
    if (v.DragSpots[0] && !v.DragSpots[0]->isHidden()) {
        SetDragSpotPos();
        VisibleDragSpotPos(false);
    }
    TellTextBoxState();
}

void StillEditor::CommitOpenTextBox() {
    if (!TextBoxOpenWithText()) return;
    CommitTextBox();
    // No release of the mouse follows to record the step: it is recorded here.
    if (CommonData.TextCommitPending) {
        UndoRedoRecrod();
        CommonData.TextCommitPending = false;
    }
    EditMousePhase = PhaseIdle;
}

// ---- Moving and sizing the box ------------------------------------------------------

void StillEditor::ControlVCLMouseMove(Qt::MouseButtons buttons, QPoint at) {
    TMemo* box = v.RichEdit_TextOut;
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
    const QRect s = v.ViewImage_RW->geometry();
    const int pw = v.Panel1->width(), ph = v.Panel1->height();
    const QPoint travel = box->mapTo(v.Panel1, at) - TextPressPoint;
    int left = box->x(), top = box->y(), width = box->width(), height = box->height();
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
    if (TextBoxDragMode & 2) {
        left = std::max({TextPressRect.x() + travel.x(), s.x(), 0});
        width = TextPressRect.width() + TextPressRect.x() - left;
    }
    if (TextBoxDragMode & 4) {
        width = TextPressRect.width() + travel.x();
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
    box->setGeometry(left, top, std::max(width, 1), std::max(height, 1));
    SetDragSpotPos();
}

void StillEditor::ControlVCLMouseDown(Qt::MouseButton button, QPoint at) {
    TMemo* box = v.RichEdit_TextOut;
    TextPressPoint = box->mapTo(v.Panel1, at);
    TextPressRect = box->geometry();
    TextBoxDragMode = 0;
    if (button == Qt::LeftButton) {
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
            default:
                break;
        }
    } else if (button == Qt::RightButton) {
        box->viewport()->setCursor(Qt::SizeAllCursor);
        TextBoxDragMode = 1;
    }
}

void StillEditor::ControlVCLMouseUp() {
    TextBoxDragMode = 0;
    v.RichEdit_TextOut->viewport()->setCursor(Qt::IBeamCursor);
}
