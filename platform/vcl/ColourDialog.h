// The colour dialog of the program. Under the scripted answers the next scripted
// text ("#rrggbb") answers and none is a cancel; a cancel gives an invalid colour.
#pragma once

#include <QColor>

class QWidget;

namespace ravo::vcl {
QColor askColour(QWidget* owner, const QColor& initial);
}
