// The still editor and the image-process mode on a real main window: entering and
// leaving, the undo ring behind the tool-bar buttons, the mouse tools driven by
// synthetic mouse events on the still, the clipboard commands and the filters'
// keep and discard.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <functional>

#include "common/LanguageText.h"
#include "stills/ImageViewForm.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/core/FilterImage.h"
#include "stills/core/PictureLoader.h"
#include "tests/lists/ListsTestSupport.h"

namespace {

using lists_test::ListsTest;
namespace ui = ravo::stills::ui;

// The fixture loads a patterned still and drives the editor through the main window's own handlers
// and synthetic mouse events. The global undo count and the scripted message boxes are then read
// back.
class EditorTest : public ListsTest {
protected:
    // A still of w x h in a pattern, loaded the way opening a file loads it.
    void loadStill(int w = 64, int h = 48, int seed = 3) {
        // Setting the pixmap and then resetting the picture list is the same order a file open
        // uses; original keeps an RGB32 copy for exact comparisons.
        form->ViewImage_RW->setPixmap(
            QPixmap::fromImage(ui::toQImage(lists_test::pattern(w, h, seed))));
        form->Editor().Initial_And_Reset_ImageList();
        original = form->StillPicture().convertToFormat(QImage::Format_RGB32);
    }
    // Every comparison converts to RGB32 first, so a difference in pixel format never makes two
    // equal pictures compare unequal.
    QImage still() const { return form->StillPicture().convertToFormat(QImage::Format_RGB32); }
    // The alpha byte is masked off, so results compare with plain 0xRRGGBB values such as kRed.
    QRgb at(int x, int y) const { return still().pixel(x, y) & 0xFFFFFF; }

    void enterEditor() {
        form->EditorImage_BtnClick();
        ASSERT_TRUE(Globals.ImageEditMode);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // On a release no button is held any more. On a press or a move the given button counts as
        // held.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // As in Qt's own events, a move reports no button of its own and carries the held button
        // only in buttons().
        QMouseEvent e(type, QPointF(p), form->ViewImage_RW->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys);
        // Events go straight to the still's widget, the one the mouse tools listen on.
        QApplication::sendEvent(form->ViewImage_RW, &e);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, button, keys);
        // The midpoint move gives the tool at least one intermediate position before the end
        // point, as a real drag would.
        mouse(QEvent::MouseMove, (from + to) / 2, button, keys);
        mouse(QEvent::MouseMove, to, button, keys);
        mouse(QEvent::MouseButtonRelease, to, button, keys);
    }
    // Tool numbers as the tests use them: 3 is line, 4 square, 5 rectangle, 6 circle, 8 polygon.
    void chooseTool(int tool) { form->EDS_Click(tool); }
    void idle() { form->UpdateActions(); }
    // Only the save question is counted, so other questions asked along the way do not change the
    // result.
    int saveQuestions() const {
        int n = 0;
        for (const auto& q : script().asked())
            if (q.text == ui::messageText("WhetherSaveImage_MsgBox")) ++n;
        return n;
    }

    QImage original;
};

// This is the colour the drawing tools are expected to leave on the still.
const QRgb kRed = 0xFF0000;

TEST_F(EditorTest, EnteringAndLeavingWithoutEditsAsksNothing) {
    loadStill();
    const QString hint = form->EditorImage_Btn->toolTip();
    enterEditor();
    EXPECT_FALSE(form->ToolBar_ImageEdit1->isHidden());
    EXPECT_FALSE(form->ToolBar_ImageEdit2->isHidden());
    // Entering the editor starts the count at 1. Each recorded edit adds one, so 1 means no edits.
    EXPECT_EQ(Globals.UndoStepCount, 1);
    form->EditorImage_BtnClick();
    EXPECT_FALSE(Globals.ImageEditMode);
    EXPECT_TRUE(form->ToolBar_ImageEdit1->isHidden());
    EXPECT_TRUE(script().asked().empty());
    EXPECT_FALSE(form->StillImageModified());
    // The button's hint names the editor again.
    EXPECT_EQ(form->EditorImage_Btn->toolTip(), hint);
    EXPECT_EQ(hint, ravo::lang::hintText("EditorImage_Btn"));
    // So does the filter button's after the filters were left.
    const QString processHint = form->ImageProcess_Btn->toolTip();
    form->ImageProcess_BtnClick();
    // While the filters are shown, the filter button's hint changes; leaving them must restore the
    // original hint.
    EXPECT_NE(form->ImageProcess_Btn->toolTip(), processHint);
    form->ImageProcess_BtnClick();
    EXPECT_EQ(form->ImageProcess_Btn->toolTip(), processHint);
    EXPECT_EQ(processHint, ravo::lang::hintText("ImageProcess_Btn"));
}

