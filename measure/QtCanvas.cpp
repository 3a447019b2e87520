/*
 * Paints the measuring engine's figures and texts with a QPainter straight into an Image24's own
 * bytes. Each drawing call first returns when the painter is not active, which is the case for an
 * empty picture. It then turns the Canvas's current pen, brush or font fields into Qt terms and
 * only then draws. Free helpers handle colours, pen styles, UTF-16 text, arc angles and dragged
 * boxes. keyedImage makes a separate ARGB copy in which the key colour becomes transparent.
 */
#include "measure/QtCanvas.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>
#include <utility>

namespace ravo::measure {

namespace {

QColor toQColor(Colour c) {
    return QColor(colourRed(c), colourGreen(c), colourBlue(c));
}

// Solid, and any value not listed, falls through to a solid line.
Qt::PenStyle toQtStyle(PenStyle s) {
    switch (s) {
        case PenStyle::Dash:
            return Qt::DashLine;
        case PenStyle::Dot:
            return Qt::DotLine;
        case PenStyle::DashDot:
            return Qt::DashDotLine;
        case PenStyle::DashDotDot:
            return Qt::DashDotDotLine;
        case PenStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

QString toQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Angle of the ray centre -> (x, y) as Qt counts it: degrees counter-clockwise on the screen
// from the 3 o'clock direction.
double screenAngle(double cx, double cy, int x, int y) {
    // The y difference is negated because screen y grows downward. A point straight above the
    // centre, say centre (0,0) and point (0,-10), gives atan2(10,0) = 90 degrees.
    const double a = std::atan2(-(y - cy), x - cx) * 180.0 / 3.14159265358979323846;
    // atan2 returns -180 to 180; this folds the result into 0 to 360 for drawArc.
    return a < 0 ? a + 360.0 : a;
}

// The box a figure is inscribed in, whichever corners the figure was dragged from: a box
// dragged up or to the left comes with its corners swapped. The outline covers
// left .. right - 1, as the Canvas box excludes its far edges.
QRectF outlineBox(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // A box with left 10 and right 20 gives width 9, so the outline covers x 10 to 19. A zero or
    // one-pixel box gives width 0 rather than a negative one.
    return QRectF(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1));
}

}  // namespace

// Byte order is B, G, R for each pixel, which Format_BGR888 matches. The stride is passed so
// padded rows line up. An empty picture gives a null QImage, and QtCanvas then never begins
// painting.
QImage imageView(Image24& picture) {
    if (picture.empty()) return {};
    return QImage(picture.bits(), picture.width(), picture.height(), picture.stride(),
                  QImage::Format_BGR888);
}

QImage imageView(const Image24& picture) {
    if (picture.empty()) return {};
    return QImage(picture.bits(), picture.width(), picture.height(), picture.stride(),
                  QImage::Format_BGR888);
}

// Only a pixel equal to the key in all three channels becomes 0, which is fully transparent. With
// a white key, a near-white pixel such as (255,255,254) stays opaque.
QImage keyedImage(const Image24& picture, Colour key) {
    if (picture.empty()) return {};
    QImage out(picture.width(), picture.height(), QImage::Format_ARGB32);
    const std::uint8_t kb = colourBlue(key), kg = colourGreen(key), kr = colourRed(key);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* src = picture.row(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, src += 3) {
            const std::uint8_t b = src[0], g = src[1], r = src[2];
            dst[x] = (b == kb && g == kg && r == kr) ? 0u : qRgb(r, g, b);
        }
    }
    return out;
}

QtCanvas::QtCanvas(Image24& target) : image_(imageView(target)) {
    // The painter is begun only on a real image. The aliased hints keep edge pixels unblended so
    // that none come near the transparent key.
    if (!image_.isNull()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
    }
}

QtCanvas::~QtCanvas() {
    // Ending the painter flushes all painting into the picture's bytes before image_ is destroyed.
    if (painter_.isActive()) painter_.end();
}

QFont QtCanvas::qtFont(const Font& font) {
    QFont f(QString::fromStdString(font.name));
    // Points at 96 dots per inch, as the screen shows the labels.
    f.setPixelSize(std::max(1, (font.size * 96 + 36) / 72));
    f.setBold(font.bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void QtCanvas::applyPen() {
    QPen p(toQColor(pen.colour));
    // A pen width of 0 or below is drawn 1 pixel wide.
    const int w = std::max(1, pen.width);
    p.setWidth(w);
    p.setStyle(toQtStyle(pen.style));
    // One-pixel lines keep square caps; wider lines get round ends to match their round joins.
    p.setCapStyle(w > 1 ? Qt::RoundCap : Qt::SquareCap);
    p.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(p);
}

void QtCanvas::applyBrush() {
    // A clear brush leaves the interior unpainted, so ellipses and rectangles become outlines
    // only.
    if (brush.clear)
        painter_.setBrush(Qt::NoBrush);
    else
        painter_.setBrush(toQColor(brush.colour));
}

void QtCanvas::line(int x1, int y1, int x2, int y2) {
    if (!painter_.isActive()) return;
    applyPen();
    // A zero-length line is drawn as a point, so a click without a drag still marks one pixel.
    if (x1 == x2 && y1 == y2)
        painter_.drawPoint(x1, y1);
    else
        painter_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::ellipse(int left, int top, int right, int bottom) {
    if (!painter_.isActive()) return;
    applyPen();
    applyBrush();
    painter_.drawEllipse(outlineBox(left, top, right, bottom));
}

void QtCanvas::arc(int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) {
    if (!painter_.isActive()) return;
    applyPen();
    const QRectF box = outlineBox(left, top, right, bottom);
    // The centre is the mean of the raw corners, so it is the same whichever way the box was
    // dragged.
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a0 = screenAngle(cx, cy, sx, sy);
    double span = screenAngle(cx, cy, ex, ey) - a0;
    // The span runs counter-clockwise from start to end. A start at 90 and an end at 0 gives -90,
    // which becomes 270. drawArc counts in sixteenths of a degree, hence the factor 16.
    if (span <= 0) span += 360.0;  // equal rays give the whole outline
    painter_.drawArc(box, static_cast<int>(std::lround(a0 * 16)),
                     static_cast<int>(std::lround(span * 16)));
}

void QtCanvas::rectangle(int left, int top, int right, int bottom) {
    if (!painter_.isActive()) return;
    applyPen();
    applyBrush();
    const int l = std::min(left, right), t = std::min(top, bottom);
    const int w = std::abs(right - left), h = std::abs(bottom - top);
    // With the far edges excluded, corners (10,10) and (20,15) give QRect(10,10,9,4). A 1-pixel
    // pen draws that over x 10 to 19 and y 10 to 14.
    painter_.drawRect(QRect(l, t, std::max(0, w - 1), std::max(0, h - 1)));
}

void QtCanvas::textOut(int x, int y, const std::u16string& text) {
    // y is the top of the text, while drawText takes the baseline, so the ascent is added. This
    // call sets the pen to the font colour; line and the other figure calls apply their own pen
    // again before drawing.
    if (!painter_.isActive() || text.empty()) return;
    const QFont f = qtFont(font);
    painter_.setFont(f);
    painter_.setPen(toQColor(font.colour));
    const QFontMetrics fm(f);
    painter_.drawText(x, y + fm.ascent(), toQString(text));
}

int QtCanvas::textWidth(const std::u16string& text) {
    // Measuring goes through the same font mapping as painting, so laid-out texts fit what textOut
    // draws.
    return QFontMetrics(qtFont(font)).horizontalAdvance(toQString(text));
}

int QtCanvas::textHeight(const std::u16string&) {
    // The height is the font's line height; the text itself does not change it.
    return QFontMetrics(qtFont(font)).height();
}

}  // namespace ravo::measure
