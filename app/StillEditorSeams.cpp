/*
 * Implements every seam of the still editor in one adapter over the main window and its stills
 * controller, and builds the editor from the window's widgets. makeStillEditor copies the widget
 * pointers into a StillEditorView and passes the adapter three times, once per collaborator, so
 * the adapter must outlive the editor it made. Still calls go to the controller, viewer calls go
 * to the global image view window, and window calls go to the form.
 */
#include "app/StillEditorSeams.h"

#include "app/MainForm.h"
#include "common/core/DefaultData.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsController.h"

// Shares the stills controller that the form holds.
StillEditorSeamsAdapter::StillEditorSeamsAdapter(TMainForm& form)
    : f(form), stills_(form.stills_) {}

// Hands out the controller's still itself by reference, so the editor's changes go straight into
// the stills controller's document.
ravo::stills::StillDocument& StillEditorSeamsAdapter::document() {
    return stills_->Still;
}
bool StillEditorSeamsAdapter::mayReplaceStill() {
    return stills_->MayReplaceStill();
}
bool StillEditorSeamsAdapter::saveStillPart(const QImage& part) {
    return stills_->SaveStillPart(part);
}
void StillEditorSeamsAdapter::saveImageButton() {
    stills_->SaveImage_BtnClick();
}
void StillEditorSeamsAdapter::deleteStill() {
    stills_->DeleteImage();
}

// Reads the window's flag for an open image viewer rather than checking ImageViewForm.
bool StillEditorSeamsAdapter::imageViewerOpen() {
    return f.ImageViewerOpen;
}
// Both viewer calls do nothing while no image view window exists.
void StillEditorSeamsAdapter::imageViewerUpdateMenu(bool empty, bool processBarShown, bool modified,
                                                    bool normalSize) {
    if (ImageViewForm) ImageViewForm->UpdateMenu(empty, processBarShown, modified, normalSize);
}
void StillEditorSeamsAdapter::imageViewerReload() {
    // Reloads the viewer from the shared temporary image path.
    if (ImageViewForm) ImageViewForm->LoadViewImage(TempImagePath, 0);
}

void StillEditorSeamsAdapter::setButtonGlyph(TTntBitBtn* button, const char* file) {
    f.SetButtonGlyph(button, file);
}
void StillEditorSeamsAdapter::trimProcessMemory() {
    f.TrimProcessMemory();
}
// Returns false when the Normal Screen action does not exist, just as when it is unchecked.
bool StillEditorSeamsAdapter::normalScreen() {
    return f.NNormal_Screen && f.NNormal_Screen->isChecked();
}
void StillEditorSeamsAdapter::repaintWindow() {
    // Schedules a repaint through the event loop rather than painting at once.
    f.update();
}
QWidget* StillEditorSeamsAdapter::dialogOwner() {
    return &f;
}

namespace ravo::app {

std::unique_ptr<StillEditor> makeStillEditor(TMainForm& f, StillEditorSeamsAdapter& seams) {
    // Only pointers are copied; the widgets stay owned by the window, which has to outlive the
    // editor.
    const StillEditorView view{
        .ViewImage_RW = f.ViewImage_RW,
        .Panel1 = f.Panel1,
        .ToolBar_ImageEdit1 = f.ToolBar_ImageEdit1,
        .ToolBar_ImageEdit2 = f.ToolBar_ImageEdit2,
        .ToolBar_ImageProcess = f.ToolBar_ImageProcess,
        .EditorImage_Btn = f.EditorImage_Btn,
        .ImageProcess_Btn = f.ImageProcess_Btn,
        .ImgBar_NormalMode = f.ImgBar_NormalMode,
        .ImgBar_Move = f.ImgBar_Move,
        .ImgBar_NewFile = f.ImgBar_NewFile,
        .ImgBar_Save = f.ImgBar_Save,
        .ImgBar_RotateLeft = f.ImgBar_RotateLeft,
        .ImgBar_RotateRight = f.ImgBar_RotateRight,
        .ImgBar_ZoomFit = f.ImgBar_ZoomFit,
        .ImgBar_ZoomIn = f.ImgBar_ZoomIn,
        .ImgBar_ZoomOut = f.ImgBar_ZoomOut,
        .ImgBar_Undo = f.ImgBar_Undo,
        .ImgBar_Redo = f.ImgBar_Redo,
        .ImgBar_LineStyle = f.ImgBar_LineStyle,
        .ImgBar_Color = f.ImgBar_Color,
        .ImgBar_DeleteToolBar = f.ImgBar_DeleteToolBar,
        .ImgBar_ExitToolBar = f.ImgBar_ExitToolBar,
        .ImgBar_OriginalFit = f.ImgBar_OriginalFit,
        .ImgBar_Text = f.ImgBar_Text,
        .ImgBar_TextColor = f.ImgBar_TextColor,
        .ImgBar_TextBgColor = f.ImgBar_TextBgColor,
        .ImgBar_TextBgTransparent = f.ImgBar_TextBgTransparent,
        .ImgBar_BrushStyle = f.ImgBar_BrushStyle,
        .ImgBar_DrawStyle = f.ImgBar_DrawStyle,
        .ImgBar_SelectRang = f.ImgBar_SelectRang,
        .ImgBar_Cut = f.ImgBar_Cut,
        .ImgBar_Copy = f.ImgBar_Copy,
        .ImgBar_Paste = f.ImgBar_Paste,
        .ImgBar_SelectSave = f.ImgBar_SelectSave,
        .ImgBar_ComboBox_TextSize = f.ImgBar_ComboBox_TextSize,
        .TntPM_ViewerImage = f.TntPM_ViewerImage,
        .VI_Cut = f.VI_Cut,
        .VI_Copy = f.VI_Copy,
        .VI_Paste = f.VI_Paste,
        .RichEdit_TextOut = f.RichEdit_TextOut,
        .DragSpots = f.DragSpots,
        .ImaPro_Original_Btn = f.ImaPro_Original_Btn,
        .ImaPro_GrayLevel_Btn = f.ImaPro_GrayLevel_Btn,
        .ImaPro_EdgeDetection_Btn = f.ImaPro_EdgeDetection_Btn,
        .ImaPro_HightPassFilter_Btn = f.ImaPro_HightPassFilter_Btn,
        .ImaPro_Binary_Btn = f.ImaPro_Binary_Btn,
        .ImaPro_Complement_Btn = f.ImaPro_Complement_Btn,
        .ImaPro_Exit_Btn = f.ImaPro_Exit_Btn,
        .ImaPro_LowPassFilter_Btn = f.ImaPro_LowPassFilter_Btn,
        .ImaPro_ScrollBar = f.ImaPro_ScrollBar,
    };
    // The editor receives the collaborators through the adapter's three seam bases, all of which
    // are the same object.
    return std::make_unique<StillEditor>(view, seams.collaborators());
}

}  // namespace ravo::app
