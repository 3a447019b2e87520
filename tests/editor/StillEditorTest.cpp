// The still editor on a bare view, without the main window: its own widgets, its seams
// answered by a small fake, and the mouse reaching the still as real events through the
// editor's routing. Drawing, the undo ring and its limit, a filter applied and taken back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "stills/EditorMouseRouting.h"
#include "stills/StillEditor.h"
#include "stills/core/FilterImage.h"
#include "stills/core/StillDocument.h"

namespace {

using ravo::vcl::make;

// One object answers all three seam interfaces the editor is built with. It records every glyph
// file name and counts saves and repaints. It keeps the still document by value, and that is the
// document the editor works on. Its questions are answered without a dialog: replacing and saving
// always succeed.
struct FakeSeams : StillEditorStillSeams, StillEditorViewerSeams, StillEditorWindowSeams {
    // Every file name passed to setButtonGlyph, in call order. The tests compare either the whole
    // list or its last entry.
    std::vector<std::string> glyphs;
    // saves counts calls to mayReplaceStill, saveStillPart and saveImageButton. repaints counts
    // calls to repaintWindow.
    int saves = 0, repaints = 0;
    void setButtonGlyph(TTntBitBtn*, const char* file) override { glyphs.emplace_back(file); }
    // The editor reaches this through document(), and the tests read its ImageProcessPending flag
    // directly.
    ravo::stills::StillDocument still;
    ravo::stills::StillDocument& document() override { return still; }
    // The comma operator counts the call and then answers true, so every request to replace the
    // still is granted.
    bool mayReplaceStill() override { return ++saves, true; }
    bool saveStillPart(const QImage&) override { return ++saves, true; }
    void saveImageButton() override { ++saves; }
    void deleteStill() override {}
    void trimProcessMemory() override {}
    // Both answer false: not the Normal size and no viewer open. The filter test relies on this to
    // keep a result without being asked.
    bool normalScreen() override { return false; }
    bool imageViewerOpen() override { return false; }
    void imageViewerUpdateMenu(bool, bool, bool, bool) override {}
    void imageViewerReload() override {}
    void repaintWindow() override { ++repaints; }
    // No owner widget is given for dialogs.
    QWidget* dialogOwner() override { return nullptr; }
};

// The editor's widgets on a plain host widget, and the editor over them.
class BareEditorTest : public ::testing::Test {
protected:
    // resetGlobals comes first, so Globals flags such as ImageEditMode or UndoStepCount left by an
    // earlier test do not leak in. Every widget is made before the editor, because view() copies
    // the member pointers as they stand when it is called. TntPM_ViewerImage, VI_Cut, VI_Copy,
    // VI_Paste and DragSpots are never made here, so they reach the editor as null.
    BareEditorTest() {
        resetGlobals();
        // The host is larger than the 400 x 300 panel, which sits at the origin and holds the
        // still.
        host.resize(800, 600);
        Panel1 = make<TPanel>(&host, "Panel1");
        Panel1->setGeometry(0, 0, 400, 300);
        // The still's view sits inside Panel1. The tests send their mouse events to this widget.
        ViewImage_RW = make<TImage>(Panel1, "ViewImage_RW");
        ToolBar_ImageEdit1 = make<TToolBar>(&host, "ToolBar_ImageEdit1");
        ToolBar_ImageEdit2 = make<TToolBar>(&host, "ToolBar_ImageEdit2");
        ToolBar_ImageProcess = make<TToolBar>(&host, "ToolBar_ImageProcess");
        // All three tool bars start hidden. The process test checks that ImageProcess_BtnClick
        // shows ToolBar_ImageProcess.
        for (TToolBar* bar : {ToolBar_ImageEdit1, ToolBar_ImageEdit2, ToolBar_ImageProcess})
            bar->hide();
        EditorImage_Btn = make<TTntBitBtn>(&host, "EditorImage_Btn");
        ImageProcess_Btn = make<TTntBitBtn>(&host, "ImageProcess_Btn");
        // Every edit button goes on the first tool bar under the same object name. The tests
        // therefore tell them apart only through the members that hold them.
        for (TTntToolButton** b : {&ImgBar_NormalMode,  &ImgBar_Move,
                                   &ImgBar_NewFile,     &ImgBar_Save,
                                   &ImgBar_RotateLeft,  &ImgBar_RotateRight,
                                   &ImgBar_ZoomFit,     &ImgBar_ZoomIn,
                                   &ImgBar_ZoomOut,     &ImgBar_Undo,
                                   &ImgBar_Redo,        &ImgBar_LineStyle,
                                   &ImgBar_Color,       &ImgBar_DeleteToolBar,
                                   &ImgBar_ExitToolBar, &ImgBar_OriginalFit,
                                   &ImgBar_Text,        &ImgBar_TextColor,
                                   &ImgBar_TextBgColor, &ImgBar_TextBgTransparent,
                                   &ImgBar_BrushStyle,  &ImgBar_DrawStyle,
                                   &ImgBar_SelectRang,  &ImgBar_Cut,
                                   &ImgBar_Copy,        &ImgBar_Paste,
                                   &ImgBar_SelectSave})
            *b = make<TTntToolButton>(ToolBar_ImageEdit1, "ImgBar");
        // Only the three exclusive tools are checkable. EachExclusiveToolReleasesTheOthers checks
        // and unchecks exactly these.
        for (TTntToolButton* b : {ImgBar_Move, ImgBar_Text, ImgBar_SelectRang})
            b->setCheckable(true);
        // The filter buttons are checkable because the filter handler is given the button and the
        // tests set its checked state before calling it.
        for (TTntToolButton** b :
             {&ImaPro_Original_Btn, &ImaPro_GrayLevel_Btn, &ImaPro_EdgeDetection_Btn,
              &ImaPro_HightPassFilter_Btn, &ImaPro_Binary_Btn, &ImaPro_Complement_Btn,
              &ImaPro_Exit_Btn, &ImaPro_LowPassFilter_Btn}) {
            *b = make<TTntToolButton>(ToolBar_ImageProcess, "ImaPro");
            (*b)->setCheckable(true);
        }
        ImaPro_ScrollBar = make<TTntScrollBar>(ToolBar_ImageProcess, "ImaPro_ScrollBar");
        ImgBar_ComboBox_TextSize = make<TTntComboBox>(ToolBar_ImageEdit2, "TextSize");
        // The text memo lives on the panel and stays hidden until a text tool shows it.
        RichEdit_TextOut = make<TMemo>(Panel1, "RichEdit_TextOut");
        RichEdit_TextOut->hide();
        // The editor is built from a snapshot of the widget pointers, with the fake serving as all
        // three collaborators.
        editor =
            std::make_unique<StillEditor>(view(), StillEditorCollaborators{*seams, *seams, *seams});
        editor->ResetToolState();
        // Sets up the routing through which events sent to ViewImage_RW reach the editor. It is
        // done after ResetToolState, so the editor's tools are in their start state when the first
        // event arrives.
        ravo::stills::editor::routeStillMouse(&host, *editor, ViewImage_RW);
    }

