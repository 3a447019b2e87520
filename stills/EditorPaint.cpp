#include "stills/EditorPaint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "common/PaintedIcon.h"
#include "common/core/DefaultData.h"
#include "platform/vcl/Components.h"
#include "stills/StillEditor.h"

namespace ravo::stills::editor {

using ravo::common::paintedIcon;

QColor qColour(std::uint32_t c) {
    return QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
}

// Whether the clipboard holds a picture. The idle update asks this after every frame of
// the live picture, and asking the clipboard itself costs round trips to the display
// server and a look through the image formats; so the answer is kept and asked again
// only after the clipboard reports a change (its own copies included).
bool clipboardHasImage() {
    static QPointer<QClipboard> watched;
    static bool stale = true;
    static bool holdsImage = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (watched != clipboard) {
        watched = clipboard;
        stale = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { stale = true; });
    }
    if (stale) {
        const QMimeData* data = clipboard->mimeData();
        holdsImage = data && data->hasImage();
        stale = false;
    }
    return holdsImage;
}

using ravo::common::paintedIcon;

// Icons of the draw-style items by EditToolMode value.
QIcon drawStyleIcon(int tool) {
    switch (tool) {
        case StillEditor::ToolSketch:
            return paintedIcon([](QPainter& p) {
                QPainterPath path(QPointF(3, 15));
                path.cubicTo(7, 2, 12, 20, 17, 5);
                p.drawPath(path);
            });
        case StillEditor::ToolLine:
            return paintedIcon([](QPainter& p) { p.drawLine(3, 17, 17, 3); });
        case StillEditor::ToolSquare:
            return paintedIcon([](QPainter& p) { p.drawRect(QRectF(4, 4, 12, 12)); });
        case StillEditor::ToolRectangle:
            return paintedIcon([](QPainter& p) { p.drawRect(QRectF(2, 6, 16, 9)); });
        case StillEditor::ToolCircle:
            return paintedIcon([](QPainter& p) { p.drawEllipse(QRectF(3, 3, 14, 14)); });
        case StillEditor::ToolEllipse:
            return paintedIcon([](QPainter& p) { p.drawEllipse(QRectF(2, 6, 16, 9)); });
        case StillEditor::ToolPolygon:
            return paintedIcon([](QPainter& p) {
                p.drawPolygon(QPolygonF({{3, 14}, {8, 3}, {17, 6}, {14, 17}}));
            });
        default:  // None: an arrow
            return paintedIcon([](QPainter& p) {
                p.setBrush(QColor(30, 30, 30));
                p.drawPolygon(
                    QPolygonF({{5, 2}, {5, 16}, {9, 12}, {13, 18}, {14, 17}, {11, 11}, {16, 11}}));
            });
    }
}

Qt::BrushStyle brushStyle(int style) {
    switch (style) {
        case 0:
            return Qt::SolidPattern;
        case 2:
            return Qt::HorPattern;
        case 3:
            return Qt::VerPattern;
        case 4:
            return Qt::FDiagPattern;
        case 5:
            return Qt::BDiagPattern;
        case 6:
            return Qt::CrossPattern;
        case 7:
            return Qt::DiagCrossPattern;
        default:
            return Qt::NoBrush;
    }
}

// A 24-bit working copy of a picture that QPainter can draw on.
QImage paintable(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

void dottedFrame(QPainter& p, const QRect& r) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void setBoxColours(TMemo* box, std::uint32_t text, std::uint32_t background) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, qColour(text));
    pal.setColor(QPalette::Base, qColour(background));
    box->setPalette(pal);
}

}  // namespace ravo::stills::editor
