/*
 * Paints a caller-drawn glyph on a transparent 20 x 20 pixmap, with antialiasing and the given pen
 * already set, and wraps it as an icon.
 */
#include "common/PaintedIcon.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace ravo::common {

QIcon paintedIcon(const std::function<void(QPainter&)>& draw, qreal penWidth, const QColor& pen) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pen, penWidth));
    draw(p);
    return QIcon(pm);
}

}  // namespace ravo::common
