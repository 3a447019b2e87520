// The idle-time control rules: state values in, control states out.
#include <QActionGroup>
#include <QEventLoop>
#include <QTimer>

#include "ListsTestSupport.h"
#include "measure/core/MeasureRecords.h"
#include "stills/StillsController.h"
#include "tests/support/GlobalsAccess.h"

using namespace lists_test;

namespace {
// The inputs of one row. Each field is written into a global or into the form before UpdateActions
// runs, and a row overrides only the fields it names.
struct State {
    // These feed Globals.DevicePresent, CameraConnected and VideoPlaying, and form->VMR9Available.
    // vmr9 starts true, so rows without the renderer must set it false.
    bool device = false, connected = false, playing = false, vmr9 = true;
    // When true, an 8 x 8 red pixmap is put in ViewImage_RW. Otherwise the view label is cleared.
    bool still = false;
    // Goes to Globals.UndoStepCount. In the rows, 1 step leaves the save button hidden and 2 steps
    // show it.
    int undoSteps = 0;
    // When set, the still's filterResultShown() is called. In the rows this shows the save button
    // even with a single undo step.
    bool processPending = false;
    // Picks which window-size action is checked: NNormal_Screen when true, N640_480_Screen when
    // false.
    bool normalSize = true;
    bool devCtrlChecked = false;
};
// The controls shown or enabled; every one not named is hidden or disabled.
struct Expect {
    // Several checks share one field. deleteBtn also covers PrinterImage_Btn, saveFile also covers
    // PrintImage, and qz32 covers both Globals.QZ32Enabled and QZ33Enabled.
    bool connectBtn = false, captureBtn = false, recordBtn = false, saveBtn = false,
         deleteBtn = false, saveFile = false, openFile = false, modeBar = false, devBar = false,
         devMenu = false, qz32 = false, magni = false, returnBtn = false;
};
struct Row {
    // Passed to SCOPED_TRACE so a failing check names its row.
    const char* name;
    State s;
    Expect e;
};
}  // namespace

