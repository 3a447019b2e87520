// Small shared types of the measuring engine: points in drawing-layer pixels,
// the figure tool codes and the label unit codes.
#pragma once

#include <cmath>

// The figure tools of the draw-style menu; the value is stored in the Tool field of the
// drawing records.
enum class DrawStyleCode : int {
    None = 0,
    Line = 1,
    AuxiliaryLine = 2,
    NodeLine = 3,
    MultiLine = 4,
    Circle2Points = 5,
    Circle3Points = 6,
    Arc = 7,
    Arch = 8,
    Ellipse = 9,
    Square = 10,
    Rectangle = 11,
    Angle3Points = 12,
    Fillet3Points = 13,
    Angle4Points = 14,
    Polygon = 15,
};

// The unit of a label. Codes are handed around as plain integers so that unknown codes can
// reach the unit-text routine (which gives them no text).
enum class MeasureUnitCode : int {
    NoUnit = 0,
    Cm = 10,
    Mm = 20,
    Um = 30,
    Inch = 40,
    Mil = 50,
    Degree = 60,
    TextOnly = 70,  // the label shows its tag without a value
};

namespace ravo::measure {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF&) const = default;
};

// Float to integer toward zero, as every coordinate handed to a canvas is converted.
// Saturates (and maps NaN to 0) so that degenerate figures never hit undefined behaviour.
inline int truncToInt(double v) {
    constexpr double kLimit = 1.0e9;
    if (!(v == v)) return 0;
    if (v >= kLimit) return static_cast<int>(kLimit);
    if (v <= -kLimit) return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

constexpr int toolCode(DrawStyleCode t) {
    return static_cast<int>(t);
}

}  // namespace ravo::measure
