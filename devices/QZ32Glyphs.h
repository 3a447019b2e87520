// Glyphs of the QZ32 tool bar's image list, put on a button together with its
// image index (the button's "ImageIndex" property).
#pragma once

class QToolButton;

namespace ravo::heads::ui {
// 0 remote off, 1 remote on, 2 snapshot, 3 manual focus, 4 single autofocus, 5 continuous
// autofocus, 6 zoom out, 7 zoom in, 8 step zoom out, 9 step zoom in, 10 light on, 11 light
// off, 12 darker, 13 brighter, 14 + lens type, 16 route calibration, 17 origin calibration,
// 19 + area index (0..14 the areas, 15 all areas, 16 local area).
void setImage(QToolButton* button, int index);
}  // namespace ravo::heads::ui
