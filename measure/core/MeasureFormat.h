// Number formatting of measurement labels and table cells.
#pragma once

#include <string>

namespace ravo::measure {

// The value rounded the way labels show it and printed with `decimals` decimals: first to one
// more decimal with ties to even, then half up. So 1.23449 with 3 decimals is "1.235" and
// 2.675 with 2 decimals is "2.68". Decimals are clamped to 0..9; values too large for exact
// decimal rounding are printed as they are.
std::string formatMeasureValue(double value, int decimals);

std::u16string toU16(const std::string& ascii);

}  // namespace ravo::measure
