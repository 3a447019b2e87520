// Toolkit-free parts of the still editor: the undo ring's bookkeeping, the filters
// on small known pictures, the quarter turns and the shape constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Image24.h"
#include "stills/core/FilterGeometry.h"
#include "stills/core/FilterImage.h"
#include "stills/core/UndoRedoBuffer.h"

namespace st = ravo::stills;
using ravo::Image24;
using ravo::makeColour;

namespace {

// The ring with a picture number per slot, as its owner keeps it.
struct Ring {
    // The buffer only hands out slot indexes; slots maps each of its four slots to the picture
    // number recorded there, so every step can be checked by the picture it brings back.
    st::TUndoRedoBuffer buf;
    int slots[4] = {-1, -1, -1, -1};
    // The picture the editor would be showing: the last one recorded, undone to or redone to, and
    // -1 before any record.
    int shown = -1;
    void record(int picture) {
        // recordUndoStep returns the slot the new step takes, and the picture number is stored in
        // that slot.
        slots[st::recordUndoStep(buf)] = picture;
        shown = picture;
    }
    bool undo() {
        // An empty optional means no step could be undone; shown then keeps its value, which the
        // tests check after a refused undo.
        auto s = st::undoStep(buf);
        if (s) shown = slots[*s];
        return s.has_value();
    }
    bool redo() {
        auto s = st::redoStep(buf);
        if (s) shown = slots[*s];
        return s.has_value();
    }
};

}  // namespace

// Four records fill all four slots; undo walks back through pictures 3, 2 and 1, and redo walks
// forward again to 4.
TEST(UndoRing, FourRecordsGiveBackThreeEarlierPicturesThenStop) {
    Ring r;
    for (int p = 1; p <= 4; ++p) r.record(p);
    // UndoStepCount goes up by one per record: 4 after four.
    EXPECT_EQ(r.buf.UndoStepCount, 4);
    EXPECT_TRUE(st::undoAvailable(r.buf, false));
    EXPECT_FALSE(st::undoAvailable(r.buf, true)) << "no undo while a paste is placed";
    const int expected[] = {3, 2, 1};
    for (int want : expected) {
        ASSERT_TRUE(r.undo());
        EXPECT_EQ(r.shown, want);
    }
    EXPECT_FALSE(st::undoAvailable(r.buf, false)) << "the undo button is disabled after the third";
    EXPECT_FALSE(r.undo()) << "the fourth undo reaches the slot of the latest record";
    EXPECT_EQ(r.shown, 1);
    // Three successful undos bring the count from 4 to 1, and the refused fourth still takes it to
    // 0.
    EXPECT_EQ(r.buf.UndoStepCount, 0) << "every undo counts, reachable or not";
    // And forward again to the latest picture, then no further.
    for (int want : {2, 3, 4}) {
        ASSERT_TRUE(st::redoAvailable(r.buf));
        ASSERT_TRUE(r.redo());
        EXPECT_EQ(r.shown, want);
    }
    EXPECT_FALSE(st::redoAvailable(r.buf));
    EXPECT_FALSE(r.redo());
    EXPECT_EQ(r.shown, 4);
}

// Records 1, 2 and 3, undo to 2, then record 5: picture 3 is lost, and undo from 5 goes to 2 and
// then to 1, the pictures before the undone step.
TEST(UndoRing, ANewRecordAfterUndoDropsTheRedoFuture) {
    Ring r;
    r.record(1);
    r.record(2);
    r.record(3);
    ASSERT_TRUE(r.undo());
    EXPECT_EQ(r.shown, 2);
    EXPECT_TRUE(st::redoAvailable(r.buf));
    // Recording while a redo is available discards that redo.
    r.record(5);
    EXPECT_FALSE(st::redoAvailable(r.buf));
    EXPECT_FALSE(r.redo());
    EXPECT_EQ(r.shown, 5);
    ASSERT_TRUE(r.undo());
    EXPECT_EQ(r.shown, 2);
    ASSERT_TRUE(r.undo());
    EXPECT_EQ(r.shown, 1);
}