    // Builds the view by aggregate initialisation, so the order must match StillEditorView's
    // fields. The pointers are copied: a widget made after this call is not seen.
    StillEditorView view() {
        return StillEditorView{ViewImage_RW,
                               Panel1,
                               ToolBar_ImageEdit1,
                               ToolBar_ImageEdit2,
                               ToolBar_ImageProcess,
                               EditorImage_Btn,
                               ImageProcess_Btn,
                               ImgBar_NormalMode,
                               ImgBar_Move,
                               ImgBar_NewFile,
                               ImgBar_Save,
                               ImgBar_RotateLeft,
                               ImgBar_RotateRight,
                               ImgBar_ZoomFit,
                               ImgBar_ZoomIn,
                               ImgBar_ZoomOut,
                               ImgBar_Undo,
                               ImgBar_Redo,
                               ImgBar_LineStyle,
                               ImgBar_Color,
                               ImgBar_DeleteToolBar,
                               ImgBar_ExitToolBar,
                               ImgBar_OriginalFit,
                               ImgBar_Text,
                               ImgBar_TextColor,
                               ImgBar_TextBgColor,
                               ImgBar_TextBgTransparent,
                               ImgBar_BrushStyle,
                               ImgBar_DrawStyle,
                               ImgBar_SelectRang,
                               ImgBar_Cut,
                               ImgBar_Copy,
                               ImgBar_Paste,
                               ImgBar_SelectSave,
                               ImgBar_ComboBox_TextSize,
                               TntPM_ViewerImage,
                               VI_Cut,
                               VI_Copy,
                               VI_Paste,
                               RichEdit_TextOut,
                               DragSpots,
                               ImaPro_Original_Btn,
                               ImaPro_GrayLevel_Btn,
                               ImaPro_EdgeDetection_Btn,
                               ImaPro_HightPassFilter_Btn,
                               ImaPro_Binary_Btn,
                               ImaPro_Complement_Btn,
                               ImaPro_Exit_Btn,
                               ImaPro_LowPassFilter_Btn,
                               ImaPro_ScrollBar};
    }

