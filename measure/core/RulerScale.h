// RulerScale: the ruler-scale record and its unit arithmetic.
//
// A ruler scale says how large the whole camera picture is in physical units.
// The program keeps one current scale (CurrentRulerScale); the scale file keeps
// the named records (RulerScaleFile.h). Only the millimetre integers (1/100 mm)
// are stored in the file; every other unit is recomputed from them.
#pragma once

#include <QString>
#include <cstdint>

#include "measure/core/MeasureEngine.h"

// RulerScaleUnit: the unit a scale is shown and calibrated in.
enum RulerScaleUnit : short {
    RulerUnitMm = 0,
    RulerUnitInch = 1,
    RulerUnitUm = 2,
    RulerUnitMil = 3
};

struct RulerScaleControl {
    QString ScaleName;
    std::int16_t ScaleUnit = 0;           // RulerScaleUnit
    float ViewWidth = 0, ViewHeight = 0;  // in ScaleUnit; 0 = not calibrated
    float WidthMm = 0, HeightMm = 0;
    float WidthInch = 0, HeightInch = 0;
    float WidthUm = 0, HeightUm = 0;
    float WidthMil = 0, HeightMil = 0;
    std::int32_t StoredWidthMm = 0, StoredHeightMm = 0;      // 1/100 mm (the file's values)
    std::int32_t StoredWidthInch = 0, StoredHeightInch = 0;  // 1/10000 inch
    std::int32_t StoredWidthUm = 0, StoredHeightUm = 0;
    std::int32_t StoredWidthMil = 0, StoredHeightMil = 0;
    // RulerPosition: horizontal 0 None, 1 Top, 2 Center, 3 Bottom; vertical 0 None, 1 Left,
    // 2 Center, 3 Right.
    std::int32_t HorizontalPos = 0, VerticalPos = 0;
    // RulerOrigin: horizontal 0 Left, 1 Center, 2 Right; vertical 0 Top, 1 Center, 2 Bottom.
    std::int32_t HorizontalOrigin = 0, VerticalOrigin = 0;
    std::int32_t RecordNumber = 0;  // 1-based record of the scale file
    std::int32_t RulerColor = 0;    // 0x00BBGGRR
    bool RenameMode = false;
    bool CalibrationMode = false;
    bool DisplayMagnification = false;
    float ScreenMmPerPixel = 0;
    float EdidWidthMm = 0, EdidHeightMm = 0, EdidWidthCm = 0, EdidHeightCm = 0;
    float SavedMonitorWidth = 0;            // cm, as stored in the record
    float ManualMonitorWidth = 0;           // cm, in use and being edited
    std::int32_t MonitorSizeMode = 0;       // 0 detected width, 1 manual width
    std::int32_t SavedMonitorSizeMode = 0;  // as stored in the record
    std::int32_t MonitorUnit = 0;           // 0 cm, 1 inch
    std::int32_t MonitorUnitState = 0;      // 1 after a unit change, 2 while the box is rewritten
    float ShownAutoWidth = 0, ShownManualWidth = 0;
    std::int32_t MagnificationDisplayMode =
        0;  // saved pictures: 0 None, 1 Screen, 2 Printing, 3 Both
};

// The program's current scale. Only the measurement subsystem writes it (its controller
// starts it, its dialogs and the calibration window change it); others read it.
extern RulerScaleControl CurrentRulerScale;

namespace ravo::ruler {

// View size in the scale's unit from that unit's stored integers (mm x 0.01, inch x 0.0001,
// um and mil as they are).
void setViewFromStored(RulerScaleControl& s, int unit);
// Recomputes every other unit (floats and integers) from the stored integers of `unit`, which
// stay as they are. Integers are rounded to the nearest step of their unit.
void recomputeUnitsFrom(RulerScaleControl& s, int unit);
// Every unit from the millimetre integers, then the view size in the scale's own unit.
void updateFromStoredMm(RulerScaleControl& s);
// Every unit from the integers of the scale's own unit, then its view size (what loading a
// record does).
void updateFromStoredUnit(RulerScaleControl& s);

// Stored integer of a unit: [0] width, [1] height.
std::int32_t& storedWidth(RulerScaleControl& s, int unit);
std::int32_t& storedHeight(RulerScaleControl& s, int unit);
std::int32_t storedWidth(const RulerScaleControl& s, int unit);
std::int32_t storedHeight(const RulerScaleControl& s, int unit);
// The size of one stored step of a unit in that unit (mm 0.01, inch 0.0001, um and mil 1).
double storedStep(int unit);
// The size of one stored step of a unit in millimetres (mm 0.01, inch 0.00254, um 0.001, mil
// 0.0254), and a length in millimetres as the nearest whole number of a unit's steps.
double mmPerStep(int unit);
std::int32_t stepsOf(double mm, int unit);
// Largest value of a size box per unit: mm 16500, inch 64960, um 16500000, mil 649605.
int sizeLimit(int unit);

// The scale the measuring engine labels in.
ravo::measure::MeasureScale measureScaleOf(const RulerScaleControl& s);

}  // namespace ravo::ruler
