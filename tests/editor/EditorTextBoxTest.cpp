// The still editor's text box: opening it from a drawn frame, growing with the
// text, moving it by the right button, and burning it in as one undo step.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "stills/StillEditor.h"
#include "stills/StillsDialogs.h"
#include "tests/lists/ListsTestSupport.h"

namespace {

using lists_test::ListsTest;
namespace ui = ravo::stills::ui;

// Each test starts in the editor with the text tool chosen on a 200 x 150 white still; frame draws
// a box by a left drag, and commit clicks the still outside every box these tests draw, so the
// open box is burnt in.
class TextBoxTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        // A still larger than the text needs, shown at its own size.
        QImage white(200, 150, QImage::Format_RGB32);
        white.fill(Qt::white);
        form->ViewImage_RW->setPixmap(QPixmap::fromImage(white));
        form->Editor().Initial_And_Reset_ImageList();
        form->EditorImage_BtnClick();
        ASSERT_TRUE(Globals.ImageEditMode);
        form->ImgBar_Text->setDown(true);
        form->ImgBar_TextClick();
        // The text button's handler sets tool mode 9.
        ASSERT_EQ(form->Editor().EditToolMode, 9);
    }
    void mouse(QWidget* target, QEvent::Type type, QPoint p,
               Qt::MouseButton button = Qt::LeftButton) {
        // Press and move report the button as held and release reports none; only press and
        // release name the button that changed.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), target->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void frame(QPoint from, QPoint to) {
        QWidget* still = form->ViewImage_RW;
        mouse(still, QEvent::MouseButtonPress, from);
        mouse(still, QEvent::MouseMove, to);
        mouse(still, QEvent::MouseButtonRelease, to);
    }
    void commit() {
        // (190, 140) lies outside every frame drawn below; the largest reaches (180, 120).
        mouse(form->ViewImage_RW, QEvent::MouseButtonPress, {190, 140});
        mouse(form->ViewImage_RW, QEvent::MouseButtonRelease, {190, 140});
    }
    // RGB32, so pixel() gives comparable 0xAARRGGBB values whatever format the still has.
    QImage still() const { return form->StillPicture().convertToFormat(QImage::Format_RGB32); }
    // Whether a row band of the still holds any pixel of colour c.
    bool bandHas(int top, int bottom, int left, int right, QRgb c) const {
        // Alpha is masked off; c is 0xRRGGBB, the reverse of the editor's 0x00BBGGRR colours, so
        // yellow 0x00FFFF there is 0xFFFF00 here.
        const QImage img = still();
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == c) return true;
        return false;
    }
    // True when any pixel of the band differs from c; used to find a letter on white.
    bool bandHasOther(int top, int bottom, int left, int right, QRgb c) const {
        const QImage img = still();
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != c) return true;
        return false;
    }
    TMemo* box() const { return form->RichEdit_TextOut; }
};

// A frame of 15 pixels on either side opens nothing; 16 x 16 is the smallest box, placed at the
// press point in still coordinates, with drag spot 7 inset by 4 from its bottom-right corner.
TEST_F(TextBoxTest, FramesOf15PixelsOrLessOpenNoBox) {
    frame({10, 10}, {25, 60});
    EXPECT_TRUE(box()->isHidden());
    frame({10, 10}, {60, 25});
    EXPECT_TRUE(box()->isHidden());
    frame({10, 10}, {26, 26});
    EXPECT_FALSE(box()->isHidden());
    const QPoint still = form->ViewImage_RW->pos();
    EXPECT_EQ(box()->geometry(), QRect(still + QPoint(10, 10), QSize(16, 16)));
    for (TPanel* spot : form->DragSpots) EXPECT_FALSE(spot->isHidden());
    EXPECT_EQ(form->DragSpots[7]->pos(), still + QPoint(10 + 16 - 4, 10 + 16 - 4));
    EXPECT_EQ(Globals.UndoStepCount, 1) << "a frame is no edit";
}

TEST_F(TextBoxTest, CommittingAnEmptyBoxWritesNothing) {
    frame({10, 10}, {80, 60});
    ASSERT_FALSE(box()->isHidden());
    const QImage before = still();
    commit();
    EXPECT_TRUE(box()->isHidden());
    EXPECT_EQ(still(), before);
    // The count stays at the 1 it had on entering the editor.
    EXPECT_EQ(Globals.UndoStepCount, 1);
}

