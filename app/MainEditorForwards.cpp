// The main window's published names of the still editor: one-line forwards to the
// editor, for the idle update, the other subsystems and the tests.
#include "app/MainForm.h"

// Each forward goes through Editor(), which dereferences editor_. The constructor creates the
// editor before it builds any widget or tool bar, so these calls work as soon as the handlers are
// wired.
void TMainForm::EditorImage_BtnClick() {
    Editor().EditorImage_BtnClick();
}
void TMainForm::ImgBar_UndoClick() {
    Editor().ImgBar_UndoClick();
}
void TMainForm::ImgBar_RedoClick() {
    Editor().ImgBar_RedoClick();
}
void TMainForm::ImgBar_ZoomInClick() {
    Editor().ImgBar_ZoomInClick();
}
void TMainForm::ImgBar_ZoomOutClick() {
    Editor().ImgBar_ZoomOutClick();
}
void TMainForm::ImgBar_ZoomFitClick() {
    Editor().ImgBar_ZoomFitClick();
}
void TMainForm::ImgBar_OriginalFitClick() {
    Editor().ImgBar_OriginalFitClick();
}
void TMainForm::ImgBar_RotateLeftClick() {
    Editor().ImgBar_RotateLeftClick();
}
void TMainForm::ImgBar_NewFileClick() {
    Editor().ImgBar_NewFileClick();
}
void TMainForm::ImgBar_MoveClick() {
    Editor().ImgBar_MoveClick();
}
void TMainForm::ImgBar_SelectRangClick() {
    Editor().ImgBar_SelectRangClick();
}
void TMainForm::ImgBar_CutClick() {
    Editor().ImgBar_CutClick();
}
void TMainForm::ImgBar_CopyClick() {
    Editor().ImgBar_CopyClick();
}
void TMainForm::ImgBar_PasteClick() {
    Editor().ImgBar_PasteClick();
}
void TMainForm::ImgBar_SaveClick() {
    Editor().ImgBar_SaveClick();
}
void TMainForm::ImgBar_ExitToolBarClick() {
    Editor().ImgBar_ExitToolBarClick();
}
void TMainForm::ImgBar_TextClick() {
    Editor().ImgBar_TextClick();
}
void TMainForm::ImgBar_TextBgTransparentClick() {
    Editor().ImgBar_TextBgTransparentClick();
}
// The tool value is passed on unchanged, with no range check here.
void TMainForm::EDS_Click(int tool) {
    Editor().EDS_Click(tool);
}
void TMainForm::VI_CutClick() {
    Editor().VI_CutClick();
}
void TMainForm::VI_PasteClick() {
    Editor().VI_PasteClick();
}
void TMainForm::ImageProcess_BtnClick() {
    Editor().ImageProcess_BtnClick();
}
void TMainForm::ImaPro_Exit_BtnClick() {
    Editor().ImaPro_Exit_BtnClick();
}
// When ImageViewerOpen is set, WhetherSaveImageMessage calls ExitAllImageProcess. That method
// calls this only while Globals.ImageProcessMode is set, so both the close path and the
// replace-still path leave image processing this way.
void TMainForm::ExitImageProcess() {
    Editor().ExitImageProcess();
}
// This reads editor_ directly because Editor() is a non-const member and StillPicture is const. It
// still needs editor_ to be non-null.
QImage TMainForm::StillPicture() const {
    return editor_->StillPicture();
}