TEST_F(EditorTest, AnUnsavedCaptureStaysModifiedAcrossTheEditor) {
    loadStill();
    // A count of 2 means there is one step beyond the start, which is how the editor sees an
    // unsaved still.
    setGlobal(Globals.UndoStepCount, 2);  // what an unsaved capture leaves
    enterEditor();
    EXPECT_TRUE(form->StillImageModified()) << "entering the editor keeps the unsaved state";
    idle();
    // The ring holds only the entry picture, so undo has nothing to return to even though the
    // still counts as modified.
    EXPECT_FALSE(form->ImgBar_Undo->isEnabled()) << "nothing earlier to go back to";
    script().push(MsgBoxDontSave);  // leaving: do not save now
    form->EditorImage_BtnClick();
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_TRUE(form->StillImageModified()) << "leaving the editor keeps the unsaved state";
    // And the next open of a file still offers to save it.
    script().push(MsgBoxDontSave);
    // This answers the file prompt that follows the save question, so the open stops there.
    script().pushText(QString());
    form->OpenFileClick();
    EXPECT_EQ(saveQuestions(), 2);
}

TEST_F(EditorTest, EditsLeftUnsavedStayModifiedAfterLeaving) {
    loadStill();
    enterEditor();
    chooseTool(3);  // line
    drag({5, 5}, {40, 30});
    // One line drag adds exactly one step, giving 1+1=2.
    EXPECT_EQ(Globals.UndoStepCount, 2);
    script().push(MsgBoxDontSave);
    form->ImgBar_ExitToolBarClick();
    EXPECT_FALSE(Globals.ImageEditMode);
    EXPECT_TRUE(form->StillImageModified());
    EXPECT_NE(still(), original) << "the line stays on the still";
}

TEST_F(EditorTest, UndoButtonsFollowTheRingThroughFourEdits) {
    loadStill();
    enterEditor();
    chooseTool(3);
    // states[0] is the picture on entry; states[i] is the picture after the i-th line. This
    // matches the count of 4 (1+3).
    std::vector<QImage> states{still()};
    for (int i = 0; i < 3; ++i) {
        drag({2, 5 + 10 * i}, {60, 5 + 10 * i});
        states.push_back(still());
    }
    EXPECT_EQ(Globals.UndoStepCount, 4);
    // Undo walks back from states[2] to states[0], with the button enabled before each step.
    for (int i = 2; i >= 0; --i) {
        idle();
        ASSERT_TRUE(form->ImgBar_Undo->isEnabled()) << i;
        form->ImgBar_UndoClick();
        EXPECT_EQ(still(), states[i]) << i;
    }
    idle();
    EXPECT_FALSE(form->ImgBar_Undo->isEnabled());
    EXPECT_TRUE(form->ImgBar_Redo->isEnabled());
    // Undoing back to the entry picture counts as unmodified again.
    EXPECT_FALSE(form->StillImageModified());
    form->ImgBar_RedoClick();
    EXPECT_EQ(still(), states[1]);
    // A new edit drops what could have been redone.
    drag({2, 40}, {60, 44});
    idle();
    EXPECT_FALSE(form->ImgBar_Redo->isEnabled());
}

TEST_F(EditorTest, ShiftLineSnapsAndCountsAsOneEdit) {
    loadStill();
    enterEditor();
    chooseTool(3);
    // The drag ends 4 pixels lower than it started. With Shift held, the line stays on y=20, so
    // (30,20) turns red and the end point (50,24) does not.
    drag({10, 20}, {50, 24}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Globals.UndoStepCount, 2);
    EXPECT_EQ(at(30, 20), kRed) << "snapped to the horizontal through the press";
    EXPECT_NE(at(50, 24), kRed);
    form->ImgBar_UndoClick();
    EXPECT_EQ(still(), original);
}

TEST_F(EditorTest, AClickWithoutMovingRecordsNothing) {
    loadStill();
    enterEditor();
    // Line, rectangle and two other tools each run press then release at the same spot; none of
    // them may add a step.
    for (int tool : {1, 3, 5, 7}) {
        chooseTool(tool);
        mouse(QEvent::MouseButtonPress, {20, 20});
        mouse(QEvent::MouseButtonRelease, {20, 20});
        EXPECT_EQ(Globals.UndoStepCount, 1) << tool;
        // Phase 5 is the value left after a release, the same value a closed polygon leaves.
        EXPECT_EQ(form->Editor().EditMousePhase, 5) << tool;
    }
}

