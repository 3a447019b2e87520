// The still editor's mouse tools on the still: selecting, placing a paste, drawing the
// shapes, sketching, drawing a text box's frame and panning a still larger than its panel.
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/PenStyle.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"
#include "stills/core/FilterGeometry.h"

namespace st = ravo::stills;
using namespace ravo::stills::editor;

namespace {

using Tool = StillEditor;

// Holds a snapshot of where the still control sits in its panel and the size of each. The vis*
// bounds give the part of the control that lies inside the panel, in control pixels. Example: left
// -100, width 800 in a panel 500 wide gives visLeft 100 and visRight min(800, 600) = 600.
struct StillGeometry {
    int left, top, width, height;  // the still control in the panel
    int pw, ph;                    // the panel
    // The part of the control inside the panel, in control pixels.
    int visLeft() const { return std::max(0, -left); }
    int visTop() const { return std::max(0, -top); }
    int visRight() const { return std::min(width, pw - left); }
    int visBottom() const { return std::min(height, ph - top); }
};

// Reads the widgets' live geometry on every call, so a caller that moves the control must call it
// again to see the new position.
StillGeometry geometryOf(const StillEditor* f) {
    const QRect g = f->view().ViewImage_RW->geometry();
    return {
        g.x(), g.y(), g.width(), g.height(), f->view().Panel1->width(), f->view().Panel1->height()};
}

// Scrolls the still by half of how far at lies beyond the visible part (never past
// its edges) and returns at kept inside the visible part afterwards.
QPoint scrollAndBound(StillEditor* f, QPoint at) {
    StillGeometry g = geometryOf(f);
    int left = g.left, top = g.top;
    // Example: panel 500 wide, still 800 wide at left -100, so visRight is 600. A point at x 640
    // lies 40 beyond it, and left becomes max(-300, -100 - 20) = -120. Each axis scrolls only when
    // the still is larger than the panel on that axis.
    if (g.width > g.pw) {
        if (at.x() > g.visRight())
            left = std::max(g.pw - g.width, left - (at.x() - g.visRight()) / 2);
        else if (at.x() < g.visLeft())
            left = std::min(0, left + (g.visLeft() - at.x()) / 2);
    }
    if (g.height > g.ph) {
        if (at.y() > g.visBottom())
            top = std::max(g.ph - g.height, top - (at.y() - g.visBottom()) / 2);
        else if (at.y() < g.visTop())
            top = std::min(0, top + (g.visTop() - at.y()) / 2);
    }
    // The control is moved only when a bound changed. The geometry is then read again because the
    // visible part shifts with the move.
    if (left != g.left || top != g.top) f->view().ViewImage_RW->move(left, top);
    g = geometryOf(f);
    // The std::max keeps the clamp's upper bound from falling below its lower bound when the
    // visible part is empty. In the example above the point 640 is clamped into 120..619.
    return {std::clamp(at.x(), g.visLeft(), std::max(g.visLeft(), g.visRight() - 1)),
            std::clamp(at.y(), g.visTop(), std::max(g.visTop(), g.visBottom() - 1))};
}

// Builds the pen from DrawColor (0x00BBGGRR, turned into a colour by qColour), DrawLineWidth and
// DrawLineStyle mapped through penStyleOf.
QPen drawingPen(const StillEditor* f) {
    QPen pen(qColour(f->DrawColor));
    pen.setWidth(f->DrawLineWidth);
    pen.setStyle(ravo::vcl::penStyleOf(f->DrawLineStyle));
    return pen;
}

// The box whose outline runs through both corners (a stroked QRect covers one pixel
// more than its size).
QRect box(int x1, int y1, int x2, int y2) {
    // Example: box(10, 20, 4, 5) gives the rect from (4, 5) to (9, 19). Its stroke then reaches x
    // 10 and y 20, so the outline passes through both dragged corners.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

// Draws the shape of tool for the drag (x1, y1)-(x2, y2) with the drawing pen and brush.
void drawShape(QPainter& p, const StillEditor* f, int tool, int x1, int y1, int x2, int y2) {
    // Closed shapes are stroked with the drawing pen and filled with DrawBrushStyle; a line uses
    // only the pen. Sketch and polygon fall to default because their callers draw them directly.
    p.setPen(drawingPen(f));
    p.setBrush(QBrush(qColour(f->DrawColor), brushStyle(f->DrawBrushStyle)));
    switch (tool) {
        case Tool::ToolLine:
            p.drawLine(x1, y1, x2, y2);
            break;
        case Tool::ToolSquare:
            st::ConstrainToSquare(x1, y1, x2, y2);
            p.drawRect(box(x1, y1, x2, y2));
            break;
        case Tool::ToolRectangle:
            p.drawRect(box(x1, y1, x2, y2));
            break;
        case Tool::ToolCircle:
            st::CentredSquare(x1, y1, x2, y2);
            p.drawEllipse(box(x1, y1, x2, y2));
            break;
        case Tool::ToolEllipse:
            p.drawEllipse(box(x1, y1, x2, y2));
            break;
        default:
            break;
    }
}

// Shift held: the line snaps to horizontal or vertical.
void snapLine(int x1, int y1, int& x2, int& y2) {
    // Example: from (0, 0) to (10, 4) the horizontal distance 10 is at least the vertical 4, so y2
    // becomes 0 and the line is horizontal. A tie also goes horizontal.
    if (std::abs(x1 - x2) >= std::abs(y1 - y2))
        y2 = y1;
    else
        x2 = x1;
}

// Scales control pixels to picture pixels by the picture-to-control ratio, truncating toward zero.
// Example: a picture 1600 wide shown 800 wide maps x 300 to 600. The max(1, …) keeps a zero-sized
// control from dividing by zero.
QPoint toPicture(const StillEditor* f, QPoint at) {
    const int cw = std::max(1, f->view().ViewImage_RW->width());
    const int ch = std::max(1, f->view().ViewImage_RW->height());
    return {static_cast<int>(static_cast<float>(f->EditBackBitmap.width()) / cw * at.x()),
            static_cast<int>(static_cast<float>(f->EditBackBitmap.height()) / ch * at.y())};
}

}  // namespace

// A press records its point, in picture pixels, as the start corner in EditSelectRect[0..1] and
// puts the mouse phase that the tool needs. Move and release act on that phase. It does nothing
// outside edit mode or before EditBackBitmap holds a picture.
void StillEditor::ViewImage_RWMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    const QPoint p = toPicture(this, at);
    EditSelectRect[0] = p.x();
    EditSelectRect[1] = p.y();
    // The right button only opens the popup menu, and only when idle with no text box shown. It
    // goes on to the tool switch only while a polygon is being drawn, where its release closes the
    // polygon.
    if (button == Qt::RightButton) {
        if (EditMousePhase == PhaseIdle && v.TntPM_ViewerImage && v.RichEdit_TextOut &&
            v.RichEdit_TextOut->isHidden())
            v.TntPM_ViewerImage->popup(v.ViewImage_RW->mapToGlobal(at));
        if (!PolygonDrawing) return;
    }
    switch (EditToolMode) {
        case ToolSelect:
            EraseSelectionOutline();
            v.ImgBar_SelectSave->setEnabled(false);
            v.ImgBar_Copy->setEnabled(false);
            v.ImgBar_Cut->setEnabled(false);
            EditMousePhase = PhaseSelecting;
            break;
        case ToolSketch:
            EditLastPoint = p;
            EditMousePhase = PhaseDrawing;
            break;
        case ToolLine:
        case ToolSquare:
        case ToolRectangle:
        case ToolCircle:
        case ToolEllipse:
            EditMousePhase = PhaseDrawing;
            break;
        case ToolPaste:
            EditPressPoint = at;
            EditMousePhase = PhasePasting;
            break;
        case ToolPolygon:
            // A polygon already under way continues from the end of its last edge, which mouse-up
            // stored in EditSelectRect[2..3].
            if (PolygonDrawing) {
                EditSelectRect[0] = EditSelectRect[2];
                EditSelectRect[1] = EditSelectRect[3];
            } else {
                PolygonStart = {p.x(), p.y()};
                PolygonDrawing = 1;
            }
            EditMousePhase = PhaseDrawing;
            break;
        case ToolText:
            CommitTextBox();  // a new frame starts at this press
            EditMousePhase = PhaseTextFrame;
            break;
        case ToolMove: {
            const StillGeometry g = geometryOf(this);
            // The still's left and top may range from panel size minus still size up to 0.
            // Example: still 800 wide in a panel 500 wide gives left in -300..0. An axis that fits
            // gets the range 0..0.
            EditPanBounds = QRect(QPoint(std::min(g.pw - g.width, 0), std::min(g.ph - g.height, 0)),
                                  QPoint(0, 0));
            // The press is stored in panel pixels (control point plus control offset). Travel is
            // then measured against the panel, which stays put while the control moves under the
            // mouse.
            EditPressPoint = at + QPoint(g.left, g.top);
            EditPressStillPos = QPoint(g.left, g.top);
            EditMousePhase = PhasePanning;
            break;
        }
        default:
            break;
    }
}

