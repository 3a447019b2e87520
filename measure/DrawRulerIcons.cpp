// Glyphs of the draw-ruler bar that follow the measuring.
#include "measure/DrawRulerIcons.h"

#include <QPainter>

#include "common/PaintedIcon.h"

namespace ravo::measure::ui {

using ravo::common::paintedIcon;

// Each case draws one tool's glyph with the painter's current pen; codes outside 0 to 15 fall to
// the default and give an empty icon.
QIcon toolIcon(int code) {
    return paintedIcon([code](QPainter& p) {
        switch (code) {
            case 0:
                p.drawLine(4, 16, 16, 4);
                p.drawEllipse(QRectF(3, 3, 14, 14));
                break;
            case 1:
                p.drawLine(3, 17, 17, 3);
                break;
            case 2:
                p.drawLine(3, 17, 17, 3);
                p.drawLine(1, 15, 5, 19);
                p.drawLine(15, 1, 19, 5);
                break;
            case 3:
                p.drawPolyline(QPolygonF({{2, 16}, {8, 6}, {13, 14}, {18, 4}}));
                // A dot of radius 1.5 sits on each of the four polyline vertices, so the nodes
                // show.
                for (QPointF q : {QPointF(2, 16), QPointF(8, 6), QPointF(13, 14), QPointF(18, 4)})
                    p.drawEllipse(q, 1.5, 1.5);
                break;
            case 4:
                p.drawLine(2, 16, 8, 6);
                p.drawLine(10, 6, 18, 14);
                break;
            case 5:
                p.drawEllipse(QRectF(3, 3, 14, 14));
                p.drawLine(3, 10, 17, 10);
                break;
            case 6:
                p.drawEllipse(QRectF(3, 3, 14, 14));
                // The three dots lie on or near the circle of centre (10, 10) and radius 7; (3,
                // 10) sits exactly on it.
                for (QPointF q : {QPointF(3, 10), QPointF(13, 4), QPointF(14, 16)})
                    p.drawEllipse(q, 1.5, 1.5);
                break;
            case 7:
                // Qt arc angles count in sixteenths of a degree from three o'clock,
                // counter-clockwise, so 0 to 180 * 16 is the upper half of the circle.
                p.drawArc(QRectF(3, 5, 14, 14), 0, 180 * 16);
                break;
            case 8:
                p.drawArc(QRectF(3, 5, 14, 14), 0, 180 * 16);
                p.drawLine(3, 12, 17, 12);
                break;
            case 9:
                p.drawEllipse(QRectF(2, 5, 16, 10));
                break;
            case 10:
                p.drawRect(QRectF(4, 4, 12, 12));
                break;
            case 11:
                p.drawRect(QRectF(2, 6, 16, 9));
                break;
            case 12:
                p.drawLine(3, 17, 17, 17);
                p.drawLine(3, 17, 14, 4);
                break;
            case 13:
                p.drawLine(3, 17, 17, 17);
                p.drawLine(3, 17, 14, 4);
                // The arc is centred on the vertex (3, 17) with radius 6 and runs from 0 to 50
                // degrees; the leg to (14, 4) rises at about 50 degrees (atan 13/11), so the arc
                // closes on it.
                p.drawArc(QRectF(-3, 11, 12, 12), 0, 50 * 16);
                break;
            case 14:
                p.drawLine(2, 15, 18, 17);
                p.drawLine(4, 3, 15, 19);
                break;
            case 15:
                p.drawPolygon(QPolygonF({{3, 15}, {8, 3}, {17, 7}, {15, 17}}));
                break;
            default:
                break;
        }
    });
}

QIcon colourIcon(ravo::Colour c) {
    return paintedIcon([c](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c)));
        // The 0.5 offsets put the one-pixel black outline on pixel centres, so it draws sharp; the
        // swatch covers 3.5 to 16.5 each way.
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
    });
}

}  // namespace ravo::measure::ui
