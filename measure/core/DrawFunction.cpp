/*
 * Implements the geometry declared in DrawFunction.h in two halves. The drawing primitives
 * truncate float points to canvas pixels and call the Canvas line, ellipse, rectangle and arc
 * methods. The calculators scale pixel differences by sx and sy in double precision. Only
 * DrawLineSegment saves and restores the pen; the figure primitives set brush.clear to true and
 * leave it set. Circle, arc, arch and ellipse primitives record their centre in a file-level
 * variable that GetLastCentre reads back, so a caller placing a label must read it after drawing
 * that figure and before drawing another. Arcs and arches share one construction of their start
 * point and mid-arc point.
 */
#include "measure/core/DrawFunction.h"

#include <cmath>
#include <utility>

using ravo::measure::PenStyle;
using ravo::measure::truncToInt;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegreesPerRadian = 57.29577951308232;  // arcs and arches
// Single precision, so the angle tools keep float results; the arc and arch calculators use the
// double constant.
constexpr float kAngleDegreesPerRadian = 57.29578f;      // the angle tools
// A side is the diagonal times this factor: a 10-pixel diagonal at scale 1 gives a side of about
// 7.07 and an area of 50.
constexpr double kSquareFactor = 0.7071067811865476;     // a square's side over its diagonal

// Centre of the last circle, arc, arch or ellipse drawn; each of those primitives overwrites it,
// and a circle that draws nothing leaves it unchanged.
PointF gLastCentre;

// Truncation toward zero, not rounding: 2.9 becomes 2 and -0.5 becomes 0.
void segment(Canvas& c, float x1, float y1, float x2, float y2) {
    c.line(truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2));
}

// One helper for both box shapes, so ellipses and rectangles truncate their corners the same way;
// the canvas treats the right and bottom edges as exclusive.
void box(Canvas& c, float l, float t, float r, float b, bool ellipse) {
    if (ellipse)
        c.ellipse(truncToInt(l), truncToInt(t), truncToInt(r), truncToInt(b));
    else
        c.rectangle(truncToInt(l), truncToInt(t), truncToInt(r), truncToInt(b));
}

// Arc on the circle of the given radius about the centre. It runs from the ray toward `from` to
// the ray toward `to`; the two points need not lie on that circle, because only their directions
// count.
void arcAbout(Canvas& c, PointF centre, float radius, PointF from, PointF to) {
    c.arc(truncToInt(centre.x - radius), truncToInt(centre.y - radius),
          truncToInt(centre.x + radius), truncToInt(centre.y + radius), truncToInt(from.x),
          truncToInt(from.y), truncToInt(to.x), truncToInt(to.y));
}

// NaN fails c == c and becomes 1, which is an angle of 0. Other values are clamped into the acos
// domain, so rounding such as 1.0000001 cannot yield NaN.
float clampCosine(float c) {
    if (!(c == c)) return 1.0f;
    return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
}

// Start point S (where the ray from the centre toward a meets the circle through e) and the
// middle Q of the arc's chord direction, shared by arcs and arches.
struct ArcPoints {
    // Radius, the distance from the centre to e.
    float r;
    PointF s, q;
};

// S is the circle point in the direction of a as seen from c; Q is the circle point in the
// direction of the midpoint of the chord S-e. Example: with c at (0,0), e at (10,0) and a at
// (0,5), r is 10 and a1 = atan2(-5,0) = -pi/2, so S is (0,10). The midpoint is then (5,5) and Q is
// about (7.07,7.07).
ArcPoints arcPoints(PointF a, PointF e, PointF c) {
    ArcPoints p;
    p.r = GetDistance(c, e);
    const float a1 = std::atan2(c.y - a.y, c.x - a.x);
    p.s = {c.x - p.r * std::cos(a1), c.y - p.r * std::sin(a1)};
    const PointF m{(p.s.x + e.x) / 2.0f, (p.s.y + e.y) / 2.0f};
    const float a2 = std::atan2(c.y - m.y, c.x - m.x);
    p.q = {c.x - p.r * std::cos(a2), c.y - p.r * std::sin(a2)};
    return p;
}

}  // namespace

