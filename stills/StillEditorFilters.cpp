// The still editor's image-process mode: the five filters run on the source picture,
// and keeping or discarding a result.
//
// A filter never stacks on another: each run starts from ProcessSourceBitmap, the
// picture as it stood when the mode began (or when a result was last kept). The
// result waits on the still (the still's document counts it pending) until it is kept,
// discarded, saved or replaced by another picture.
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "stills/StillEditor.h"
#include "stills/StillsDialogs.h"
#include "stills/core/FilterImage.h"
#include "stills/core/StillDocument.h"

namespace st = ravo::stills;

// ---- Mode changes ----------------------------------------------------------------

void StillEditor::ImageProcess_BtnClick() {
    if (!Globals.ImageProcessMode) {
        // The filters start from the picture with the text typed into an open box in it.
        CommitOpenTextBox();
        Globals.ImageProcessMode = true;
        EntryImageProcess();
        ExitImageEdit();
        seams.window.setButtonGlyph(v.ImageProcess_Btn, "imageprocessexit.bmp");
        v.ImageProcess_Btn->setToolTip(ravo::lang::hintText("ImageProcessExit_Btn"));
    } else {
        ExitImageProcess();
        seams.window.trimProcessMemory();
    }
}

void StillEditor::EntryImageProcess() {
    v.ToolBar_ImageProcess->move(400, 364);
    v.ToolBar_ImageProcess->show();
    v.ToolBar_ImageProcess->raise();
    v.ImaPro_ScrollBar->setEnabled(false);
    // The filters start from the picture as it stands now.
    if (!seams.still.document().ImageProcessPending() && !v.ViewImage_RW->pixmap().isNull())
        SetFilterSource(st::ui::toImage24(StillPicture()));
}

void StillEditor::ExitImageProcess() {
    if (!v.ToolBar_ImageProcess || v.ToolBar_ImageProcess->isHidden()) return;
    if (seams.still.document().ImageProcessPending()) {
        const bool ask = seams.window.normalScreen() || seams.viewer.imageViewerOpen();
        // Only Discard throws the result away; Esc and the close box leave it on the still.
        bool keep = true;
        if (ask)
            keep =
                TMessageBoxDlg::ShowMessageDlg(ravo::lang::messageText("WhetherModifyImage"),
                                               ravo::lang::messageText("AttentionTitle_MsgBox"),
                                               MsgBoxKeepDiscard, MsgIconQuestion) != MsgBoxDiscard;
        if (keep) {
            // Kept (or, unasked, left on the still): the result is the new source and
            // the still counts as modified until it is saved.
            SetFilterSource(st::ui::toImage24(StillPicture()));
            seams.still.document().filterResultKept();
        } else {
            const QImage source = st::ui::toQImage(FilterSource());
            SetStillPicture(source);
            EditBackBitmap = source.convertToFormat(QImage::Format_RGB32);
        }
    }
    ImaProToolBtn_Reset();
    Globals.ImageProcessMode = false;
    v.ToolBar_ImageProcess->hide();
    seams.window.setButtonGlyph(v.ImageProcess_Btn, "imageprocess.bmp");
    v.ImageProcess_Btn->setToolTip(ravo::lang::hintText("ImageProcess_Btn"));
}

void StillEditor::ImaPro_Exit_BtnClick() {
    ExitImageProcess();
}

// ---- Filters ---------------------------------------------------------------------

void StillEditor::ImageProcess_Function() {
    st::applyImageFilter(ImageProcessFilter, v.ImaPro_ScrollBar->value(), FilterSource(),
                         ProcessResultBitmap);
    if (ProcessResultBitmap.empty()) return;
    // Straight into the pixmap's own format: shown and kept without another conversion.
    const QImage picture = st::ui::toPixmapImage(ProcessResultBitmap);
    SetStillPicture(picture);
    seams.window.repaintWindow();
    EditBackBitmap = picture;
    ReloadImageViewForm();
}

