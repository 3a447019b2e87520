/*
 * Draws the main buttons' pictograms in a 48 x 48 design square and composes each onto a slate
 * tile. Shapes are filled in the palette's ink, accent and alert colours. Holes are punched with
 * the Clear composition mode, so each pictogram is painted on its own transparent layer by
 * paintPictogram and then laid over the tile, letting the tile show through every cut. glyphSpecs
 * lists each pictogram with its file stem and whether a grey twin is shipped, and renderGlyph
 * turns one entry into the finished 80 x 60 image.
 */
#include "Glyphs.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace art {
namespace {

// Default stroke width in design units, shared by the outlined parts of several pictograms.
constexpr qreal kStroke = 3.6;

QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Clears a shape on the pictogram layer so the tile shows through.
void cut(QPainter& p, const QPainterPath& shape) {
    // The save and restore keep the Clear mode from leaking into later drawing on the same
    // painter.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(shape, Qt::black);
    p.restore();
}

void cutRect(QPainter& p, const QRectF& r, qreal radius = 0) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    cut(p, path);
}

void cutLine(QPainter& p, QPointF a, QPointF b, qreal width) {
    // cut fills a path, so the line is first turned into its stroked outline, with round ends, of
    // the given width.
    QPainterPath line;
    line.moveTo(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    cut(p, stroker.createStroke(line));
}

void fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& colour) {
    // Leaves the pen off and the brush set. Later ellipses and polygons in the drawing functions
    // rely on this state, for example the lens in drawCapture.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(r, radius, radius);
}

// Plug on the left, socket on the right, on a 30-degree slant. gap pulls the
// two halves apart (0: plugged in).
void drawPlugPair(QPainter& p, const Palette& c, qreal gap) {
    // Rotates about the square's centre (24, 24) by translating there, rotating and translating
    // back.
    p.save();
    p.translate(24, 24);
    p.rotate(-30);
    p.translate(-24, -24);
    p.setPen(roundPen(c.ink, kStroke));
    // The left half moves left by gap and the right half moves right by gap. With gap 6.5, the
    // plug's pins end at x 21 and the socket starts at x 33.5.
    p.drawLine(QPointF(-2 - gap, 24), QPointF(8 - gap, 24));
    fillRounded(p, QRectF(6 - gap, 15, 14, 18), 3, c.ink);
    p.setBrush(c.ink);
    p.drawRect(QRectF(19 - gap, 18, 8.5, 3.2));
    p.drawRect(QRectF(19 - gap, 26.8, 8.5, 3.2));
    fillRounded(p, QRectF(27 + gap, 13, 14, 22), 3, c.accent);
    // When plugged in, the plug's pins cover the socket, so holes are cut only once the halves are
    // apart.
    if (gap > 0) {
        // The empty socket shows its two holes.
        cutRect(p, QRectF(27 + gap, 18, 4, 3.2));
        cutRect(p, QRectF(27 + gap, 26.8, 4, 3.2));
    }
    p.setPen(roundPen(c.accent, kStroke));
    p.drawLine(QPointF(40 + gap, 24), QPointF(50 + gap, 24));
    p.restore();
}

void drawConnect(QPainter& p, const Palette& c) {
    drawPlugPair(p, c, 0);
}

void drawDisconnect(QPainter& p, const Palette& c) {
    drawPlugPair(p, c, 6.5);
    // A red cut across the gap between the two halves.
    p.save();
    p.translate(24, 24);
    p.rotate(-30);
    p.translate(-24, -24);
    p.setPen(roundPen(c.alert, 3.2));
    // Uses the same rotation as the plug pair, so the cut stays in the gap. With gap 6.5 the line
    // runs from x 25.5 to 29, between the pins' end at 21 and the socket at 33.5.
    p.drawLine(QPointF(25.5, 12), QPointF(29, 36));
    p.restore();
}

void drawCapture(QPainter& p, const Palette& c) {
    fillRounded(p, QRectF(14, 8, 14, 9), 2.5, c.ink);
    fillRounded(p, QRectF(3, 13, 42, 29), 5, c.ink);
    QPainterPath lensHole;
    lensHole.addEllipse(QPointF(24, 28), 10.5, 10.5);
    // The hole of radius 10.5 and the accent lens of radius 7.2 leave a transparent ring 3.3 units
    // wide between body and lens.
    cut(p, lensHole);
    p.setBrush(c.accent);
    p.drawEllipse(QPointF(24, 28), 7.2, 7.2);
    p.setBrush(c.paper);
    p.drawEllipse(QPointF(21.5, 25.5), 2.0, 2.0);
    fillRounded(p, QRectF(36, 17, 5.5, 3.5), 1, c.accent);
}

