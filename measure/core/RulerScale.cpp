#include "measure/core/RulerScale.h"

#include "measure/core/MeasureTypes.h"

RulerScaleControl CurrentRulerScale;

namespace ravo::ruler {

using ravo::measure::truncToInt;

std::int32_t& storedWidth(RulerScaleControl& s, int unit) {
    switch (unit) {
        case RulerUnitInch:
            return s.StoredWidthInch;
        case RulerUnitUm:
            return s.StoredWidthUm;
        case RulerUnitMil:
            return s.StoredWidthMil;
        default:
            return s.StoredWidthMm;
    }
}

std::int32_t& storedHeight(RulerScaleControl& s, int unit) {
    switch (unit) {
        case RulerUnitInch:
            return s.StoredHeightInch;
        case RulerUnitUm:
            return s.StoredHeightUm;
        case RulerUnitMil:
            return s.StoredHeightMil;
        default:
            return s.StoredHeightMm;
    }
}

double storedStep(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 0.0001;
        case RulerUnitUm:
        case RulerUnitMil:
            return 1.0;
        default:
            return 0.01;
    }
}

int sizeLimit(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 64960;
        case RulerUnitUm:
            return 16500000;
        case RulerUnitMil:
            return 649605;
        default:
            return 16500;
    }
}

void setViewFromStored(RulerScaleControl& s, int unit) {
    const double step = storedStep(unit);
    s.ViewWidth = static_cast<float>(storedWidth(s, unit) * step);
    s.ViewHeight = static_cast<float>(storedHeight(s, unit) * step);
}

namespace {

struct Sizes {
    float mm, inch, um, mil;
};

// One axis converted from `value` in `unit`. The two directions between mm and inch use
// 0.03937 and 25.4, as the program always has.
Sizes convert(float value, int unit) {
    Sizes z{};
    switch (unit) {
        case RulerUnitUm:
            z.um = value;
            z.mm = static_cast<float>(value * 0.001);
            z.inch = static_cast<float>(z.mm * 0.03937);
            z.mil = static_cast<float>(z.inch * 1000.0);
            break;
        case RulerUnitInch:
            z.inch = value;
            z.mm = static_cast<float>(value * 25.4);
            z.um = static_cast<float>(z.mm * 1000.0);
            z.mil = static_cast<float>(value * 1000.0);
            break;
        case RulerUnitMil:
            z.mil = value;
            z.mm = static_cast<float>(value * 0.0254);
            z.um = static_cast<float>(z.mm * 1000.0);
            z.inch = static_cast<float>(value * 0.001);
            break;
        default:
            z.mm = value;
            z.um = static_cast<float>(value * 1000.0);
            z.inch = static_cast<float>(value * 0.03937);
            z.mil = static_cast<float>(z.inch * 1000.0);
            break;
    }
    return z;
}

}  // namespace

void recomputeUnitsFrom(RulerScaleControl& s, int unit) {
    const Sizes w = convert(s.ViewWidth, unit);
    const Sizes h = convert(s.ViewHeight, unit);
    s.WidthMm = w.mm;
    s.HeightMm = h.mm;
    s.WidthInch = w.inch;
    s.HeightInch = h.inch;
    s.WidthUm = w.um;
    s.HeightUm = h.um;
    s.WidthMil = w.mil;
    s.HeightMil = h.mil;
    // The source unit keeps its own integers: converting them to a float and back could lose
    // one step (0.67 mm x 100 is 66.99998).
    if (unit != RulerUnitMm) {
        s.StoredWidthMm = truncToInt(static_cast<double>(w.mm) * 100.0);
        s.StoredHeightMm = truncToInt(static_cast<double>(h.mm) * 100.0);
    }
    if (unit != RulerUnitUm) {
        s.StoredWidthUm = truncToInt(w.um);
        s.StoredHeightUm = truncToInt(h.um);
    }
    if (unit != RulerUnitInch) {
        s.StoredWidthInch = truncToInt(static_cast<double>(w.inch) * 10000.0);
        s.StoredHeightInch = truncToInt(static_cast<double>(h.inch) * 10000.0);
    }
    if (unit != RulerUnitMil) {
        s.StoredWidthMil = truncToInt(w.mil);
        s.StoredHeightMil = truncToInt(h.mil);
    }
}

void updateFromStoredMm(RulerScaleControl& s) {
    setViewFromStored(s, RulerUnitMm);
    recomputeUnitsFrom(s, RulerUnitMm);
    setViewFromStored(s, s.ScaleUnit);
}

ravo::measure::MeasureScale measureScaleOf(const RulerScaleControl& s) {
    ravo::measure::MeasureScale m;
    m.ViewWidth = s.ViewWidth;
    m.ViewHeight = s.ViewHeight;
    m.ScaleUnit = s.ScaleUnit;
    m.CalibrationMode = s.CalibrationMode;
    return m;
}

}  // namespace ravo::ruler
