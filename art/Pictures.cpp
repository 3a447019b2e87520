/*
 * Draws the program's larger pictures with QPainter into QImages: splash, logo panel, about
 * background, clip placeholder, application icon, magnifier menu picture and message symbols. The
 * opaque pictures use Format_RGB32 and paint every pixel with a fill first, while the icon, menu
 * picture and symbols start from a transparent premultiplied ARGB image. Every renderer calls
 * prepare first. The splash, logo and about pictures then stack background, lens rings, microscope
 * and word mark in that order, so later layers sit on top. The helpers in the unnamed namespace
 * hold the brand font and word-mark layout these three share.
 */
#include "Pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "Glyphs.h"
#include "Kit.h"

namespace art {
namespace {

// Builds the brand font at a whole pixel size, so 26.0 and 26.4 both give 26 px; hinting is turned
// off so glyph outlines keep their designed shapes instead of being snapped to the pixel grid.
QFont brandFont(qreal pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qRound(pixels));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Light body, teal accent and mist shade, the colour set that the splash, logo and about pictures
// pass to drawMicroscope.
MicroscopeColours heroColours() {
    return MicroscopeColours{brand::light, brand::teal, brand::mist};
}

// "RAVO" in bold white followed by "Viewer" in teal on one baseline,
// starting at left; returns the width used.
qreal drawWordmarkLine(QPainter& p, QPointF baseline, qreal pixels) {
    // Each part gets its own font and pen; the second part starts at the first part's advance, so
    // its leading space forms the gap, and the sum of both advances is returned.
    const QFont bold = brandFont(pixels, true);
    const QFont light = brandFont(pixels, false);
    const QString first = QStringLiteral("RAVO");
    const QString second = QStringLiteral(" Viewer");
    p.setFont(bold);
    p.setPen(brand::light);
    p.drawText(baseline, first);
    const qreal w1 = QFontMetricsF(bold).horizontalAdvance(first);
    p.setFont(light);
    p.setPen(brand::teal);
    p.drawText(baseline + QPointF(w1, 0), second);
    return w1 + QFontMetricsF(light).horizontalAdvance(second);
}

// Measures the same two strings with the same fonts as drawWordmarkLine but draws nothing, so a
// caller can centre the line before drawing it; the two functions must stay in step.
qreal wordmarkLineWidth(qreal pixels) {
    return QFontMetricsF(brandFont(pixels, true)).horizontalAdvance(QStringLiteral("RAVO")) +
           QFontMetricsF(brandFont(pixels, false)).horizontalAdvance(QStringLiteral(" Viewer"));
}

// "RAVO" above "Viewer", left-aligned, the stacked form of the word mark.
void drawWordmarkStacked(QPainter& p, QPointF topBaseline, qreal big, qreal small, qreal lineGap) {
    // The lower word sits one lineGap below the top baseline and 2 px further right; the splash
    // uses 44 and 28 px with a 34 px gap, the logo 54 and 34 px with 42.
    p.setFont(brandFont(big, true));
    p.setPen(brand::light);
    p.drawText(topBaseline, QStringLiteral("RAVO"));
    p.setFont(brandFont(small, false));
    p.setPen(brand::teal);
    p.drawText(topBaseline + QPointF(2, lineGap), QStringLiteral("Viewer"));
}

void fillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    // The gradient runs from r's top edge to its bottom edge, so the colour stops follow r rather
    // than the whole picture.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Takes the colour by value and returns the changed copy, so the brand constants stay untouched; a
// runs from 0 for transparent to 1 for opaque.
QColor withAlpha(QColor c, qreal a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

QImage renderSplash() {
    // RGB32 has no alpha, like the 24-bit BMP it becomes; the gradient covers rows 0 to 167 and
    // the footer rows 168 to 199, so every pixel gets painted.
    QImage img(300, 200, QImage::Format_RGB32);
    QPainter p(&img);
    prepare(p);
    fillVertical(p, QRectF(0, 0, 300, 168), brand::steel, brand::deep);
    drawLensRings(p, QPointF(80, 86), 74, withAlpha(brand::teal, 0.13));
    drawMicroscope(p, QRectF(20, 24, 122, 122), heroColours());

    drawWordmarkStacked(p, QPointF(150, 82), 44, 28, 34);
    p.setPen(QPen(withAlpha(brand::teal, 0.55), 1.2));
    p.drawLine(QPointF(152, 130), QPointF(282, 130));
    p.setFont(brandFont(11, false));
    p.setPen(brand::mist);
    p.drawText(QPointF(152, 148), QStringLiteral("USB microscope camera"));

    // Pale footer: the red version label is drawn over its right end.
    p.fillRect(QRectF(0, 168, 300, 32), QColor(0xee, 0xf2, 0xf5));
    // A 2 px teal strip over the top of the footer separates it from the gradient above.
    p.fillRect(QRectF(0, 168, 300, 2), brand::teal);
    return img;
}

QImage renderLogo() {
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    prepare(p);
    // Centred at (120, 140) with radius 330, the gradient never reaches its end stop: the farthest
    // corner, (400, 300), lies about 322 px away, so no pixel becomes fully deep.
    QRadialGradient bg(QPointF(120, 140), 330);
    bg.setColorAt(0, brand::slate);
    bg.setColorAt(1, brand::deep);
    p.fillRect(img.rect(), bg);
    drawLensRings(p, QPointF(116, 146), 108, withAlpha(brand::teal, 0.10));
    drawMicroscope(p, QRectF(28, 56, 176, 176), heroColours());

    drawWordmarkStacked(p, QPointF(214, 118), 54, 34, 42);
    p.setPen(QPen(withAlpha(brand::teal, 0.55), 1.4));
    p.drawLine(QPointF(216, 176), QPointF(372, 176));
    // The area from (200, 200) to the lower right corner stays plain: the
    // white device-information text is written there.
    return img;
}

QImage renderAbout() {
    QImage img(300, 350, QImage::Format_RGB32);
    QPainter p(&img);
    prepare(p);
    fillVertical(p, QRectF(0, 0, 300, 350), brand::steel, brand::deep);
    drawLensRings(p, QPointF(150, 92), 78, withAlpha(brand::teal, 0.12));
    drawMicroscope(p, QRectF(90, 30, 120, 120), heroColours());

    const qreal px = 26;
    drawWordmarkLine(p, QPointF((300 - wordmarkLineWidth(px)) / 2, 192), px);
    p.setPen(QPen(withAlpha(brand::teal, 0.55), 1.2));
    p.drawLine(QPointF(70, 212), QPointF(230, 212));
    // Below this line the version, maker and copyright labels and the OK
    // button sit on a plain dark ground.
    return img;
}

QImage renderRecording() {
    QImage img(128, 96, QImage::Format_RGB32);
    QPainter p(&img);
    prepare(p);
    const Palette pal = enabledPalette();
    fillVertical(p, QRectF(0, 0, 128, 96), pal.tileTop, pal.tileBottom);
    // The 56 px pictogram box spans x 36 to 92, centred on the 128 px width, leaving room below
    // for the label at baseline 82.
    paintPictogram(p, drawPlayVideo, pal, QRectF(36, 6, 56, 56));
    const QFont f = brandFont(14, true);
    p.setFont(f);
    p.setPen(brand::teal);
    const QString text = QStringLiteral("AVI");
    p.drawText(QPointF((128 - QFontMetricsF(f).horizontalAdvance(text)) / 2, 82), text);
    return img;
}

QImage renderIcon(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    prepare(p);
    const qreal s = side;
    // Sides up to 48 count as tiny: no margin, no lens rings and the microscope's simple form, so
    // the 16, 32 and 48 px icons spend their pixels on the motif.
    const bool tiny = side <= 48;
    // For side 256 the margin is 10.24 px, giving a 235.52 px tile whose corners have radius 51.2.
    const qreal margin = tiny ? 0.0 : s * 0.04;
    const QRectF tile(margin, margin, s - 2 * margin, s - 2 * margin);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, brand::steel);
    g.setColorAt(1, brand::deep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    if (!tiny) {
        drawLensRings(p, tile.center() + QPointF(-s * 0.08, 0), s * 0.36,
                      withAlpha(brand::teal, 0.16));
    }
    // The microscope's design square has some air at its edges; small icons
    // use more of the tile to stay legible.
    const QRectF box = tiny ? tile.adjusted(s * 0.08, s * 0.1, -s * 0.04, -s * 0.04)
                            : tile.adjusted(s * 0.1, s * 0.07, -s * 0.1, -s * 0.13);
    drawMicroscope(p, box, MicroscopeColours{brand::light, brand::teal, brand::mist}, tiny);
    return img;
}

QImage renderMagniShow() {
    // A magnifier: a translucent teal disc for the lens, a slate ring just outside it, and a thick
    // round-capped handle running out to (14, 14).
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(brand::teal, 0.75));
    p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(brand::slate, 1.8));
    p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
    p.setPen(QPen(brand::slate, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14, 14));
    return img;
}

QImage renderMsgSymbol(MsgSymbol symbol) {
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);

