// The mouse state machine driven by synthetic events, tool by tool, and the
// tool-bar commands around it.
#include "EngineFixture.h"

namespace measure_test {
namespace {

class ToolTest : public EngineTest {
protected:
    ToolTest() {
        record();
        setScale(640.0f, 480.0f);  // one unit per pixel
    }
    DrawObjectData& D() { return engine.drawObject(); }
};

// The snapped end keeps the pointer's x and takes the first click's y, so the row holds the
// 100-unit horizontal distance rather than the slanted one. The snap applies both while moving and
// on the finishing click.
TEST_F(ToolTest, ShiftSnapsTheLineToAnAxis) {
    engine.ApplyDrawStyle(1);
    click(10, 10);
    move(110, 60, true);
    EXPECT_EQ(D().P2, (PointF{110, 10}));
    moveClick(110, 60, MouseButton::Left, true);
    EXPECT_EQ(D().P2, (PointF{110, 10}));
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][3], "100.000");
    EXPECT_FALSE(D().ObjectInProgress);
    // The click count falls back to 0 once the line is finished, so the next click starts a new
    // figure.
    EXPECT_EQ(engine.toolClickCount(1), 0);
}

TEST_F(ToolTest, ViewPositionsAreMappedIntoThePicture) {
    // At twice the picture's size, (201, 101) halves to (100.5, 50.5). The halves are dropped,
    // which gives (100, 50).
    engine.setViewSize(1280, 960);  // view twice the picture: the layer is the picture
    engine.ApplyDrawStyle(1);
    click(201, 101);
    EXPECT_EQ(D().P1, (PointF{100, 50}));
    engine.setViewSize(320, 240);  // view narrower: positions stay view pixels
    EXPECT_EQ(engine.mapToLayer(201, 101), (PointF{201, 101}));
}

// A rectangle whose two corners coincide finishes with no row and no label. The next figure is
// labelled [02], so the empty figure still used up [01].
TEST_F(ToolTest, ZeroSizeFigureGetsNoLabelButUsesItsNumber) {
    engine.ApplyDrawStyle(11);
    click(50, 50);
    moveClick(50, 50);
    EXPECT_FALSE(D().ObjectInProgress);
    EXPECT_TRUE(host.table.empty());
    EXPECT_TRUE(lastTexts().empty());
    click(50, 50);
    moveClick(150, 150);
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][0], "[02]");
}

// A right click on the first vertex only, or on the last vertex, leaves the polygon open. A right
// click elsewhere adds that point as a vertex and closes the polygon back to the first vertex:
// p[4] repeats p[0]. The perimeter is 4 × 200 = 800.
TEST_F(ToolTest, PolygonEndsWithARightClickAwayFromTheLastVertex) {
    engine.ApplyDrawStyle(15);
    click(100, 100);
    moveClick(300, 100, MouseButton::Right);  // after one vertex a right click only continues
    EXPECT_TRUE(D().ObjectInProgress);
    EXPECT_EQ(engine.polygonBuildCount(), 1);
    moveClick(300, 100);
    moveClick(300, 300);
    moveClick(300, 300, MouseButton::Right);  // on the last vertex: not an end
    EXPECT_TRUE(D().ObjectInProgress);
    moveClick(100, 300, MouseButton::Right);
    EXPECT_FALSE(D().ObjectInProgress);
    EXPECT_EQ(D().PolygonList.count, 3);
    const auto& p = D().PolygonList.points;
    EXPECT_EQ(p[3], (PointF{100, 300}));
    EXPECT_EQ(p[4], (PointF{100, 100}));
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][3], "800.000");  // a closed 200 x 200 square
    engine.measureInfo().PolygonInfo = 2;
    EXPECT_EQ(engine.polygonBuildCount(), 0);
}

