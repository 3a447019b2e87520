// StillEditor: the still-image editor. It owns the four-slot undo ring, the editing
// tools of the two editor tool bars (their choice, the mouse tools on the still, the
// selection and paste), the text box and the image filters, and it holds the edit
// mode, the filter mode and the step count of the still (the program-wide values it
// publishes).
//
// Coordinate spaces: picture pixels are those of the still's pixmap (and of
// EditBackBitmap); control pixels are those of the still control, which shows the
// picture stretched to its own size; panel pixels are those of the still's panel, in
// which the control sits at (left, top), negative when the still is larger than the
// panel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Image24.h"
#include "stills/core/StillDocument.h"
#include "stills/core/UndoRedoBuffer.h"

class QMenu;
class QWidget;
class TImage;
class TPanel;
class TToolBar;
class TTntBitBtn;
class TTntToolButton;
class TTntComboBox;
class TTntMenuItem;
class TTntScrollBar;
class TMemo;
namespace ravo::stills {
class StillDocument;
}

// The widgets the editor draws on and updates. Each member refers to the owner's
// pointer field, so a widget built (or rebuilt) later is seen at once.
struct StillEditorView {
    TImage*& ViewImage_RW;  // the still
    TPanel*& Panel1;        // the still's panel
    TToolBar*& ToolBar_ImageEdit1;
    TToolBar*& ToolBar_ImageEdit2;
    TToolBar*& ToolBar_ImageProcess;
    TTntBitBtn*& EditorImage_Btn;
    TTntBitBtn*& ImageProcess_Btn;
    TTntToolButton *&ImgBar_NormalMode, *&ImgBar_Move, *&ImgBar_NewFile, *&ImgBar_Save,
        *&ImgBar_RotateLeft, *&ImgBar_RotateRight, *&ImgBar_ZoomFit, *&ImgBar_ZoomIn,
        *&ImgBar_ZoomOut, *&ImgBar_Undo, *&ImgBar_Redo, *&ImgBar_LineStyle, *&ImgBar_Color,
        *&ImgBar_DeleteToolBar, *&ImgBar_ExitToolBar, *&ImgBar_OriginalFit, *&ImgBar_Text,
        *&ImgBar_TextColor, *&ImgBar_TextBgColor, *&ImgBar_TextBgTransparent, *&ImgBar_BrushStyle,
        *&ImgBar_DrawStyle, *&ImgBar_SelectRang, *&ImgBar_Cut, *&ImgBar_Copy, *&ImgBar_Paste,
        *&ImgBar_SelectSave;
    TTntComboBox*& ImgBar_ComboBox_TextSize;
    QMenu*& TntPM_ViewerImage;
    TTntMenuItem *&VI_Cut, *&VI_Copy, *&VI_Paste;
    TMemo*& RichEdit_TextOut;
    std::array<TPanel*, 8>& DragSpots;
    TTntToolButton *&ImaPro_Original_Btn, *&ImaPro_GrayLevel_Btn, *&ImaPro_EdgeDetection_Btn,
        *&ImaPro_HightPassFilter_Btn, *&ImaPro_Binary_Btn, *&ImaPro_Complement_Btn,
        *&ImaPro_Exit_Btn, *&ImaPro_LowPassFilter_Btn;
    TTntScrollBar*& ImaPro_ScrollBar;
};

// The calls the editor makes outside itself, one seam per collaborator: the still's
// files, the image viewer window and the main window.

// The still's files, kept by the stills.
struct StillEditorStillSeams {
    virtual ~StillEditorStillSeams() = default;
    // The still as a document (its file, its unsaved changes), kept by the stills.
    virtual ravo::stills::StillDocument& document() = 0;
    // Asks before the still is replaced or left with changes (offers to save a modified
    // still); false when the user chose to save and nothing was written.
    virtual bool mayReplaceStill() = 0;
    // A part of the still (a selection) written as a file of its own.
    virtual bool saveStillPart(const QImage& part) = 0;
    virtual void saveImageButton() = 0;  // the main row's Save button
    virtual void deleteStill() = 0;
};

// The image viewer window, when it is open: its menu and the still it shows.
struct StillEditorViewerSeams {
    virtual ~StillEditorViewerSeams() = default;
    virtual bool imageViewerOpen() = 0;
    virtual void imageViewerUpdateMenu(bool empty, bool processBarShown, bool modified,
                                       bool normalSize) = 0;
    virtual void imageViewerReload() = 0;  // the viewer shows the scratch file again
};

// The main window.
struct StillEditorWindowSeams {
    virtual ~StillEditorWindowSeams() = default;
    virtual void setButtonGlyph(TTntBitBtn* button, const char* file) = 0;
    virtual void trimProcessMemory() = 0;
    virtual bool normalScreen() = 0;  // the Normal window size is chosen
    virtual void repaintWindow() = 0;
    virtual QWidget* dialogOwner() = 0;
};

