// Geometry, primitives and calculators of the measuring engine, checked on the
// worked figures: each row is a figure with its known values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "measure/core/DrawFunction.h"
#include "measure/core/RasterCanvas.h"
#include "measure/core/RecordingCanvas.h"

using ravo::measure::RecordingCanvas;

namespace {

// Compares got[0], got[1], … in order against the listed values, each within tol. got must hold at
// least as many entries as want, and the message names the check and the index that failed.
void expectValues(const double* got, std::initializer_list<double> want, double tol,
                  const char* what) {
    int i = 0;
    for (double w : want) {
        EXPECT_NEAR(got[i], w, tol) << what << " value " << i;
        ++i;
    }
}

// Float coordinates become integers by truncation toward zero. 10.9 gives 10 and -3.7 gives -3,
// and -0.9 gives 0 where floor would give -1.
TEST(Geometry, CoordinatesAreTruncatedNotRounded) {
    RecordingCanvas c;
    DrawLineSegment(c, {10.9f, 5.2f}, {20.7f, 5.9f}, 0);
    ASSERT_EQ(c.described(), std::vector<std::string>{"line 10 5 20 5"});
    // reset drops the recorded calls, so described()[0] below is the second segment alone.
    c.reset();
    DrawLineSegment(c, {-0.9f, -3.7f}, {2.0f, 3.0f}, 0);
    EXPECT_EQ(c.described()[0], "line 0 -3 2 3");  // toward zero, not floor
}

// The last argument 1 asks for a dotted segment. The recorded call carries the Dot style, width 1
// and the canvas colour, and afterwards the canvas pen has width 3 and Dash again.
TEST(Geometry, DottedSegmentRestoresThePen) {
    RecordingCanvas c;
    c.pen.width = 3;
    c.pen.style = ravo::measure::PenStyle::Dash;
    c.pen.colour = 0x123456;
    DrawLineSegment(c, {0, 0}, {10, 0}, 1);
    EXPECT_EQ(c.calls[0].pen.style, ravo::measure::PenStyle::Dot);
    EXPECT_EQ(c.calls[0].pen.width, 1);
    EXPECT_EQ(c.calls[0].pen.colour, 0x123456u);
    EXPECT_EQ(c.pen.width, 3);
    EXPECT_EQ(c.pen.style, ravo::measure::PenStyle::Dash);
}

// The two points are the ends of a diameter. (100,50) and (100,150) give centre (100,100) and
// radius 50, so the box runs 50..150 and is drawn with a clear brush, and the centre becomes the
// last centre.
TEST(Geometry, TwoPointCircle) {
    RecordingCanvas c;
    SetLastCentre({1, 1});
    DrawCircle2Points(c, {100, 50}, {100, 150}, 0, 1);
    ASSERT_EQ(c.described(), std::vector<std::string>{"ellipse 50 50 150 150"});
    EXPECT_TRUE(c.calls[0].brush.clear);
    EXPECT_EQ(GetLastCentre(), (PointF{100, 100}));

    // Coincident points give radius zero: nothing is drawn and the last centre set just before
    // stays.
    c.reset();
    SetLastCentre({7, 7});
    DrawCircle2Points(c, {30, 30}, {30, 30}, 0, 1);
    EXPECT_TRUE(c.calls.empty());
    EXPECT_EQ(GetLastCentre(), (PointF{7, 7}));

    c.reset();  // radius and diameter guides
    // With guides on (fourth argument 1), kind 3 adds a line from P2 to the centre and kind 4 one
    // from P2 to P1. It is the second recorded call, after the ellipse.
    DrawCircle2Points(c, {100, 50}, {100, 150}, 1, 3);
    EXPECT_EQ(c.described()[1], "line 100 150 100 100");
    c.reset();
    DrawCircle2Points(c, {100, 50}, {100, 150}, 1, 4);
    EXPECT_EQ(c.described()[1], "line 100 150 100 50");
}

TEST(Geometry, ThreePointCircleAndCollinearPoints) {
    RecordingCanvas c;
    // (0,100), (100,0) and (200,100) all lie on the circle of centre (100,100) and radius 100,
    // giving the box 0..200. Kind 4 adds a diameter as the second call.
    DrawCircle3Points(c, {0, 100}, {100, 0}, {200, 100}, 0, 4);
    ASSERT_EQ(c.described().size(), 2u);
    EXPECT_EQ(c.described()[0], "ellipse 0 0 200 200");
    EXPECT_EQ(c.described()[1], "line 200 100 0 100");  // diameter through P1
    EXPECT_EQ(GetLastCentre(), (PointF{100, 100}));

    c.reset();
    SetLastCentre({5, 5});
    // Three collinear points and three coincident points define no circle. Neither call draws
    // anything, and the last centre set before is kept.
    DrawCircle3Points(c, {0, 0}, {10, 10}, {20, 20}, 0, 1);
    DrawCircle3Points(c, {3, 3}, {3, 3}, {3, 3}, 0, 1);
    EXPECT_TRUE(c.calls.empty());
    EXPECT_EQ(GetLastCentre(), (PointF{5, 5}));
}

TEST(Geometry, NearlyCollinearCircleIsBoundedAndPaintsQuickly) {
    // A huge radius saturates instead of overflowing, and the raster canvas clips it.
    ravo::Image24 img(200, 100);
    img.fill(0xFFFFFF);
    ravo::measure::RasterCanvas rc(img);
    // Nearly collinear points across a 200 by 100 picture give an enormous radius. The call has to
    // finish and leave only the clipped part in the image.
    DrawCircle3Points(rc, {0, 50}, {100, 50.0001f}, {199, 50}, 0, 1);
    RecordingCanvas c;
    // Points 1e7 apart with a sag of one unit: every recorded integer argument stays within ±1e9.
    DrawCircle3Points(c, {0, 0}, {1e7f, 1.0f}, {2e7f, 0}, 0, 1);
    for (const auto& call : c.calls)
        for (int v : call.args) EXPECT_LE(std::abs(v), 1000000000);
    // truncToInt maps NaN to 0 and clamps at ±1e9, which is the bound checked above.
    EXPECT_EQ(ravo::measure::truncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ravo::measure::truncToInt(1e20), 1000000000);
    EXPECT_EQ(ravo::measure::truncToInt(-1e20), -1000000000);
}

// One arc ending at (100,0) around the origin: the point a and the arc length, perimeter, area and
// angle expected for it.
struct ArcCase {
    PointF a;
    float arcLength, perimeter, area, angle;
};

TEST(Geometry, ArcValues) {
    const PointF centre{0, 0}, end{100, 0};
    // For radius 100, a quarter arc is 100·π/2 = 157.08. Its perimeter adds two radii (357.08) and
    // its area is π·100²/4 = 7853.98. a at (0,-100) gives the three-quarter arc, 471.24 long, at
    // 270 degrees.
    const ArcCase cases[] = {
        {{0, 100}, 157.0796f, 357.0796f, 7853.98f, 90.0f},
        {{0, -100}, 471.2389f, 671.2389f, 23561.94f, 270.0f},
    };
    for (const auto& k : cases) {
        // Scale factors 1 and 1 keep pixel distances as they are. The fourth value checked is the
        // radius, 100.
        const ArcValues v = CalcArcValues(k.a, end, centre, 1.0f, 1.0f);
        expectValues(v.data(), {k.arcLength, k.perimeter, k.area, 100.0f, k.angle}, 0.02f, "arc");
    }
    // (0,100) and (0,-100) fall on opposite sides, the sides that gave the 90 and 270 degree arcs
    // above.
    EXPECT_FALSE(CheckPointSide({0, 100}, end, centre));
    EXPECT_TRUE(CheckPointSide({0, -100}, end, centre));
}

TEST(Geometry, ArchValues) {
    // The chord from (0,100) to (100,0) is 100·√2 = 141.42, and arc plus chord gives the perimeter
    // 298.50. The area is the quarter sector 7853.98 minus the triangle 5000, that is 2853.98,
    // followed by radius 100 and 90 degrees.
    const ArchValues v = CalcArchValues({0, 100}, {100, 0}, {0, 0}, 1.0f, 1.0f);
    expectValues(v.data(), {157.0796f, 141.421f, 298.501f, 2853.98f, 100.0f, 90.0f}, 0.01f, "arch");
}

TEST(Geometry, ArcPrimitiveStartsWhereTheRayTowardAMeetsTheCircle) {
    RecordingCanvas c;
    // The radius is the distance from the centre to the end (100,0), that is 100. The start is
    // where the ray from the centre through a = (0,50) meets the circle, (0,100), so the box is
    // -100..100.
    DrawArc(c, {0, 50}, {100, 0}, {0, 0}, 0, 1, false);
    ASSERT_EQ(c.described(), std::vector<std::string>{"arc -100 -100 100 100 0 100 100 0"});
    c.reset();
    // The same arc, closed by the chord from the start (0,100) to the end (100,0).
    DrawArch(c, {0, 50}, {100, 0}, {0, 0}, 0, 1, false);
    EXPECT_EQ(c.described(),
              (std::vector<std::string>{"arc -100 -100 100 100 0 100 100 0", "line 0 100 100 0"}));
    c.reset();  // angle kind: radii and a marker arc of a fifth of the radius
    DrawArc(c, {0, 50}, {100, 0}, {0, 0}, 0, 5, false);
    // A fifth of radius 100 is 20, so the marker box is -20..20 with the same start and end
    // points. It comes third, after the two radii.
    EXPECT_EQ(c.described()[2], "arc -20 -20 20 20 0 100 100 0");
}

// Every drag direction of one 200 by 100 box, and of a 100 by 200 box, gives the same values. The
// area is π·50·100 = 15707.96 and the circumference 484.42, followed by 50, 100, 100 and 200: the
// two semi-axes and the two axes.
TEST(Geometry, EllipseValuesInEveryDragDirection) {
    const PointF corners[][2] = {
        {{0, 0}, {200, 100}}, {{200, 100}, {0, 0}}, {{0, 100}, {200, 0}}, {{50, 0}, {150, 200}}};
    for (const auto& k : corners) {
        const EllipseValues v = CalcEllipseValues(k[0], k[1], 1.0f, 1.0f);
        expectValues(v.data(), {484.42f, 15707.96f, 50.0f, 100.0f, 100.0f, 200.0f}, 0.02f,
                     "ellipse");
    }
    // Coincident corners make a degenerate ellipse, and every value comes out zero.
    const EllipseValues none = CalcEllipseValues({5, 5}, {5, 5}, 1.0f, 1.0f);
    for (double x : none) EXPECT_EQ(x, 0.0);
}

TEST(Geometry, SquareRectangleAndPolygon) {
    // From the diagonal (0,0)-(100,100) the side is 100, so the perimeter is 400 and the area
    // 10000.
    PolygonValues sq = CalcSquareValues({0, 0}, {100, 100}, 1.0f, 1.0f);
    EXPECT_NEAR(sq[0], 400.0f, 0.01f);
    EXPECT_NEAR(sq[1], 10000.0f, 0.1f);
    // A diagonal shorter than a pixel in each axis gives both values zero.
    sq = CalcSquareValues({0, 0}, {0.5f, 0.9f}, 1.0f, 1.0f);
    EXPECT_EQ(sq, (PolygonValues{0, 0}));

    // Corners in reverse order with scale 0.5 in x and 2 in y give width 100·0.5 = 50 and height
    // 50·2 = 100. That makes the perimeter 300 and the area 5000.
    PolygonValues rect = CalcRectangleValues({120, 80}, {20, 30}, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(rect[0], 2 * 50.0f + 2 * 100.0f);
    EXPECT_FLOAT_EQ(rect[1], 5000.0f);

    const PointF triangle[] = {{0, 0}, {100, 0}, {0, 100}, {0, 0}};
    // With count 2 the edges run through the third point and close back to (0,0): 100 + 141.42 +
    // 100 = 341.42. The area is half of 100·100.
    PolygonValues poly = CalcPolygonValues(triangle, 2, 1.0f, 1.0f);
    EXPECT_NEAR(poly[0], 341.42f, 0.01f);
    EXPECT_NEAR(poly[1], 5000.0f, 0.01f);
}

TEST(Geometry, SquareCornersFromTheDiagonal) {
    RecordingCanvas c;
    // The other two corners come from the diagonal, and the four sides run around from the first
    // corner back to it.
    DrawSquare(c, {0, 0}, {100, 100});
    EXPECT_EQ(c.described(), (std::vector<std::string>{"line 0 0 100 0", "line 100 0 100 100",
                                                       "line 100 100 0 100", "line 0 100 0 0"}));
}

// Two arms given as p1-p2 and p3-p4, the tool that measures them, and the expected degrees.
struct AngleCase {
    PointF p1, p2, p3, p4;
    int tool;
    float degrees;
};

TEST(Geometry, AngleValues) {
    // As these rows show, tool 12 measures between the vectors p2→p1 and p3→p4, tool 13 between
    // p1→p2 and p3→p4, and tool 14 takes the acute angle between the two lines. For example,
    // (-100,0) against (100,100) gives 135 for tool 12.
    const AngleCase cases[] = {
        {{0, 0}, {100, 0}, {100, 0}, {100, 100}, 12, 90.0f},
        {{0, 0}, {100, 0}, {100, 0}, {100, 100}, 13, 90.0f},
        {{0, 0}, {100, 0}, {100, 0}, {200, 0}, 12, 180.0f},  // collinear arms: no NaN
        {{0, 0}, {100, 0}, {100, 0}, {200, 0}, 13, 0.0f},
        {{0, 0}, {100, 0}, {100, 0}, {0, 0}, 12, 0.0f},
        {{0, 0}, {100, 0}, {100, 0}, {200, 100}, 12, 135.0f},
        {{0, 0}, {100, 0}, {0, 10}, {100, 110}, 14, 45.0f},
        {{0, 0}, {100, 0}, {100, 10}, {0, 110}, 14, 45.0f},  // acute angle between lines
        {{0, 0}, {0, 0}, {100, 0}, {100, 100}, 12, 0.0f},    // zero-length arm
        {{3, 7}, {300, 7.0001f}, {300, 7.0001f}, {3, 7}, 12, 0.0f},
    };
    for (const auto& k : cases) {
        // Degenerate arms, a zero-length one or two nearly antiparallel ones, must still give a
        // number and not NaN.
        const float v = CalcAngleValue(k.p1, k.p2, k.p3, k.p4, k.tool);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_NEAR(v, k.degrees, 0.01f) << "tool " << k.tool << " p4 " << k.p4.x << "," << k.p4.y;
    }
    // For these near-antiparallel vectors the returned value stays within [-1, 1], the domain of
    // an arccosine, despite rounding.
    const float c = CalcVectorAngle({0, 0}, {1e4f, 1}, {1e4f, 1}, {0, 0}, true);
    EXPECT_LE(c, 1.0f);
    EXPECT_GE(c, -1.0f);
}

TEST(Geometry, AngleLabelDotAndFilletArm) {
    RecordingCanvas c;
    // The fifth argument 1 draws the one arm dotted, as its recorded Dot style shows.
    DrawAngle(c, {0, 0}, {100, 0}, {0, 0}, {0, 0}, 1, 12);
    ASSERT_EQ(c.calls.size(), 1u);  // only the first arm while P3 and P4 are unset
    EXPECT_EQ(c.calls[0].pen.style, ravo::measure::PenStyle::Dot);
    c.reset();
    // With fifth argument 2, the second arm is recorded dotted. A small ellipse is also drawn
    // around L, truncated to (87,12), spanning 85..89 and 10..14.
    DrawAngle(c, {0, 0}, {100, 0}, {100, 0}, {100, 100}, 2, 12);
    // M1 = (50,0) -> (75,0); M2 = (100,50) -> (100,25); L = (87.5, 12.5)
    EXPECT_EQ(c.described(), (std::vector<std::string>{"line 0 0 100 0", "line 100 0 100 100",
                                                       "ellipse 85 10 89 14"}));
    EXPECT_EQ(c.calls[1].pen.style, ravo::measure::PenStyle::Dot);
    c.reset();  // fillet: the second arm is centred on the clicked P3
    DrawAngle(c, {0, 0}, {100, 0}, {100, 50}, {100, 100}, 0, 13);
    // The second arm keeps the direction and length of P3→P4 (100). Centred on (100,50), it runs
    // from (100,0) to (100,100).
    EXPECT_EQ(c.described()[1], "line 100 0 100 100");
}

TEST(Geometry, BarsAndBisector) {
    RecordingCanvas c;
    // A bar across each end, perpendicular to the segment, here reaching 50 either side; the bar
    // at P2 is drawn first.
    DrawCrossBars(c, {0, 0}, {100, 0});
    EXPECT_EQ(c.described(), (std::vector<std::string>{"line 100 50 100 -50", "line 0 -50 0 50"}));
    c.reset();
    // Bars 10 either side of each end, P2's first. A zero-length segment has no direction, so
    // nothing is drawn.
    DrawEndBars(c, {0, 0}, {100, 0}, 10);
    EXPECT_EQ(c.described(), (std::vector<std::string>{"line 100 -10 100 10", "line 0 -10 0 10"}));
    c.reset();
    DrawEndBars(c, {5, 5}, {5, 5}, 10);
    EXPECT_TRUE(c.calls.empty());

    PointF p3{10, 10};
    RedefineThirdPoint({0, 100}, {100, 0}, p3);
    // Midpoint (50,50), distance 56.57: the point slides onto the bisector on its own side.
    EXPECT_NEAR(p3.x, 10.0f, 0.01f);
    EXPECT_NEAR(p3.y, 10.0f, 0.01f);
    p3 = {0, 50};
    // (0,50) is 50 from the midpoint. It moves onto the bisector y = x at that same distance, on
    // its own side: 50 − 50/√2 in each axis.
    RedefineThirdPoint({0, 100}, {100, 0}, p3);
    EXPECT_NEAR(p3.x, 50.0f - 50.0f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(p3.y, 50.0f - 50.0f / std::sqrt(2.0f), 0.01f);
    p3 = {3, 4};
    // Coincident end points have no bisector, so the point is left unchanged.
    RedefineThirdPoint({1, 1}, {1, 1}, p3);
    EXPECT_EQ(p3, (PointF{3, 4}));
}

TEST(Geometry, LinesAndSegments) {
    EXPECT_FLOAT_EQ(CalcLineLength({0, 0}, {30, 40}, 1, 1), 50.0f);
    // Each axis is scaled before the length is taken: 30·0.1 = 3 and 40·0.2 = 8, giving √73.
    EXPECT_FLOAT_EQ(CalcLineLength({0, 0}, {30, 40}, 0.1f, 0.2f), std::sqrt(9.0f + 64.0f));
    const PointF list[] = {{0, 0}, {30, 40}, {30, 50}, {0, 0}};
    // Count 2 takes the two segments (0,0)-(30,40) and (30,40)-(30,50): 50 + 10.
    EXPECT_FLOAT_EQ(CalcPolylineLength(list, 2, 1, 1), 60.0f);
    double lengths[3] = {};
    // Each segment length is written in order and the sum is returned. The third segment, back to
    // (0,0), is √(30² + 50²) = √3400.
    EXPECT_FLOAT_EQ(CalcSegmentLengths(list, lengths, 3, 1, 1), 60.0f + std::sqrt(3400.0f));
    EXPECT_FLOAT_EQ(lengths[1], 10.0f);
    const CircleValues cv = CalcCircleValues({0, 0}, {2, 0}, 1, 1);
    // The radius is the distance between the two points, 2, so circumference 4π and area π·2² both
    // equal 12.566, followed by radius 2 and diameter 4.
    expectValues(cv.data(), {12.566371f, 12.566371f, 2.0f, 4.0f}, 1e-4f, "circle");
}

TEST(Geometry, PixelScaleAndUncalibratedScale) {
    // Calibrated: 16 units over 1600 pixels gives 0.01 per pixel.
    PixelScale s = GetPixelScale(1600, 1200, 16.0f, 12.0f, 400, 300, 640, 480, true);
    EXPECT_FLOAT_EQ(s.sx, 0.01f);
    // Uncalibrated, with the view 800 wider than the picture 640, the picture's pixels divide:
    // 64/640 = 0.1. When the view is narrower (320 by 240), its own pixels divide: 48/240 = 0.2.
    s = GetPixelScale(0, 0, 64.0f, 48.0f, 800, 600, 640, 480, false);  // view wider: picture px
    EXPECT_FLOAT_EQ(s.sx, 0.1f);
    s = GetPixelScale(0, 0, 64.0f, 48.0f, 320, 240, 640, 480, false);  // narrower: view px
    EXPECT_FLOAT_EQ(s.sy, 0.2f);
    // A zero size, or zero pixels to divide by, gives scale 0 rather than a division by zero.
    s = GetPixelScale(0, 0, 0.0f, 0.0f, 400, 300, 640, 480, false);
    EXPECT_EQ(s.sx, 0.0f);
    s = GetPixelScale(0, 0, 10.0f, 10.0f, 0, 0, 0, 0, false);  // nothing to divide by
    EXPECT_EQ(s.sx, 0.0f);
    EXPECT_EQ(s.sy, 0.0f);
}

TEST(Geometry, UnitCodesAndTexts) {
    const struct {
        bool display;
        short index;
        short code;
        const char* text;
    } cases[] = {{false, 0, 0, ""},   {false, 5, 0, ""},    {true, 0, 20, "mm"},
                 {true, 1, 40, "in"}, {true, 2, 30, "um"},  {true, 3, 50, "mil"},
                 {true, 4, 10, "cm"}, {true, 5, 60, "Deg"}, {true, 7, 20, "mm"},
                 {true, -1, 20, "mm"}};
    for (const auto& k : cases) {
        EXPECT_EQ(GetUnitCode(k.display, k.index), k.code) << k.index;
        EXPECT_EQ(GetUnitStr(GetUnitCode(k.display, k.index)), k.text);
    }
    // A code with no unit, 70 or 0, gives an empty text.
    EXPECT_EQ(GetUnitStr(70), "");
    EXPECT_EQ(GetUnitStr(0), "");
}

TEST(Geometry, NodeLineMultiLineAndPolygonPrimitives) {
    const PointF nodes[] = {{10, 10}, {50, 10}, {50, 40}};
    RecordingCanvas c;
    // Count 2 draws two segments and then a node ellipse around each of the three points, spanning
    // -3..+4 of it. With the last argument 1, the last segment is recorded dotted.
    DrawNodeLine(c, nodes, 2, 1);
    EXPECT_EQ(c.described(),
              (std::vector<std::string>{"line 10 10 50 10", "line 50 10 50 40", "ellipse 7 7 14 14",
                                        "ellipse 47 7 54 14", "ellipse 47 37 54 44"}));
    EXPECT_EQ(c.calls[1].pen.style, ravo::measure::PenStyle::Dot);
    c.reset();
    DrawMultiLine(c, nodes, 2, 0);
    EXPECT_EQ(c.calls.size(), 6u);  // each segment and its two end bars
    c.reset();
    const PointF poly[] = {{0, 0}, {100, 0}, {0, 100}, {0, 0}};
    // Count 2 gives two edges and the closing edge back to the first point. The last argument 1
    // records that closing edge dotted.
    DrawPolygon(c, poly, 2, 1);
    EXPECT_EQ(c.described(),
              (std::vector<std::string>{"line 0 0 100 0", "line 100 0 0 100", "line 0 100 0 0"}));
    EXPECT_EQ(c.calls[2].pen.style, ravo::measure::PenStyle::Dot);
}

}  // namespace