    // A still of 200 x 150 in one colour, shown at its own size in the 400 x 300 panel.
    void showStill(QColor colour = Qt::white) {
        // At 200 x 150 the still fits the 400 x 300 panel without scaling. That keeps the mouse
        // coordinates the same as the picture's pixel coordinates.
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(colour);
        editor->SetStillPicture(picture);
        // Called after the picture is set, so the image list starts from this picture.
        editor->Initial_And_Reset_ImageList();
    }
    // Converts to RGB32 and masks off the alpha byte, so a pixel compares as plain 0xRRGGBB; for
    // example, 0xFFFF0000 becomes 0xFF0000.
    QRgb at(int x, int y) const {
        return editor->StillPicture().convertToFormat(QImage::Format_RGB32).pixel(x, y) & 0xFFFFFF;
    }
    // Press and move hold the left button, and release holds none. The changed button is left for
    // press and release and none for a move, as Qt expects. sendEvent delivers the event
    // synchronously, so the picture is already updated when this returns.
    void mouse(QEvent::Type type, QPoint p) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, QPointF(p), ViewImage_RW->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(ViewImage_RW, &e);
    }
    // A line drawn across the still at row y, as the user drags it with the line tool.
    void drawLine(int y) {
        // Selects the line tool, presses at x = 20, moves through 70 and releases at 120. The
        // point (70, y) therefore lies in the middle of the stroke.
        editor->EDS_Click(StillEditor::ToolLine);
        mouse(QEvent::MouseButtonPress, {20, y});
        mouse(QEvent::MouseMove, {70, y});
        mouse(QEvent::MouseMove, {120, y});
        mouse(QEvent::MouseButtonRelease, {120, y});
    }
    // A line counts as present when the mid-stroke pixel is pure red. On the default white still,
    // an untouched pixel reads 0xFFFFFF and never matches.
    bool lineAt(int y) const { return at(70, y) == 0xFF0000; }

    QWidget host;
    TImage* ViewImage_RW = nullptr;
    TPanel* Panel1 = nullptr;
    TToolBar *ToolBar_ImageEdit1 = nullptr, *ToolBar_ImageEdit2 = nullptr,
             *ToolBar_ImageProcess = nullptr;
    TTntBitBtn *EditorImage_Btn = nullptr, *ImageProcess_Btn = nullptr;
    TTntToolButton *ImgBar_NormalMode = nullptr, *ImgBar_Move = nullptr, *ImgBar_NewFile = nullptr,
                   *ImgBar_Save = nullptr, *ImgBar_RotateLeft = nullptr,
                   *ImgBar_RotateRight = nullptr, *ImgBar_ZoomFit = nullptr,
                   *ImgBar_ZoomIn = nullptr, *ImgBar_ZoomOut = nullptr, *ImgBar_Undo = nullptr,
                   *ImgBar_Redo = nullptr, *ImgBar_LineStyle = nullptr, *ImgBar_Color = nullptr,
                   *ImgBar_DeleteToolBar = nullptr, *ImgBar_ExitToolBar = nullptr,
                   *ImgBar_OriginalFit = nullptr, *ImgBar_Text = nullptr,
                   *ImgBar_TextColor = nullptr, *ImgBar_TextBgColor = nullptr,
                   *ImgBar_TextBgTransparent = nullptr, *ImgBar_BrushStyle = nullptr,
                   *ImgBar_DrawStyle = nullptr, *ImgBar_SelectRang = nullptr, *ImgBar_Cut = nullptr,
                   *ImgBar_Copy = nullptr, *ImgBar_Paste = nullptr, *ImgBar_SelectSave = nullptr;
    TTntComboBox* ImgBar_ComboBox_TextSize = nullptr;
    QMenu* TntPM_ViewerImage = nullptr;
    TTntMenuItem *VI_Cut = nullptr, *VI_Copy = nullptr, *VI_Paste = nullptr;
    TMemo* RichEdit_TextOut = nullptr;
    // Eight null entries, passed to the editor as they are.
    std::array<TPanel*, 8> DragSpots{};
    TTntToolButton *ImaPro_Original_Btn = nullptr, *ImaPro_GrayLevel_Btn = nullptr,
                   *ImaPro_EdgeDetection_Btn = nullptr, *ImaPro_HightPassFilter_Btn = nullptr,
                   *ImaPro_Binary_Btn = nullptr, *ImaPro_Complement_Btn = nullptr,
                   *ImaPro_Exit_Btn = nullptr, *ImaPro_LowPassFilter_Btn = nullptr;
    TTntScrollBar* ImaPro_ScrollBar = nullptr;
    FakeSeams fake;  // outlives the editor
    // The tests reach the fake through this pointer.
    FakeSeams* seams = &fake;
    // Declared last, so it is destroyed first: before the fake it refers to and before the host
    // that owns the widgets.
    std::unique_ptr<StillEditor> editor;
};

