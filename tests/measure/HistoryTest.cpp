// The figure history of overlap mode: undo, redo, the empty base state,
// replays and rescaling after a view-size change.
#include "EngineFixture.h"

namespace measure_test {
namespace {

// A view of 640 by 480 scaled to 640 by 480 units gives one unit per pixel. line() clicks the
// first point, then moves and clicks the second, which finishes a two-point figure; layerHasPen
// looks for the 0xFF0000 pen on the drawing layer.
class HistoryTest : public EngineTest {
protected:
    HistoryTest() { setScale(640.0f, 480.0f); }  // one unit per pixel
    void line(int x1, int y1, int x2, int y2) {
        click(x1, y1);
        moveClick(x2, y2);
    }
    bool layerHasPen(int x, int y) const {
        return engine.drawingLayer().pixel(x, y) == static_cast<ravo::Colour>(0xFF0000);
    }
};

TEST_F(HistoryTest, UndoTwiceThenANewFigureDropsTheUndoneOnes) {
    // In overlap mode each finished figure adds a history entry and a table row. Undo repaints the
    // layer from the entries up to undoCurrent and trims the table to match.
    engine.ApplyDrawStyle(1);
    engine.SetOverlapMode(true);
    line(100, 100, 300, 100);
    line(100, 200, 300, 200);
    line(100, 300, 300, 300);
    EXPECT_EQ(host.table.size(), 3u);
    EXPECT_TRUE(layerHasPen(200, 100) && layerHasPen(200, 200) && layerHasPen(200, 300));
    ASSERT_EQ(engine.history().size(), 4u);  // the empty base state and three lines

    engine.UndoList();
    engine.UndoList();
    EXPECT_EQ(engine.undoCurrent(), 1);
    EXPECT_TRUE(layerHasPen(200, 100));
    EXPECT_FALSE(layerHasPen(200, 200));
    EXPECT_FALSE(layerHasPen(200, 300));
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][0], "[01]");
    EXPECT_TRUE(records.UndoAvailable);
    EXPECT_TRUE(records.RedoAvailable);

    // Redo paints the second line again and adds its row back.
    engine.RedoList();
    EXPECT_TRUE(layerHasPen(200, 200));
    EXPECT_EQ(host.table.size(), 2u);
    engine.UndoList();

    engine.ApplyDrawStyle(5);  // overlap mode: changing the tool keeps the figures
    click(400, 100);
    moveClick(440, 100);
    // The new figure drops both undone entries, leaving the base entry, the first line and the new
    // circle, and nothing to redo.
    EXPECT_EQ(engine.history().size(), 3u);
    EXPECT_FALSE(records.RedoAvailable);
    // With nothing to redo, undoCurrent stays 2 and the current tool stays 5.
    engine.RedoList();
    EXPECT_EQ(engine.undoCurrent(), 2);
    EXPECT_FALSE(layerHasPen(200, 200));
    EXPECT_EQ(engine.drawObject().Tool, 5);  // the replay keeps the chosen tool
}

TEST_F(HistoryTest, BaseStateCannotBeUndoneAndUndoNeedsOverlap) {
    engine.ApplyDrawStyle(1);
    engine.SetOverlapMode(true);
    ASSERT_EQ(engine.history().size(), 1u);
    engine.UndoList();
    // The empty base entry is the floor for undo: undoCurrent stays 0.
    EXPECT_EQ(engine.undoCurrent(), 0);
    EXPECT_FALSE(records.UndoAvailable);

    engine.SetOverlapMode(false);
    // Leaving overlap mode empties the history. Undo then has nothing to replay, and the layer
    // keeps the last figure.
    EXPECT_TRUE(engine.history().empty());
    line(100, 100, 300, 100);
    line(100, 200, 300, 200);
    EXPECT_FALSE(layerHasPen(200, 100));  // each figure replaces the previous one
    EXPECT_TRUE(layerHasPen(200, 200));
    engine.UndoList();
    EXPECT_TRUE(layerHasPen(200, 200));
    EXPECT_TRUE(engine.history().empty());
}

TEST_F(HistoryTest, ReplayKeepsEachFiguresOwnPrecisionAndNumber) {
    engine.ApplyDrawStyle(1);
    engine.SetOverlapMode(true);
    // Each entry keeps the precision in effect when it was drawn: 3 decimals for the first line, 1
    // for the second. The replay uses those and the tag [02], then leaves the setting at 5 for the
    // next figure.
    line(100, 100, 300, 100);
    engine.measureInfo().Precision = 1;
    line(100, 200, 300, 200);
    engine.measureInfo().Precision = 5;
    engine.UndoList();
    engine.RedoList();
    ASSERT_EQ(host.table.size(), 2u);
    EXPECT_EQ(host.table[0][3], "200.000");
    EXPECT_EQ(host.table[1][3], "200.0");
    EXPECT_EQ(host.table[1][0], "[02]");
    EXPECT_EQ(engine.measureInfo().Precision, 5);
    line(100, 300, 300, 300);
    EXPECT_EQ(host.table.back()[3], "200.00000");
}

TEST_F(HistoryTest, FirstFigureAfterADisconnectClearKeepsItsRowAndNumber) {
    engine.ApplyDrawStyle(1);
    engine.SetOverlapMode(true);
    line(100, 100, 300, 100);
    // After the clear, the next figure is numbered 1 again. It gets the only row and the second
    // history entry, and undo does not bring the cleared line back.
    engine.ClearData(0);  // the disconnect routine's clear
    line(100, 200, 300, 200);
    ASSERT_EQ(host.table.size(), 1u);
    EXPECT_EQ(host.table[0][0], "[01]");
    ASSERT_EQ(engine.history().size(), 2u);
    EXPECT_EQ(engine.history()[1].ObjectNumber, 1);
    engine.UndoList();  // back to a blank layer
    EXPECT_FALSE(layerHasPen(200, 200));
}

TEST_F(HistoryTest, ViewSizeChangeRescalesEveryFigureOfTheHistory) {
    engine.setLiveImageSize(1280, 960);  // view narrower than the picture: layer = view
    engine.ApplyDrawStyle(1);
    engine.SetOverlapMode(true);
    line(100, 100, 300, 100);
    line(100, 200, 300, 200);
    engine.UndoList();
    const size_t rows = host.table.size();

    // Doubling the view doubles every stored point, undone entries included: P2 (300,200) becomes
    // (600,400). ChangeWindows repaints without adding rows, and going back to 640 by 480 halves
    // the points again.
    engine.setViewSize(1280, 960);
    engine.ChangeWindows();
    EXPECT_EQ(engine.drawingLayer().width(), 1280);
    EXPECT_EQ(host.table.size(), rows);  // a redraw after resizing adds no rows
    EXPECT_EQ(engine.history()[1].P2, (PointF{600, 200}));
    EXPECT_EQ(engine.history()[2].P2, (PointF{600, 400}));  // the undone figure moved too
    engine.RedoList();
    EXPECT_TRUE(layerHasPen(400, 400));
    EXPECT_TRUE(layerHasPen(400, 200));
    EXPECT_FALSE(layerHasPen(150, 100));

    engine.setViewSize(640, 480);
    engine.ChangeWindows();
    EXPECT_EQ(engine.history()[2].P2, (PointF{300, 200}));
    EXPECT_TRUE(layerHasPen(200, 200));
}

}  // namespace
}  // namespace measure_test
