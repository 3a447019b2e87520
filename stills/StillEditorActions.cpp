// The still editor's part of the window's idle update: its tool bars follow the still,
// its size in the panel, the tool in use, the clipboard and the undo ring.
#include <QAction>
#include <QMenu>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"

namespace st = ravo::stills;
using namespace ravo::stills::editor;

void StillEditor::UpdateActions() {
    // A still that fits its panel cannot be panned: the move tool is dropped. The
    // other tools stay, so a small picture shown at its own size can be drawn on.
    if (v.ViewImage_RW && v.Panel1 && v.ViewImage_RW->width() <= v.Panel1->width() &&
        v.ViewImage_RW->height() <= v.Panel1->height() && EditToolMode == ToolMove) {
        if (v.ViewImage_RW->cursor().shape() != Qt::ArrowCursor) v.ViewImage_RW->unsetCursor();
        EditToolMode = ToolNone;
        EditMousePhase = PhaseIdle;
    }
    ImageEdit_UpdateActions();
}

void StillEditor::ImageEdit_UpdateActions() {
    if (!v.ImgBar_Undo) return;
    auto enable = [](QWidget* w, bool on) {
        if (w && w->isEnabled() != on) w->setEnabled(on);
    };
    auto enableItem = [](QAction* a, bool on) {
        if (a && a->isEnabled() != on) a->setEnabled(on);
    };
    auto down = [](TTntToolButton* b, bool on) {
        if (b && b->Down() != on) b->setDown(on);
    };
    const bool empty = v.ViewImage_RW->pixmap().isNull();
    const QSize own = v.ViewImage_RW->pixmap().size();
    const QSize view = v.ViewImage_RW->size();
    const QSize panel = v.Panel1->size();
    const bool clip = clipboardHasImage();

    if (EditToolMode == ToolNone || !v.ImgBar_SelectRang->Down() || v.ImgBar_Text->Down()) {
        enable(v.ImgBar_SelectSave, false);
        enable(v.ImgBar_Cut, false);
        enable(v.ImgBar_Copy, false);
    }
    const bool larger = view.width() > panel.width() || view.height() > panel.height();
    if (empty) {
        enableItem(v.VI_Cut, false);
        enableItem(v.VI_Copy, false);
        enableItem(v.VI_Paste, false);
    } else {
        enable(v.ImgBar_Move, larger);
        enableItem(v.VI_Cut, true);
        enableItem(v.VI_Copy, true);
        enableItem(v.VI_Paste, clip);
    }
    if (!larger) {
        enable(v.ImgBar_Move, false);
        down(v.ImgBar_Move, false);
    }
    const bool ownSize = !empty && own == view;
    if (ownSize) {
        enable(v.ImgBar_DrawStyle, true);
        enable(v.ImgBar_SelectRang, true);
        enable(v.ImgBar_Text, true);
        enable(v.ImgBar_Paste, clip);
    } else {
        if (EditToolMode != ToolNone && EditToolMode != ToolMove && EditToolMode != ToolPaste)
            ResetDrawStyleIcon();
        down(v.ImgBar_SelectRang, false);
        down(v.ImgBar_Text, false);
        enable(v.ImgBar_DrawStyle, false);
        enable(v.ImgBar_SelectRang, false);
        enable(v.ImgBar_Text, false);
        enable(v.ImgBar_Paste, false);
    }
    if (!v.ImgBar_Text->Down()) {
        // Whatever released the tool burnt the box in first; what is left goes empty.
        DiscardTextBox();
        enable(v.ImgBar_ComboBox_TextSize, false);
        enable(v.ImgBar_TextColor, false);
        enable(v.ImgBar_TextBgColor, false);
        down(v.ImgBar_TextBgTransparent, false);
        enable(v.ImgBar_TextBgTransparent, false);
    }
    enable(v.ImgBar_Redo, st::redoAvailable(UndoRedoBuffer));
    enable(v.ImgBar_Undo, st::undoAvailable(UndoRedoBuffer, EditToolMode == ToolPaste));
    enable(v.ImgBar_OriginalFit, !ownSize);
    enable(v.ImgBar_ZoomFit, view != panel);
    enable(v.ImgBar_ZoomIn, !((own.width() <= view.width() && own.height() <= view.height()) ||
                              (own.width() <= panel.width() && own.height() <= panel.height())));
    enable(v.ImgBar_ZoomOut, larger);

    if (seams.viewer.imageViewerOpen())
        seams.viewer.imageViewerUpdateMenu(
            empty, v.ToolBar_ImageProcess && !v.ToolBar_ImageProcess->isHidden(), StillModified(),
            seams.window.normalScreen());
}
