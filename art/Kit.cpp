/*
 * Provides the drawing kit shared by the pictures: two palettes, painter setup, the rounded tile,
 * a microscope drawing and small ornaments. The tile and microscope work in their own coordinates,
 * mapped onto the given rectangle. The ornaments save and restore the painter, so a caller's pen,
 * brush and composition mode come back unchanged. A glyph and its grey twin differ only in the
 * palette passed to the same drawing code.
 */
#include "Kit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

namespace art {

Palette enabledPalette() {
    return Palette{
        QColor(0x41, 0x50, 0x62),  // tileTop
        QColor(0x26, 0x30, 0x3d),  // tileBottom
        QColor(0x1a, 0x21, 0x2a),  // tileEdge
        QColor(0x5c, 0x6d, 0x80),  // tileShine
        QColor(0xee, 0xf3, 0xf7),  // ink
        QColor(0x3c, 0xc8, 0xb8),  // accent
        QColor(0xef, 0x4f, 0x4f),  // alert
        QColor(0xff, 0xff, 0xff),  // paper
        QColor(0xef, 0xef, 0xef),  // window
    };
}

// The same field order as enabledPalette, given by position. The window entry is the same in both
// palettes, so the area around the tile matches between a glyph and its grey twin.
Palette grayPalette() {
    return Palette{
        QColor(0xbc, 0xbf, 0xc3), QColor(0xab, 0xaf, 0xb3), QColor(0x9c, 0xa0, 0xa4),
        QColor(0xcc, 0xcf, 0xd2), QColor(0xe2, 0xe4, 0xe6), QColor(0xd0, 0xd3, 0xd5),
        QColor(0xcc, 0xce, 0xd0), QColor(0xee, 0xef, 0xf0), QColor(0xef, 0xef, 0xef),
    };
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void drawTile(QPainter& p, const QRectF& area, const Palette& c) {
    p.save();
    p.fillRect(area, c.window);
    // The tile is inset by 1, and its 1-pixel edge is inset a further 0.5 so the stroke falls on
    // pixel centres. For an 80 x 60 area the tile spans 1 to 79 by 1 to 59.
    const QRectF tile = area.adjusted(1, 1, -1, -1);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0.0, c.tileTop);
    g.setColorAt(1.0, c.tileBottom);
    p.setPen(QPen(c.tileEdge, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // A thin shine just inside the top edge gives the tile a soft relief.
    p.setPen(QPen(c.tileShine, 1.0));
    p.setBrush(Qt::NoBrush);
    // Starting and ending 8 units in matches the corner radius of 8, so the shine stays on the
    // straight part of the top edge.
    p.drawLine(QPointF(tile.left() + 8, tile.top() + 1.5),
               QPointF(tile.right() - 8, tile.top() + 1.5));
    p.restore();
}

void drawMicroscope(QPainter& p, const QRectF& box, const MicroscopeColours& c, bool simple) {
    p.save();
    p.translate(box.topLeft());
    // The microscope is drawn in a 100 x 100 design box stretched to fill box, so a box that is
    // not square distorts it.
    p.scale(box.width() / 100.0, box.height() / 100.0);
    p.setPen(Qt::NoPen);

    if (simple) {
        // Small sizes: fewer, heavier parts that survive a 16-pixel grid.
        QPainterPath arm;
        arm.moveTo(62, 84);
        arm.cubicTo(88, 64, 86, 34, 50, 26);
        p.strokePath(arm, QPen(c.body, 15, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(c.body);
        p.drawRoundedRect(QRectF(16, 82, 70, 13), 4, 4);
        p.setBrush(c.accent);
        p.drawRoundedRect(QRectF(14, 56, 56, 11), 3, 3);
        p.save();
        p.translate(32, 12);
        p.rotate(-26.565);
        p.setBrush(c.body);
        p.drawRoundedRect(QRectF(-11, -4, 22, 12), 3, 3);
        p.drawRect(QRectF(-8, 6, 16, 34));
        p.drawRect(QRectF(-5, 39, 10, 7));
        p.restore();
        // Both the tube's save and the outer save are undone before the early return, keeping the
        // caller's painter balanced.
        p.restore();
        return;
    }

    // Arm: one thick curve from the foot up behind the tube.
    QPainterPath arm;
    arm.moveTo(60, 82);
    arm.cubicTo(82, 64, 80, 34, 44, 25);
    p.strokePath(arm, QPen(c.body, 11, Qt::SolidLine, Qt::RoundCap));

    // Base and pillar.
    p.setBrush(c.shade);
    p.drawRoundedRect(QRectF(20, 85, 64, 10), 4, 4);
    p.setBrush(c.body);
    p.drawRoundedRect(QRectF(53, 74, 14, 14), 2, 2);

    // Stage with the specimen slide on it.
    p.setBrush(c.shade);
    p.drawRoundedRect(QRectF(22, 58, 54, 6), 2, 2);
    p.setBrush(c.accent);
    p.drawRoundedRect(QRectF(30, 55, 26, 3), 1, 1);
    // Lamp under the stage.
    p.drawEllipse(QPointF(47, 72), 6, 3.2);

    // Focus knob on the arm.
    p.setBrush(c.shade);
    p.drawEllipse(QPointF(72.5, 49), 7.5, 7.5);
    p.setBrush(c.body);
    p.drawEllipse(QPointF(72.5, 49), 4, 4);

    // Tube, tilted toward the viewer, from the eyepiece down to the objective.
    p.save();
    p.translate(29, 6);
    p.rotate(-26.565);
    p.setBrush(c.accent);
    p.drawRoundedRect(QRectF(-7.5, -2, 15, 8), 2, 2);  // eyepiece
    p.setBrush(c.body);
    p.drawRect(QRectF(-5.5, 6, 11, 28));  // tube
    p.setBrush(c.shade);
    p.drawRoundedRect(QRectF(-8, 33, 16, 6), 2, 2);  // nosepiece
    p.setBrush(c.body);
    p.drawRect(QRectF(-3.8, 39, 7.6, 6));  // objective
    p.setBrush(c.accent);
    p.drawRect(QRectF(-3.8, 45, 7.6, 2.5));  // objective ring
    p.restore();
    p.restore();
}

void drawLensRings(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    p.save();
    p.setBrush(Qt::NoBrush);
    // Ring i has radius radius × (1 − 0.2 i), opacity colour × (1 − 0.22 i) and pen width 1.2 +
    // 0.8 (3 − i). For i = 0 to 3 that gives radii 1, 0.8, 0.6 and 0.4 of radius, and widths 3.6,
    // 2.8, 2.0 and 1.2, so the rings fade and thin toward the centre.
    for (int i = 0; i < 4; ++i) {
        QColor ring = colour;
        ring.setAlphaF(colour.alphaF() * (1.0 - 0.22 * i));
        p.setPen(QPen(ring, 1.2 + 0.8 * (3 - i)));
        const qreal r = radius * (1.0 - 0.2 * i);
        p.drawEllipse(centre, r, r);
    }
    p.restore();
}

void drawSparkle(QPainter& p, QPointF c, qreal r, const QColor& colour) {
    QPainterPath star;
    // The control points sit 0.4 w, or 0.112 r, from the centre. Each quarter curve is pulled
    // close to the middle, which gives four slim points of length r.
    const qreal w = r * 0.28;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + w * 0.4, c.y() - w * 0.4, c.x() + r, c.y());
    star.quadTo(c.x() + w * 0.4, c.y() + w * 0.4, c.x(), c.y() + r);
    star.quadTo(c.x() - w * 0.4, c.y() + w * 0.4, c.x() - r, c.y());
    star.quadTo(c.x() - w * 0.4, c.y() - w * 0.4, c.x(), c.y() - r);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star);
    p.restore();
}

void drawLeaveBadge(QPainter& p, QPointF c, qreal r, const Palette& pal) {
    p.save();
    p.setPen(Qt::NoPen);
    // Cut a clear ring so the badge separates from the shape beneath it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.drawEllipse(c, r + 2.2, r + 2.2);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(pal.alert);
    p.drawEllipse(c, r, r);
    // The cross arms reach 0.42 r from the centre. For r 8.5 that is about 3.6, well inside the
    // disc.
    const qreal k = r * 0.42;
    p.setPen(QPen(pal.paper, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - k, c.y() - k), QPointF(c.x() + k, c.y() + k));
    p.drawLine(QPointF(c.x() + k, c.y() - k), QPointF(c.x() - k, c.y() + k));
    p.restore();
}

}  // namespace art