TEST_F(EditorTest, ShapesLandOnThePictureWithTheirConstraints) {
    struct Case {
        int tool;
        QPoint from, to;
        QPoint onShape, offShape;
    };
    // Clear brush: only the outline is drawn.
    const Case cases[] = {
        {4, {10, 10}, {40, 20}, {10, 40}, {25, 20}},  // square: (10,10)-(40,40)
        {5, {10, 10}, {40, 20}, {25, 20}, {10, 40}},  // rectangle as dragged
        {6, {10, 20}, {30, 20}, {20, 10}, {20, 20}},  // circle on the drag as diameter
    };
    for (const Case& c : cases) {
        loadStill();
        enterEditor();
        chooseTool(c.tool);
        drag(c.from, c.to);
        EXPECT_EQ(at(c.onShape.x(), c.onShape.y()), kRed) << c.tool;
        EXPECT_NE(at(c.offShape.x(), c.offShape.y()), kRed) << c.tool;
        // The kept rectangle is the drag itself, not the square or circle drawn from it.
        EXPECT_EQ(form->Editor().EditSelectRect,
                  (std::array<std::int32_t, 4>{c.from.x(), c.from.y(), c.to.x(), c.to.y()}))
            << "the real drag is kept";
        // Leaving the editor ends each case, and the script is reset so the next case starts with
        // no queued answers.
        form->EditorImage_BtnClick();
        script().reset();
        script().enable(true);
    }
}

TEST_F(EditorTest, PolygonRecordsOneStepPerVertexAndClosesOnRightButton) {
    loadStill();
    enterEditor();
    chooseTool(8);
    const QPoint a{5, 5}, b{50, 5}, c{50, 40}, d{5, 40};
    // Each left press, move and release adds one side, from the last vertex to the release point:
    // A-B, then B-C.
    mouse(QEvent::MouseButtonPress, a);
    mouse(QEvent::MouseMove, b);
    mouse(QEvent::MouseButtonRelease, b);
    mouse(QEvent::MouseButtonPress, b);
    mouse(QEvent::MouseMove, c);
    mouse(QEvent::MouseButtonRelease, c);
    // While the polygon is open, the drawing flag is 1 and the phase is 2.
    EXPECT_EQ(form->Editor().PolygonDrawing, 1);
    EXPECT_EQ(form->Editor().EditMousePhase, 2);
    // A right-button drag adds the last side, C-D, and closes the shape back to A.
    mouse(QEvent::MouseButtonPress, c, Qt::RightButton);
    mouse(QEvent::MouseMove, d, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, d, Qt::RightButton);
    EXPECT_EQ(form->Editor().PolygonDrawing, 0);
    EXPECT_EQ(form->Editor().EditMousePhase, 5);
    EXPECT_EQ(Globals.UndoStepCount, 4) << "one step each for B, C and D";
    // There is one sample point on each of the four sides, A-B, B-C, C-D and D-A.
    for (QPoint p : {QPoint(30, 5), QPoint(50, 20), QPoint(30, 40), QPoint(5, 20)})
        EXPECT_EQ(at(p.x(), p.y()), kRed) << p.x() << "," << p.y();
}