// Previews are drawn on a copy of EditBackBitmap and shown through ShowMarkedStill, so the still's
// own picture never takes the marks. Sketching is the exception and draws for real.
void StillEditor::ViewImage_RWMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys,
                                        QPoint at) {
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    const int x1 = EditSelectRect[0], y1 = EditSelectRect[1];
    switch (EditMousePhase) {
        case PhaseSelecting:
        case PhaseTextFrame: {
            // The bar enables select range and text only at the picture's own size, where the
            // control pixels returned here equal the picture pixels of x1 and y1.
            const QPoint end = scrollAndBound(this, at);
            EditMovePoint = {end.x(), end.y()};
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                dottedFrame(p, QRect(QPoint(std::min(x1, end.x()), std::min(y1, end.y())),
                                     QPoint(std::max(x1, end.x()), std::max(y1, end.y()))));
            }
            ShowMarkedStill(picture);
            // Save, copy and cut come on only once the frame has both a width and a height.
            if (EditMousePhase == PhaseSelecting && end.x() != x1 && end.y() != y1) {
                v.ImgBar_SelectSave->setEnabled(true);
                v.ImgBar_Copy->setEnabled(true);
                v.ImgBar_Cut->setEnabled(true);
            }
            break;
        }
        case PhasePasting: {
            const StillGeometry g = geometryOf(this);
            const QPoint travel = QPoint(static_cast<int>(at.x() * ViewImageZoom),
                                         static_cast<int>(at.y() * ViewImageZoom)) -
                                  EditPressPoint;
            // The paste is clamped first to the control and then to its visible part. Example:
            // control 800 wide visible 100..600, paste 100 wide, pos 650: 650, then 650, then 500.
            QPoint pos =
                QPoint(g.width < g.pw ? 0 : g.visLeft(), g.height < g.ph ? 0 : g.visTop()) + travel;
            const int pwid = PasteBitmap.width(), phei = PasteBitmap.height();
            pos.setX(std::max(pos.x(), 0));
            pos.setY(std::max(pos.y(), 0));
            pos.setX(std::min(pos.x(), g.width - pwid));
            pos.setY(std::min(pos.y(), g.height - phei));
            pos.setX(std::max(pos.x(), g.visLeft()));
            pos.setY(std::max(pos.y(), g.visTop()));
            pos.setX(std::min(pos.x(), g.visRight() - pwid));
            pos.setY(std::min(pos.y(), g.visBottom() - phei));
            // A paste larger than the visible part leaves the min steps negative; the final max
            // pins it to 0.
            PastePos = QPoint(std::max(pos.x(), 0), std::max(pos.y(), 0));
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                p.drawImage(PastePos, PasteBitmap);
                dottedFrame(p, QRect(PastePos, PasteBitmap.size()));
            }
            ShowMarkedStill(picture);
            break;
        }
        case PhaseDrawing: {
            QPoint end = scrollAndBound(this, at);
            if (EditToolMode == ToolSketch) {
                if (!(buttons & Qt::LeftButton)) break;
                // Each segment goes straight onto the still's picture, so strokes accumulate;
                // nothing is drawn unless the left button is held.
                QImage picture = paintable(StillPicture());
                {
                    QPainter p(&picture);
                    p.setPen(drawingPen(this));
                    p.drawLine(EditLastPoint, end);
                }
                EditLastPoint = end;
                SetStillPicture(picture);
                break;
            }
            int x2 = end.x(), y2 = end.y();
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                // The polygon preview shows the solid edge from the last vertex and a dotted line
                // back to the first vertex, as the closing edge would run.
                if (EditToolMode == ToolPolygon) {
                    p.setPen(drawingPen(this));
                    p.drawLine(x1, y1, x2, y2);
                    p.setPen(QPen(qColour(DrawColor), 1, Qt::DotLine));
                    p.drawLine(PolygonStart[0], PolygonStart[1], x2, y2);
                } else {
                    if (EditToolMode == ToolLine && (keys & Qt::ShiftModifier))
                        snapLine(x1, y1, x2, y2);
                    drawShape(p, this, EditToolMode, x1, y1, x2, y2);
                }
            }
            EditMovePoint = {end.x(), end.y()};
            ShowMarkedStill(picture);
            break;
        }
        case PhasePanning: {
            if (!(buttons & Qt::LeftButton)) break;
            const StillGeometry g = geometryOf(this);
            // Travel is measured in panel pixels like EditPressPoint. Each axis larger than the
            // panel follows it within EditPanBounds; an axis that fits stays where it is.
            const QPoint travel = at + QPoint(g.left, g.top) - EditPressPoint;
            int left = g.left, top = g.top;
            if (g.width > g.pw)
                left = std::clamp(EditPressStillPos.x() + travel.x(), EditPanBounds.left(), 0);
            if (g.height > g.ph)
                top = std::clamp(EditPressStillPos.y() + travel.y(), EditPanBounds.top(), 0);
            v.ViewImage_RW->move(left, top);
            break;
        }
        default:
            break;
    }
}

