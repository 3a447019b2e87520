// DrawFunction: plane geometry of the measuring engine.
//
// Primitives draw one figure onto a canvas in drawing-layer pixels (every
// coordinate truncated toward zero); calculators turn the pixel points of a
// figure into physical values through the per-pixel scale factors (sx, sy);
// the unit routines pick a label's unit. Arithmetic is single precision with
// every intermediate stored as a float, which the published figures depend on.
//
// The only state is the last centre drawn by a circle, arc, arch or ellipse
// primitive (GetLastCentre), where the label of such a figure is placed.
#pragma once

#include <array>
#include <string>

#include "measure/core/Canvas.h"
#include "measure/core/MeasureTypes.h"

using ravo::measure::Canvas;
using ravo::measure::PointF;

// Value sets written by the calculators.
using CircleValues = std::array<float, 4>;   // circumference, area, radius, diameter
using ArcValues = std::array<float, 5>;      // arc length, perimeter, area, radius, angle (deg)
using ArchValues = std::array<float, 6>;     // arc length, chord, perimeter, area, radius, angle
using EllipseValues = std::array<float, 6>;  // circumference, area, short/long semi-axis, axes
using PolygonValues = std::array<float, 2>;  // perimeter, area

// Point and distance helpers.
bool CheckPointSide(PointF p1, PointF p2, PointF p3);
bool IsSamePoint(PointF p1, PointF p2);
float GetDistance(PointF p1, PointF p2);
float GetScaledDistance(PointF p1, PointF p2, float sx, float sy);

// Drawing primitives. A dotted flag of 1 draws with the dotted pen at width 1.
void DrawLineSegment(Canvas& c, PointF p1, PointF p2, short dotted);
void DrawNodeLine(Canvas& c, const PointF* list, int n, short lastStyle);
void DrawMultiLine(Canvas& c, const PointF* list, int n, short lastStyle);
void DrawPolygon(Canvas& c, const PointF* list, int n, short lastStyle);
void DrawSquare(Canvas& c, PointF p1, PointF p2);
void DrawRectangle(Canvas& c, PointF p1, PointF p2);
void DrawCircle2Points(Canvas& c, PointF p1, PointF p2, short dotted, short kind);
void DrawCircle3Points(Canvas& c, PointF p1, PointF p2, PointF p3, short dotted, short kind);
void DrawArc(Canvas& c, PointF a, PointF e, PointF centre, short dotted, short kind,
             bool constructionMode);
void DrawArch(Canvas& c, PointF a, PointF e, PointF centre, short dotted, short kind,
              bool constructionMode);
void DrawEllipse(Canvas& c, PointF p1, PointF p2, short dotted, short kind);
void DrawAngle(Canvas& c, PointF p1, PointF p2, PointF p3, PointF p4, short dottedArm, short tool);
void DrawCrossBars(Canvas& c, PointF p1, PointF p2);
void DrawEndBars(Canvas& c, PointF p1, PointF p2, float halfLength);

// Centre of the circle through three points; false when they are collinear or coincide.
bool CircleCentre3Points(PointF p1, PointF p2, PointF p3, PointF& centre);
// Moves p3 onto the perpendicular bisector of p1-p2, keeping its side and its distance from
// the midpoint.
void RedefineThirdPoint(PointF p1, PointF p2, PointF& p3);

struct PixelScale {
    float sx = 0.0f;
    float sy = 0.0f;
};
// Physical size of one drawing-layer pixel. viewWidth/viewHeight are the scale's physical size
// of the whole picture (0 when not calibrated, giving 0). Any zero divisor gives 0.
PixelScale GetPixelScale(int bitmapWidth, int bitmapHeight, float viewWidth, float viewHeight,
                         int panelWidth, int panelHeight, int imageWidth, int imageHeight,
                         bool useBitmap);

void SetLastCentre(PointF p);
PointF GetLastCentre();

// Label unit from the display-unit flag and the unit index (0..3 ruler units, 4 cm, 5 degrees).
short GetUnitCode(bool displayUnit, short unitIndex);
// Unit text of a MeasureUnitCode ("cm", "mm", "um", "in", "mil", "Deg"; otherwise empty).
std::string GetUnitStr(int code);

// Calculators. A figure that cannot be measured gives zeros.
float CalcLineLength(PointF p1, PointF p2, float sx, float sy);
float CalcPolylineLength(const PointF* list, int n, float sx, float sy);
float CalcSegmentLengths(const PointF* list, float* lengths, int n, float sx, float sy);
CircleValues CalcCircleValues(PointF centre, PointF p, float sx, float sy);
ArcValues CalcArcValues(PointF a, PointF e, PointF centre, float sx, float sy);
ArchValues CalcArchValues(PointF a, PointF e, PointF centre, float sx, float sy);
EllipseValues CalcEllipseValues(PointF p1, PointF p2, float sx, float sy);
// Cosine (clamped to [-1, 1]) or angle in radians between P1->P2 and P4->P3; 0 for a zero arm.
float CalcVectorAngle(PointF p1, PointF p2, PointF p3, PointF p4, bool cosine);
float CalcAngleValue(PointF p1, PointF p2, PointF p3, PointF p4, int tool);
PolygonValues CalcSquareValues(PointF p1, PointF p2, float sx, float sy);
PolygonValues CalcRectangleValues(PointF p1, PointF p2, float sx, float sy);
PolygonValues CalcPolygonValues(const PointF* list, int count, float sx, float sy);