TEST_F(EditorTest, SelectionCopyCutAndPaste) {
    QGuiApplication::clipboard()->clear();
    loadStill();
    enterEditor();
    form->ImgBar_SelectRang->setDown(true);
    form->ImgBar_SelectRangClick();
    // Selecting from (4,6) to (20,16) covers 16x10 pixels.
    drag({4, 6}, {20, 16});
    EXPECT_TRUE(form->ImgBar_Copy->isEnabled());
    EXPECT_EQ(Globals.UndoStepCount, 1) << "selecting is no edit";
    EXPECT_NE(still(), original) << "the outline stays until a command uses the selection";
    // The outline is drawn on the still, while the editor keeps the untouched picture behind it.
    EXPECT_EQ(form->Editor().EditBackBitmap, original);

    form->ImgBar_CopyClick();
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.size(), QSize(16, 10));
    EXPECT_EQ(copied, original.copy(4, 6, 16, 10));

    // The copy used up the selection, so it is dragged again before cutting.
    drag({4, 6}, {20, 16});
    form->ImgBar_CutClick();
    EXPECT_EQ(Globals.UndoStepCount, 2);
    // (10,10) lies inside the cut area, which becomes white; (30,30) lies outside and keeps its
    // pixel.
    EXPECT_EQ(at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(30, 30), original.pixel(30, 30) & 0xFFFFFF);

    // Paste at the top-left, drag it to (30, 20) and drop it.
    form->ImgBar_PasteClick();
    EXPECT_EQ(form->Editor().EditToolMode, 2);
    idle();
    EXPECT_FALSE(form->ImgBar_Undo->isEnabled()) << "no undo while a paste is placed";
    // The paste sits at the top-left. Pressing at (2,2) and releasing at (32,22) moves it by
    // (30,20), so its corner lands at (30,20).
    mouse(QEvent::MouseButtonPress, {2, 2});
    mouse(QEvent::MouseMove, {32, 22});
    mouse(QEvent::MouseButtonRelease, {32, 22});
    // Dropping the paste is one step (count 3) and returns to the normal tool mode 0.
    EXPECT_EQ(Globals.UndoStepCount, 3);
    EXPECT_EQ(form->Editor().EditToolMode, 0);
    EXPECT_EQ(still().copy(30, 20, 16, 10), original.copy(4, 6, 16, 10));

    // Copy without the select-range tool does nothing.
    QGuiApplication::clipboard()->clear();
    // With the select-range button up, there is no selection to copy, so the clipboard stays
    // empty.
    form->ImgBar_SelectRang->setDown(false);
    form->ImgBar_SelectRangClick();
    form->ImgBar_CopyClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// The paste commands follow the clipboard's content at every idle update, whoever
// changed it: this window's copy, a clear, or a picture put there by another part.
TEST_F(EditorTest, PasteCommandsFollowTheClipboard) {
    QGuiApplication::clipboard()->clear();
    loadStill();
    enterEditor();
    idle();
    EXPECT_FALSE(form->VI_Paste->isEnabled());
    EXPECT_FALSE(form->ImgBar_Paste->isEnabled());
    // Two rounds show that the commands turn back on again after a text clipboard has turned them
    // off.
    for (int round = 0; round < 2; ++round) {
        QGuiApplication::clipboard()->setImage(original.copy(0, 0, 8, 8));
        idle();
        EXPECT_TRUE(form->VI_Paste->isEnabled()) << "round " << round;
        EXPECT_TRUE(form->ImgBar_Paste->isEnabled()) << "round " << round;
        QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
        idle();
        EXPECT_FALSE(form->VI_Paste->isEnabled()) << "round " << round;
        EXPECT_FALSE(form->ImgBar_Paste->isEnabled()) << "round " << round;
    }
    QGuiApplication::clipboard()->setImage(original.copy(0, 0, 8, 8));
    idle();
    QGuiApplication::clipboard()->clear();
    idle();
    EXPECT_FALSE(form->VI_Paste->isEnabled());
}

TEST_F(EditorTest, SelectingPastTheVisibleEdgeScrollsByHalfTheOvershoot) {
    // The 800x600 still is fitted to 400x300 (see the zoom test below). At its own size and
    // centered, it sits at (-200,-150), so the visible right edge is picture x 200+400=600.
    loadStill(800, 600);
    enterEditor();
    form->ImgBar_OriginalFitClick();
    ASSERT_EQ(form->ViewImage_RW->pos(), QPoint(-200, -150));
    form->ImgBar_SelectRang->setDown(true);
    form->ImgBar_SelectRangClick();
    mouse(QEvent::MouseButtonPress, {300, 200});
    // The move overshoots by 50, and half of that, 25, moves the picture from -200 to -225.
    mouse(QEvent::MouseMove, {650, 300});  // 50 past the visible right edge (600)
    EXPECT_EQ(form->ViewImage_RW->pos(), QPoint(-225, -150));
    mouse(QEvent::MouseMove, {3000, 300});
    // The picture can move at most 800-400=400 left.
    EXPECT_EQ(form->ViewImage_RW->pos(), QPoint(-400, -150)) << "never past the still's edge";
    mouse(QEvent::MouseButtonRelease, {3000, 300});
    // The release point at x 3000 is clamped to the picture width of 800.
    EXPECT_EQ(form->Editor().EditSelectRect[2], 800) << "the end stays inside the picture";
}

TEST_F(EditorTest, RotationRestartsTheRingButKeepsTheCount) {
    loadStill(64, 48);
    enterEditor();
    chooseTool(3);
    drag({2, 2}, {60, 2});
    // After the line, the top-right pixel (63,0) is read; a left rotation of 64x48 makes it the
    // top-left of a 48x64 still.
    const QRgb topRight = at(63, 0);
    form->ImgBar_RotateLeftClick();
    EXPECT_EQ(still().size(), QSize(48, 64));
    EXPECT_EQ(at(0, 0), topRight);
    // The rotation is counted as one more step (1+line+rotation=3), but undo cannot cross it.
    EXPECT_EQ(Globals.UndoStepCount, 3);
    idle();
    EXPECT_FALSE(form->ImgBar_Undo->isEnabled()) << "older steps have the other orientation";
}

