// The still editor's entering and leaving, the tool choice of its two tool bars and
// the clipboard commands.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/Components.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"
#include "stills/core/StillDocument.h"

namespace st = ravo::stills;
using namespace ravo::stills::editor;

// ---- Entering and leaving the editor -------------------------------------------

void StillEditor::EditorImage_BtnClick() {
    if (Globals.ImageEditMode) {
        // Leaving keeps the picture either way; a modified one is offered for saving.
        seams.still.mayReplaceStill();
        ExitImageEdit();
        seams.window.trimProcessMemory();
        return;
    }
    // A pending filter result is kept or discarded before the ring starts from the still.
    ExitImageProcess();
    EditBackBitmap = paintable(StillPicture());
    v.ToolBar_ImageEdit1->move(400, 364);
    v.ToolBar_ImageEdit2->move(400, 392);
    v.ToolBar_ImageEdit1->show();
    v.ToolBar_ImageEdit1->raise();
    v.ToolBar_ImageEdit2->show();
    v.ToolBar_ImageEdit2->raise();
    seams.window.setButtonGlyph(v.EditorImage_Btn, "exitedit.bmp");
    v.EditorImage_Btn->setToolTip(ravo::lang::hintText("EditorImageExit_Btn"));
    Globals.ImageEditMode = true;
    // A modified still stays modified: the ring restarts from it, its steps carried over.
    carryStepsOver();
    RestartUndoRing();
}

void StillEditor::ExitImageEdit() {
    if (!v.ToolBar_ImageEdit1 || v.ToolBar_ImageEdit1->isHidden() ||
        v.ToolBar_ImageEdit2->isHidden())
        return;
    // The text typed into an open box is one more edit that stays on the still.
    CommitOpenTextBox();
    seams.window.setButtonGlyph(v.EditorImage_Btn, "edit.bmp");
    v.EditorImage_Btn->setToolTip(ravo::lang::hintText("EditorImage_Btn"));
    Imageprocess_CopyTemp();
    Globals.ImageEditMode = false;
    ImaProToolBtn_Reset();
    PolygonDrawing = 0;
    DiscardTextBox();
    v.ToolBar_ImageEdit1->hide();
    v.ToolBar_ImageEdit2->hide();
    // The edits stay on the still: a still that was modified stays modified, so the next
    // open, load or exit still offers to save it.
    const std::int32_t steps = Globals.UndoStepCount;
    carryStepsOver();
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount =
        v.ToolBar_ImageProcess && !v.ToolBar_ImageProcess->isHidden() ? steps : 0;
}

void StillEditor::ImgBar_ExitToolBarClick() {
    EraseSelectionOutline();
    seams.still.mayReplaceStill();
    ExitImageEdit();
}

void StillEditor::ImgBar_DeleteToolBarClick() {
    EraseSelectionOutline();
    seams.still.deleteStill();
}

void StillEditor::ImgBar_SaveClick() {
    if (v.ImgBar_SelectRang->Down()) EraseSelectionOutline();
    seams.still.saveImageButton();
}

// ---- Tool choice -----------------------------------------------------------------

void StillEditor::EraseSelectionOutline() {
    if (!v.ImgBar_SelectRang || !v.ImgBar_SelectRang->Down() || EditBackBitmap.isNull()) return;
    SetStillPicture(EditBackBitmap);
}

void StillEditor::releaseToolsExcept(const TTntToolButton* keep) {
    // Another tool taken: the text typed into an open box stays, burnt in.
    if (keep != v.ImgBar_Text) CommitOpenTextBox();
    for (TTntToolButton* tool : {v.ImgBar_SelectRang, v.ImgBar_Move, v.ImgBar_Text})
        if (tool != keep) tool->setDown(false);
}

void StillEditor::ResetDrawStyleIcon() {
    if (v.ImgBar_DrawStyle) v.ImgBar_DrawStyle->setIcon(drawStyleIcon(ToolNone));
}

void StillEditor::ImgBar_NormalModeClick() {
    EraseSelectionOutline();
    ResetDrawStyleIcon();
    releaseToolsExcept(nullptr);
    v.ViewImage_RW->unsetCursor();
    EditToolMode = ToolNone;
    EditMousePhase = PhaseIdle;
}

void StillEditor::ImgBar_MoveClick() {
    if (v.ImgBar_Move->Down()) {
        EraseSelectionOutline();
        ResetDrawStyleIcon();
        releaseToolsExcept(v.ImgBar_Move);
        v.ViewImage_RW->setCursor(Qt::SizeAllCursor);
        EditToolMode = ToolMove;
    } else {
        EditToolMode = ToolNone;
        v.ViewImage_RW->unsetCursor();
    }
}

void StillEditor::ImgBar_SelectRangClick() {
    if (v.ImgBar_SelectRang->Down()) {
        EditSelectRect = {};
        ResetDrawStyleIcon();
        releaseToolsExcept(v.ImgBar_SelectRang);
        v.ViewImage_RW->setCursor(Qt::CrossCursor);
        EditToolMode = ToolSelect;
    } else {
        EditToolMode = ToolNone;
        v.ViewImage_RW->unsetCursor();
        if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    }
}

void StillEditor::TntPM_EditDrawStylePopup() {
    EraseSelectionOutline();
    releaseToolsExcept(nullptr);
}