// Six records into four slots: pictures 1 and 2 are overwritten, the write index wraps to 6 mod 4
// = 2, and undo gives back the three pictures before 6.
TEST(UndoRing, SixRecordsKeepOnlyTheLatestFourAndWrap) {
    Ring r;
    for (int p = 1; p <= 6; ++p) r.record(p);
    EXPECT_EQ(r.buf.UndoWriteIndex, 2);
    std::vector<int> back;
    while (r.undo()) back.push_back(r.shown);
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3}));
}

TEST(UndoRing, RedoRetracesEveryUndoneStepWhereverTheRingHasWrapped) {
    // Every number of records (the ring wraps after four) and of undos (one more than
    // can be reached): undo goes back as far as the ring keeps, redo returns exactly the
    // undone pictures in order and then stops at the latest one.
    for (int records = 1; records <= 9; ++records) {
        for (int undos = 0; undos <= 4; ++undos) {
            SCOPED_TRACE(testing::Message() << records << " records, " << undos << " undos");
            Ring r;
            for (int p = 1; p <= records; ++p) r.record(p);
            // Undo returns to at most three earlier pictures, fewer when fewer were recorded: 2
            // records give 1, and 9 records give 3.
            const int reachable = std::min(records, 4) - 1;
            int done = 0;
            for (int i = 0; i < undos; ++i)
                if (r.undo()) ++done;
            // Refused undos are not counted in done, so with 2 records and 4 undos done is 1 and
            // picture 1 is shown.
            ASSERT_EQ(done, std::min(undos, reachable));
            EXPECT_EQ(r.shown, records - done);
            EXPECT_EQ(st::redoAvailable(r.buf), done > 0);
            // Redo must bring back pictures records - done + 1 up to records, in order; with 6
            // records and 3 undos that is 4, 5 and 6.
            for (int picture = records - done + 1; picture <= records; ++picture) {
                ASSERT_TRUE(st::redoAvailable(r.buf));
                ASSERT_TRUE(r.redo());
                EXPECT_EQ(r.shown, picture);
            }
            EXPECT_FALSE(st::redoAvailable(r.buf));
            EXPECT_FALSE(r.redo());
            EXPECT_EQ(r.shown, records);
            // Once everything is redone, undo is possible whenever at least two pictures were
            // recorded.
            EXPECT_EQ(st::undoAvailable(r.buf, false), records > 1);
        }
    }
}

// ---- Filters ------------------------------------------------------------------

TEST(ImageFilters, GrayValueOfNeutralPixelsIsOneLess) {
    // Black stays 0; every other neutral grey v maps to v - 1 because its weighted sum lands just
    // below v and is truncated: grey 200 gives 199.
    EXPECT_EQ(st::grayValue(0, 0, 0), 0);
    for (int v = 1; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        ASSERT_EQ(st::grayValue(b, b, b), v - 1) << v;
    }
    // Truncation, not rounding: green's 149.685 gives 149.
    EXPECT_EQ(st::grayValue(255, 0, 0), 76);   // 76.245
    EXPECT_EQ(st::grayValue(0, 255, 0), 149);  // 149.685
    EXPECT_EQ(st::grayValue(0, 0, 255), 29);   // 29.07
}

