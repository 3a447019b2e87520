// Burning figures into a full-resolution copy: a known figure over a known
// picture, checked pixel by pixel.
#include <cctype>

#include "EngineFixture.h"

namespace measure_test {
namespace {

// Every pixel outside the line and the label must keep this colour, so any stray drawing is
// caught.
constexpr ravo::Colour kGrey = 0x808080;
constexpr ravo::Colour kPen = 0x0000FF;
constexpr ravo::Colour kText = 0x00FF00;

class BurnInTest : public EngineTest {
protected:
    // View and frame differ by a factor of 4. 80 mm over 200 view pixels is 0.4 mm per view pixel.
    BurnInTest() {
        engine.setViewSize(200, 150);  // the view is a quarter of the 800 x 600 frame
        engine.setLiveImageSize(800, 600);
        setScale(80.0f, 60.0f);  // 0.1 mm per frame pixel
        engine.SetPenColour(kPen);
        engine.measureInfo().TextColor = static_cast<std::int32_t>(kText);
        // Selects tool 1, which draws the two-click line used by these tests.
        engine.ApplyDrawStyle(1);
    }
    // A new uniform grey frame each time, so a result can be compared with an untouched one.
    static ravo::Image24 frame() {
        ravo::Image24 img(800, 600);
        img.fill(kGrey);
        return img;
    }
};

TEST_F(BurnInTest, LineAndLabelAreScaledToTheFullFrame) {
    click(10, 20);
    moveClick(110, 20);  // 100 view pixels = 400 frame pixels = 40 mm
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][3], "40.000");  // 100 view pixels of 0.4 mm

    ravo::Image24 out = frame();
    // Burns the figures into out and returns true when something was drawn.
    ASSERT_TRUE(engine.SaveDrawImage(out));
    EXPECT_EQ(host.table.size(), 1u);  // burning adds no rows
    // The copy keeps the frame's size, so the figures are scaled up, not the picture down.
    ASSERT_EQ(out.width(), 800);
    // The line runs from (40, 80) to (440, 80); its label starts at the midpoint + 4.
    int textPixels = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const ravo::Colour c = out.pixel(x, y);
            const bool onLine = y == 80 && x >= 40 && x <= 440;
            // The label box starts at (244, 84): the midpoint (240, 80) plus 4 on each axis. It is
            // 140 pixels wide and 8 tall, and a pixel inside it may be text or background.
            const bool inLabel = x >= 244 && x < 244 + 7 * 20 && y >= 84 && y < 92;
            if (onLine) {
                // ASSERT stops at the first wrong pixel rather than reporting up to 480000
                // failures.
                ASSERT_EQ(c, kPen) << x << "," << y;
            } else if (inLabel && c != kGrey) {
                ASSERT_EQ(c, kText) << x << "," << y;
                ++textPixels;
            } else {
                ASSERT_EQ(c, kGrey) << x << "," << y;
            }
        }
    // Over 50 text pixels shows a label was really drawn, not merely left blank.
    EXPECT_GT(textPixels, 50);

    // The view's records are as they were, and the same request is not saved twice.
    EXPECT_EQ(engine.drawObject().P2, (PointF{110, 20}));
    EXPECT_TRUE(engine.drawObject().OutputSaved);
    ravo::Image24 again = frame();
    // OutputSaved blocks a second burn: the call returns false and the frame stays plain grey.
    EXPECT_FALSE(engine.SaveDrawImage(again));
    EXPECT_EQ(again, frame());
}

TEST_F(BurnInTest, LabelOfTheBurntCopyMeasuresInFramePixels) {
    record();
    click(10, 20);
    moveClick(110, 20);
    ravo::Image24 out = frame();
    ASSERT_TRUE(engine.SaveDrawImage(out));
    // The burnt canvas is the latest one logged, so its text and line describe the copy.
    EXPECT_EQ(lastTexts(), (std::vector<std::string>{"[01]L=40.000mm"}));
    // View (10, 20) to (110, 20), times 4.
    EXPECT_EQ(log.last[0].describe(), "line 40 80 440 80");
}