// A release finishes the phase begun at the press: shapes and pastes are burnt into both the still
// and EditBackBitmap. The end corner goes to EditSelectRect[2..3], and the undo ring may record a
// step.
void StillEditor::ViewImage_RWMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys,
                                      QPoint at) {
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    const StillGeometry g = geometryOf(this);
    QPoint p = toPicture(this, at);
    // The release point is kept inside the visible part of the control. The outer max(0, …) keeps
    // both clamp bounds at or above 0.
    p.setX(
        std::clamp(p.x(), std::max(0, g.visLeft()), std::max(0, std::min(g.width, g.visRight()))));
    p.setY(
        std::clamp(p.y(), std::max(0, g.visTop()), std::max(0, std::min(g.height, g.visBottom()))));
    const int x1 = EditSelectRect[0], y1 = EditSelectRect[1];
    int x2 = p.x(), y2 = p.y();
    const std::uint8_t phase = EditMousePhase;
    switch (phase) {
        // The paste is burnt in at the position that the last move computed, and the tool returns
        // to select range with the cross cursor.
        case PhasePasting: {
            QImage picture = EditBackBitmap.copy();
            {
                QPainter painter(&picture);
                painter.drawImage(PastePos, PasteBitmap);
            }
            SetStillPicture(picture);
            EditBackBitmap = picture;
            EditToolMode = ToolSelect;
            v.ViewImage_RW->setCursor(Qt::CrossCursor);
            break;
        }
        case PhaseDrawing: {
            // A sketch already drew onto the still during the moves, so it starts from the still's
            // picture. Other shapes draw their final form on a clean copy, dropping the last
            // preview.
            QImage picture =
                EditToolMode == ToolSketch ? paintable(StillPicture()) : EditBackBitmap.copy();
            {
                QPainter painter(&picture);
                if (EditToolMode == ToolPolygon) {
                    painter.setPen(drawingPen(this));
                    painter.drawLine(x1, y1, x2, y2);
                    // Releasing the right button draws the last edge and the closing edge to the
                    // first vertex, and ends the polygon.
                    if (button == Qt::RightButton) {
                        PolygonDrawing = 0;
                        painter.drawLine(PolygonStart[0], PolygonStart[1], x2, y2);
                    }
                } else if (EditToolMode != ToolSketch) {
                    if (EditToolMode == ToolLine && (keys & Qt::ShiftModifier))
                        snapLine(x1, y1, x2, y2);
                    drawShape(painter, this, EditToolMode, x1, y1, x2, y2);
                }
            }
            SetStillPicture(picture);
            UndoRedoBuffer.UndoViewTop = g.top;
            UndoRedoBuffer.UndoViewLeft = g.left;
            EditBackBitmap = picture;
            break;
        }
        case PhaseTextFrame:
        case PhaseSelecting:
        case PhasePanning:
            if (phase == PhaseTextFrame) {
                // Showing EditBackBitmap again removes the dotted frame before the text box opens
                // on the frame's corners.
                SetStillPicture(EditBackBitmap);
                OpenTextBox(x1, y1, x2, y2);
            }
            UndoRedoBuffer.UndoViewTop = v.ViewImage_RW->y();
            UndoRedoBuffer.UndoViewLeft = v.ViewImage_RW->x();
            break;
        default:
            break;
    }
    EditSelectRect[2] = x2;
    EditSelectRect[3] = y2;
    // A step is recorded only for a paste or drawing whose end differs from its start, so a click
    // without travel leaves the ring alone. Each polygon edge becomes its own step.
    if ((phase == PhasePasting || phase == PhaseDrawing) && EditToolMode != ToolMove &&
        (x2 != x1 || y2 != y1))
        UndoRedoRecrod();
    // When CommonData.TextCommitPending is set, a further step is recorded and the flag is
    // cleared, so that commit is recorded once.
    if (CommonData.TextCommitPending) {
        UndoRedoRecrod();
        CommonData.TextCommitPending = false;
    }
    // While a polygon is unfinished, the phase stays at drawing, so moves before the next press
    // keep previewing the next edge.
    EditMousePhase = (PolygonDrawing && EditToolMode == ToolPolygon) ? PhaseDrawing : PhaseIdle;
}