void StillEditor::ImaPro_FilterBtnClick(TTntToolButton* button, int filter) {
    if (button->Down()) {
        ImageProcessFilter = static_cast<std::uint8_t>(filter);
        if (!FilterSource().empty()) SetStillPicture(st::ui::toQImage(FilterSource()));
        // The level bar: Complement from 0, Binary from 127, the others without a level.
        v.ImaPro_ScrollBar->blockSignals(true);
        if (filter == st::ComplementFilter || filter == st::BinaryFilter) {
            v.ImaPro_ScrollBar->setEnabled(true);
            v.ImaPro_ScrollBar->setMaximum(255);
            v.ImaPro_ScrollBar->setValue(filter == st::BinaryFilter ? 127 : 0);
        } else {
            v.ImaPro_ScrollBar->setEnabled(false);
        }
        v.ImaPro_ScrollBar->blockSignals(false);
        ImageProcess_Function();
        seams.still.document().filterResultShown();
    } else {
        ImageProcessFilter = st::NoFilter;
        seams.still.document().dropFilterResult();
        v.ImaPro_ScrollBar->setEnabled(false);
        ImaPro_Original_BtnClick();
    }
    for (TTntToolButton* other :
         {v.ImaPro_GrayLevel_Btn, v.ImaPro_EdgeDetection_Btn, v.ImaPro_HightPassFilter_Btn,
          v.ImaPro_Binary_Btn, v.ImaPro_Complement_Btn, v.ImaPro_LowPassFilter_Btn})
        if (other != button && other->Down()) other->setDown(false);
}

void StillEditor::ImaPro_ScrollBarChange() {
    if (ImageProcessFilter == st::NoFilter) return;
    ImageProcess_Function();
}

void StillEditor::ImaPro_Original_BtnClick() {
    v.ImaPro_ScrollBar->setEnabled(false);
    if (!FilterSource().empty()) {
        const QImage source = st::ui::toQImage(FilterSource());
        SetStillPicture(source);
        EditBackBitmap = source.convertToFormat(QImage::Format_RGB32);
    }
    ImaProToolBtn_Reset();
    ReloadImageViewForm();
}

void StillEditor::KeepFilterResult() {
    if (!v.ToolBar_ImageProcess || v.ToolBar_ImageProcess->isHidden()) return;
    if (!v.ViewImage_RW->pixmap().isNull()) {
        SetFilterSource(st::ui::toImage24(StillPicture()));
        // A result kept is a change no file holds yet.
        seams.still.document().filterResultKept();
    }
    ImaProToolBtn_Reset();
}

// ---- Shared resets -------------------------------------------------------------

void StillEditor::ImaProToolBtn_Reset() {
    if (v.ToolBar_ImageEdit1 && !v.ToolBar_ImageEdit1->isHidden() &&
        !v.ToolBar_ImageEdit2->isHidden()) {
        ResetDrawStyleIcon();
        releaseToolsExcept(nullptr);
        EditToolMode = ToolNone;
        EditMousePhase = PhaseIdle;
    }
    if (v.ToolBar_ImageProcess && !v.ToolBar_ImageProcess->isHidden() && v.ImaPro_GrayLevel_Btn) {
        for (TTntToolButton* b :
             {v.ImaPro_GrayLevel_Btn, v.ImaPro_EdgeDetection_Btn, v.ImaPro_HightPassFilter_Btn,
              v.ImaPro_Binary_Btn, v.ImaPro_Complement_Btn, v.ImaPro_LowPassFilter_Btn})
            b->setDown(false);
        v.ImaPro_ScrollBar->setEnabled(false);
        ImageProcessFilter = st::NoFilter;
    }
    v.ViewImage_RW->unsetCursor();
    seams.still.document().dropFilterResult();
}

void StillEditor::Imageprocess_CopyTemp() {
    if (v.ViewImage_RW->pixmap().isNull()) return;
    // Any unkept filter result disappears: the still shows the last completed edit.
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    SetFilterSource(st::ui::toImage24(StillPicture()));
}

void StillEditor::ReloadImageViewForm() {
    if (seams.viewer.imageViewerOpen()) seams.viewer.imageViewerReload();
}
