// Labels and table rows: number formatting, the drawn label texts and their
// places, the rows handed to the measurement table.
#include "EngineFixture.h"
#include "measure/core/MeasureFormat.h"

namespace measure_test {
namespace {

// The value is first rounded to one more decimal, then rounded half up to the asked precision. So
// 1.23449 becomes 1.2345 and then 1.235, and -1.23449 becomes -1.2345 and then -1.234. Precision
// is held within 0..9: -3 prints 2.5 as "3", and 40 prints nine decimals.
TEST(MeasureFormat, RoundsToOneMoreDecimalThenHalfUp) {
    const struct {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.23449f, 3, "1.235"},   {2.675f, 2, "2.68"},
        {0.125f, 2, "0.13"},      {12.566371f, 3, "12.566"},
        {45.0f, 1, "45.0"},       {0.0f, 3, "0.000"},
        {-0.125f, 2, "-0.12"},    {-1.23449f, 3, "-1.234"},
        {99.96f, 1, "100.0"},     {7.5f, 0, "8"},
        {1.0f, 9, "1.000000000"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(formatMeasureValue(k.value, k.decimals), k.text)
            << k.value << " / " << k.decimals;
    // Values beyond exact decimal rounding and odd precisions neither crash nor misprint wildly.
    EXPECT_EQ(formatMeasureValue(1e30f, 3).substr(0, 4), "1000");
    EXPECT_EQ(formatMeasureValue(2.5f, -3), "3");
    EXPECT_EQ(formatMeasureValue(1.5f, 40), "1.500000000");
}

class LabelTest : public EngineTest {
protected:
    LabelTest() {
        record();
        setScale(64.0f, 48.0f);  // 0.1 mm per pixel
    }
    // A two-point circle of 40 pixels diameter (radius 2 mm) numbered `number`.
    void drawCircle(int number) {
        engine.ApplyDrawStyle(5);
        // The engine numbers the next figure ObjectNumber + 1, so number − 1 here yields the tag
        // [0n].
        engine.measureInfo().ObjectNumber = number - 1;
        click(100, 100);
        moveClick(140, 100);
    }
};

TEST_F(LabelTest, CircleLabelWithAndWithoutUnit) {
    // 40 pixels at 0.1 mm make a 4 mm diameter, so the circumference is 4π = 12.566. The label
    // sits 4 pixels right of and below the second click (140,100), and the row holds tag, tool
    // name, value word, value and unit.
    drawCircle(3);
    ASSERT_NE(lastText("[03]"), nullptr);
    EXPECT_EQ(narrow(lastText("[03]")->text), "[03]C=12.566mm");
    EXPECT_EQ(lastText("[03]")->args, (std::vector<int>{144, 104}));
    EXPECT_TRUE(lastText("[03]")->font.bold);
    EXPECT_EQ(lastText("[03]")->font.colour, 0xFF0000u);
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0], (std::vector<std::string>{"[03]", "2 Points Circle",
                                                       "Circumference(C)", "12.566", "mm"}));