TEST_F(BareEditorTest, ALineDrawnIsOneStepThatUndoTakesBackAndRedoBrings) {
    showStill();
    // Entering edit mode sets the button glyph exactly once and records the picture on entry as
    // the first undo step.
    editor->EditorImage_BtnClick();
    ASSERT_TRUE(Globals.ImageEditMode);
    EXPECT_EQ(seams->glyphs, std::vector<std::string>{"exitedit.bmp"});
    EXPECT_EQ(Globals.UndoStepCount, 1);

    // One drag is one undo step: press, two moves and release together take UndoStepCount from 1
    // to 2.
    drawLine(40);
    EXPECT_TRUE(lineAt(40));
    EXPECT_EQ(Globals.UndoStepCount, 2);

    // Undo and redo each move the count by one and restore the whole picture, line included.
    editor->ImgBar_UndoClick();
    EXPECT_FALSE(lineAt(40));
    EXPECT_EQ(Globals.UndoStepCount, 1);
    editor->ImgBar_RedoClick();
    EXPECT_TRUE(lineAt(40));
    EXPECT_EQ(Globals.UndoStepCount, 2);

    // Leaving keeps the edits on the still, and the still counts as modified.
    editor->ExitImageEdit();
    EXPECT_FALSE(Globals.ImageEditMode);
    EXPECT_TRUE(lineAt(40));
    // StillModified turns true only on leaving, once the edit is kept. The glyph goes back to the
    // one for entering.
    EXPECT_TRUE(editor->StillModified());
    EXPECT_EQ(seams->glyphs.back(), "edit.bmp");
}

TEST_F(BareEditorTest, TheRingOfFourSlotsGoesBackThreeStepsAndNoFurther) {
    showStill();
    editor->EditorImage_BtnClick();
    const int rows[] = {10, 30, 50, 70, 90};
    for (int y : rows) drawLine(y);
    for (int y : rows) ASSERT_TRUE(lineAt(y)) << y;

    struct Step {
        int undos;                 // undo clicks so far
        std::vector<int> present;  // lines still on the picture
    };
    const Step steps[] = {{1, {10, 30, 50, 70}},
                          {2, {10, 30, 50}},
                          {3, {10, 30}},
                          {4, {10, 30}},  // the ring is exhausted: the picture stays
                          {5, {10, 30}}};
    // done carries over between steps, so each step adds only its extra clicks. Going from 3 to 4
    // undos makes exactly one more click.
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.undos; ++done) editor->ImgBar_UndoClick();
        for (int y : rows) {
            const bool expected =
                std::find(s.present.begin(), s.present.end(), y) != s.present.end();
            EXPECT_EQ(lineAt(y), expected) << "after " << s.undos << " undos, line " << y;
        }
    }
    // UpdateActions refreshes the buttons' enabled states before they are read. Undo is off
    // because nothing older is left, and redo is on after the undos.
    editor->UpdateActions();
    EXPECT_FALSE(ImgBar_Undo->isEnabled()) << "nothing older is left to undo";
    EXPECT_TRUE(ImgBar_Redo->isEnabled());
}

