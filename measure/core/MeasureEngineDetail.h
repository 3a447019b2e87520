// Small helpers shared by the measuring engine's source files.
#pragma once

#include <algorithm>

#include "measure/core/MeasureEngine.h"

namespace ravo::measure::detail {

// A list figure's segment count within what the records hold.
inline int clampCount(int n) {
    return std::clamp(n, 0, kMaxListSegments);
}

}  // namespace ravo::measure::detail
