// The drawing records of the measuring engine: the figure being built or last
// finished (DrawObjectData), the label settings (MeasureInfoData), one node of
// the figure history (dsRedoUndoList) and the texts of one measurement-table
// row (MeasureRowTexts). Points are in drawing-layer pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "measure/core/MeasureTypes.h"

template <int N>
struct MeasurePointList {
    std::int32_t count = 0;
    std::array<ravo::measure::PointF, N> points{};
    bool operator==(const MeasurePointList&) const = default;
};

// Polygon: the clicked vertices, the vertex under the pointer, then the first vertex again.
using PolygonPointList = MeasurePointList<65>;
// Node Line and Multiple Line: count segments, count + 1 points.
using LinePointList = MeasurePointList<64>;

constexpr int kMaxListSegments = 63;

struct DrawObjectData {
    bool DrawDisabled = false;
    bool ObjectInProgress = false;
    ravo::measure::PointF P1, P2;
    std::int32_t PenWidth = 0;
    std::int32_t PenStyle = 0;  // 1..7 from the pen-style box; 0 (no choice yet) draws solid
    std::int32_t PenColor = 0;  // 0x00BBGGRR
    std::int32_t Tool = 0;      // DrawStyleCode
    bool DrawToOutputImage = false;
    bool OutputSaved = false;
    bool DrawFrameFrozen = false;
    bool OutputToClipboard = false;
    bool RulerHidden = false;
    ravo::measure::PointF P3, P4;
    float CalibrationLinePixels = 0.0f;
    PolygonPointList PolygonList;
    LinePointList NodeLineList;
    LinePointList MultiLineList;
    std::array<double, 64> SegmentLengths{};
    float CalibrationRealLength = 0.0f;

    // The values the main window starts with: drawing disabled, a blue pen one pixel wide,
    // the Line tool.
    static DrawObjectData startValues();
    bool operator==(const DrawObjectData&) const = default;
};

struct MeasureInfoData {
    std::int32_t LineInfo = 0;     // 0 None, 1 Length
    std::int32_t CircleInfo = 0;   // 0 None, 1 Circumference, 2 Area, 3 Radius, 4 Diameter
    std::int32_t EllipseInfo = 0;  // as CircleInfo
    std::int32_t ArcInfo = 0;      // 0 None, 1 Arc Length, 2 Perimeter, 3 Area, 4 Radius, 5 Angle
    std::int32_t ArchInfo = 0;     // 0 None, 1 Perimeter, 2 Area
    std::int32_t PolygonInfo = 0;  // 0 None, 1 Perimeter, 2 Area
    bool DisplayUnit = false;
    std::int32_t Precision = 0;
    std::int32_t TextColor = 0;
    std::int32_t ObjectNumber = 0;

    // Every group shows its first quantity, with the unit, three decimals, in blue.
    static MeasureInfoData startValues();
    bool operator==(const MeasureInfoData&) const = default;
};

// One recorded state of the figure history.
struct dsRedoUndoList {
    ravo::measure::PointF P1, P2;
    std::int32_t PenWidth = 0, PenStyle = 0, PenColor = 0, Tool = 0;
    std::int32_t LineInfo = 0, CircleInfo = 0, EllipseInfo = 0, PolygonInfo = 0, ArcInfo = 0,
                 ArchInfo = 0;
    bool DisplayUnit = false;
    std::int32_t Precision = 0, TextColor = 0;
    ravo::measure::PointF P3, P4;
    PolygonPointList PolygonList;
    LinePointList NodeLineList;
    LinePointList MultiLineList;
    std::int32_t ObjectNumber = 0;
};

// The five cells of one measurement-table row: number tag, tool caption, quantity word with
// its letters, value, unit.
struct MeasureRowTexts {
    std::array<std::u16string, 5> cells;
};

// The program-wide drawing state shared by every camera view's measuring engine.
struct MeasureRecords {
    DrawObjectData DrawObject = DrawObjectData::startValues();
    DrawObjectData DrawObjectBackup = DrawObjectData::startValues();
    MeasureInfoData MeasureInfo = MeasureInfoData::startValues();
    MeasureInfoData MeasureInfoBackup = MeasureInfoData::startValues();
    bool DrawOverlapMode = false;
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    bool ReplayingHistory = false;
};

namespace ravo::measure {
// The one instance the program's camera views share.
MeasureRecords& sharedRecords();
}  // namespace ravo::measure