// Three lines at view y 20, 60 and 100 land at frame y 80, 240 and 400. UndoList drops the third.
TEST_F(BurnInTest, OverlapBurnsEveryFigureUpToTheUndoPosition) {
    engine.SetOverlapMode(true);
    click(10, 20);
    moveClick(110, 20);
    click(10, 60);
    moveClick(110, 60);
    click(10, 100);
    moveClick(110, 100);
    engine.UndoList();
    // The pen changes after drawing. The checks show the burnt figures keep the colour they were
    // drawn with.
    engine.SetPenColour(0x00FFFF);
    ravo::Image24 out = frame();
    ASSERT_TRUE(engine.SaveDrawImage(out));
    EXPECT_EQ(out.pixel(100, 80), kPen);
    EXPECT_EQ(out.pixel(100, 240), kPen);
    EXPECT_EQ(out.pixel(100, 400), kGrey);
    EXPECT_EQ(engine.drawObject().PenColor, 0x00FFFF);  // the settings in force stay
    EXPECT_EQ(host.table.size(), 2u);
}

// An empty image yields no output and leaves both flags false, so a later save is still possible.
TEST_F(BurnInTest, NothingIsProducedWithoutAFrame) {
    click(10, 20);
    moveClick(110, 20);
    ravo::Image24 none;
    EXPECT_FALSE(engine.SaveDrawImage(none));
    EXPECT_FALSE(engine.drawObject().OutputSaved);
    EXPECT_FALSE(engine.drawObject().DrawToOutputImage);
}