// The seams the editor calls through; whoever builds the editor keeps them alive as long
// as the editor.
struct StillEditorCollaborators {
    StillEditorStillSeams& still;
    StillEditorViewerSeams& viewer;
    StillEditorWindowSeams& window;
};

// The editor is the still document's OpenEdits: the document keeps a filter result and
// burns in an open text box through it.
class StillEditor final : public ravo::stills::StillDocument::OpenEdits {
public:
    // EditToolMode values.
    enum : std::uint8_t {
        ToolSelect = 0,
        ToolSketch = 1,
        ToolPaste = 2,
        ToolLine = 3,
        ToolSquare = 4,
        ToolRectangle = 5,
        ToolCircle = 6,
        ToolEllipse = 7,
        ToolPolygon = 8,
        ToolText = 9,
        ToolMove = 10,
        ToolNone = 11,
    };
    // EditMousePhase values.
    enum : std::uint8_t {
        PhaseSelecting = 0,
        PhasePasting = 1,
        PhaseDrawing = 2,
        PhasePanning = 3,
        PhaseTextFrame = 4,
        PhaseIdle = 5,
    };

    StillEditor(const StillEditorView& view, const StillEditorCollaborators& seams);
    ~StillEditor() override;
    StillEditor(const StillEditor&) = delete;
    StillEditor& operator=(const StillEditor&) = delete;

    // The still document's calls.
    void keepFilterResult() override { KeepFilterResult(); }
    void commitTextBox() override { CommitOpenTextBox(); }
    void discardTextBox() override { DiscardTextBox(); }

    // The still is gone: the undo ring holds nothing to undo.
    void ForgetUndoSteps();
    // The still holds changes no file has (steps of the ring, a kept or pending filter
    // result, a picture never written).
    bool StillModified() const;
    // The tool, mouse phase, filter and zoom the window starts with.
    void ResetToolState();

    // ---- The still's picture (StillEditorRing.cpp) ----
    QImage StillPicture() const;  // the still's picture (null when empty)
    void SetStillPicture(const QImage& picture);
    // The still with a tool's marks drawn on it (selection outline, the frame of a paste
    // being placed or of a text box being drawn, a shape following the mouse).
    void ShowMarkedStill(const QImage& picture);
    // The still without the editor's marks: what saving, printing, copying, the undo
    // ring and the image viewer take.
    QImage CleanStillPicture() const;

    // ---- Undo ring, fitting, zooming, turns (StillEditorRing.cpp) ----
    void DeleteImageMemory();
    void UndoRedoRecrod();
    // Renews the slots, zeroes the ring, records the still; still, when given, is the
    // picture shown, moved in (the filters then start from it without reading the view
    // back).
    void RestartUndoRing(ravo::Image24* still = nullptr);
    void Initial_And_Reset_ImageList();  // fit, new undo ring from the shown still
    void Initial_ViewImageParameter();
    void ImgBar_UndoClick();
    void ImgBar_RedoClick();
    void ImgBar_ZoomInClick();
    void ImgBar_ZoomOutClick();
    void ImgBar_ZoomFitClick();
    void ImgBar_OriginalFitClick();
    void ImgBar_RotateLeftClick();
    void ImgBar_RotateRightClick();
    void ImgBar_NewFileClick();

    // ---- Entering and leaving, tool choice, clipboard (StillEditorTools.cpp) ----
    void EditorImage_BtnClick();
    void ExitImageEdit();
    void ImgBar_ExitToolBarClick();
    void ImgBar_DeleteToolBarClick();
    void ImgBar_SaveClick();
    void EraseSelectionOutline();  // draws EditBackBitmap back when select-range is down
    void ResetDrawStyleIcon();
    void ImgBar_NormalModeClick();
    void ImgBar_MoveClick();
    void ImgBar_SelectRangClick();
    void TntPM_EditDrawStylePopup();
    void EDS_Click(int tool);              // EDS_None .. EDS_Polygon by EditToolMode value
    void ELS_Click(int style, int width);  // ELS_Solid .. ELS_Solid8
    void EBS_Click(int brush);             // EBS_Solid .. EBS_CrossDiag
    void ImgBar_ColorClick();
    void ImgBar_CutClick();
    void ImgBar_CopyClick();
    void ImgBar_SelectSaveClick();
    void ImgBar_PasteClick();
    void VI_CutClick();
    void VI_CopyClick();
    void VI_PasteClick();