TEST_F(EditorTest, FittingAndZoomingALargeStill) {
    loadStill(800, 600);
    // The 800x600 still is fitted to 400x300 at the origin.
    EXPECT_EQ(form->ViewImage_RW->geometry(), QRect(0, 0, 400, 300));
    enterEditor();
    form->ImgBar_ZoomInClick();
    EXPECT_EQ(form->ViewImage_RW->size(), QSize(444, 333));
    // The zoomed size 444x333 is centered: (400-444)/2=-22, and (300-333)/2=-16 because integer
    // division truncates.
    EXPECT_EQ(form->ViewImage_RW->pos(), QPoint((400 - 444) / 2, (300 - 333) / 2));
    // Twenty more zoom steps must keep the zoom factor positive and the width no larger than the
    // picture's own.
    for (int i = 0; i < 20; ++i) form->ImgBar_ZoomInClick();
    EXPECT_GT(form->Editor().ViewImageZoom, 0.0) << "the zoom never reaches 0";
    EXPECT_LE(form->ViewImage_RW->width(), 800);
    form->ImgBar_OriginalFitClick();
    EXPECT_EQ(form->ViewImage_RW->geometry(), QRect(-200, -150, 800, 600));
    idle();
    EXPECT_FALSE(form->ImgBar_OriginalFit->isEnabled());
    EXPECT_TRUE(form->ImgBar_Move->isEnabled());
    // Panning with the move tool stays within the still's edges.
    form->ImgBar_Move->setDown(true);
    form->ImgBar_MoveClick();
    // Dragging by (+600,+600) would move the picture past its top-left edge; it stops at (0,0).
    drag({300, 300}, {900, 900});
    EXPECT_EQ(form->ViewImage_RW->pos(), QPoint(0, 0));
    form->ImgBar_ZoomFitClick();
    EXPECT_EQ(form->ViewImage_RW->geometry(), QRect(0, 0, 400, 300));
}

TEST_F(EditorTest, NewBlankPictureAsksForAModifiedStill) {
    loadStill();
    enterEditor();
    chooseTool(3);
    drag({2, 2}, {40, 40});
    script().push(MsgBoxDontSave);
    form->ImgBar_NewFileClick();
    EXPECT_EQ(saveQuestions(), 1);
    // The new picture is a white 640x480 with a fresh count of 1 and no hint on the still.
    EXPECT_EQ(form->StillPicture().size(), QSize(640, 480));
    EXPECT_EQ(at(320, 240), 0xFFFFFFu);
    EXPECT_EQ(Globals.UndoStepCount, 1);
    EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty());

    // The user chooses to save the drawing, then cancels the save dialog: the drawing stays.
    form->ImgBar_ExitToolBarClick();
    loadStill();
    enterEditor();
    chooseTool(3);
    drag({2, 2}, {40, 40});
    ASSERT_EQ(Globals.UndoStepCount, 2);
    const QImage drawn = form->StillPicture();
    // Answer 1 on the save question goes on to the save dialog. The empty name pushed next ends
    // that dialog, so the drawing and its count stay.
    script().push(1);
    script().pushText(QString());
    form->ImgBar_NewFileClick();
    EXPECT_EQ(form->StillPicture(), drawn);
    EXPECT_EQ(Globals.UndoStepCount, 2);
}