    // Without the unit, the label loses "mm" and the row's unit column is empty.
    engine.measureInfo().DisplayUnit = false;
    drawCircle(3);
    EXPECT_EQ(narrow(lastText("[03]")->text), "[03]C=12.566");
    EXPECT_EQ(host.table.back()[4], "");
}

TEST_F(LabelTest, AreaGetsSuperscriptTwoOnlyWithAUnit) {
    // CircleInfo 2 picks the area, π·2² = 12.566. The 2 of "mm2" is drawn as a separate text after
    // the label.
    engine.measureInfo().CircleInfo = 2;
    drawCircle(1);
    const auto* main = lastText("[01]");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(narrow(main->text), "[01]A=12.566mm");
    const auto* two = lastText("2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->args[0], main->args[0] + 7 * 14);  // right after the drawn (bold) text
    EXPECT_EQ(two->args[1], main->args[1] - 4);       // half the height of "m" higher
    EXPECT_EQ(host.table.back()[2], "Area(A)");
    EXPECT_EQ(host.table.back()[4], "mm2");

    engine.measureInfo().DisplayUnit = false;  // no unit: nothing to square
    drawCircle(1);
    EXPECT_EQ(lastTexts(), (std::vector<std::string>{"[01]A=12.566"}));
    EXPECT_EQ(host.table.back()[4], "");
}

TEST_F(LabelTest, AngleLabelUsesOneDecimalAndDegrees) {
    // Arms (200,100)→(100,100) and (200,100)→(300,200) meet at 135 degrees. The angle prints with
    // one decimal in Deg, whatever Precision holds.
    engine.ApplyDrawStyle(12);
    engine.measureInfo().ObjectNumber = 3;
    click(0 + 100, 100);
    moveClick(200, 100);  // vertex
    moveClick(300, 200);  // 45 degrees off the first arm's line
    const auto* l = lastText("[04]");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(narrow(l->text), "[04]\u03B8=135.0\u00B0");
    EXPECT_EQ(l->font.size, 10);
    EXPECT_EQ(host.table.back(),
              (std::vector<std::string>{"[04]", "3 Points Angle", "Angle(Ag)", "135.0", "Deg"}));
    EXPECT_EQ(engine.measureInfo().Precision, 3);  // the label precision is left as set
}

TEST_F(LabelTest, EllipseRadiiGiveTwoLabelsOneLineApartAndTwoRows) {
    // A 200 by 100 pixel box is 20 by 10 mm, so the radii are 5 and 10. Both labels start 4 pixels
    // right of and below the centre (200,150), the second 8 pixels lower, and each radius gets its
    // own row.
    engine.ApplyDrawStyle(9);
    engine.measureInfo().EllipseInfo = 3;
    engine.measureInfo().ObjectNumber = 4;
    click(100, 100);
    moveClick(300, 200);
    const auto* s = lastText("[05]sR=");
    const auto* l = lastText("[05]lR=");
    ASSERT_TRUE(s && l);
    EXPECT_EQ(narrow(s->text), "[05]sR=5.000mm");
    EXPECT_EQ(narrow(l->text), "[05]lR=10.000mm");
    EXPECT_EQ(s->args, (std::vector<int>{204, 154}));
    EXPECT_EQ(l->args, (std::vector<int>{204, 162}));
    ASSERT_EQ(host.table.size(), 2u);
    EXPECT_EQ(host.table[0][2], "Short Radius(sR)");
    EXPECT_EQ(host.table[1][2], "Long Radius(lR)");
}

TEST_F(LabelTest, MultipleLineLabelsAlternateOnFlatSegments) {
    // Left clicks add vertices of a five-segment line. The second segment, (200,102)-(300,100), is
    // √10004 ≈ 100.02 pixels, 10.002 mm.
    engine.ApplyDrawStyle(4);
    click(100, 100);
    moveClick(200, 102);
    moveClick(300, 100);
    moveClick(400, 103);
    moveClick(500, 100);
    moveClick(500, 100, MouseButton::Right);  // on the last vertex: not an end
    EXPECT_EQ(host.table.size(), 0u);
    moveClick(600, 101, MouseButton::Right);
    ASSERT_EQ(host.table.size(), 5u);
    std::vector<int> ys;
    for (const auto& c : log.last)
        if (c.kind == RecordingCanvas::Kind::Text) ys.push_back(c.args[1]);
    ASSERT_EQ(ys.size(), 5u);
    // Line height 8 plus 8. The labels of these nearly flat segments alternate between 16 pixels
    // above and level with y 101, each 4 pixels lower.
    const int h = 8 + 8;
    EXPECT_EQ(ys[0], 101 - h + 4);
    EXPECT_EQ(ys[1], 101 + 4);
    EXPECT_EQ(ys[2], 101 - h + 4);
    EXPECT_EQ(ys[3], 101 + 4);
    EXPECT_EQ(host.table[1][3], "10.002");
}

TEST_F(LabelTest, KindNoneDrawsTheTagAloneAndStillAddsARow) {
    engine.ApplyDrawStyle(11);
    // Info 0 draws the tag alone. The row still comes, with empty word and value but the unit
    // kept.
    engine.measureInfo().PolygonInfo = 0;
    click(100, 100);
    moveClick(200, 200);
    EXPECT_EQ(lastTexts(), (std::vector<std::string>{"[01]"}));
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0], (std::vector<std::string>{"[01]", "Rectangle", "", "", "mm"}));
}

TEST_F(LabelTest, UncalibratedScaleGivesZeroValues) {
    // An uncalibrated scale of 0 gives 0 per pixel, so every value prints as 0.000.
    setScale(0.0f, 0.0f);
    drawCircle(1);
    EXPECT_EQ(narrow(lastText("[01]")->text), "[01]C=0.000mm");
    engine.setViewSize(0, 0);  // no view at all: still no division by zero
    drawCircle(1);
    EXPECT_EQ(host.table.back()[3], "0.000");
}

TEST_F(LabelTest, CollinearThreePointCircleGetsNoLabelAndNoRow) {
    // Three collinear points define no circle: no label, no row, and the figure is no longer in
    // progress.
    drawCircle(1);  // leaves its centre behind as the last centre
    host.table.clear();
    engine.ApplyDrawStyle(6);
    click(100, 100);
    moveClick(200, 100);
    moveClick(300, 100);
    EXPECT_TRUE(lastTexts().empty());
    EXPECT_TRUE(host.table.empty());
    EXPECT_FALSE(engine.drawObject().ObjectInProgress);
}