// One value per figure: its row in the table, its label on the view and its label burnt into
// the full-size copy give the same digits, and they are the figures by hand. A picture of
// 960 x 720 um shown 400 pixels wide: 2.4 um per view pixel, 0.6 um per frame pixel.
TEST_F(BurnInTest, TableViewAndBurntLabelShowOneValue) {
    // 1600 / 400 gives a factor of 4, and 960 um over 400 view pixels is 2.4 um per view pixel.
    // Unit 2 prints as "um".
    engine.setViewSize(400, 300);
    engine.setLiveImageSize(1600, 1200);
    setScale(960.0f, 720.0f, 2);
    engine.measureInfo().Precision = 4;
    engine.measureInfo().DisplayUnit = true;
    record();
    // info is a pointer to the MeasureInfoData field that picks the figure's kind, and value is
    // the expected text in four decimals.
    const struct {
        int tool;
        std::int32_t MeasureInfoData::*info;
        int kind;
        int x2, y2;
        const char* value;
    } cases[] = {
        {1, &MeasureInfoData::LineInfo, 1, 370, 20, "864.0000"},         // 360 px
        {11, &MeasureInfoData::PolygonInfo, 2, 110, 120, "57600.0000"},  // 240 x 240 um
        {11, &MeasureInfoData::PolygonInfo, 1, 110, 120, "960.0000"},    // its perimeter
        {5, &MeasureInfoData::CircleInfo, 4, 135, 20, "300.0000"},       // a 125 px diameter
        {9, &MeasureInfoData::EllipseInfo, 2, 110, 70, "22619.4671"},    // 120 x 60 um semi-axes
    };
    // Each case is checked by hand. The polygon's 100 px sides are 240 um, giving 57600 and 960.
    // The ellipse's 100 x 50 px box gives semi-axes of 120 and 60 um, and pi x 120 x 60 =
    // 22619.4671.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Clears the previous case's figure so each case is measured on its own.
        engine.ClearData(0);
        engine.measureInfo().*c.info = c.kind;
        engine.ApplyDrawStyle(c.tool);
        click(10, 20);
        moveClick(c.x2, c.y2);
        ASSERT_FALSE(host.table.empty());
        EXPECT_EQ(host.table.back()[3], c.value);
        const std::string shown = "=" + std::string(c.value) + "um";
        // Reads log.last on every call, so the second use sees the canvas of the burnt copy.
        auto labelled = [&] {
            for (const std::string& t : lastTexts())
                if (t.find(shown) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(labelled()) << "on the view";
        ravo::Image24 out(1600, 1200);
        // Without this the save would return false, as the first test shows for a repeated
        // request.
        records.DrawObject.OutputSaved = false;  // a save of its own for each figure
        ASSERT_TRUE(engine.SaveDrawImage(out));
        EXPECT_TRUE(labelled()) << "burnt in";
    }
}

// The numbers of a canvas's labels in drawing order: what follows '=' up to the unit.
std::vector<std::string> labelNumbers(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    // Takes the run of digits, '.' and '-' after the first '='. For "[01]L=40.000mm" this gives
    // "40.000". Texts without '=' are skipped, and an empty run gives an empty string.
    for (const std::string& t : texts) {
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::size_t end = eq + 1;
        while (end < t.size() &&
               (std::isdigit(static_cast<unsigned char>(t[end])) || t[end] == '.' || t[end] == '-'))
            ++end;
        out.push_back(t.substr(eq + 1, end - eq - 1));
    }
    return out;
}

// Over a sweep of scales, view and frame sizes, figures and places, the burnt-in labels print
// the very numbers of the table (and of the view's labels): the copy only moves the labels to
// the frame's pixels, it does not measure again.
TEST_F(BurnInTest, BurntLabelsPrintTheTableOverASweepOfScales) {
    // Labels then carry their unit after the number, which ends the run labelNumbers reads.
    engine.measureInfo().DisplayUnit = true;
    record();
    const struct {
        float width, height;
        short unit;
    } scales[] = {{5180.0f, 3880.0f, 2}, {5.18f, 3.88f, 0},    {0.518f, 0.388f, 4},
                  {1234.5f, 987.6f, 2},  {3.7f, 2.775f, 0},    {12345.67f, 9259.25f, 2},
                  {0.96f, 0.72f, 0},     {7777.7f, 5833.3f, 2}};
    // Some frames are smaller than their view (640 x 480 under a 1024 x 768 view), and some have
    // other aspect ratios, so the factor varies per axis.
    const struct {
        int viewW, viewH, frameW, frameH;
    } sizes[] = {{640, 480, 1600, 1200},
                 {800, 600, 2592, 1944},
                 {1024, 768, 640, 480},
                 {500, 375, 1280, 1024},
                 {711, 533, 2048, 1536}};
    using Info = std::int32_t MeasureInfoData::*;
    // right means the click is made with the right button, which a figure's last point uses.
    struct Point {
        int x, y;
        bool right;
    };
    const struct {
        int tool;
        Info info;
        int kind;
        std::vector<Point> clicks;
    } figures[] = {
        {1, &MeasureInfoData::LineInfo, 1, {{3, 5, false}, {217, 131, false}}},
        {2, &MeasureInfoData::LineInfo, 1, {{9, 7, false}, {181, 19, false}}},
        {3,
         &MeasureInfoData::LineInfo,
         1,
         {{5, 5, false}, {77, 41, false}, {133, 29, false}, {161, 87, true}}},
        {4,
         &MeasureInfoData::LineInfo,
         1,
         {{7, 11, false}, {93, 13, false}, {171, 87, false}, {199, 23, true}}},
        {5, &MeasureInfoData::CircleInfo, 1, {{21, 33, false}, {143, 97, false}}},
        {5, &MeasureInfoData::CircleInfo, 2, {{21, 33, false}, {143, 97, false}}},
        {6, &MeasureInfoData::CircleInfo, 4, {{11, 90, false}, {97, 13, false}, {177, 71, false}}},
        {7, &MeasureInfoData::ArcInfo, 1, {{13, 150, false}, {131, 23, false}, {29, 41, false}}},
        {7, &MeasureInfoData::ArcInfo, 5, {{13, 150, false}, {131, 23, false}, {29, 41, false}}},
        {8, &MeasureInfoData::ArchInfo, 1, {{13, 150, false}, {131, 23, false}, {29, 41, false}}},
        {9, &MeasureInfoData::EllipseInfo, 1, {{17, 19, false}, {163, 113, false}}},
        {9, &MeasureInfoData::EllipseInfo, 3, {{17, 19, false}, {163, 113, false}}},
        {10, &MeasureInfoData::PolygonInfo, 1, {{7, 9, false}, {149, 101, false}}},
        {11, &MeasureInfoData::PolygonInfo, 1, {{3, 7, false}, {197, 141, false}}},
        {11, &MeasureInfoData::PolygonInfo, 2, {{3, 7, false}, {197, 141, false}}},
        {12, &MeasureInfoData::LineInfo, 1, {{10, 100, false}, {110, 97, false}, {173, 19, false}}},
        {14,
         &MeasureInfoData::LineInfo,
         1,
         {{10, 100, false}, {171, 103, false}, {31, 7, false}, {157, 43, false}}},
        {15,
         &MeasureInfoData::PolygonInfo,
         1,
         {{9, 9, false}, {151, 17, false}, {133, 121, false}, {17, 97, true}}},
    };
    // Every click of a figure is offset by the same shift, so each figure is also measured away
    // from the corner.
    const int shifts[][2] = {{0, 0}, {13, 7}, {29, 31}, {41, 3}, {57, 53}};
    int compared = 0;
    for (const auto& sc : scales) {
        for (const auto& sz : sizes) {
            engine.setViewSize(sz.viewW, sz.viewH);
            engine.setLiveImageSize(sz.frameW, sz.frameH);
            setScale(sc.width, sc.height, sc.unit);
            for (const auto& f : figures) {
                for (const auto& sh : shifts) {
                    SCOPED_TRACE(testing::Message()
                                 << "scale " << sc.width << "x" << sc.height << " view " << sz.viewW
                                 << " frame " << sz.frameW << " tool " << f.tool << " kind "
                                 << f.kind << " shift " << sh[0] << "," << sh[1]);
                    engine.ClearData(0);
                    engine.measureInfo().*f.info = f.kind;
                    engine.ApplyDrawStyle(f.tool);
                    const Point& first = f.clicks.front();
                    // The first point is a full click. The rest are move-and-click, and a
                    // right-button point sends no press.
                    click(first.x + sh[0], first.y + sh[1]);
                    for (std::size_t i = 1; i < f.clicks.size(); ++i) {
                        const Point& p = f.clicks[i];
                        moveClick(p.x + sh[0], p.y + sh[1],
                                  p.right ? MouseButton::Right : MouseButton::Left);
                    }
                    // Only a finished figure has a table row and a label to compare.
                    ASSERT_FALSE(engine.drawObject().ObjectInProgress);
                    std::vector<std::string> table;
                    // Collects column 3 of every row in table order, which matches the order of
                    // the labels.
                    for (const auto& row : host.table) table.push_back(row[3]);
                    ASSERT_FALSE(table.empty());
                    EXPECT_EQ(labelNumbers(lastTexts()), table) << "on the view";
                    ravo::Image24 out(sz.frameW, sz.frameH);
                    records.DrawObject.OutputSaved = false;
                    ASSERT_TRUE(engine.SaveDrawImage(out));
                    EXPECT_EQ(labelNumbers(lastTexts()), table) << "burnt in";
                    ++compared;
                }
            }
        }
    }
    // 8 scales x 5 sizes x 18 figures x 5 shifts = 3600. This shows no loop was skipped.
    EXPECT_EQ(compared, 8 * 5 * 18 * 5);
}

TEST(FlipLikeView, TurnsTheFrameLikeTheView) {
    // Pixels hold 1 to 6 in row order: 1 2 3 on top and 4 5 6 below.
    ravo::Image24 img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, static_cast<ravo::Colour>(y * 3 + x + 1));
    const struct {
        int mode;
        ravo::Colour topLeft, bottomRight;
    } cases[] = {{0, 3, 4}, {1, 6, 1}, {2, 4, 3}, {3, 1, 6}};
    for (const auto& k : cases) {
        // A copy per case, so each mode starts from the original.
        ravo::Image24 t = img;
        ravo::measure::flipLikeView(t, k.mode);
        EXPECT_EQ(t.pixel(0, 0), k.topLeft) << k.mode;
        EXPECT_EQ(t.pixel(2, 1), k.bottomRight) << k.mode;
    }
}

}  // namespace
}  // namespace measure_test
