#include "platform/vcl/Components.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

void TTntBitBtn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    // The button is drawn as usual first. The hint goes over it only when there is no glyph, no
    // caption, and a hint to show.
    if (!icon().isNull() || !text().isEmpty() || toolTip().isEmpty()) return;
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(room.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, toolTip());
}

void TImage::paintEvent(QPaintEvent* e) {
    const QPixmap shown = pixmap();
    QRect room = contentsRect();
    const int m = margin();
    room.adjust(m, m, -m, -m);
    // A picture at its own size, or a greyed one, is drawn as the label draws it.
    if (!hasScaledContents() || shown.isNull() || room.isEmpty() || room.size() == shown.size() ||
        !isEnabled() || devicePixelRatioF() != 1.0) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // Clipping to the exposed rectangle keeps the smoothed drawing to the part being repainted.
    painter.setClipRect(e->rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(room, shown);
}