// The y coordinate alternates between 10 and 11, so no click lands on the previous spot. The loop
// adds 62 vertices to the first one, which makes 63. The next click is then the 64th, and it
// finishes the figure.
TEST_F(ToolTest, NodeLineStopsAtSixtyThreeSegments) {
    engine.ApplyDrawStyle(3);
    click(10, 10);
    moveClick(10, 10);  // a second click on the same spot adds nothing
    EXPECT_EQ(engine.nodeBuildCount(), 1);
    for (int i = 1; i < 63; ++i) moveClick(10 + 5 * i, 10 + (i % 2));
    EXPECT_EQ(engine.nodeBuildCount(), 63);
    EXPECT_TRUE(D().ObjectInProgress);
    moveClick(400, 10);  // the 64th click ends the figure
    EXPECT_FALSE(D().ObjectInProgress);
    EXPECT_EQ(D().NodeLineList.count, 63);
    EXPECT_EQ(D().NodeLineList.points[63], (PointF{400, 10}));
    EXPECT_EQ(host.table.size(), 1u);
}

// The ends (100, 200) and (200, 100) have their bisector on the line y = x. The third click (100,
// 120) lies sqrt(50² + 30²) ≈ 58.31 from the midpoint. The centre therefore lands near (108.77,
// 108.77). With Shift the centre stays at the click, and with Ctrl the two ends are swapped.
TEST_F(ToolTest, ArcCentreMovesOntoTheBisectorUnlessShift) {
    engine.ApplyDrawStyle(7);
    click(100, 200);
    moveClick(200, 100);
    moveClick(100, 120);
    // Midpoint (150, 150); the centre keeps its side and its distance (58.31) from it.
    EXPECT_NEAR(D().P4.x, 150.0f - 58.3095f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(D().P4.y, D().P4.x, 0.01f);
    EXPECT_EQ(host.table.size(), 1u);

    click(100, 200);
    moveClick(200, 100);
    moveClick(100, 120, MouseButton::Left, true);
    EXPECT_EQ(D().P4, (PointF{100, 120}));

    click(100, 200);
    moveClick(200, 100);
    moveClick(100, 120, MouseButton::Left, false, true);  // Ctrl: the complementary arc
    EXPECT_EQ(D().P1, (PointF{200, 100}));
    EXPECT_EQ(D().P2, (PointF{100, 200}));
}

// The first line is horizontal and the second runs from (100, 150) to (300, 350), a slope of 1, so
// the angle is 45.0. A label appears once the fourth point is being moved.
TEST_F(ToolTest, FourPointAngleHoldsTheFirstLineUntilTheThirdClick) {
    engine.ApplyDrawStyle(14);
    click(100, 100);
    moveClick(300, 100);
    move(250, 250);
    const auto drawn = log.last;
    ASSERT_EQ(drawn.size(), 1u);  // just the first line, solid
    EXPECT_EQ(drawn[0].describe(), "line 100 100 300 100");
    EXPECT_EQ(drawn[0].pen.style, PenStyle::Solid);
    moveClick(100, 150);
    move(300, 350);
    EXPECT_EQ(lastTexts().size(), 1u);
    moveClick(300, 350);
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][3], "45.0");
}

// Each tool takes the first `clicks` points of xs/ys. It must stay in progress before every later
// click, and it must end with exactly one row. The table is cleared for each tool, so the row
// count is per figure.
TEST_F(ToolTest, EveryTwoAndThreeClickToolFinishesWithOneRow) {
    const struct {
        int tool;
        int clicks;
    } tools[] = {{1, 2}, {2, 2},  {5, 2},  {6, 3},  {7, 3},  {8, 3},
                 {9, 2}, {10, 2}, {11, 2}, {12, 3}, {13, 3}, {14, 4}};
    const int xs[] = {100, 300, 200, 250}, ys[] = {100, 120, 300, 260};
    for (const auto& t : tools) {
        engine.ApplyDrawStyle(t.tool);
        host.table.clear();
        click(xs[0], ys[0]);
        for (int i = 1; i < t.clicks; ++i) {
            EXPECT_TRUE(D().ObjectInProgress) << t.tool;
            moveClick(xs[i], ys[i]);
        }
        EXPECT_FALSE(D().ObjectInProgress) << t.tool;
        EXPECT_EQ(host.table.size(), 1u) << t.tool;
    }
}