TEST_F(EditorTest, AfterASaveOrAnOpenUndoCannotGoBackBeyondIt) {
    // Both a save and an open must cut the ring, so both run through the same checks.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "save");
        script().reset();
        loadStill();
        enterEditor();
        chooseTool(3);
        drag({2, 5}, {60, 5});
        drag({2, 15}, {60, 15});
        ASSERT_EQ(Globals.UndoStepCount, 3);
        if (open) {
            const QString other = home.path() + "/other.bmp";
            ASSERT_TRUE(ravo::writeBmpFile(other.toStdString(), lists_test::pattern(50, 40, 9)));
            ASSERT_TRUE(form->Stills().OpenBmpFileCom(other));
        } else {
            // The file is given without an extension, and the check then expects ".bmp" to have
            // been added for filter 1.
            script().pushFile(home.path() + "/saved", 1);
            form->ImgBar_SaveClick();
            ASSERT_TRUE(QFileInfo::exists(home.path() + "/saved.bmp"));
        }
        const QImage now = still();
        // After either one, the ring restarts at 1 from the current picture, and the still is
        // unmodified.
        EXPECT_EQ(Globals.UndoStepCount, 1);
        EXPECT_FALSE(form->StillImageModified());
        idle();
        EXPECT_FALSE(form->ImgBar_Undo->isEnabled());
        EXPECT_FALSE(form->ImgBar_Redo->isEnabled());
        form->ImgBar_UndoClick();
        EXPECT_EQ(still(), now) << "nothing of the earlier picture comes back";
        // An edit made now undoes to exactly this picture, and no further.
        form->ImgBar_RedoClick();
        drag({2, 25}, {40, 25});
        form->ImgBar_UndoClick();
        EXPECT_EQ(still(), now);
        idle();
        EXPECT_FALSE(form->ImgBar_Undo->isEnabled());
        // One answer is queued in case leaving asks the save question.
        script().push(MsgBoxDontSave);
        form->EditorImage_BtnClick();
    }
}

TEST_F(EditorTest, TheToolsMarksNeverReachASavedFileOrTheViewer) {
    struct Case {
        const char* name;
        std::function<void()> mark;  // leaves a mark of the tool on the still
        std::function<void()> save;
    };
    // The outline and the text frame each leave marks on the still itself while the clean picture
    // is kept behind them.
    auto outline = [&] {
        form->ImgBar_SelectRang->setDown(true);
        form->ImgBar_SelectRangClick();
        drag({4, 6}, {40, 30});
    };
    auto textFrame = [&] {  // the frame of a text box still being drawn
        form->ImgBar_Text->setDown(true);
        form->ImgBar_TextClick();
        mouse(QEvent::MouseButtonPress, {5, 5});
        mouse(QEvent::MouseMove, {50, 40});
    };
    const Case cases[] = {
        {"selection outline, File > Save File", outline, [&] { form->SaveFileClick(); }},
        {"selection outline, main save button", outline, [&] { form->SaveImage_BtnClick(); }},
        {"text-box frame, File > Save File", textFrame, [&] { form->SaveFileClick(); }},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().reset();
        loadStill();
        enterEditor();
        c.mark();
        ASSERT_NE(still(), original) << "the mark is on the still";

        // The image viewer shows the picture without the mark.
        {
            // The viewer is local to this block. The global and the open flag are reset before it
            // goes out of scope, so nothing is left pointing at it.
            TImageViewForm viewer(form->Stills(), form.get());
            ImageViewForm = &viewer;
            form->ImageViewer_ToolClick();
            EXPECT_EQ(viewer.ImageViewMap->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                      original);
            ImageViewForm = nullptr;
            form->ImageViewerOpen = false;
        }

        const QString path = home.path() + QString("/saved%1").arg(++i);
        // Filter 1 saves a bitmap, so the saved pixels can be compared exactly with the original.
        script().pushFile(path, 1);  // Bitmaps: the saved pixels compare exactly
        c.save();
        ravo::Image24 saved;
        ASSERT_TRUE(ravo::stills::loadPicture((path + ".bmp").toStdString(),
                                              ravo::stills::PictureFormat::Bmp, saved));
        EXPECT_EQ(saved, ui::toImage24(original));
        // After the save, the editor still holds the picture without marks as the one the tools
        // draw on.
        EXPECT_EQ(form->Editor().EditBackBitmap, original)
            << "the tools go on from the clean picture";
        // This release ends the text-box drag that the text-frame case left open, before the
        // editor is left.
        mouse(QEvent::MouseButtonRelease, {50, 40});
        form->EditorImage_BtnClick();
    }
}