// Takes the sign of the cross product of p1->p2 and p1->p3 and is true only when it is strictly
// positive, so collinear points give false. With y downward, p1 (0,0), p2 (1,0) and p3 (0,1) give
// 1, which is true.
bool CheckPointSide(PointF p1, PointF p2, PointF p3) {
    const float v = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    return v > 0.0f;
}

// Compares truncated differences, so points less than one pixel apart on both axes count as the
// same: (1.0,1.0) and (1.9,1.9) match.
bool IsSamePoint(PointF p1, PointF p2) {
    return truncToInt(p2.x - p1.x) == 0 && truncToInt(p2.y - p1.y) == 0;
}

float GetDistance(PointF p1, PointF p2) {
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Each axis difference is scaled by its own factor before Pythagoras, so non-square pixels are
// measured correctly; 30 by 40 pixels at 1 unit per pixel gives 50.
double GetScaledDistance(PointF p1, PointF p2, double sx, double sy) {
    const double dx = (double(p2.x) - p1.x) * sx;
    const double dy = (double(p2.y) - p1.y) * sy;
    return std::sqrt(dx * dx + dy * dy);
}

// Style and width are saved first and restored afterwards, so the dotted pen never carries over
// into later drawing. Any dotted value other than 1 draws in the current pen.
void DrawLineSegment(Canvas& c, PointF p1, PointF p2, short dotted) {
    const PenStyle style = c.pen.style;
    const int width = c.pen.width;
    if (dotted == 1) {
        c.pen.style = PenStyle::Dot;
        c.pen.width = 1;
    }
    segment(c, p1.x, p1.y, p2.x, p2.y);
    c.pen.style = style;
    c.pen.width = width;
}

// Draws n segments through n + 1 points, with lastStyle used only on the last one. It then draws a
// 7-pixel node circle (x-3 to x+4, exclusive) on each point, filled with whatever brush is
// current.
void DrawNodeLine(Canvas& c, const PointF* list, int n, short lastStyle) {
    for (int i = 0; i < n; ++i)
        DrawLineSegment(c, list[i], list[i + 1], i == n - 1 ? lastStyle : 0);
    for (int i = 0; i <= n; ++i)
        box(c, list[i].x - 3.0f, list[i].y - 3.0f, list[i].x + 4.0f, list[i].y + 4.0f, true);
}

// Like DrawNodeLine, but each segment gets 20-pixel bars across both of its ends instead of node
// circles, so an inner point receives one bar from each adjacent segment.
void DrawMultiLine(Canvas& c, const PointF* list, int n, short lastStyle) {
    for (int i = 0; i < n; ++i) {
        DrawLineSegment(c, list[i], list[i + 1], i == n - 1 ? lastStyle : 0);
        DrawEndBars(c, list[i], list[i + 1], 10.0f);
    }
}

void DrawPolygon(Canvas& c, const PointF* list, int n, short lastStyle) {
    // Draws n + 1 segments, reading points 0 to n + 1, with lastStyle only on the final segment.
    for (int i = 0; i <= n; ++i) DrawLineSegment(c, list[i], list[i + 1], i == n ? lastStyle : 0);
}

// The other two corners are the midpoint plus and minus the half-diagonal turned by 90 degrees.
// Example: p1 (0,0) and p2 (10,0) give m (5,0), h 0 and g -5, so a is (5,-5) and b is (5,5). All
// four sides are solid.
void DrawSquare(Canvas& c, PointF p1, PointF p2) {
    const PointF m{(p1.x + p2.x) / 2.0f, (p1.y + p2.y) / 2.0f};
    const float h = m.y - p1.y;
    const float g = p1.x - m.x;
    const PointF a{m.x + h, m.y + g};
    const PointF b{m.x - h, m.y - g};
    DrawLineSegment(c, p1, a, 0);
    DrawLineSegment(c, a, p2, 0);
    DrawLineSegment(c, p2, b, 0);
    DrawLineSegment(c, b, p1, 0);
}

void DrawRectangle(Canvas& c, PointF p1, PointF p2) {
    // brush.clear stays set after the call, as it does for the other figure primitives.
    c.brush.clear = true;
    box(c, p1.x, p1.y, p2.x, p2.y, false);
}

// p1 and p2 are the ends of a diameter, and the centre is their midpoint, reached along the p1->p2
// direction. Equal points return before drawing and before the last centre is updated. kind 3 adds
// the radius from p2 and kind 4 adds the diameter.
void DrawCircle2Points(Canvas& c, PointF p1, PointF p2, short dotted, short kind) {
    if (p1 == p2) return;
    const float r = GetDistance(p1, p2) / 2.0f;
    const float a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const PointF centre{p1.x + r * std::cos(a), p1.y + r * std::sin(a)};
    c.brush.clear = true;
    box(c, centre.x - r, centre.y - r, centre.x + r, centre.y + r, true);
    if (kind == 3) DrawLineSegment(c, p2, centre, dotted);
    if (kind == 4) DrawLineSegment(c, p2, p1, dotted);
    SetLastCentre(centre);
}

// Solves the two perpendicular-bisector equations (of p1-p2 and of p2-p3) by Cramer's rule. den is
// zero for parallel chords or coincident points. Example: (0,0), (2,0) and (0,2) give a 2, b 0, e
// 2, c -2, d 2, f 0 and den 4, so the centre is (1,1).
bool CircleCentre3Points(PointF p1, PointF p2, PointF p3, PointF& centre) {
    const float a = p2.x - p1.x;
    const float b = p2.y - p1.y;
    const float e = ((p2.x * p2.x - p1.x * p1.x) + p2.y * p2.y - p1.y * p1.y) / 2.0f;
    const float c = p3.x - p2.x;
    const float d = p3.y - p2.y;
    const float f = ((p3.x * p3.x - p2.x * p2.x) + p3.y * p3.y - p2.y * p2.y) / 2.0f;
    const float den = a * d - b * c;
    if (den == 0.0f) return false;
    const float cx = (e * d - b * f) / den;
    const float cy = (a * f - e * c) / den;
    // Nearly collinear points can give a tiny den that pushes the centre to infinity; such a
    // centre is refused as well.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    centre = {cx, cy};
    return true;
}

// The radius is measured to p1. kind 3 adds the radius to p1, and kind 4 adds the diameter from p1
// to its mirror image through the centre. Without a centre, nothing is drawn and the last centre
// is kept.
void DrawCircle3Points(Canvas& c, PointF p1, PointF p2, PointF p3, short dotted, short kind) {
    PointF centre;
    if (!CircleCentre3Points(p1, p2, p3, centre)) return;
    const float r = GetDistance(centre, p1);
    c.brush.clear = true;
    box(c, centre.x - r, centre.y - r, centre.x + r, centre.y + r, true);
    if (kind == 3) DrawLineSegment(c, centre, p1, dotted);
    if (kind == 4) DrawLineSegment(c, {2.0f * centre.x - p1.x, 2.0f * centre.y - p1.y}, p1, dotted);
    SetLastCentre(centre);
}

// kind selects the extra lines. Kind 1 draws the radii to S and e only in construction mode, kinds
// 2 and 3 always draw them, and kind 4 draws the radius to Q. Kind 5 draws both radii plus a small
// angle-marker arc. The main arc always runs counter-clockwise from S to e.
void DrawArc(Canvas& c, PointF a, PointF e, PointF centre, short dotted, short kind,
             bool constructionMode) {
    const ArcPoints p = arcPoints(a, e, centre);
    c.brush.clear = true;
    if (constructionMode) {
        // Construction mode draws the radius to the mid-arc point Q, with bars as long as that
        // radius centred across each of its ends.
        DrawLineSegment(c, centre, p.q, dotted);
        DrawCrossBars(c, centre, p.q);
    }
    switch (kind) {
        case 1:
            if (constructionMode) {
                DrawLineSegment(c, centre, p.s, dotted);
                DrawLineSegment(c, centre, e, dotted);
            }
            break;
        case 2:
        case 3:
            DrawLineSegment(c, centre, p.s, dotted);
            DrawLineSegment(c, centre, e, dotted);
            break;
        case 4:
            DrawLineSegment(c, centre, p.q, dotted);
            if (constructionMode) {
                DrawLineSegment(c, centre, p.s, dotted);
                DrawLineSegment(c, centre, e, dotted);
            }
            break;
        case 5: {
            DrawLineSegment(c, centre, p.s, dotted);
            DrawLineSegment(c, centre, e, dotted);
            // The marker radius is a fifth of the radius, truncated: r 37 gives 7.
            const float k = static_cast<float>(truncToInt(0.2f * p.r));
            arcAbout(c, centre, k, p.s, e);
            break;
        }
        default:
            break;
    }
    arcAbout(c, centre, p.r, p.s, e);
    SetLastCentre(centre);
}

void DrawArch(Canvas& c, PointF a, PointF e, PointF centre, short dotted, short kind,
              bool constructionMode) {
    // An arch is the arc closed by its chord S-e; the chord is drawn solid whatever dotted says.
    const ArcPoints p = arcPoints(a, e, centre);
    c.brush.clear = true;
    if (constructionMode) {
        DrawLineSegment(c, centre, p.q, dotted);
        DrawCrossBars(c, centre, p.q);
        DrawLineSegment(c, centre, p.s, dotted);
        DrawLineSegment(c, centre, e, dotted);
    }
    arcAbout(c, centre, p.r, p.s, e);
    DrawLineSegment(c, p.s, e, 0);
    SetLastCentre(centre);
}

// p1 and p2 are opposite corners of the bounding box. kind 3 draws the two semi-axes from the
// centre toward p2's sides, and kind 4 draws both full axes.
void DrawEllipse(Canvas& c, PointF p1, PointF p2, short dotted, short kind) {
    c.brush.clear = true;
    box(c, p1.x, p1.y, p2.x, p2.y, true);
    const PointF centre{p1.x + (p2.x - p1.x) / 2.0f, p1.y + (p2.y - p1.y) / 2.0f};
    if (kind == 3) {
        DrawLineSegment(c, centre, {centre.x, p2.y}, dotted);
        DrawLineSegment(c, centre, {p2.x, centre.y}, dotted);
    } else if (kind == 4) {
        DrawLineSegment(c, {centre.x, p1.y}, {centre.x, p2.y}, dotted);
        DrawLineSegment(c, {p1.x, centre.y}, {p2.x, centre.y}, dotted);
    }
    SetLastCentre(centre);
}

// Draws the arm p1-p2. If p3 and p4 are both the default point it stops there; otherwise it draws
// the second arm and a small circle at l, which averages two points each halfway between the
// vertex v and one arm's midpoint, so l sits inside the angle near its corner. dottedArm 1 dots
// both arms and 2 dots only the second.
void DrawAngle(Canvas& c, PointF p1, PointF p2, PointF p3, PointF p4, short dottedArm, short tool) {
    DrawLineSegment(c, p1, p2, dottedArm == 1 ? 1 : 0);
    if (p3 == PointF{} && p4 == PointF{}) return;
    PointF m1{(p1.x + p2.x) / 2.0f, (p1.y + p2.y) / 2.0f};
    PointF m2;
    PointF v = p2;
    if (tool == 13) {
        // For tool 13 the second arm is extended past p3 by its own length (p4 mirrored through
        // p3), and that extended arm is the one drawn: p3 (10,0) with p4 (20,0) becomes (0,0).
        p3 = {2.0f * p3.x - p4.x, 2.0f * p3.y - p4.y};
        m2 = {(p3.x + p2.x) / 2.0f, (p3.y + p2.y) / 2.0f};
    } else {
        m2 = {(p3.x + p4.x) / 2.0f, (p3.y + p4.y) / 2.0f};
    }
    if (tool == 14) {
        // The closest pair of ends (one from each line) marks the corner of the angle.
        float d[4] = {GetDistance(p1, p3), GetDistance(p1, p4), GetDistance(p2, p3),
                      GetDistance(p2, p4)};
        int idx[4] = {0, 1, 2, 3};
        // One bubble pass carries the smallest distance to d[3], and idx[3] names its pair; pairs
        // 0 and 1 involve p1. Example: d {5,9,2,7} ends as {9,5,7,2} with idx[3] 2, so the vertex
        // stays p2.
        for (int i = 0; i < 3; ++i)
            if (d[i] < d[i + 1]) {
                std::swap(d[i], d[i + 1]);
                std::swap(idx[i], idx[i + 1]);
            }
        if (idx[3] <= 1) v = p1;
    }
    m1 = {(v.x + m1.x) / 2.0f, (v.y + m1.y) / 2.0f};
    m2 = {(v.x + m2.x) / 2.0f, (v.y + m2.y) / 2.0f};
    const PointF l{(m1.x + m2.x) / 2.0f, (m1.y + m2.y) / 2.0f};
    DrawLineSegment(c, p3, p4, (dottedArm == 1 || dottedArm == 2) ? 1 : 0);
    box(c, l.x - 2.0f, l.y - 2.0f, l.x + 2.0f, l.y + 2.0f, true);
}

// Draws bars across both ends, perpendicular to p1-p2, each as long as the segment itself and
// centred on its end.
void DrawCrossBars(Canvas& c, PointF p1, PointF p2) {
    const float hx = (p2.x - p1.x) / 2.0f;
    const float hy = (p2.y - p1.y) / 2.0f;
    segment(c, p2.x - hy, p2.y + hx, p2.x + hy, p2.y - hx);
    segment(c, p1.x + hy, p1.y - hx, p1.x - hy, p1.y + hx);
}

// Unlike the cross bars, these have a fixed half-length h taken along the unit direction; a
// zero-length segment draws nothing.
void DrawEndBars(Canvas& c, PointF p1, PointF p2, float h) {
    const float len = GetDistance(p1, p2);
    if (len == 0.0f) return;
    const float ux = h * (p2.x - p1.x) / len;
    const float uy = h * (p2.y - p1.y) / len;
    segment(c, p2.x + uy, p2.y - ux, p2.x - uy, p2.y + ux);
    segment(c, p1.x + uy, p1.y - ux, p1.x - uy, p1.y + ux);
}

// Example: p1 (0,0), p2 (10,0) and p3 (8,3) give m (5,0) and d about 4.24; the cross product 30 is
// positive, so p3 becomes (5, 4.24). Coincident p1 and p2 leave p3 untouched.
void RedefineThirdPoint(PointF p1, PointF p2, PointF& p3) {
    const PointF m{(p1.x + p2.x) / 2.0f, (p1.y + p2.y) / 2.0f};
    const float d = GetDistance(p3, m);
    const float r = GetDistance(p1, p2);
    if (r == 0.0f) return;
    if (CheckPointSide(p1, p2, p3))
        p3 = {m.x - d * (p2.y - p1.y) / r, m.y + d * (p2.x - p1.x) / r};
    else
        p3 = {m.x + d * (p2.y - p1.y) / r, m.y - d * (p2.x - p1.x) / r};
}

// With useBitmap the bitmap size is the divisor. Otherwise the image size is used when the panel
// is at least as wide as the image, and the panel size when it is narrower. Example: a view 5000
// units wide over 1000 image pixels gives sx 5.
PixelScale GetPixelScale(int bitmapWidth, int bitmapHeight, double viewWidth, double viewHeight,
                         int panelWidth, int panelHeight, int imageWidth, int imageHeight,
                         bool useBitmap) {
    auto ratio = [](double v, int d) { return d > 0 ? v / d : 0.0; };
    if (useBitmap) return {ratio(viewWidth, bitmapWidth), ratio(viewHeight, bitmapHeight)};
    if (panelWidth >= imageWidth)
        return {ratio(viewWidth, imageWidth), ratio(viewHeight, imageHeight)};
    return {ratio(viewWidth, panelWidth), ratio(viewHeight, panelHeight)};
}

void SetLastCentre(PointF p) {
    gLastCentre = p;
}
PointF GetLastCentre() {
    return gLastCentre;
}

// Index 0 gives 20 and index 4 gives 10, which GetUnitStr prints as "mm" and "cm". An unknown
// index falls back to 20, and a hidden unit gives 0, for which GetUnitStr returns an empty text.
short GetUnitCode(bool displayUnit, short unitIndex) {
    if (!displayUnit) return 0;
    switch (unitIndex) {
        case 0:
            return 20;
        case 1:
            return 40;
        case 2:
            return 30;
        case 3:
            return 50;
        case 4:
            return 10;
        case 5:
            return 60;
        default:
            return 20;
    }
}

std::string GetUnitStr(int code) {
    switch (code) {
        case 10:
            return "cm";
        case 20:
            return "mm";
        case 30:
            return "um";
        case 40:
            return "in";
        case 50:
            return "mil";
        case 60:
            return "Deg";
        default:
            return {};
    }
}

double CalcLineLength(PointF p1, PointF p2, double sx, double sy) {
    return GetScaledDistance(p1, p2, sx, sy);
}

// n segments over n + 1 points; an n of 0 or less gives 0.
double CalcPolylineLength(const PointF* list, int n, double sx, double sy) {
    double total = 0.0;
    for (int i = 0; i < n; ++i) total += GetScaledDistance(list[i], list[i + 1], sx, sy);
    return total;
}

// lengths must hold n entries; the total equals CalcPolylineLength for the same points.
double CalcSegmentLengths(const PointF* list, double* lengths, int n, double sx, double sy) {
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        lengths[i] = GetScaledDistance(list[i], list[i + 1], sx, sy);
        total += lengths[i];
    }
    return total;
}

