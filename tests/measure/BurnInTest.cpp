// Burning figures into a full-resolution copy: a known figure over a known
// picture, checked pixel by pixel.
#include "EngineFixture.h"

namespace measure_test {
namespace {

constexpr ravo::Colour kGrey = 0x808080;
constexpr ravo::Colour kPen = 0x0000FF;
constexpr ravo::Colour kText = 0x00FF00;

class BurnInTest : public EngineTest {
protected:
    BurnInTest() {
        engine.setViewSize(200, 150);  // the view is a quarter of the 800 x 600 frame
        engine.setLiveImageSize(800, 600);
        setScale(80.0f, 60.0f);  // 0.1 mm per frame pixel
        engine.SetPenColour(kPen);
        engine.measureInfo().TextColor = static_cast<std::int32_t>(kText);
        engine.ApplyDrawStyle(1);
    }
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
    ASSERT_TRUE(engine.SaveDrawImage(out));
    EXPECT_EQ(host.table.size(), 1u);  // burning adds no rows
    ASSERT_EQ(out.width(), 800);
    // The line runs from (40, 80) to (440, 80); its label starts at the midpoint + 4.
    int textPixels = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const ravo::Colour c = out.pixel(x, y);
            const bool onLine = y == 80 && x >= 40 && x <= 440;
            const bool inLabel = x >= 244 && x < 244 + 7 * 20 && y >= 84 && y < 92;
            if (onLine) {
                ASSERT_EQ(c, kPen) << x << "," << y;
            } else if (inLabel && c != kGrey) {
                ASSERT_EQ(c, kText) << x << "," << y;
                ++textPixels;
            } else {
                ASSERT_EQ(c, kGrey) << x << "," << y;
            }
        }
    EXPECT_GT(textPixels, 50);

    // The view's records are as they were, and the same request is not saved twice.
    EXPECT_EQ(engine.drawObject().P2, (PointF{110, 20}));
    EXPECT_TRUE(engine.drawObject().OutputSaved);
    ravo::Image24 again = frame();
    EXPECT_FALSE(engine.SaveDrawImage(again));
    EXPECT_EQ(again, frame());
}

TEST_F(BurnInTest, LabelOfTheBurntCopyMeasuresInFramePixels) {
    record();
    click(10, 20);
    moveClick(110, 20);
    ravo::Image24 out = frame();
    ASSERT_TRUE(engine.SaveDrawImage(out));
    EXPECT_EQ(lastTexts(), (std::vector<std::string>{"[01]L=40.000mm"}));
    EXPECT_EQ(log.last[0].describe(), "line 40 80 440 80");
}

TEST_F(BurnInTest, OverlapBurnsEveryFigureUpToTheUndoPosition) {
    engine.SetOverlapMode(true);
    click(10, 20);
    moveClick(110, 20);
    click(10, 60);
    moveClick(110, 60);
    click(10, 100);
    moveClick(110, 100);
    engine.UndoList();
    engine.SetPenColour(0x00FFFF);
    ravo::Image24 out = frame();
    ASSERT_TRUE(engine.SaveDrawImage(out));
    EXPECT_EQ(out.pixel(100, 80), kPen);
    EXPECT_EQ(out.pixel(100, 240), kPen);
    EXPECT_EQ(out.pixel(100, 400), kGrey);
    EXPECT_EQ(engine.drawObject().PenColor, 0x00FFFF);  // the settings in force stay
    EXPECT_EQ(host.table.size(), 2u);
}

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
    engine.setViewSize(400, 300);
    engine.setLiveImageSize(1600, 1200);
    setScale(960.0f, 720.0f, 2);
    engine.measureInfo().Precision = 4;
    engine.measureInfo().DisplayUnit = true;
    record();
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        engine.ClearData(0);
        engine.measureInfo().*c.info = c.kind;
        engine.ApplyDrawStyle(c.tool);
        click(10, 20);
        moveClick(c.x2, c.y2);
        ASSERT_FALSE(host.table.empty());
        EXPECT_EQ(host.table.back()[3], c.value);
        const std::string shown = "=" + std::string(c.value) + "um";
        auto labelled = [&] {
            for (const std::string& t : lastTexts())
                if (t.find(shown) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(labelled()) << "on the view";
        ravo::Image24 out(1600, 1200);
        records.DrawObject.OutputSaved = false;  // a save of its own for each figure
        ASSERT_TRUE(engine.SaveDrawImage(out));
        EXPECT_TRUE(labelled()) << "burnt in";
    }
}

TEST(FlipLikeView, TurnsTheFrameLikeTheView) {
    ravo::Image24 img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, static_cast<ravo::Colour>(y * 3 + x + 1));
    const struct {
        int mode;
        ravo::Colour topLeft, bottomRight;
    } cases[] = {{0, 3, 4}, {1, 6, 1}, {2, 4, 3}, {3, 1, 6}};
    for (const auto& k : cases) {
        ravo::Image24 t = img;
        ravo::measure::flipLikeView(t, k.mode);
        EXPECT_EQ(t.pixel(0, 0), k.topLeft) << k.mode;
        EXPECT_EQ(t.pixel(2, 1), k.bottomRight) << k.mode;
    }
}

}  // namespace
}  // namespace measure_test