TEST_F(EditorTest, PopUpPasteAndCutArePicturesTheToolsDrawOn) {
    QGuiApplication::clipboard()->clear();
    loadStill(64, 48);
    enterEditor();
    form->ImgBar_SelectRang->setDown(true);
    form->ImgBar_SelectRangClick();
    drag({4, 6}, {36, 30});
    form->ImgBar_CopyClick();
    // The selection from (4,6) to (36,30) is 32x24 pixels.
    const QImage part = original.copy(4, 6, 32, 24);

    // Paste from the still's pop-up (the select-range tool still down): the still is
    // the pasted picture, and a line drawn on it keeps it.
    form->VI_PasteClick();
    ASSERT_EQ(still(), part);
    EXPECT_TRUE(form->StillImageModified());
    chooseTool(3);
    drag({2, 12}, {30, 12});
    ASSERT_EQ(still().size(), QSize(32, 24));
    EXPECT_EQ(at(16, 12), kRed);
    // The line at y=12 must not touch rows 0 to 9 of the pasted picture.
    EXPECT_EQ(still().copy(0, 0, 32, 10), part.copy(0, 0, 32, 10));

    // Cut from the pop-up: the white still is what the next line is drawn on.
    const QImage lined = still();
    // The pop-up cut copies the whole still to the clipboard and leaves a white still of the same
    // size.
    form->VI_CutClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), lined);
    drag({2, 20}, {30, 20});
    EXPECT_EQ(at(16, 20), kRed);
    EXPECT_EQ(at(16, 12), 0xFFFFFFu);
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    // Both are edit steps: undo walks back through the white still to the lined paste.
    form->ImgBar_UndoClick();
    EXPECT_EQ(at(16, 20), 0xFFFFFFu);
    form->ImgBar_UndoClick();
    EXPECT_EQ(still(), lined);
}

TEST_F(EditorTest, ZoomingInEndsAtThePicturesOwnSizeWithTheDrawingToolsOn) {
    // 4000 x 3000 reaches the smallest zoom step exactly at its own size; 4400 x 330 is
    // more than ten times its fitted width.
    for (const QSize size : {QSize(4000, 3000), QSize(4400, 330)}) {
        SCOPED_TRACE(size.width());
        loadStill(size.width(), size.height());
        enterEditor();
        QSize last;
        // Zoom in until the size stops changing, with a limit of 40 steps in case it never
        // settles.
        for (int i = 0; i < 40 && form->ViewImage_RW->size() != last; ++i) {
            last = form->ViewImage_RW->size();
            form->ImgBar_ZoomInClick();
        }
        EXPECT_EQ(form->ViewImage_RW->size(), size);
        idle();
        // At the picture's own size, the drawing tools are enabled and zoom-in is disabled.
        EXPECT_TRUE(form->ImgBar_DrawStyle->isEnabled());
        EXPECT_TRUE(form->ImgBar_SelectRang->isEnabled());
        EXPECT_TRUE(form->ImgBar_Text->isEnabled());
        EXPECT_FALSE(form->ImgBar_ZoomIn->isEnabled());
        // And back out again.
        form->ImgBar_ZoomOutClick();
        // One step back out gives a size between the fitted width of 400 and the picture's own
        // width.
        EXPECT_LT(form->ViewImage_RW->width(), size.width());
        EXPECT_GT(form->ViewImage_RW->width(), 400);
        form->EditorImage_BtnClick();
    }
}

// ---- Image-process mode ------------------------------------------------------------

class FilterModeTest : public EditorTest {
protected:
    void enterProcess() {
        form->ImageProcess_BtnClick();
        ASSERT_TRUE(Globals.ImageProcessMode);
        ASSERT_FALSE(form->ToolBar_ImageProcess->isHidden());
    }
    // The button's down state is flipped and clicked is emitted, as a user's click on a toggle
    // button does; pressing again releases it.
    void press(TTntToolButton* b) {
        b->setDown(!b->Down());
        emit b->clicked();
    }
};

TEST_F(FilterModeTest, SecondFilterStartsFromTheSourceNotTheFirstResult) {
    loadStill();
    enterProcess();
    press(form->ImaPro_Complement_Btn);
    EXPECT_TRUE(form->Stills().Still.ImageProcessPending());
    // The complement filter starts its level bar at 0 and enables it.
    EXPECT_EQ(form->ImaPro_ScrollBar->value(), 0);
    EXPECT_TRUE(form->ImaPro_ScrollBar->isEnabled());
    // The expected pixel is the bitwise complement of the source pixel, masked to RGB.
    EXPECT_EQ(at(5, 5), (~original.pixel(5, 5)) & 0xFFFFFF);
    press(form->ImaPro_GrayLevel_Btn);
    // Choosing a second filter releases the first one, and the gray-level filter disables the
    // level bar.
    EXPECT_FALSE(form->ImaPro_Complement_Btn->Down());
    EXPECT_FALSE(form->ImaPro_ScrollBar->isEnabled());
    const ravo::Image24 expected =
        ravo::stills::applyImageFilter(ravo::stills::GrayLevelFilter, 0, ui::toImage24(original));
    EXPECT_EQ(ui::toImage24(form->StillPicture()), expected);
    // Moving the level bar reruns the chosen filter from the source.
    press(form->ImaPro_Binary_Btn);
    // The binary filter starts its level bar at 127. Setting it to 0 reruns the filter on the
    // source with level 0.
    EXPECT_EQ(form->ImaPro_ScrollBar->value(), 127);
    form->ImaPro_ScrollBar->setValue(0);
    EXPECT_EQ(
        ui::toImage24(form->StillPicture()),
        ravo::stills::applyImageFilter(ravo::stills::BinaryFilter, 0, ui::toImage24(original)));
    // Releasing the button shows the source again.
    press(form->ImaPro_Binary_Btn);
    // Releasing the only pressed filter ends the pending result and shows the source.
    EXPECT_FALSE(form->Stills().Still.ImageProcessPending());
    EXPECT_EQ(still(), original);
}