TEST_F(TextBoxTest, ThreeLinesGrowTheBoxAndBurnInAsOneStep) {
    form->ImgBar_ComboBox_TextSize->setCurrentText(QStringLiteral("9"));  // 12 pixels
    ASSERT_EQ(form->Editor().TextFontPixels, 12);
    frame({10, 10}, {60, 30});
    box()->setPlainText(QStringLiteral("Wm\nWm\nWm"));
    // Three lines of 16 pixels each need at least 48.
    EXPECT_GE(box()->height(), 48);
    commit();
    // The whole box adds one step, however many lines it holds.
    EXPECT_EQ(Globals.UndoStepCount, 2);
    EXPECT_FALSE(CommonData.TextCommitPending);
    // Black letters in each of the three 16-pixel line bands.
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(bandHas(10 + 16 * line, 10 + 16 * line + 16, 10, 60, 0x000000)) << line;
    // Nothing black below the third band, which ends at 10 + 48.
    EXPECT_FALSE(bandHas(10 + 48, 120, 10, 60, 0x000000));
    form->ImgBar_UndoClick();
    // One undo removes all three lines.
    EXPECT_FALSE(bandHas(0, 150, 0, 200, 0x000000));
}

TEST_F(TextBoxTest, TwentyCharactersWidenTheBox) {
    form->ImgBar_ComboBox_TextSize->setCurrentText(QStringLiteral("9"));
    frame({10, 10}, {40, 40});
    box()->setPlainText(QString(20, QLatin1Char('x')));
    // The frame was 30 wide; twenty letters need at least 115.
    EXPECT_GE(box()->width(), 115);
}

TEST_F(TextBoxTest, TypedTextStaysInSightAndBurnsInsideItsBackground) {
    // Wide letters in the smallest size: the box must take the width the font in use
    // really needs, not a guess per letter.
    form->show();                           // the box lays out its text as on screen
    form->Editor().TextBgColor = 0x00FFFF;  // yellow (0x00BBGGRR)
    frame({10, 10}, {40, 40});
    ASSERT_TRUE(box()->isVisible());
    const QString text(12, QLatin1Char('W'));
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, QString(c));
        QApplication::sendEvent(box(), &press);
    }
    ASSERT_EQ(box()->toPlainText(), text);
    EXPECT_EQ(box()->horizontalScrollBar()->value(), 0) << "the first letter stays in sight";
    // The box sits at x 10 of the still, so this is its right edge in still coordinates.
    const int boxRight = 10 + box()->width();
    commit();
    // Black letters up to near the box's right edge, none past the yellow background.
    int lastInk = -1;
    // lastInk ends as the rightmost column with black in the first text rows.
    for (int x = 10; x < 200; ++x)
        if (bandHas(10, 30, x, x + 1, 0x000000)) lastInk = x;
    ASSERT_GT(lastInk, 10);
    EXPECT_LT(lastInk, boxRight);
    // Between the last letter and the box's edge the background stays yellow.
    EXPECT_TRUE(bandHas(12, 14, lastInk + 1, boxRight, 0xFFFF00));
    EXPECT_FALSE(bandHas(10, 40, boxRight, 200, 0xFFFF00));
}

TEST_F(TextBoxTest, BackgroundFilledOrTransparent) {
    form->Editor().TextBgColor = 0x00FFFF;  // yellow (0x00BBGGRR)
    // Rows 55 to 58 and columns 80 to 88 lie in the box's bottom-right corner, away from the
    // single letter.
    frame({20, 20}, {90, 60});
    box()->setPlainText(QStringLiteral("A"));
    commit();
    EXPECT_TRUE(bandHas(55, 59, 80, 89, 0xFFFF00)) << "the whole box is filled";

    form->ImgBar_TextBgTransparent->setDown(true);
    form->ImgBar_TextBgTransparentClick();
    frame({100, 80}, {180, 120});
    box()->setPlainText(QStringLiteral("A"));
    commit();
    // Transparent: no yellow anywhere in the second box, yet the letter leaves non-white pixels.
    EXPECT_FALSE(bandHas(80, 120, 100, 180, 0xFFFF00));
    EXPECT_TRUE(bandHasOther(80, 120, 100, 180, 0xFFFFFF)) << "the letter is there";
}

TEST_F(TextBoxTest, RightDragNeverTakesTheBoxOutOfTheStill) {
    frame({10, 10}, {60, 40});
    const QRect still = form->ViewImage_RW->geometry();
    QWidget* vp = box()->viewport();
    // A right press on the box's text area starts dragging the box.
    mouse(vp, QEvent::MouseButtonPress, {20, 15}, Qt::RightButton);
    EXPECT_EQ(form->Editor().TextBoxDragMode, 1);
    // 500 pixels past the still: the box stops with its bottom-right on the still's bottom-right.
    mouse(vp, QEvent::MouseMove, {20 + 500, 15 + 500}, Qt::RightButton);
    EXPECT_EQ(box()->geometry().bottomRight(), still.bottomRight());
    mouse(vp, QEvent::MouseMove, {20 - 900, 15 - 900}, Qt::RightButton);
    EXPECT_EQ(box()->pos(), still.topLeft());
    mouse(vp, QEvent::MouseButtonRelease, {0, 0}, Qt::RightButton);
    EXPECT_EQ(form->Editor().TextBoxDragMode, 0);
    // Drag spot 0 follows the box's top-left corner.
    EXPECT_EQ(form->DragSpots[0]->pos(), box()->pos());
}

}  // namespace