// The scaled distance to p is the radius: r 10 gives circumference 62.83, area 314.16 and diameter
// 20.
CircleValues CalcCircleValues(PointF centre, PointF p, double sx, double sy) {
    const double r = GetScaledDistance(centre, p, sx, sy);
    return {kTwoPi * r, kPi * r * r, r, 2.0 * r};
}

// The second arm is taken as p4->p3. Example: p1 (0,0), p2 (1,0), p3 (0,1) and p4 (0,0) give
// vectors (1,0) and (0,1), cosine 0 and angle pi/2.
float CalcVectorAngle(PointF p1, PointF p2, PointF p3, PointF p4, bool cosine) {
    const float l1 = GetDistance(p1, p2);
    const float l2 = GetDistance(p3, p4);
    if (l1 == 0.0f || l2 == 0.0f) return 0.0f;
    const float dot = (p2.x - p1.x) * (p3.x - p4.x) + (p2.y - p1.y) * (p3.y - p4.y);
    const float c = clampCosine(dot / (l1 * l2));
    return cosine ? c : std::acos(c);
}

namespace {

// Angle at the centre from the ray toward e to the ray toward a, counter-clockwise as drawn,
// in double precision (an arc's length and area are values like any other).
double arcAngle(PointF a, PointF e, PointF centre) {
    const double ax = double(centre.x) - e.x, ay = double(centre.y) - e.y;
    const double bx = double(centre.x) - a.x, by = double(centre.y) - a.y;
    const double l1 = std::sqrt(ax * ax + ay * ay), l2 = std::sqrt(bx * bx + by * by);
    double theta = 0.0;
    if (l1 != 0.0 && l2 != 0.0) {
        const double c = (ax * bx + ay * by) / (l1 * l2);
        theta = std::acos(c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c));
    }
    // When the centre lies on the positive side of a->e the reflex angle is taken, so theta covers
    // 0 to 2 pi. With centre (0,0), e (10,0) and a (0,10) the cross product is -100, so theta
    // stays pi/2.
    if (CheckPointSide(a, e, centre)) theta = kTwoPi - theta;
    return theta;
}

}  // namespace

