#include "measure/core/MeasureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ravo::measure {

std::string formatMeasureValue(double value, int decimals) {
    const int d = std::clamp(decimals, 0, 9);
    const double v = value;
    double p = 1.0;
    for (int i = 0; i <= d; ++i) p *= 10.0;  // 10^(d+1)
    const double scaled = v * p;
    char buf[64];
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e15) {
        std::snprintf(buf, sizeof buf, "%.*f", d, std::isfinite(v) ? v : 0.0);
        return buf;
    }
    // Step one: to d+1 decimals, ties to even. Step two: half up on the last of those decimals,
    // done on the integer so that no binary fraction can push a 5 below the tie.
    const long long first = std::llrint(scaled);
    const long long q = first >= 0 ? (first + 5) / 10 : -((-first + 4) / 10);
    const long long mag = q < 0 ? -q : q;
    long long unit = 1;
    for (int i = 0; i < d; ++i) unit *= 10;
    std::string out = q < 0 ? "-" : "";
    out += std::to_string(mag / unit);
    if (d > 0) {
        std::snprintf(buf, sizeof buf, ".%0*lld", d, mag % unit);
        out += buf;
    }
    return out;
}

std::u16string toU16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace ravo::measure