void drawSave(QPainter& p, const Palette& c) {
    QPainterPath body;
    body.moveTo(9, 6);
    body.lineTo(35, 6);
    body.lineTo(42, 13);
    body.lineTo(42, 39);
    body.quadTo(42, 42, 39, 42);
    body.lineTo(9, 42);
    body.quadTo(6, 42, 6, 39);
    body.lineTo(6, 9);
    body.quadTo(6, 6, 9, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawPath(body);
    // The label window is cut first, then a solid tab is filled back inside it.
    cutRect(p, QRectF(13, 9, 19, 11), 1.5);
    fillRounded(p, QRectF(25, 11, 4, 7), 0.8, c.ink);
    fillRounded(p, QRectF(11.5, 25, 25, 14), 1.5, c.accent);
    cutLine(p, QPointF(15.5, 30), QPointF(32.5, 30), 1.6);
    cutLine(p, QPointF(15.5, 34.5), QPointF(28, 34.5), 1.6);
}

void drawPencil(QPainter& p, const Palette& c) {
    p.save();
    // Rotates about (24, 24) but lands that point at (24, 22), lifting the pencil by 2 units to
    // leave room for drawEdit's underline at y 45.
    p.translate(24, 22);
    p.rotate(-45);
    p.translate(-24, -24);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    QPolygonF tip;
    tip << QPointF(2, 24) << QPointF(12, 18.5) << QPointF(12, 29.5);
    p.drawPolygon(tip);
    p.drawRect(QRectF(12, 18.5, 24, 11));
    QPolygonF lead;
    lead << QPointF(2, 24) << QPointF(5.6, 22) << QPointF(5.6, 26);
    p.setBrush(c.accent);
    p.drawPolygon(lead);
    // These two cuts separate the tip and the cap from the shaft.
    cutLine(p, QPointF(12.8, 18), QPointF(12.8, 30), 1.4);
    cutRect(p, QRectF(35.4, 18, 1.6, 12));
    fillRounded(p, QRectF(37, 18.5, 8, 11), 2.5, c.accent);
    p.restore();
}

void drawEdit(QPainter& p, const Palette& c) {
    drawPencil(p, c);
    p.setPen(roundPen(c.accent, 2.6));
    p.drawLine(QPointF(6, 45), QPointF(20, 45));
}

void drawExitEdit(QPainter& p, const Palette& c) {
    drawPencil(p, c);
    // The badge sits in the lower right; its clear ring detaches it from the pencil.
    drawLeaveBadge(p, QPointF(38, 38), 8.5, c);
}

void drawDelete(QPainter& p, const Palette& c) {
    p.setPen(roundPen(c.ink, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(19, 4.5, 10, 6), 1.5, 1.5);
    fillRounded(p, QRectF(8, 9.5, 32, 5), 2, c.ink);
    QPainterPath can;
    can.moveTo(11, 17);
    can.lineTo(37, 17);
    can.lineTo(34.6, 42);
    can.quadTo(34.3, 44, 32.3, 44);
    can.lineTo(15.7, 44);
    can.quadTo(13.7, 44, 13.4, 42);
    can.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawPath(can);
    // The outer slots slant inward toward the bottom to follow the can's taper.
    cutLine(p, QPointF(18.3, 22), QPointF(19, 39), 2.6);
    cutLine(p, QPointF(24, 22), QPointF(24, 39), 2.6);
    cutLine(p, QPointF(29.7, 22), QPointF(29, 39), 2.6);
}

void drawCamcorder(QPainter& p, const Palette& c) {
    fillRounded(p, QRectF(2, 12, 32, 26), 5, c.ink);
    QPolygonF lens;
    lens << QPointF(35, 21) << QPointF(46, 14) << QPointF(46, 36) << QPointF(35, 29);
    p.setPen(roundPen(c.ink, 2.5));
    p.setBrush(c.ink);
    p.drawPolygon(lens);
    // Leaves the pen off for the fills that callers add after this.
    p.setPen(Qt::NoPen);
}

void drawVideoRecord(QPainter& p, const Palette& c) {
    drawCamcorder(p, c);
    QPainterPath hole;
    hole.addEllipse(QPointF(18, 25), 8.8, 8.8);
    // The hole of 8.8 around the 6.6 red dot leaves a clear ring 2.2 wide.
    cut(p, hole);
    p.setBrush(c.alert);
    p.drawEllipse(QPointF(18, 25), 6.6, 6.6);
}

void drawStopVideo(QPainter& p, const Palette& c) {
    drawCamcorder(p, c);
    cutRect(p, QRectF(9.5, 16.5, 17, 17), 3);
    fillRounded(p, QRectF(11.8, 18.8, 12.4, 12.4), 1.6, c.alert);
}

void drawFilmStrip(QPainter& p, const Palette& c) {
    fillRounded(p, QRectF(3, 7, 42, 34), 4, c.ink);
    // Six sprocket holes run along each edge, at x = 6.5 + 6.5 i: 6.5, 13, up to 39 for i = 5. The
    // last hole ends at 42.4, inside the strip's right edge at 45.
    for (int i = 0; i < 6; ++i) {
        const qreal x = 6.5 + i * 6.5;
        cutRect(p, QRectF(x, 9.8, 3.4, 3.4), 0.8);
        cutRect(p, QRectF(x, 34.8, 3.4, 3.4), 0.8);
    }
    // The frame window between the two rows of holes.
    cutRect(p, QRectF(7, 16, 34, 16), 2);
}

}  // namespace

// Defined outside the anonymous namespace so other pictures can reuse it through the header.
void drawPlayVideo(QPainter& p, const Palette& c) {
    drawFilmStrip(p, c);
    QPolygonF play;
    play << QPointF(19.5, 17.8) << QPointF(31, 24) << QPointF(19.5, 30.2);
    p.setPen(roundPen(c.accent, 1.5));
    p.setBrush(c.accent);
    p.drawPolygon(play);
}

namespace {

void drawStopPlay(QPainter& p, const Palette& c) {
    drawFilmStrip(p, c);
    fillRounded(p, QRectF(18.5, 18.5, 11, 11), 1.5, c.accent);
}

// With roomForBadge, the small ink sparkle moves from (43, 25) to (44, 20). The badge at (38, 38),
// radius 8.5, plus its clear ring reaches up to y 27.3, and the sparkle's radius 4.8 would reach
// down to 29.8 from y 25 but only to 24.8 from y 20.
void drawWand(QPainter& p, const Palette& c, bool roomForBadge) {
    p.setPen(QPen(c.ink, 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 42), QPointF(27.5, 22.5));
    p.setPen(QPen(c.accent, 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30.5, 19.5), QPointF(35, 15));
    drawSparkle(p, QPointF(38, 8), 6.5, c.accent);
    drawSparkle(p, roomForBadge ? QPointF(44, 20) : QPointF(43, 25), 4.8, c.ink);
    drawSparkle(p, QPointF(22, 7), 4.2, c.ink);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawEllipse(QPointF(14, 17), 1.6, 1.6);
}

void drawImageProcess(QPainter& p, const Palette& c) {
    drawWand(p, c, false);
}

void drawImageProcessExit(QPainter& p, const Palette& c) {
    drawWand(p, c, true);
    drawLeaveBadge(p, QPointF(38, 38), 8.5, c);
}

void drawPrinter(QPainter& p, const Palette& c) {
    p.setPen(roundPen(c.ink, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13.5, 5.5, 21, 14), 1.5, 1.5);
    fillRounded(p, QRectF(3, 16, 42, 19), 4.5, c.ink);
    // The cut leaves a gap of about 2.5 around the accent sheet drawn next, so the sheet reads as
    // paper coming out of the printer.
    cutRect(p, QRectF(11, 27, 26, 17.5), 1.5);
    fillRounded(p, QRectF(13.5, 29.5, 21, 14), 1.2, c.accent);
    cutLine(p, QPointF(17, 34), QPointF(31, 34), 1.5);
    cutLine(p, QPointF(17, 38.5), QPointF(27, 38.5), 1.5);
    p.setBrush(c.accent);
    p.drawEllipse(QPointF(39, 21.5), 1.9, 1.9);
}

void drawExit(QPainter& p, const Palette& c) {
    QPainterPath frame;
    frame.moveTo(24, 7);
    frame.lineTo(8, 7);
    frame.lineTo(8, 41);
    frame.lineTo(24, 41);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c.ink, 4));
    p.drawPath(frame);
    p.setPen(roundPen(c.accent, 4.2));
    p.drawLine(QPointF(18, 24), QPointF(42, 24));
    QPainterPath head;
    head.moveTo(33, 15);
    head.lineTo(42, 24);
    head.lineTo(33, 33);
    p.drawPath(head);
}