TEST_F(BareEditorTest, AFilterShowsOnTheStillAndReleasingItBringsTheSourceBack) {
    // A colour with three different channels, so a grey result can be told apart from the source.
    showStill(QColor(200, 40, 10));
    editor->ImageProcess_BtnClick();
    ASSERT_TRUE(Globals.ImageProcessMode);
    EXPECT_FALSE(ToolBar_ImageProcess->isHidden());

    // Calling the handler directly does not toggle the button, so the test sets the checked state
    // a click would leave.
    ImaPro_GrayLevel_Btn->setChecked(true);  // what a click on the checkable button does
    editor->ImaPro_FilterBtnClick(ImaPro_GrayLevel_Btn, ravo::stills::GrayLevelFilter);
    // Grey-level output has equal red, green and blue at (5, 5), which the red-dominant source
    // does not.
    const QRgb grey = at(5, 5);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    EXPECT_TRUE(seams->still.ImageProcessPending());
    EXPECT_GE(seams->repaints, 1);

    // Unchecking and calling the same handler again releases the filter. The exact source colour
    // returns, the pending flag clears and the filter goes back to NoFilter.
    ImaPro_GrayLevel_Btn->setChecked(false);
    editor->ImaPro_FilterBtnClick(ImaPro_GrayLevel_Btn, ravo::stills::GrayLevelFilter);
    EXPECT_EQ(at(5, 5), QColor(200, 40, 10).rgb() & 0xFFFFFF);
    EXPECT_FALSE(seams->still.ImageProcessPending());
    EXPECT_EQ(editor->ImageProcessFilter, ravo::stills::NoFilter);
}

TEST_F(BareEditorTest, AFilterResultLeftUnaskedIsKeptAndCountsAsModified) {
    showStill(QColor(200, 40, 10));
    editor->ImageProcess_BtnClick();
    ImaPro_Complement_Btn->setChecked(true);
    editor->ImaPro_FilterBtnClick(ImaPro_Complement_Btn, ravo::stills::ComplementFilter);
    const QRgb result = at(5, 5);
    // ASSERT rather than EXPECT: if the complement left the colour unchanged, the checks after
    // exit would prove nothing.
    ASSERT_NE(result, QColor(200, 40, 10).rgb() & 0xFFFFFF);

    // Outside the Normal size and without the viewer the result is kept without a question.
    editor->ImaPro_Exit_BtnClick();
    EXPECT_FALSE(Globals.ImageProcessMode);
    EXPECT_EQ(at(5, 5), result);
    EXPECT_TRUE(editor->StillModified());
    // Leaving process mode puts back the glyph for entering it.
    EXPECT_EQ(seams->glyphs.back(), "imageprocess.bmp");
}

// A table-driven test in which each row presses one tool and checks which buttons stay checked and
// which tool is in use.
TEST_F(BareEditorTest, EachExclusiveToolReleasesTheOthers) {
    showStill();
    editor->EditorImage_BtnClick();
    struct Row {
        const char* name;
        TTntToolButton* pressed;  // checked by the click, null for a plain button
        void (StillEditor::*handler)();
        std::uint8_t tool;  // the tool in use afterwards
    };
    const Row rows[] = {
        {"move", ImgBar_Move, &StillEditor::ImgBar_MoveClick, StillEditor::ToolMove},
        {"select", ImgBar_SelectRang, &StillEditor::ImgBar_SelectRangClick,
         StillEditor::ToolSelect},
        {"text", ImgBar_Text, &StillEditor::ImgBar_TextClick, StillEditor::ToolText},
        {"normal", nullptr, &StillEditor::ImgBar_NormalModeClick, StillEditor::ToolNone},
    };
    for (const Row& r : rows) {
        // All three are checked before each row, so the handler itself must uncheck the ones not
        // pressed. The normal row has no button, so all three must end unchecked.
        for (TTntToolButton* b : {ImgBar_Move, ImgBar_SelectRang, ImgBar_Text}) b->setChecked(true);
        if (r.pressed) r.pressed->setChecked(true);
        (editor.get()->*r.handler)();
        for (TTntToolButton* b : {ImgBar_Move, ImgBar_SelectRang, ImgBar_Text})
            EXPECT_EQ(b->isChecked(), b == r.pressed) << r.name;
        EXPECT_EQ(editor->EditToolMode, r.tool) << r.name;
    }
}

}  // namespace
