// Picture geometry of the still editor: quarter turns, flip and mirror of a 24-bit
// picture in place, and the square and circle constraints of the drawing tools.
#pragma once

#include <cstdint>

#include "core/Image24.h"

namespace ravo::stills {

// Source pixel (x, y) of a W x H picture goes to (y, W - 1 - x): a quarter turn
// counter-clockwise; the result is H x W.
void RotateBitmapLeft(Image24& bitmap);
// (x, y) goes to (H - 1 - y, x): a quarter turn clockwise; H x W.
void RotateBitmapRight(Image24& bitmap);
// (x, y) goes to (x, H - 1 - y).
void FlipBitmapVertical(Image24& bitmap);
// (x, y) goes to (W - 1 - x, y).
void MirrorBitmapHorizontal(Image24& bitmap);

// The drag (x1, y1)-(x2, y2) becomes a square from (x1, y1) whose side is the longer
// of the two drag sides, in the drag's direction (a zero side counts as negative).
void ConstrainToSquare(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2);
// The drag becomes the bounding square of the circle whose diameter is the drag,
// centred on the drag's midpoint.
void CentredSquare(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2);

}  // namespace ravo::stills
