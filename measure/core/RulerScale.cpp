#include "measure/core/RulerScale.h"

#include <cmath>

RulerScaleControl CurrentRulerScale;

namespace ravo::ruler {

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

std::int32_t storedWidth(const RulerScaleControl& s, int unit) {
    return storedWidth(const_cast<RulerScaleControl&>(s), unit);
}

std::int32_t storedHeight(const RulerScaleControl& s, int unit) {
    return storedHeight(const_cast<RulerScaleControl&>(s), unit);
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

namespace {

// Steps of a unit's integers per unit: over this the integers give the size exactly.
double stepsPerUnit(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 10000.0;
        case RulerUnitUm:
        case RulerUnitMil:
            return 1.0;
        default:
            return 100.0;
    }
}

}  // namespace

void setViewFromStored(RulerScaleControl& s, int unit) {
    s.ViewWidth = static_cast<float>(storedWidth(s, unit) / stepsPerUnit(unit));
    s.ViewHeight = static_cast<float>(storedHeight(s, unit) / stepsPerUnit(unit));
}

double mmPerStep(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 0.00254;
        case RulerUnitUm:
            return 0.001;
        case RulerUnitMil:
            return 0.0254;
        default:
            return 0.01;
    }
}

std::int32_t stepsOf(double mm, int unit) {
    const double steps = std::round(mm / mmPerStep(unit));
    if (!(steps > -2147483648.0)) return 0;
    return steps < 2147483647.0 ? static_cast<std::int32_t>(steps) : 2147483647;
}

namespace {

// A unit's size in millimetres; an inch is 25.4 mm exactly, a mil a thousandth of that.
double mmPerUnit(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 25.4;
        case RulerUnitUm:
            return 0.001;
        case RulerUnitMil:
            return 0.0254;
        default:
            return 1.0;
    }
}

// One axis in every unit, from its size in millimetres.
void setAxis(RulerScaleControl& s, bool width, double mm, int source) {
    const auto f = [&](int unit) { return static_cast<float>(mm / mmPerUnit(unit)); };
    (width ? s.WidthMm : s.HeightMm) = f(RulerUnitMm);
    (width ? s.WidthInch : s.HeightInch) = f(RulerUnitInch);
    (width ? s.WidthUm : s.HeightUm) = f(RulerUnitUm);
    (width ? s.WidthMil : s.HeightMil) = f(RulerUnitMil);
    for (int unit = RulerUnitMm; unit <= RulerUnitMil; ++unit) {
        if (unit == source) continue;
        (width ? storedWidth(s, unit) : storedHeight(s, unit)) = stepsOf(mm, unit);
    }
}

}  // namespace

void recomputeUnitsFrom(RulerScaleControl& s, int unit) {
    // The source unit's integers are what the user set; every other unit is rounded from them
    // in double precision, so that the nearest step of each unit is the one stored.
    const double perStep = mmPerStep(unit);
    setAxis(s, true, storedWidth(s, unit) * perStep, unit);
    setAxis(s, false, storedHeight(s, unit) * perStep, unit);
}

void updateFromStoredMm(RulerScaleControl& s) {
    recomputeUnitsFrom(s, RulerUnitMm);
    setViewFromStored(s, s.ScaleUnit);
}

void updateFromStoredUnit(RulerScaleControl& s) {
    recomputeUnitsFrom(s, s.ScaleUnit);
    setViewFromStored(s, s.ScaleUnit);
}

ravo::measure::MeasureScale measureScaleOf(const RulerScaleControl& s) {
    ravo::measure::MeasureScale m;
    // The size as set (the unit's integers over the steps per unit, exact to double precision);
    // the calibration window's size between two steps while a line is being measured.
    const int unit = s.ScaleUnit;
    const double w = storedWidth(s, unit) / stepsPerUnit(unit);
    const double h = storedHeight(s, unit) / stepsPerUnit(unit);
    const bool asStored = !s.CalibrationMode && static_cast<float>(w) == s.ViewWidth &&
                          static_cast<float>(h) == s.ViewHeight;
    m.ViewWidth = asStored ? w : s.ViewWidth;
    m.ViewHeight = asStored ? h : s.ViewHeight;
    m.ScaleUnit = s.ScaleUnit;
    m.CalibrationMode = s.CalibrationMode;
    return m;
}

}  // namespace ravo::ruler