// A clear, a tool change in overlap mode and a freeze each drop the half-built figure. A freeze of
// 0 x 0 is refused and keeps the width already frozen. ResumeLive brings back the live width of
// 640.
TEST_F(ToolTest, ClearToolChangeAndFreezeForgetTheFigureInProgress) {
    engine.ApplyDrawStyle(6);
    click(100, 100);
    moveClick(200, 100);
    engine.ClearData(1);
    click(300, 300);  // a new first click, not the third click of the cleared circle
    EXPECT_TRUE(D().ObjectInProgress);
    EXPECT_EQ(engine.toolClickCount(6), 1);
    EXPECT_TRUE(host.table.empty());

    engine.SetOverlapMode(true);
    click(100, 100);
    engine.ApplyDrawStyle(5);  // overlap mode keeps the figures but not the half-built one
    EXPECT_FALSE(D().ObjectInProgress);
    EXPECT_EQ(engine.toolClickCount(6), 0);

    click(100, 100);
    EXPECT_TRUE(engine.FreezeView(320, 240));
    EXPECT_FALSE(D().ObjectInProgress);
    EXPECT_EQ(engine.imageWidth(), 320);
    EXPECT_FALSE(engine.FreezeView(0, 0));
    EXPECT_EQ(engine.imageWidth(), 320);
    engine.ResumeLive();
    EXPECT_EQ(engine.imageWidth(), 640);
}

// Pure white is stored as 0xFFFFFE, while other colours are kept unchanged. Style item 6 gives
// style 7 at width 3, and item 2 gives a dotted pen of width 1.
TEST_F(ToolTest, PenStylesAndTheWhitePen) {
    engine.SetPenColour(0xFFFFFF);
    EXPECT_EQ(D().PenColor, 0xFFFFFE);
    engine.SetPenColour(0x00FF00);
    EXPECT_EQ(D().PenColor, 0x00FF00);
    engine.SetPenStyleItem(6);
    EXPECT_EQ(D().PenStyle, 7);
    EXPECT_EQ(D().PenWidth, 3);
    engine.SetPenStyleItem(2);
    engine.ApplyDrawStyle(1);
    click(10, 10);
    move(100, 10);
    moveClick(100, 10);
    EXPECT_EQ(log.last[0].pen.style, PenStyle::Dot);
    EXPECT_EQ(log.last[0].pen.width, 1);
    EXPECT_EQ(log.last[0].pen.colour, 0x00FF00u);
}

// The double click changes the display size only when tool 0 has disabled drawing. The release
// that follows it then does not count as a click of the next tool.
TEST_F(ToolTest, DoubleClickTogglesTheDisplaySizeOnlyWithoutADrawingTool) {
    engine.setDrawModeOn(true);
    engine.ApplyDrawStyle(1);
    EXPECT_FALSE(engine.dsVideoWindowDblClick());
    engine.ApplyDrawStyle(0);
    EXPECT_TRUE(D().DrawDisabled);
    EXPECT_TRUE(engine.dsVideoWindowDblClick());
    engine.ApplyDrawStyle(1);
    click(10, 10);  // the release after the double-click is swallowed
    EXPECT_EQ(engine.toolClickCount(1), 0);
}

// In calibration mode each right press toggles the host's frozen picture once, and a double click
// does nothing.
TEST_F(ToolTest, CalibrationRightPressTogglesTheFrozenPicture) {
    MeasureScale s = engine.scale();
    s.CalibrationMode = true;
    engine.setScale(s);
    engine.dsVideoWindowMouseDown(ev(10, 10, MouseButton::Right));
    engine.dsVideoWindowMouseDown(ev(10, 10, MouseButton::Right));
    EXPECT_EQ(host.calibrationFreezeToggles, 2);
    EXPECT_FALSE(engine.dsVideoWindowDblClick());
}

// With window moving enabled, a Ctrl press starts a pan and leaves no figure in progress. The
// release ends the pan.
TEST_F(ToolTest, CtrlDragPansInsteadOfDrawing) {
    engine.setWindowMoveEnable(true);
    engine.ApplyDrawStyle(1);
    press(10, 10, false, true);
    EXPECT_TRUE(engine.windowMoving());
    EXPECT_FALSE(D().ObjectInProgress);
    release(50, 50);
    EXPECT_FALSE(engine.windowMoving());
}

}  // namespace
}  // namespace measure_test
