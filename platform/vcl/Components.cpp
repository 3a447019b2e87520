#include "platform/vcl/Components.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

void TTntBitBtn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!icon().isNull() || !text().isEmpty() || toolTip().isEmpty()) return;
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(room.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, toolTip());
}