TEST(ImageFilters, GrayValueMatchesExtendedPrecisionForEveryColour) {
    // The definition: products exact in a 64-bit mantissa, two rounded additions, truncation.
    const long double wr = 0.299, wg = 0.587, wb = 0.114;
    int mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g) {
            // The red and green part is computed once per (r, g) pair and reused for all 256
            // blues.
            const long double rg =
                static_cast<long double>(r) * wr + static_cast<long double>(g) * wg;
            for (int b = 0; b < 256; ++b) {
                const auto expected = static_cast<int>(rg + static_cast<long double>(b) * wb);
                // Only the first four mismatches are reported; mismatches keeps counting past
                // them, so the final check still fails.
                if (st::grayValue(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(b)) != expected &&
                    ++mismatches < 5)
                    ADD_FAILURE() << r << "," << g << "," << b << " should be " << expected;
            }
        }
    EXPECT_EQ(mismatches, 0);

    // The filters compute whole rows by a faster route; over a picture holding every
    // colour once they must give the same value in all three channels, binary included.
    Image24 every(4096, 4096);
    for (int y = 0; y < 4096; ++y) {
        std::uint8_t* p = every.row(y);
        for (int x = 0; x < 4096; ++x, p += 3) {
            // The pixel index c is itself the colour: its low byte is blue, the middle byte green
            // and the top byte red, stored in blue, green, red byte order.
            const int c = y * 4096 + x;
            p[0] = static_cast<std::uint8_t>(c & 255);          // blue
            p[1] = static_cast<std::uint8_t>((c >> 8) & 255);   // green
            p[2] = static_cast<std::uint8_t>((c >> 16) & 255);  // red
        }
    }
    const Image24 gray = st::applyImageFilter(st::GrayLevelFilter, 0, every);
    // At level 100 a pixel turns white exactly when its gray value exceeds 100, as bit below
    // computes.
    const Image24 binary = st::applyImageFilter(st::BinaryFilter, 100, every);
    mismatches = 0;
    for (int y = 0; y < 4096; ++y) {
        const std::uint8_t* s = every.row(y);
        const std::uint8_t* g = gray.row(y);
        const std::uint8_t* bin = binary.row(y);
        for (int x = 0; x < 4096 * 3; x += 3) {
            // grayValue takes red, green, blue, so the stored bytes are passed in reverse order.
            const std::uint8_t want = st::grayValue(s[x + 2], s[x + 1], s[x]);
            const std::uint8_t bit = want > 100 ? 255 : 0;
            if ((g[x] != want || g[x + 1] != want || g[x + 2] != want || bin[x] != bit ||
                 bin[x + 2] != bit) &&
                ++mismatches < 5)
                ADD_FAILURE() << "colour " << int(s[x + 2]) << "," << int(s[x + 1]) << ","
                              << int(s[x]) << " gives " << int(g[x]) << ", should be " << int(want);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

namespace {
Image24 uniform(int w, int h, ravo::Colour c) {
    Image24 img(w, h);
    img.fill(c);
    return img;
}
// A neutral colour with all three channels v; its gray value is v - 1 for any v above 0.
ravo::Colour grey(int v) {
    const auto b = static_cast<std::uint8_t>(v);
    return makeColour(b, b, b);
}
}  // namespace

// One filter run: filter at level applied to source, then the pixel at (x, y) compared with
// expected.
struct FilterCase {
    const char* name;
    int filter;
    int level;
    Image24 source;
    int x, y;
    ravo::Colour expected;
};

// Edge detection weighs the centre's gray value by 8 and high-pass by 9, subtracts the eight
// neighbours and clamps to 0..255: at the lone dot 8 x 199 gives 255, and beside it 0 - 199 gives
// 0.
TEST(ImageFilters, PixelResultsOnSmallPictures) {
    // A single (200, 200, 200) pixel at (2, 2) on a black 5 x 5 picture.
    Image24 dot = uniform(5, 5, 0);
    dot.setPixel(2, 2, grey(200));
    // A 4 x 3 picture whose corner pixel's neighbours wrap around the edges.
    Image24 corner = uniform(4, 3, 0);
    corner.setPixel(0, 0, grey(101));  // gray 100
    // Complement gives |255 - level - v| per channel, so level 100 on 200 gives 45. Binary is
    // white only above the level: grey(128) has gray 127, which is not above 127. High-pass of a
    // uniform grey 77 keeps its gray 76, since 9 x 76 - 8 x 76 = 76.
    const FilterCase cases[] = {
        {"gray of white", st::GrayLevelFilter, 0, uniform(3, 2, grey(255)), 1, 1, grey(254)},
        {"gray of black", st::GrayLevelFilter, 0, uniform(3, 2, 0), 2, 0, 0},
        {"gray of red", st::GrayLevelFilter, 0, uniform(3, 2, makeColour(255, 0, 0)), 0, 0,
         grey(76)},
        {"complement at 0", st::ComplementFilter, 0, uniform(2, 2, grey(10)), 1, 1, grey(245)},
        {"complement at 100", st::ComplementFilter, 100, uniform(2, 2, grey(200)), 0, 1, grey(45)},
        {"complement per channel", st::ComplementFilter, 0, uniform(2, 2, makeColour(0, 100, 255)),
         0, 0, makeColour(255, 155, 0)},
        {"binary gray 127 at 127", st::BinaryFilter, 127, uniform(2, 2, grey(128)), 0, 0, 0},
        {"binary gray 128 at 127", st::BinaryFilter, 127, uniform(2, 2, grey(129)), 0, 0,
         grey(255)},
        {"edges of a uniform picture, border", st::EdgeDetectionFilter, 0, uniform(4, 3, grey(90)),
         0, 0, 0},
        {"edges of a uniform picture, inside", st::EdgeDetectionFilter, 0, uniform(4, 3, grey(90)),
         1, 1, 0},
        {"edge at a lone dot", st::EdgeDetectionFilter, 0, dot, 2, 2, grey(255)},
        {"edge next to a lone dot", st::EdgeDetectionFilter, 0, dot, 1, 2, 0},
        {"high-pass of uniform v", st::HightPassFilter, 0, uniform(3, 3, grey(77)), 0, 2, grey(76)},
        {"high-pass at a lone dot", st::HightPassFilter, 0, dot, 2, 2, grey(255)},
        {"high-pass around a lone dot", st::HightPassFilter, 0, dot, 3, 3, 0},
        {"high-pass far from a lone dot", st::HightPassFilter, 0, dot, 0, 0, 0},
        // 9 x 100 - 0 at the corner itself; the opposite corner sees it across both wraps.
        {"high-pass corner", st::HightPassFilter, 0, corner, 0, 0, grey(255)},
        {"high-pass wrapped corner", st::HightPassFilter, 0, corner, 3, 2, 0},
        {"edge of a wrapped neighbour", st::EdgeDetectionFilter, 0, corner, 3, 0, 0},
    };
    for (const FilterCase& c : cases) {
        const Image24 out = st::applyImageFilter(c.filter, c.level, c.source);
        ASSERT_EQ(out.width(), c.source.width()) << c.name;
        ASSERT_EQ(out.height(), c.source.height()) << c.name;
        // Only the probe pixel is compared, but every filter must keep the picture's size.
        EXPECT_EQ(out.pixel(c.x, c.y), c.expected) << c.name;
    }
}

TEST(ImageFilters, UniformPicturesStayUniformEverywhere) {
    // Borders included: neighbours wrap, so no edge is seen at the picture's rim.
    const Image24 src = uniform(7, 5, grey(150));
    // Every neighbour of every pixel, wrapped or not, has gray 149, so edges are 8 x 149 - 8 x 149
    // = 0 and high-pass is 149.
    const Image24 edges = st::applyImageFilter(st::EdgeDetectionFilter, 0, src);
    const Image24 high = st::applyImageFilter(st::HightPassFilter, 0, src);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            ASSERT_EQ(edges.pixel(x, y), 0u) << x << "," << y;
            ASSERT_EQ(high.pixel(x, y), grey(149)) << x << "," << y;
        }
}

// A picture large enough for the filters and turns to split it into bands and tiles:
// every pixel as the plain definition gives it, borders and band edges included, also
// when the output picture is reused.
TEST(ImageFilters, LargePicturesMatchThePlainDefinition) {
    // Both sides are odd, so neither divides evenly into blocks of 4 or of any other even size.
    const int w = 641, h = 483;
    Image24 src(w, h);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed linear congruential sequence, so every run builds the same picture.
            seed = seed * 1103515245u + 12345u;
            // Black and white stripes, neutral greys (gray values on whole numbers) and
            // random colours, in blocks.
            const int block = (x / 40 + y / 30) % 4;
            src.setPixel(x, y,
                         block == 0   ? grey(x % 2 ? 255 : 0)
                         : block == 1 ? grey((x + 3 * y) & 255)
                                      : seed >> 8);
        }
    // Gray value with wrapped coordinates: -1 reads the last column or row, and w or h reads the
    // first, as the filters wrap their neighbours.
    auto gray = [&](int x, int y) {
        const ravo::Colour c = src.pixel((x + w) % w, (y + h) % h);
        return int(st::grayValue(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c)));
    };
    // out is handed to each call in turn, so every filter overwrites a picture that already holds
    // an earlier result.
    Image24 out;
    for (int weight : {8, 9}) {
        st::applyImageFilter(weight == 8 ? st::EdgeDetectionFilter : st::HightPassFilter, 0, src,
                             out);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int around = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy) around += gray(x + dx, y + dy);
                // The plain definition: weight times the centre minus the eight neighbours,
                // clamped; weight 8 is edge detection and 9 is high-pass.
                const int want = std::clamp(weight * gray(x, y) - around, 0, 255);
                if (out.pixel(x, y) != grey(want) && ++wrong < 4)
                    ADD_FAILURE() << "weight " << weight << " at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << "weight " << weight;
    }
    // Complement at level 30, checked on every seventh row: each channel becomes |225 - v|, so 0
    // gives 225 and 255 gives 30.
    st::applyImageFilter(st::ComplementFilter, 30, src, out);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; ++x) {
            const ravo::Colour c = src.pixel(x, y);
            auto inv = [](int v) { return std::uint8_t(std::abs(255 - 30 - v)); };
            ASSERT_EQ(out.pixel(x, y),
                      makeColour(inv(ravo::colourRed(c)), inv(ravo::colourGreen(c)),
                                 inv(ravo::colourBlue(c))))
                << x << "," << y;
        }
    // Copies, since each transform changes its picture in place.
    Image24 left = src, right = src, mirrored = src;
    st::RotateBitmapLeft(left);
    st::RotateBitmapRight(right);
    st::MirrorBitmapHorizontal(mirrored);
    // A quarter turn swaps width and height; mirroring keeps them.
    ASSERT_EQ(left.width(), h);
    ASSERT_EQ(right.width(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A left turn sends (x, y) to (y, w - 1 - x), a right turn to (h - 1 - y, x), and
            // mirroring to (w - 1 - x, y).
            ASSERT_EQ(left.pixel(y, w - 1 - x), src.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(right.pixel(h - 1 - y, x), src.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(mirrored.pixel(w - 1 - x, y), src.pixel(x, y)) << x << "," << y;
        }
    // Turned back, byte for byte the source (row padding included), also when the turn
    // builds in memory an earlier turn left behind.
    st::RotateBitmapRight(left);
    EXPECT_EQ(left, src);
    st::RotateBitmapLeft(right);
    EXPECT_EQ(right, src);
}

// An empty picture gives an empty result; NoFilter and LowPassFilter return the source unchanged.
TEST(ImageFilters, EmptyAndUnusedFilters) {
    EXPECT_TRUE(st::applyImageFilter(st::GrayLevelFilter, 0, Image24()).empty());
    const Image24 src = uniform(3, 3, makeColour(1, 2, 3));
    EXPECT_EQ(st::applyImageFilter(st::NoFilter, 0, src), src);
    EXPECT_EQ(st::applyImageFilter(st::LowPassFilter, 0, src), src);
}

// ---- Quarter turns and shape constraints ---------------------------------------

TEST(PictureTransforms, EachOperationMovesPixelsAsTabled) {
    // Values 1, 2, 3 on the top row and 11, 12, 13 below, so every pixel can be told apart.
    Image24 src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.setPixel(x, y, static_cast<ravo::Colour>(10 * y + x + 1));
    // Each case gives the expected size and, for each source pixel, where it must land; the
    // capture-free lambdas below convert to these function pointers.
    struct Case {
        const char* name;
        void (*op)(Image24&);
        int w, h;
        // destination of source pixel (x, y)
        int (*dx)(int x, int y);
        int (*dy)(int x, int y);
    };
    // On this 3 x 2 picture a left turn sends (2, 0) to (0, 0), and a right turn sends (0, 1) to
    // (0, 0).
    const Case cases[] = {
        {"left", &st::RotateBitmapLeft, 2, 3, [](int, int y) { return y; },
         [](int x, int) { return 3 - 1 - x; }},
        {"right", &st::RotateBitmapRight, 2, 3, [](int, int y) { return 2 - 1 - y; },
         [](int x, int) { return x; }},
        {"flip", &st::FlipBitmapVertical, 3, 2, [](int x, int) { return x; },
         [](int, int y) { return 2 - 1 - y; }},
        {"mirror", &st::MirrorBitmapHorizontal, 3, 2, [](int x, int) { return 3 - 1 - x; },
         [](int, int y) { return y; }},
    };
    for (const Case& c : cases) {
        Image24 img = src;
        c.op(img);
        ASSERT_EQ(img.width(), c.w) << c.name;
        ASSERT_EQ(img.height(), c.h) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(img.pixel(c.dx(x, y), c.dy(x, y)), src.pixel(x, y))
                    << c.name << " " << x << "," << y;
    }
}

// Turns move pixels in blocks of 4 x 4 with the rest one by one: every width and height
// remainder, each pixel checked.
TEST(PictureTransforms, QuarterTurnsOfEverySizeRemainder) {
    // Widths and heights each include every remainder modulo 4, from single-pixel strips to
    // pictures many blocks across.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 9, 70, 131})
        for (int h : {1, 2, 3, 5, 8, 11, 66, 133}) {
            Image24 src(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    src.setPixel(x, y,
                                 static_cast<ravo::Colour>((y * 1000 + x) * 2654435761u >> 8));
            Image24 left = src, right = src;
            st::RotateBitmapLeft(left);
            st::RotateBitmapRight(right);
            ASSERT_EQ(left.width(), h);
            ASSERT_EQ(left.height(), w);
            ASSERT_EQ(right.width(), h);
            ASSERT_EQ(right.height(), w);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += left.pixel(y, w - 1 - x) != src.pixel(x, y) ||
                             right.pixel(h - 1 - y, x) != src.pixel(x, y);
            EXPECT_EQ(wrong, 0) << w << " x " << h;
        }
}

TEST(PictureTransforms, RotatingA640By480PictureLeft) {
    Image24 img(640, 480);
    // Under a left turn (639, 0) goes to (0, 639 - 639) = (0, 0).
    img.setPixel(639, 0, makeColour(1, 2, 3));  // top-right
    st::RotateBitmapLeft(img);
    EXPECT_EQ(img.width(), 480);
    EXPECT_EQ(img.height(), 640);
    EXPECT_EQ(img.pixel(0, 0), makeColour(1, 2, 3));
}

// ConstrainToSquare moves the second corner so both sides take the longer drag length in their own
// direction: 30 by 10 becomes 30 by 30, and a zero width counts as negative, so 15 down gives x2 =
// 10 - 15 = -5. CentredSquare keeps the short axis centred: a 20-wide drag at y 10 spans y 20 to
// 0.
TEST(ShapeConstraints, SquareAndCircleCorners) {
    struct Case {
        const char* name;
        bool circle;
        std::array<int, 4> in, out;
    };
    const Case cases[] = {
        {"square wider drag", false, {10, 10, 40, 20}, {10, 10, 40, 40}},
        {"square up-left", false, {40, 40, 30, 10}, {40, 40, 10, 10}},
        {"square zero width counts negative", false, {10, 10, 10, 25}, {10, 10, -5, 25}},
        {"circle horizontal drag", true, {10, 10, 30, 10}, {10, 20, 30, 0}},
        {"circle vertical drag", true, {0, 0, 0, 20}, {10, 0, -10, 20}},
    };
    for (const Case& c : cases) {
        // The corners are taken by reference and changed in place.
        std::int32_t x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        if (c.circle)
            st::CentredSquare(x1, y1, x2, y2);
        else
            st::ConstrainToSquare(x1, y1, x2, y2);
        EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), c.out) << c.name;
    }
}
