// Glyphs of the draw-ruler bar that follow the measuring: the tool of each draw style and
// the pen colour. Drawn in code, so the bar needs no picture files.
#pragma once

#include <QIcon>

#include "core/Image24.h"

namespace ravo::measure::ui {

QIcon toolIcon(int code);  // by DrawStyleCode, 0 (none) .. 15 (polygon)
QIcon colourIcon(ravo::Colour c);

}  // namespace ravo::measure::ui
