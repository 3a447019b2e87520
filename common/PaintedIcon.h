// Small glyphs drawn in code, so the tool bars need no picture files.
#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;

namespace ravo::common {

// A 20 x 20 icon on a transparent ground: `draw` paints it antialiased, with a pen of the
// given width and colour already set.
QIcon paintedIcon(const std::function<void(QPainter&)>& draw, qreal penWidth = 1.5,
                  const QColor& pen = QColor(30, 30, 30));

}  // namespace ravo::common
