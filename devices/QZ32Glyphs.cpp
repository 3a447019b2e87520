// Glyphs of the QZ32 tool bar's image list, drawn.
#include "devices/QZ32Glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// ---- Glyphs of the tool bar's image list ----
// 0 remote off, 1 remote on, 2 snapshot, 3 manual focus, 4 single autofocus, 5 continuous
// autofocus, 6 zoom out, 7 zoom in, 8 step zoom out, 9 step zoom in, 10 light on,
// 11 light off, 12 darker, 13 brighter, 14 + lens type, 16 route calibration, 17 origin
// calibration, 19 + area index (0..14 areas, 15 all, 16 local).
QIcon glyph(int index) {
    // The 20 x 20 pixmap starts fully transparent, so only what a case draws shows; an index with
    // no case (18, a negative one, or one above 35) gives an empty icon.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40), accent(30, 120, 200);
    // Default pen for the cases that draw their own shapes; label and magnifier set their own pens
    // before drawing.
    p.setPen(QPen(ink, 1.4));
    // Draws a rounded badge with centred bold text; the text is white when the background's
    // lightness is below 128, else ink. For the area colour (60, 110, 170) lightness is (170 + 60)
    // / 2 = 115, so the text is white; for (230, 230, 230) it is 230, so ink. Three-letter texts
    // pass a size of 6 to fit.
    auto label = [&](const QString& text, const QColor& back, int size = 7) {
        p.setBrush(back);
        p.setPen(QPen(ink, 1));
        p.drawRoundedRect(QRectF(1, 3, 18, 14), 3, 3);
        QFont f = p.font();
        f.setPixelSize(size);
        f.setBold(true);
        p.setFont(f);
        p.setPen(back.lightness() < 128 ? Qt::white : ink);
        p.drawText(QRectF(1, 3, 18, 14), Qt::AlignCenter, text);
    };
    // A lens with a handle: plus adds the vertical stroke that turns the minus into a plus, and
    // step adds two short ink bars at the top right.
    auto magnifier = [&](bool plus, bool step) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6));
        p.drawEllipse(QRectF(2, 2, 11, 11));
        p.drawLine(QPointF(11.5, 11.5), QPointF(17.5, 17.5));
        p.setPen(QPen(accent, 1.6));
        p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
        if (plus) p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
        if (step) {
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(14, 3), QPointF(18, 3));
            p.drawLine(QPointF(14, 6), QPointF(18, 6));
        }
    };
    switch (index) {
        case 0:
        case 1: {
            // Index 1 (remote on) is green and index 0 grey; both share the same shape.
            const QColor c = index == 1 ? QColor(40, 170, 80) : QColor(150, 150, 150);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(5, 2, 10, 16), 2, 2);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(8, 5, 4, 4));
            p.drawRect(QRectF(8, 11, 4, 2));
            break;
        }
        case 2:
            p.setBrush(QColor(200, 200, 200));
            p.drawRoundedRect(QRectF(2, 5, 16, 11), 2, 2);
            p.drawRect(QRectF(7, 3, 6, 2));
            p.setBrush(accent);
            p.drawEllipse(QRectF(7, 7, 6, 6));
            break;
        case 3:
            label(QStringLiteral("MF"), QColor(230, 230, 230));
            break;
        case 4:
            label(QStringLiteral("AF"), QColor(255, 220, 120));
            break;
        case 5:
            label(QStringLiteral("AFC"), QColor(255, 180, 90), 6);
            break;
        case 6:
            magnifier(false, false);
            break;
        case 7:
            magnifier(true, false);
            break;
        case 8:
            magnifier(false, true);
            break;
        case 9:
            magnifier(true, true);
            break;
        case 10:
        case 11: {
            // Only the lit state (10) is yellow and gets the amber rays.
            const bool on = index == 10;
            p.setBrush(on ? QColor(255, 220, 60) : QColor(170, 170, 170));
            p.drawEllipse(QRectF(5, 2, 10, 10));
            p.setBrush(QColor(120, 120, 120));
            p.drawRect(QRectF(7.5, 12, 5, 5));
            if (on) {
                p.setPen(QPen(QColor(230, 160, 0), 1.2));
                p.drawLine(QPointF(1, 7), QPointF(3, 7));
                p.drawLine(QPointF(17, 7), QPointF(19, 7));
                p.drawLine(QPointF(10, 0), QPointF(10, 1.5));
            }
            break;
        }
        case 12:
        case 13: {
            p.setBrush(QColor(255, 220, 60));
            p.drawEllipse(QRectF(2, 5, 9, 9));
            p.setPen(QPen(ink, 2));
            p.drawLine(QPointF(12, 10), QPointF(18, 10));
            // Index 13 adds a vertical stroke to the minus, making a plus beside the sun.
            if (index == 13) p.drawLine(QPointF(15, 7), QPointF(15, 13));
            break;
        }
        case 14:
            label(QStringLiteral("4X"), QColor(200, 230, 255));
            break;
        case 15:
            label(QStringLiteral("10X"), QColor(170, 210, 255), 6);
            break;
        case 16:
            label(QStringLiteral("CAL"), QColor(230, 120, 120), 6);
            break;
        case 17:
            label(QStringLiteral("ORG"), QColor(230, 150, 100), 6);
            break;
        default:
            // Area badges show the area index plus one: index 19 shows "1" and 33 shows "15"; 34
            // and 35 are the all and local badges.
            if (index >= 19 && index <= 33)
                label(QString::number(index - 18), QColor(60, 110, 170));
            else if (index == 34)
                label(QStringLiteral("ALL"), QColor(60, 110, 170), 6);
            else if (index == 35)
                label(QStringLiteral("LOC"), QColor(60, 110, 170), 6);
            break;
    }
    // The painter is ended before the pixmap goes into the icon, so the drawing is complete when
    // it is copied.
    p.end();
    return QIcon(pm);
}

}  // namespace

// A null button is ignored; otherwise the index is kept in the dynamic property "ImageIndex" next
// to the drawn icon, so it can be read back from the button.
void ravo::heads::ui::setImage(QToolButton* b, int index) {
    if (!b) return;
    b->setProperty("ImageIndex", index);
    b->setIcon(glyph(index));
}