// Sector values. A quarter circle at r 10 gives length 15.71, perimeter 35.71 (two radii added),
// area 78.54 and angle 90. Only r is scaled; theta comes from the pixel points.
ArcValues CalcArcValues(PointF a, PointF e, PointF centre, double sx, double sy) {
    const double theta = arcAngle(a, e, centre);
    const double r = GetScaledDistance(e, centre, sx, sy);
    const double length = r * theta;
    return {length, 2.0 * r + length, length * r / 2.0, r, theta * kDegreesPerRadian};
}

// The segment area is the sector minus the triangle: r 10 and theta pi/2 give chord 14.14 and area
// 78.54 - 50 = 28.54.
ArchValues CalcArchValues(PointF a, PointF e, PointF centre, double sx, double sy) {
    const double theta = arcAngle(a, e, centre);
    const double r = GetScaledDistance(e, centre, sx, sy);
    const double length = r * theta;
    const double chord = 2.0 * r * std::sin(theta / 2.0);
    const double area = length * r / 2.0 - r * r * std::sin(theta) / 2.0;
    return {length, chord, length + chord, area, r, theta * kDegreesPerRadian};
}

// Ramanujan's first approximation on the semi-axes, with s the shorter and l the longer. A 20 by
// 10 box at scale 1 gives s 5, l 10, area 157.08 and circumference about 48.44.
EllipseValues CalcEllipseValues(PointF p1, PointF p2, double sx, double sy) {
    const double w = (double(p2.x) - p1.x) * sx;
    const double h = (double(p2.y) - p1.y) * sy;
    if (w == 0.0 && h == 0.0) return {};
    double s = std::fabs(w) / 2.0;
    double l = std::fabs(h) / 2.0;
    if (l < s) std::swap(s, l);
    const double root = std::sqrt((3.0 * s + l) * (s + 3.0 * l));
    return {kPi * (3.0 * (s + l) - root), kPi * s * l, s, l, 2.0 * s, 2.0 * l};
}
// tool 13 gives the supplement of the angle, tool 14 the acute angle between the lines regardless
// of their direction, and any other tool the plain angle in degrees. Arms at 60 degrees give 120,
// 60 and 60; at 120 degrees they give 60, 60 and 120.
float CalcAngleValue(PointF p1, PointF p2, PointF p3, PointF p4, int tool) {
    if (GetDistance(p1, p2) == 0.0f || GetDistance(p3, p4) == 0.0f) return 0.0f;
    const float c = CalcVectorAngle(p1, p2, p3, p4, true);
    switch (tool) {
        case 13:
            return 180.0f - std::acos(c) * kAngleDegreesPerRadian;
        case 14:
            return std::acos(std::fabs(c)) * kAngleDegreesPerRadian;
        default:
            return std::acos(c) * kAngleDegreesPerRadian;
    }
}