void drawReturnToMain(QPainter& p, const Palette& c) {
    // A U-turn arrow: back to the normal window.
    QPainterPath bend;
    bend.moveTo(39, 42);
    bend.lineTo(39, 27);
    bend.cubicTo(39, 18, 33, 13, 25, 13);
    bend.lineTo(9, 13);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c.ink, 5));
    p.drawPath(bend);
    QPainterPath head;
    head.moveTo(18.5, 3.5);
    head.lineTo(9, 13);
    head.lineTo(18.5, 22.5);
    p.setPen(roundPen(c.accent, 5));
    p.drawPath(head);
}

}  // namespace

const std::vector<GlyphSpec>& glyphSpecs() {
    // Built once on the first call and kept for the program's life. The first eleven entries have
    // a grey twin; the state glyphs after them do not.
    static const std::vector<GlyphSpec> specs = {
        {"connect", drawConnect, true},
        {"capture", drawCapture, true},
        {"Save", drawSave, true},
        {"edit", drawEdit, true},
        {"delete", drawDelete, true},
        {"videorecord", drawVideoRecord, true},
        {"playvideo", drawPlayVideo, true},
        {"imageprocess", drawImageProcess, true},
        {"printer", drawPrinter, true},
        {"exit", drawExit, true},
        {"returntomain", drawReturnToMain, true},
        {"disconnect", drawDisconnect, false},
        {"stopvideo", drawStopVideo, false},
        {"stopplay", drawStopPlay, false},
        {"exitedit", drawExitEdit, false},
        {"imageprocessexit", drawImageProcessExit, false},
    };
    return specs;
}