TEST_F(ListsTest, UpdateActionsDerivesTheControlsFromTheStateValues) {
    // Designated initializers leave every unnamed field at its default. For example, "no camera
    // plugged in" expects only OpenFile enabled and every other control hidden or disabled.
    const Row rows[] = {
        {"no camera plugged in", {}, {.openFile = true}},
        {"plugged in, not connected, head bar checked",
         {.device = true, .devCtrlChecked = true},
         {.connectBtn = true, .openFile = true, .devBar = true, .devMenu = true, .qz32 = true}},
        {"connected with the renderer",
         {.device = true, .connected = true},
         {.connectBtn = true,
          .captureBtn = true,
          .recordBtn = true,
          .openFile = true,
          .modeBar = true,
          .devMenu = true,
          .magni = true}},
        {"connected without the renderer",
         {.device = true, .connected = true, .vmr9 = false},
         {.connectBtn = true,
          .recordBtn = true,
          .openFile = true,
          .modeBar = true,
          .devMenu = true,
          .magni = true}},
        {"playing a clip",
         {.device = true, .playing = true},
         {.connectBtn = true, .captureBtn = true, .openFile = true}},
        {"unmodified still",
         {.still = true, .undoSteps = 1},
         {.deleteBtn = true, .saveFile = true, .openFile = true}},
        {"still modified by one edit",
         {.still = true, .undoSteps = 2},
         {.saveBtn = true, .deleteBtn = true, .saveFile = true, .openFile = true}},
        {"filter result pending",
         {.still = true, .undoSteps = 1, .processPending = true},
         {.saveBtn = true, .deleteBtn = true, .saveFile = true, .openFile = true}},
        {"modified still in an enlarged size",
         {.still = true, .undoSteps = 2, .normalSize = false},
         {.returnBtn = true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh window keeps controls released or hidden by the previous row's UpdateActions
        // from leaking into this row.
        form = std::make_unique<TMainForm>();  // every row starts from a fresh window
        // Stopped so its timeouts cannot run while the row's state is written and checked.
        form->ListImage_Timer->stop();
        // The head-bar item is a check item of its own, not one of the window sizes.
        form->WindowSizeGroup->removeAction(form->NDevCtrlToolbar);
        // Clears the globals before this row's values are written, since the form is new but the
        // globals are not.
        resetGlobals();
        setGlobal(Globals.DevicePresent, r.s.device);
        setGlobal(Globals.CameraConnected, r.s.connected);
        setGlobal(Globals.VideoPlaying, r.s.playing);
        setGlobal(Globals.UndoStepCount, r.s.undoSteps);
        // Both capture flags start true, so the last two checks show whether UpdateActions stops
        // them for this row.
        setGlobal(Globals.TimingCapStillRunning, true);
        setGlobal(Globals.TimingCapVideoRunning, true);
        if (r.s.processPending) form->Stills().Still.filterResultShown();
        form->VMR9Available = r.s.vmr9;
        if (r.s.still) {
            QPixmap p(8, 8);
            p.fill(Qt::red);
            form->ViewImage_RW->setPixmap(p);
        } else {
            form->ViewImage_RW->clear();
        }
        (r.s.normalSize ? form->NNormal_Screen : form->N640_480_Screen)->setChecked(true);
        form->NDevCtrlToolbar->setChecked(r.s.devCtrlChecked);
        // All five mode buttons are released, so no row inherits a mode bar. The next test covers
        // what pressed buttons do.
        form->ChangeModeTB_Cross->setDown(false);
        form->ChangeModeTB_Draw->setDown(false);
        form->ChangeModeTB_DeviceCtrl->setDown(false);
        form->ChangeModeTB_VideoCtrl->setDown(false);
        form->ChangeModeTB_Compare->setDown(false);

        form->UpdateActions();

        const Expect& e = r.e;
        // Buttons are read as !isHidden(), which follows the widget's own show/hide state even
        // though the window itself is never shown.
        EXPECT_EQ(!form->Connect_Btn->isHidden(), e.connectBtn);
        EXPECT_EQ(!form->CaptureImage_Btn->isHidden(), e.captureBtn);
        EXPECT_EQ(!form->RecordVideo_Btn->isHidden(), e.recordBtn);
        EXPECT_EQ(!form->SaveImage_Btn->isHidden(), e.saveBtn);
        EXPECT_EQ(!form->DelViewVideo_Btn->isHidden(), e.deleteBtn);
        EXPECT_EQ(!form->PrinterImage_Btn->isHidden(), e.deleteBtn);
        EXPECT_EQ(form->SaveFile->isEnabled(), e.saveFile);
        EXPECT_EQ(form->PrintImage->isEnabled(), e.saveFile);
        EXPECT_EQ(form->OpenFile->isEnabled(), e.openFile);
        EXPECT_EQ(!form->ChangeMode_ToolBar->isHidden(), e.modeBar);
        EXPECT_EQ(!form->QZ32_DevCtrl_ToolBar->isHidden(), e.devBar);
        EXPECT_EQ(form->NDevCtrlToolbar->isEnabled(), e.devMenu);
        EXPECT_EQ(Globals.QZ32Enabled, e.qz32);
        EXPECT_EQ(Globals.QZ33Enabled, e.qz32);
        EXPECT_EQ(form->mmMagniShow->isVisible(), e.magni);
        EXPECT_EQ(!form->ReturnMain_Btn->isHidden(), e.returnBtn);
        // These two follow the connection directly and oppositely, so they are checked against the
        // row's state, not an Expect field.
        EXPECT_EQ(form->VideoFormat->isEnabled(), r.s.connected);
        EXPECT_EQ(form->SetMJPGPreview->isEnabled(), !r.s.connected);
        // Timed capture keeps running only with a connected camera and the renderer.
        EXPECT_EQ(Globals.TimingCapStillRunning, r.s.connected && r.s.vmr9);
        EXPECT_EQ(Globals.TimingCapVideoRunning, r.s.connected && r.s.vmr9);
    }
}

// The fixture's form is reused and never rebuilt, so each step starts from the state the previous
// steps left behind.
TEST_F(ListsTest, UpdateActionsModeButtonsDecideTheBars) {
    setGlobal(Globals.DevicePresent, true);
    setGlobal(Globals.CameraConnected, true);
    form->VMR9Available = true;
    // With only Draw down, the draw-ruler bar shows and the cross bar stays hidden.
    form->ChangeModeTB_Draw->setDown(true);
    form->UpdateActions();
    EXPECT_FALSE(form->DrawRuler_ToolBar->isHidden());
    EXPECT_TRUE(form->Cross_ToolBar->isHidden());

    // A half-drawn figure disables the whole draw-ruler bar; a frozen frame hides capture.
    auto& drawing = ravo::measure::sharedRecords().DrawObject;
    drawing.ObjectInProgress = true;
    drawing.DrawFrameFrozen = true;
    form->UpdateActions();
    EXPECT_FALSE(form->DrawRuler_ToolBar->isEnabled());
    EXPECT_TRUE(form->CaptureImage_Btn->isHidden());
    // Clearing both flags restores the bar and the capture button, which shows the effect is
    // recomputed on every call.
    drawing.ObjectInProgress = false;
    drawing.DrawFrameFrozen = false;
    form->UpdateActions();
    EXPECT_TRUE(form->DrawRuler_ToolBar->isEnabled());
    EXPECT_FALSE(form->CaptureImage_Btn->isHidden());

    // Figure undo and redo: only in overlap mode and never while a figure is half drawn.
    ASSERT_NE(form->DrawRulerTB_Undo, nullptr);
    form->DrawRulerTB_Overlap->setDown(true);
    // With undo available and redo not, the two buttons must differ, which separates their rules.
    setGlobal(Globals.UndoAvailable, true);
    setGlobal(Globals.RedoAvailable, false);
    form->UpdateActions();
    EXPECT_TRUE(form->DrawRulerTB_Undo->isEnabled());
    EXPECT_FALSE(form->DrawRulerTB_Redo->isEnabled());
    // UndoAvailable is still true here, so only the half-drawn figure disables undo.
    drawing.ObjectInProgress = true;
    form->UpdateActions();
    EXPECT_FALSE(form->DrawRulerTB_Undo->isEnabled());
    drawing.ObjectInProgress = false;
    // Releasing overlap disables undo even though nothing else has changed.
    form->DrawRulerTB_Overlap->setDown(false);
    form->UpdateActions();
    EXPECT_FALSE(form->DrawRulerTB_Undo->isEnabled());

    // Draw is still down, so both buttons are down now, and only the cross bar is shown.
    form->ChangeModeTB_Cross->setDown(true);  // earlier in the order than Draw
    form->UpdateActions();
    EXPECT_FALSE(form->Cross_ToolBar->isHidden());
    EXPECT_TRUE(form->DrawRuler_ToolBar->isHidden());

    // Without the renderer the overlay modes are released and disabled.
    form->VMR9Available = false;
    form->UpdateActions();
    EXPECT_FALSE(form->ChangeModeTB_Cross->Down());
    EXPECT_FALSE(form->ChangeModeTB_Cross->isEnabled());
    EXPECT_FALSE(form->ChangeModeTB_Draw->isEnabled());

    // Nothing changes once closing has begun.
    setGlobal(Globals.AppClosing, true);
    setGlobal(Globals.CameraConnected, false);
    form->UpdateActions();
    EXPECT_FALSE(form->ChangeMode_ToolBar->isHidden());
}

TEST_F(ListsTest, UpdateActionsRunsWhenTheUiThreadGoesIdle) {
    // Sets the baseline with no device present: the connect button is hidden.
    form->UpdateActions();
    ASSERT_TRUE(form->Connect_Btn->isHidden());
    setGlobal(Globals.DevicePresent, true);
    QEventLoop loop;  // waits once, as the UI thread does between events
    // Quits the loop after 20 ms. Events processed until then give the UI thread its idle moment.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    // The button appears without a direct call, so the idle hook ran UpdateActions.
    EXPECT_FALSE(form->Connect_Btn->isHidden());
}
