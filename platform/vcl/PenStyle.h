// The pen styles of the drawing tools by their numbers: 0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot; any other number draws solid.
#pragma once

#include <Qt>

namespace ravo::vcl {

inline Qt::PenStyle penStyleOf(int style) {
    switch (style) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

}  // namespace ravo::vcl