// p1 and p2 are the diagonal's ends, as in DrawSquare; a diagonal shorter than one pixel on both
// axes gives zeros.
PolygonValues CalcSquareValues(PointF p1, PointF p2, double sx, double sy) {
    if (truncToInt(p2.x - p1.x) == 0 && truncToInt(p2.y - p1.y) == 0) return {};
    const double side = GetScaledDistance(p1, p2, sx, sy) * kSquareFactor;
    return {4.0 * side, side * side};
}

// Width and height are scaled separately: 30 by 20 pixels at sx 2 and sy 1 give perimeter 160 and
// area 1200.
PolygonValues CalcRectangleValues(PointF p1, PointF p2, double sx, double sy) {
    const float w = std::fabs(p2.x - p1.x);
    const float h = std::fabs(p2.y - p1.y);
    if (truncToInt(w) == 0 && truncToInt(h) == 0) return {};
    const double ww = w * sx;
    const double hh = h * sy;
    return {2.0 * ww + 2.0 * hh, ww * hh};
}

// The perimeter sums count + 1 edges when count > 1, and otherwise count edges, so count 1 gives
// the single length list[0]-list[1] and no area. The area uses the shoelace formula on scaled
// coordinates. Example: the points (0,0), (4,0), (0,3), (0,0) with count 2 give perimeter 12 and
// area 6.
PolygonValues CalcPolygonValues(const PointF* list, int count, double sx, double sy) {
    if (count < 0) return {};
    double perimeter = 0.0;
    const int last = count > 1 ? count : count - 1;
    for (int i = 0; i <= last; ++i) perimeter += GetScaledDistance(list[i], list[i + 1], sx, sy);
    double area = 0.0;
    if (count > 1) {
        double sum = 0.0;
        for (int i = 0; i <= count; ++i)
            sum +=
                (sx * list[i + 1].x) * (sy * list[i].y) - (sy * list[i + 1].y) * (sx * list[i].x);
        area = std::fabs(sum) / 2.0;
    }
    return {perimeter, area};
}