// The question names its answers by what they do: Keep, Discard. Discard restores the
// picture exactly; Esc (or the box's close box) throws nothing away: the result stays.
TEST_F(FilterModeTest, LeavingWithDiscardRestoresThePictureExactlyAndEscKeepsTheResult) {
    // 2 stands for the Esc answer, as the trace label says; both answers end the mode.
    for (const int answer : {MsgBoxDiscard, 2}) {
        SCOPED_TRACE(answer == 2 ? "Esc" : "Discard");
        loadStill();
        enterProcess();
        press(form->ImaPro_EdgeDetection_Btn);
        const QImage result = still();
        ASSERT_NE(result, original);
        EXPECT_TRUE(form->StillImageModified());
        script().reset();
        script().push(answer);
        form->ImageProcess_BtnClick();
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_EQ(script().asked()[0].text, ravo::lang::messageText("WhetherModifyImage"));
        EXPECT_EQ(script().asked()[0].buttons, MsgBoxKeepDiscard);
        // The box is laid out again from the recorded question to check the labels the user would
        // see.
        TMessageBoxDlg box;  // the box as it is laid out for this question
        box.Prepare(script().asked()[0].text, script().asked()[0].caption,
                    script().asked()[0].buttons, script().asked()[0].icon);
        EXPECT_EQ(box.OKBtn->text(), "Keep");
        EXPECT_EQ(box.CancelBtn->text(), "Discard");
        EXPECT_FALSE(Globals.ImageProcessMode);
        EXPECT_TRUE(form->ToolBar_ImageProcess->isHidden());
        EXPECT_FALSE(form->ImaPro_EdgeDetection_Btn->Down());
        // Esc keeps the filter result as a modified still; Discard restores the original exactly
        // and leaves it unmodified.
        EXPECT_EQ(still(), answer == 2 ? result : original);
        EXPECT_EQ(form->StillImageModified(), answer == 2);
    }
}

TEST_F(FilterModeTest, KeepingMakesTheResultTheModifiedStillAndTheNewSource) {
    loadStill();
    enterProcess();
    press(form->ImaPro_GrayLevel_Btn);
    const QImage gray = still();
    // This is the answer that keeps the result, as the checks below show.
    script().push(1);
    form->ImaPro_Exit_BtnClick();
    EXPECT_EQ(still(), gray);
    EXPECT_TRUE(form->Stills().Still.unsaved());
    EXPECT_TRUE(form->StillImageModified());
    // The next filter starts from the kept result.
    enterProcess();
    press(form->ImaPro_Complement_Btn);
    // The complement is taken of the gray result, which shows that the kept result became the new
    // source.
    EXPECT_EQ(at(3, 3), (~gray.pixel(3, 3)) & 0xFFFFFF);
    // Entering the editor keeps or discards first, and keeps the unsaved state.
    script().push(MsgBoxDiscard);
    enterEditor();
    EXPECT_EQ(still(), gray);
    EXPECT_TRUE(form->StillImageModified());
}

TEST_F(FilterModeTest, EnteringTheModeLeavesTheEditor) {
    loadStill();
    enterEditor();
    chooseTool(3);
    drag({2, 2}, {40, 40});
    enterProcess();
    EXPECT_FALSE(Globals.ImageEditMode);
    EXPECT_TRUE(form->ToolBar_ImageEdit1->isHidden());
    // The count stays at 2 from the line drawn in the editor.
    EXPECT_EQ(Globals.UndoStepCount, 2) << "the edit count survives while the filter bar is shown";
    press(form->ImaPro_GrayLevel_Btn);
    // Pressing gray level twice shows its result and then releases it, leaving the source. The
    // line from (2,2) to (40,40) passes through (20,20).
    press(form->ImaPro_GrayLevel_Btn);
    EXPECT_EQ(form->StillPicture().pixel(20, 20) & 0xFFFFFF, kRed) << "the source has the edit";
}

}  // namespace
