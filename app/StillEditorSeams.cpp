#include "app/StillEditorSeams.h"

#include "app/MainForm.h"
#include "common/core/DefaultData.h"
#include "stills/ImageViewForm.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"

namespace ravo::app {

namespace {

class WindowEditorSeams : public StillEditorSeams {
public:
    explicit WindowEditorSeams(TMainForm& form) : f(form) {}
    void setButtonGlyph(TTntBitBtn* button, const char* file) override {
        f.SetButtonGlyph(button, file);
    }
    ravo::stills::StillDocument& document() override { return f.Stills().Still; }
    bool mayReplaceStill() override { return f.MayReplaceStill(); }
    bool saveStillPart(const QImage& part) override { return f.Stills().SaveStillPart(part); }
    void saveImageButton() override { f.SaveImage_BtnClick(); }
    void deleteStill() override { f.DeleteImage(); }
    void trimProcessMemory() override { f.TrimProcessMemory(); }
    bool normalScreen() override { return f.NNormal_Screen && f.NNormal_Screen->isChecked(); }
    bool imageViewerOpen() override { return f.ImageViewerOpen; }
    void imageViewerUpdateMenu(bool empty, bool processBarShown, bool modified,
                               bool normalSize) override {
        if (ImageViewForm) ImageViewForm->UpdateMenu(empty, processBarShown, modified, normalSize);
    }
    void imageViewerReload() override {
        if (ImageViewForm) ImageViewForm->LoadViewImage(TempImagePath, 0);
    }
    void repaintWindow() override { f.update(); }
    QWidget* dialogOwner() override { return &f; }

private:
    TMainForm& f;
};

}  // namespace

std::unique_ptr<StillEditor> makeStillEditor(TMainForm& f) {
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
    return std::make_unique<StillEditor>(view, std::make_unique<WindowEditorSeams>(f));
}

}  // namespace ravo::app
