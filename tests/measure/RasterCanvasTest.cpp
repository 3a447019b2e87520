// The raster canvas: exact pixels of lines, pen widths and patterns, ellipse
// outlines and fills, arcs, and clipping of figures far outside the picture.
#include <gtest/gtest.h>

#include "measure/core/RasterCanvas.h"

using ravo::Image24;
using ravo::measure::PenStyle;
using ravo::measure::RasterCanvas;

namespace {

constexpr ravo::Colour kWhite = 0xFFFFFF;
constexpr ravo::Colour kRed = 0x0000FF;

int countColour(const Image24& img, ravo::Colour c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
    return n;
}

struct Fixture {
    Image24 img{40, 30};
    RasterCanvas c{img};
    Fixture() {
        img.fill(kWhite);
        c.pen.colour = kRed;
    }
};

TEST(RasterCanvas, LineIncludesBothEndsAndNothingElse) {
    Fixture f;
    f.c.line(10, 5, 20, 5);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(f.img.pixel(x, 5) == kRed, x >= 10 && x <= 20) << x;
    EXPECT_EQ(countColour(f.img, kRed), 11);
    Fixture g;
    g.c.line(3, 3, 13, 13);
    for (int i = 3; i <= 13; ++i) EXPECT_EQ(g.img.pixel(i, i), kRed);
    EXPECT_EQ(countColour(g.img, kRed), 11);
}

TEST(RasterCanvas, PenWidthAndDottedPattern) {
    Fixture f;
    f.c.pen.width = 3;
    f.c.line(10, 10, 19, 10);
    EXPECT_EQ(countColour(f.img, kRed), 36);  // square pen: one pixel beyond each end
    EXPECT_EQ(f.img.pixel(10, 9), kRed);
    EXPECT_EQ(f.img.pixel(10, 11), kRed);
    Fixture d;
    d.c.pen.style = PenStyle::Dot;
    d.c.line(0, 0, 11, 0);  // three on, three off
    const bool want[] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int x = 0; x < 12; ++x) EXPECT_EQ(d.img.pixel(x, 0) == kRed, want[x]) << x;
}

TEST(RasterCanvas, CircleOutlineIsSymmetricAndFillFollowsTheBrush) {
    Fixture f;
    f.c.brush.clear = true;
    f.c.ellipse(5, 5, 16, 16);  // pixels 5..15, centre 10
    EXPECT_EQ(f.img.pixel(10, 5), kRed);
    EXPECT_EQ(f.img.pixel(10, 15), kRed);
    EXPECT_EQ(f.img.pixel(5, 10), kRed);
    EXPECT_EQ(f.img.pixel(15, 10), kRed);
    EXPECT_EQ(f.img.pixel(10, 10), kWhite);
    EXPECT_EQ(f.img.pixel(16, 10), kWhite);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x <= 20; ++x) EXPECT_EQ(f.img.pixel(x, y), f.img.pixel(20 - x, y));
    Fixture g;
    g.c.brush = {false, 0x00FF00};
    g.c.ellipse(5, 5, 16, 16);
    EXPECT_EQ(g.img.pixel(10, 10), 0x00FF00u);
    EXPECT_EQ(g.img.pixel(10, 5), kRed);
}

TEST(RasterCanvas, ArcRunsCounterClockwiseOnTheScreen) {
    Fixture f;
    // Box centred on (20, 15) radius 10; from the ray to the right to the ray upward.
    f.c.arc(10, 5, 31, 26, 30, 15, 20, 5);
    // With the exclusive box the centre is (20, 15) and the radius 10.
    EXPECT_EQ(f.img.pixel(30, 15), kRed);
    EXPECT_EQ(f.img.pixel(20, 5), kRed);
    EXPECT_EQ(f.img.pixel(10, 15), kWhite);  // left point is not on the quarter arc
    EXPECT_EQ(f.img.pixel(20, 25), kWhite);
    int upperRight = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (f.img.pixel(x, y) == kRed) (x >= 20 && y <= 15 ? upperRight : other)++;
    EXPECT_GT(upperRight, 10);
    EXPECT_EQ(other, 0);
}

TEST(RasterCanvas, HugeFiguresAreClipped) {
    Fixture f;
    f.c.brush.clear = true;
    f.c.line(-1000000000, 10, 1000000000, 10);
    EXPECT_EQ(countColour(f.img, kRed), 40);
    Fixture g;
    g.c.brush.clear = true;
    g.c.ellipse(-999999980, -500000000, 20, 500000000);  // right edge runs through x = 19
    EXPECT_GT(countColour(g.img, kRed), 25);
    EXPECT_EQ(g.img.pixel(19, 15), kRed);
}

TEST(RasterCanvas, TextUsesTheFontColourAndMetrics) {
    Fixture f;
    f.c.font.colour = 0x00FF00;
    f.c.textOut(2, 2, u"1");
    EXPECT_EQ(f.c.textWidth(u"12"), 12);
    EXPECT_EQ(f.c.textHeight(u"0"), 8);
    // The glyph "1" has its stem in its third column.
    for (int y = 2; y < 9; ++y) EXPECT_EQ(f.img.pixel(4, y), 0x00FF00u) << y;
    EXPECT_EQ(countColour(f.img, kRed), 0);
}

}  // namespace