void paintPictogram(QPainter& p, PictogramFn draw, const Palette& pal, const QRectF& target) {
    // The layer is drawn at the target's pixel size so edges stay crisp, with
    // a margin of a third of the design square so strokes that reach past
    // the square (cables, sparkles) are not clipped.
    const qreal scaleX = target.width() / 48.0;
    const qreal scaleY = target.height() / 48.0;
    // A third of the design square is 16 units, scaled to pixels and rounded up. For a 48 x 48
    // target the scale is 1, the margins are 16 and the layer is 80 x 80. For a 24 x 24 target the
    // margins are 8 and the layer is 40 x 40.
    const int mx = qCeil(16 * scaleX);
    const int my = qCeil(16 * scaleY);
    // qMax keeps the layer at least one pixel wide and high even for a degenerate target.
    const int w = qMax(1, qRound(target.width())) + 2 * mx;
    const int h = qMax(1, qRound(target.height())) + 2 * my;
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The layer's painter must end before the layer is drawn, which the enclosing braces
        // ensure.
        QPainter lp(&layer);
        prepare(lp);
        lp.translate(mx, my);
        lp.scale(scaleX, scaleY);
        draw(lp, pal);
    }
    // Shifting back by the margin puts the design square's origin exactly on the target's top
    // left.
    p.drawImage(target.topLeft() - QPointF(mx, my), layer);
}

QImage renderGlyph(const GlyphSpec& spec, const Palette& pal) {
    QImage img(80, 60, QImage::Format_ARGB32_Premultiplied);
    // Filling with the window colour first makes the area outside the tile's rounded corners match
    // the window.
    img.fill(pal.window);
    QPainter p(&img);
    prepare(p);
    drawTile(p, QRectF(0, 0, 80, 60), pal);
    // The 48 x 48 square at (16, 6) leaves 16 on each side across 80 and 6 above and below across
    // 60, so the pictogram is centred.
    paintPictogram(p, spec.draw, pal, QRectF(16, 6, 48, 48));
    // Ends painting before the image is returned.
    p.end();
    return img;
}

}  // namespace art