void StillEditor::EDS_Click(int tool) {
    v.ImgBar_DrawStyle->setIcon(drawStyleIcon(tool));
    EditToolMode = static_cast<std::uint8_t>(tool);
    if (tool == ToolNone)
        v.ViewImage_RW->unsetCursor();
    else
        v.ViewImage_RW->setCursor(Qt::CrossCursor);
}

void StillEditor::ELS_Click(int style, int width) {
    DrawLineStyle = static_cast<std::uint8_t>(style);
    DrawLineWidth = width;
}

void StillEditor::EBS_Click(int brush) {
    DrawBrushStyle = static_cast<std::uint8_t>(brush);
}

void StillEditor::ImgBar_ColorClick() {
    EraseSelectionOutline();
    const QColor chosen = ravo::vcl::askColour(seams.window.dialogOwner(), qColour(DrawColor));
    if (chosen.isValid())
        DrawColor = ravo::makeColour(static_cast<std::uint8_t>(chosen.red()),
                                     static_cast<std::uint8_t>(chosen.green()),
                                     static_cast<std::uint8_t>(chosen.blue()));
}

// ---- Clipboard -------------------------------------------------------------------

namespace {
QRect normalisedSelection(const std::array<std::int32_t, 4>& r) {
    const int x = std::min(r[0], r[2]), y = std::min(r[1], r[3]);
    return {x, y, std::abs(r[2] - r[0]), std::abs(r[3] - r[1])};
}
}  // namespace

void StillEditor::ImgBar_CopyClick() {
    if (!v.ImgBar_SelectRang->Down()) return;
    v.ImgBar_SelectSave->setEnabled(false);
    v.ImgBar_Copy->setEnabled(false);
    v.ImgBar_Cut->setEnabled(false);
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    if (sel.isEmpty()) return;  // a single point copies nothing
    QGuiApplication::clipboard()->setImage(StillPicture().copy(sel));
}

void StillEditor::ImgBar_CutClick() {
    if (!v.ImgBar_SelectRang->Down()) return;
    v.ImgBar_SelectSave->setEnabled(false);
    v.ImgBar_Copy->setEnabled(false);
    v.ImgBar_Cut->setEnabled(false);
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    QImage picture = paintable(StillPicture());
    if (!sel.isEmpty()) QGuiApplication::clipboard()->setImage(picture.copy(sel));
    {
        QPainter p(&picture);
        p.fillRect(QRect(sel.x(), sel.y(), std::max(sel.width(), 1), std::max(sel.height(), 1)),
                   Qt::white);
    }
    SetStillPicture(picture);
    if (sel.isEmpty()) return;
    EditBackBitmap = picture;
    UndoRedoRecrod();
}

void StillEditor::ImgBar_SelectSaveClick() {
    v.ImgBar_SelectSave->setEnabled(false);
    v.ImgBar_Copy->setEnabled(false);
    v.ImgBar_Cut->setEnabled(false);
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    if (sel.isEmpty()) return;
    // The selection becomes a file of its own; the still keeps its file and its changes.
    if (seams.still.saveStillPart(CleanStillPicture().copy(sel))) EraseSelectionOutline();
}

void StillEditor::ImgBar_PasteClick() {
    if (!clipboardHasImage()) return;
    EraseSelectionOutline();
    PasteBitmap = paintable(QGuiApplication::clipboard()->image());
    if (PasteBitmap.isNull()) return;
    const int x = v.ViewImage_RW->width() < v.Panel1->width() ? 0 : -v.ViewImage_RW->x();
    const int y = v.ViewImage_RW->height() < v.Panel1->height() ? 0 : -v.ViewImage_RW->y();
    PastePos = QPoint(x, y);
    QImage picture = paintable(EditBackBitmap.isNull() ? StillPicture() : EditBackBitmap);
    {
        QPainter p(&picture);
        p.drawImage(PastePos, PasteBitmap);
        dottedFrame(p, QRect(PastePos, PasteBitmap.size()));
    }
    ShowMarkedStill(picture);
    v.ViewImage_RW->setCursor(Qt::SizeAllCursor);
    EditToolMode = ToolPaste;
}

void StillEditor::VI_CopyClick() {
    if (v.ViewImage_RW->pixmap().isNull()) return;
    seams.still.document().commitTextBox();
    QGuiApplication::clipboard()->setImage(CleanStillPicture());
}

void StillEditor::VI_CutClick() {
    if (v.ViewImage_RW->pixmap().isNull()) return;
    seams.still.document().commitTextBox();
    QImage picture = paintable(CleanStillPicture());
    QGuiApplication::clipboard()->setImage(picture);
    picture.fill(Qt::white);
    SetStillPicture(picture);
    // The white picture is the one the tools redraw from now, and one edit step.
    EditBackBitmap = picture;
    UndoRedoRecrod();
}

void StillEditor::VI_PasteClick() {
    if (v.ViewImage_RW->pixmap().isNull() || !clipboardHasImage()) return;
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return;
    // The pasted picture takes the still's place: a modified still is offered for saving
    // first, and stays when the user chose to save it and nothing was written.
    if (!seams.still.mayReplaceStill()) return;
    // The pasted picture is the one the tools (and the fit's erasing of a selection
    // outline) redraw from now. It is in no file and not saved; the ring starts from it.
    EditBackBitmap = paintable(picture);
    SetStillPicture(EditBackBitmap);
    ImgBar_ZoomFitClick();
    seams.still.document().showsUnsavedPicture();
    RestartUndoRing();
}