TEST_F(LabelTest, CalibrationLineShowsItsRealLengthWithoutTagOrRow) {
    MeasureScale s = engine.scale();
    s.CalibrationMode = true;
    s.CalibrationAxis = 1;  // horizontal
    // In horizontal calibration, P2 keeps P1's y. The 150 pixels dragged are reported to the host,
    // and the label shows the given real length with its unit, but no tag and no row.
    engine.setScale(s);
    engine.ApplyDrawStyle(1);
    engine.drawObject().CalibrationRealLength = 2.5f;
    click(100, 100);
    move(250, 140);
    EXPECT_FLOAT_EQ(host.calibrationPixels, 150.0f);  // held on the horizontal axis
    moveClick(250, 140);
    EXPECT_EQ(engine.drawObject().P2, (PointF{250, 100}));
    EXPECT_EQ(lastTexts(), (std::vector<std::string>{"L=2.500mm"}));
    EXPECT_TRUE(host.table.empty());
}

// Each figure's info setting picks the value its label and its row show: the drawn letters
// and value, the row's word, value and unit. 0, and a setting beyond the figure's choices,
// show the tag alone.
TEST_F(LabelTest, InfoSettingPicksTheValueShown) {
    using Info = std::int32_t MeasureInfoData::*;
    // Member pointers let one table set the info field of each figure kind.
    constexpr Info circle = &MeasureInfoData::CircleInfo, arc = &MeasureInfoData::ArcInfo,
                   arch = &MeasureInfoData::ArchInfo, ellipse = &MeasureInfoData::EllipseInfo,
                   polygon = &MeasureInfoData::PolygonInfo;
    struct Case {
        int tool;
        Info info;
        int choice;
        const char* drawn;
        std::vector<std::string> row;  // word, value, unit
    } cases[] = {
        // A two-point circle of 14.142 mm diameter.
        {5, circle, 1, "[01]C=44.429mm", {"Circumference(C)", "44.429", "mm"}},
        {5, circle, 2, "[01]A=157.080mm", {"Area(A)", "157.080", "mm2"}},
        {5, circle, 3, "[01]R=7.071mm", {"Radius(R)", "7.071", "mm"}},
        {5, circle, 4, "[01]D=14.142mm", {"Diameter(D)", "14.142", "mm"}},
        {5, circle, 0, "[01]", {"", "", "mm"}},
        {5, circle, 5, "[01]", {"", "", "mm"}},
        {7, arc, 1, "[01]L=16.153mm", {"Arc Length(L)", "16.153", "mm"}},
        {7, arc, 2, "[01]P=34.483mm", {"Perimeter(P)", "34.483", "mm"}},
        {7, arc, 3, "[01]A=74.023mm", {"Area(A)", "74.023", "mm2"}},
        {7, arc, 4, "[01]R=9.165mm", {"Radius(R)", "9.165", "mm"}},
        {7, arc, 5, "[01]\u03B8=101.0\u00B0", {"Angle(Ag)", "101.0", "Deg"}},
        {7, arc, 0, "[01]", {"", "", "mm"}},
        {8, arch, 1, "[01]P=30.295mm", {"Perimeter(P)", "30.295", "mm"}},
        {8, arch, 2, "[01]A=32.792mm", {"Area(A)", "32.792", "mm2"}},
        {8, arch, 0, "[01]", {"", "", "mm"}},
        // An ellipse in a 10 mm square: a circle of 10 mm.
        {9, ellipse, 1, "[01]C=31.416mm", {"Circumference(C)", "31.416", "mm"}},
        {9, ellipse, 2, "[01]A=78.540mm", {"Area(A)", "78.540", "mm2"}},
        {9, ellipse, 4, "[01]sD=10.000mm", {"Long Diameter(lD)", "10.000", "mm"}},
        {9, ellipse, 0, "[01]", {"", "", "mm"}},
        // A square of 10 mm sides.
        {10, polygon, 1, "[01]P=40.000mm", {"Perimeter(P)", "40.000", "mm"}},
        {10, polygon, 2, "[01]A=100.000mm", {"Area(A)", "100.000", "mm2"}},
        {10, polygon, 0, "[01]", {"", "", "mm"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("tool " + std::to_string(k.tool) + " choice " + std::to_string(k.choice));
        engine.ApplyDrawStyle(k.tool);
        // Every case drags from (100,200) to (200,100), a diagonal of 100·√2 pixels, 14.142 mm.
        // Arc and arch take a third click at (100,120), and only the row's columns from the word
        // onward are compared.
        engine.measureInfo().*k.info = k.choice;
        engine.measureInfo().ObjectNumber = 0;
        click(100, 200);
        moveClick(200, 100);
        if (k.tool == 7 || k.tool == 8) moveClick(100, 120);
        ASSERT_NE(lastText("[01]"), nullptr);
        EXPECT_EQ(narrow(lastText("[01]")->text), k.drawn);
        ASSERT_FALSE(host.table.empty());
        const auto& row = host.table.back();
        EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.end()), k.row);
    }
}

}  // namespace
}  // namespace measure_test