    // ---- Mouse tools on the still (StillEditorMouse.cpp) ----
    void ViewImage_RWMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint at);
    void ViewImage_RWMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QPoint at);
    void ViewImage_RWMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint at);

    // ---- Idle update of the editor controls (StillEditorActions.cpp) ----
    void UpdateActions();  // the editor's part of the window's idle update
    void ImageEdit_UpdateActions();

    // ---- Image filters (StillEditorFilters.cpp) ----
    void ImageProcess_BtnClick();
    void EntryImageProcess();
    void ExitImageProcess();
    void ImageProcess_Function();
    void Imageprocess_CopyTemp();
    void ReloadImageViewForm();
    void ImaPro_Original_BtnClick();
    void ImaPro_FilterBtnClick(TTntToolButton* button, int filter);  // the five filter buttons
    void ImaPro_ScrollBarChange();
    void ImaPro_Exit_BtnClick();
    void ImaProToolBtn_Reset();
    // A pending filter result is kept on the still: the next filter starts from it, and
    // the still holds it unsaved until a file does.
    void KeepFilterResult();

    // ---- Text box (StillEditorTextBox.cpp) ----
    // Box positions are panel pixels; the text tool works only at the picture's own
    // size, so still-control pixels are picture pixels.
    void ImgBar_TextClick();
    void ImgBar_TextColorClick();
    void ImgBar_TextBgColorClick();
    void ImgBar_TextBgTransparentClick();
    void ImgBar_ComboBox_TextSizeChange();
    void ControlVCLMouseDown(Qt::MouseButton button, QPoint at);
    void ControlVCLMouseMove(Qt::MouseButtons buttons, QPoint at);
    void ControlVCLMouseUp();
    void RichEdit_TextOutChange();
    void SetDragSpotPos();
    void VisibleDragSpotPos(bool visible);
    void CommitTextBox();  // the text tool's press on the still
    // The text typed in an open box is burnt into the picture as one edit step, before
    // the still is saved, printed, copied or replaced, and before anything hides the box.
    void CommitOpenTextBox();
    // Hides the box with its text emptied: a hidden box never holds text that a later
    // press of the text tool could burn into another picture.
    void DiscardTextBox();
    void OpenTextBox(int x1, int y1, int x2, int y2);  // after the frame was drawn
    // The box lies open over the still (edit mode) with text typed in it.
    bool TextBoxOpenWithText() const;
    // Tells the still's document whether a box with text is open; every place that
    // shows, hides, fills or empties the box calls it.
    void TellTextBoxState();

    // ---- State ----
    std::uint8_t EditToolMode = 0;
    std::uint8_t EditMousePhase = 0;
    std::uint8_t ImageProcessFilter = 0;
    double ViewImageZoom = 1.0;
    qint64 MarkedStillKey = 0;  // pixmap cache key of the still shown with marks
    ravo::stills::TUndoRedoBuffer UndoRedoBuffer;
    std::array<QImage, 4> UndoSlots;
    QImage EditBackBitmap;
    QImage PasteBitmap;
    std::array<std::int32_t, 4> EditSelectRect{};  // x1, y1, x2, y2 in picture pixels
    std::array<std::int32_t, 2> EditMovePoint{};
    std::array<std::int32_t, 2> PolygonStart{};
    std::int32_t PolygonDrawing = 0;
    std::uint32_t DrawColor = 255;  // 0x00BBGGRR
    std::uint8_t DrawLineStyle = 0;
    std::int32_t DrawLineWidth = 1;
    std::uint8_t DrawBrushStyle = 1;
    float ViewFitWidth = 0, ViewFitHeight = 0;
    QPoint EditPressPoint;     // press point in panel coordinates (panning, paste placing)
    QPoint EditPressStillPos;  // the still's position at the press
    QRect EditPanBounds;       // left/top ranges of the still while panning
    QPoint EditLastPoint;      // sketch: last point drawn
    QPoint PastePos;           // top-left of the paste being placed, picture pixels
    // The picture the filters start from. A still put on the view as its pixmap's picture
    // alone (a capture) is held as that picture and converted when a filter first needs it.
    ravo::Image24 ProcessSourceBitmap;
    QImage ProcessSourcePicture;
    const ravo::Image24& FilterSource();
    void SetFilterSource(ravo::Image24 picture);
    ravo::Image24 ProcessResultBitmap;     // the last filter result; its memory serves the next run
    std::uint32_t TextColor = 0;           // 0x00BBGGRR
    std::uint32_t TextBgColor = 0xFFFFFF;  // 0x00BBGGRR
    bool TextBgTransparent = false;
    std::int32_t TextFontPixels = 11;  // the box font's pixel height
    std::int32_t TextBoxDragMode = 0;  // 1 move, 2 left, 4 right, 8 top, 16 bottom
    QPoint TextPressPoint;             // panel pixels
    QRect TextPressRect;

    const StillEditorView& view() const { return v; }

private:
    // The ring starts again from the still as its one step, while the count goes on.
    void restartRingKeepingCount();
    // Edits the ring counts are carried over to the document before the ring is zeroed.
    void carryStepsOver();
    void turnStill(void (*turn)(ravo::Image24&));
    void stepUndoRing(std::optional<int> (*step)(ravo::stills::TUndoRedoBuffer&));
    void placeZoomed(int w, int h);
    void applyZoom(bool acted);
    // The exclusive tools of the tool bars (select range, move, text): every one but
    // keep is released.
    void releaseToolsExcept(const TTntToolButton* keep);

    StillEditorView v;
    StillEditorCollaborators seams;
};
