// Default bodies of the main-window methods the still commands and list tabs call
// whose full behaviour belongs to the camera, player and editor subsystems. They
// are weak symbols: the owning subsystem's definition replaces them at link time.
#include "app/MainForm.h"
#include "app/core/Globalvar.h"

#define RAVO_DEFAULT_BODY __attribute__((weak))

// The camera's still: without a capture graph nothing is grabbed.
RAVO_DEFAULT_BODY void TMainForm::SnapShotCom(bool) {}
RAVO_DEFAULT_BODY bool TMainForm::GrabStillButtonFrame() {
    return false;
}

// The player.
RAVO_DEFAULT_BODY void TMainForm::PlayerVideoCom(const QString&) {}
RAVO_DEFAULT_BODY void TMainForm::ExitMediaPlayer() {}

// The editor's undo ring: the shown still becomes its only step (not modified).
RAVO_DEFAULT_BODY void TMainForm::DeleteImageMemory() {}
RAVO_DEFAULT_BODY void TMainForm::UndoRedoRecrod() {
    ++Globals.UndoStepCount;
}
RAVO_DEFAULT_BODY void TMainForm::RestartUndoRing() {
    DeleteImageMemory();
    Globals.UndoStepCount = 0;
    UndoRedoRecrod();
}
RAVO_DEFAULT_BODY void TMainForm::Initial_And_Reset_ImageList() {
    ViewImage_RW->setGeometry(0, 0, Panel1->width(), Panel1->height());
    RestartUndoRing();
}
RAVO_DEFAULT_BODY void TMainForm::ExitImageEdit() {}
RAVO_DEFAULT_BODY void TMainForm::ImaProToolBtn_Reset() {}

// Ruler scales and the measurement table: without them a save carries no scale tag
// and writes no table.
RAVO_DEFAULT_BODY bool TMainForm::CurrentRulerScaleSizes(int&, ravo::stills::ScaleSizes&) {
    return false;
}
RAVO_DEFAULT_BODY void TMainForm::SaveMeasureTable(const QString&) {}
