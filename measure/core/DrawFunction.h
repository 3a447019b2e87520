// DrawFunction: plane geometry of the measuring engine.
//
// Primitives draw one figure onto a canvas in drawing-layer pixels (every
// coordinate truncated toward zero); calculators turn the pixel points of a
// figure into physical values through the per-pixel scale factors (sx, sy);
// the unit routines pick a label's unit. Drawing works in single precision on the
// drawing-layer points; physical values are computed in double precision, so that a
// value prints the same whether it was measured on the view or on a full-size copy
// (240 x 240 um is 57600.0000 um2 either way, never 57600.0078).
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
using CircleValues = std::array<double, 4>;   // circumference, area, radius, diameter
using ArcValues = std::array<double, 5>;      // arc length, perimeter, area, radius, angle (deg)
using ArchValues = std::array<double, 6>;     // arc length, chord, perimeter, area, radius, angle
using EllipseValues = std::array<double, 6>;  // circumference, area, short/long semi-axis, axes
using PolygonValues = std::array<double, 2>;  // perimeter, area

// Point and distance helpers.
bool CheckPointSide(PointF p1, PointF p2, PointF p3);
bool IsSamePoint(PointF p1, PointF p2);
float GetDistance(PointF p1, PointF p2);
double GetScaledDistance(PointF p1, PointF p2, double sx, double sy);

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
    double sx = 0.0;
    double sy = 0.0;
};
// Physical size of one drawing-layer pixel. viewWidth/viewHeight are the scale's physical size
// of the whole picture (0 when not calibrated, giving 0). Any zero divisor gives 0.
PixelScale GetPixelScale(int bitmapWidth, int bitmapHeight, double viewWidth, double viewHeight,
                         int panelWidth, int panelHeight, int imageWidth, int imageHeight,
                         bool useBitmap);

void SetLastCentre(PointF p);
PointF GetLastCentre();

// Label unit from the display-unit flag and the unit index (0..3 ruler units, 4 cm, 5 degrees).
short GetUnitCode(bool displayUnit, short unitIndex);
// Unit text of a MeasureUnitCode ("cm", "mm", "um", "in", "mil", "Deg"; otherwise empty).
std::string GetUnitStr(int code);

// Calculators. A figure that cannot be measured gives zeros.
double CalcLineLength(PointF p1, PointF p2, double sx, double sy);
double CalcPolylineLength(const PointF* list, int n, double sx, double sy);
double CalcSegmentLengths(const PointF* list, double* lengths, int n, double sx, double sy);
CircleValues CalcCircleValues(PointF centre, PointF p, double sx, double sy);
ArcValues CalcArcValues(PointF a, PointF e, PointF centre, double sx, double sy);
ArchValues CalcArchValues(PointF a, PointF e, PointF centre, double sx, double sy);
EllipseValues CalcEllipseValues(PointF p1, PointF p2, double sx, double sy);
// Cosine (clamped to [-1, 1]) or angle in radians between P1->P2 and P4->P3; 0 for a zero arm.
float CalcVectorAngle(PointF p1, PointF p2, PointF p3, PointF p4, bool cosine);
float CalcAngleValue(PointF p1, PointF p2, PointF p3, PointF p4, int tool);
PolygonValues CalcSquareValues(PointF p1, PointF p2, double sx, double sy);
PolygonValues CalcRectangleValues(PointF p1, PointF p2, double sx, double sy);
PolygonValues CalcPolygonValues(const PointF* list, int count, double sx, double sy);