    const QColor blue(0x3b, 0x7d, 0xc0);
    const QColor red(0xe0, 0x48, 0x48);
    const QColor amber(0xf2, 0xa9, 0x3b);
    const QColor white(0xff, 0xff, 0xff);
    // tightBoundingRect measures the glyph's ink relative to its baseline origin, so drawing at 16
    // minus that box's centre puts the ink centre on the picture centre; dy then moves it down.
    auto centredText = [&](const QString& text, const QColor& colour, qreal px, qreal dy) {
        const QFont f = brandFont(px, true);
        p.setFont(f);
        p.setPen(colour);
        const QFontMetricsF fm(f);
        const QRectF b = fm.tightBoundingRect(text);
        p.drawText(QPointF(16 - b.center().x(), 16 - b.center().y() + dy), text);
    };

    switch (symbol) {
        case MsgSymbol::Attention: {
            QPainterPath tri;
            tri.moveTo(16, 3);
            tri.lineTo(30, 28);
            tri.lineTo(2, 28);
            tri.closeSubpath();
            // Stroking the triangle with a 3 px round-joined pen in its own fill colour rounds the
            // corners and grows the shape by 1.5 px on every side.
            p.setPen(QPen(amber, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(amber);
            p.drawPath(tri);
            // The triangle's centroid lies at y = (3 + 28 + 28) / 3, about 19.7, so the 3.5 px
            // shift sets the mark near the middle of the wider lower part.
            centredText(QStringLiteral("!"), QColor(0x2a, 0x2a, 0x2a), 19, 3.5);
            break;
        }
        case MsgSymbol::Question:
            p.setBrush(blue);
            p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
            centredText(QStringLiteral("?"), white, 21, 0);
            break;
        case MsgSymbol::Error: {
            p.setBrush(red);
            p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
            p.setPen(QPen(white, 3.4, Qt::SolidLine, Qt::RoundCap));
            // Both strokes reach 5.5 px either side of the centre (16, 16), a symmetric cross well
            // inside the 14.5 px disc.
            p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
            p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
            break;
        }
        case MsgSymbol::Info:
            p.setBrush(brand::tealDark);
            p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
            centredText(QStringLiteral("i"), white, 21, 0);
            break;
    }
    return img;
}

}  // namespace art
