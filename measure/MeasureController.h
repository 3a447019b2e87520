// MeasureController: the measuring of the main camera view. It owns the view's measuring
// engine (MainMeasure), follows the figure history with the draw-ruler bar's Undo and Redo,
// applies the ruler scale in force to the view, freezes the view on a frame or a picture
// file, saves or copies the picture with the figures burnt in, and serves the measurement
// windows (ruler scales, scale names, label settings, calibration, the measurement table).
//
// The window builds the draw-ruler bar and hands its widgets over (MeasureWidgets); what
// the measuring asks of the window and of the other parts of the program goes through
// MeasureSeams, one seam for each of them.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "measure/MeasureSeams.h"
#include "measure/core/MeasTable.h"
#include "measure/core/MeasureEngine.h"
#include "stills/core/CaptureFileNaming.h"

class QObject;
class QWidget;
class TCameraMeasure;
class TVideoCameraDS;
class TTntToolButton;
class TTntComboBox;
class TTntMenuItem;

// The widgets of the window the measuring draws on or updates.
struct MeasureWidgets {
    TVideoCameraDS* cameraView = nullptr;
    TTntToolButton* modeDraw = nullptr;  // the mode-bar button of the draw-ruler bar
    TTntToolButton *lockFrame = nullptr, *loadImage = nullptr, *drawStyle = nullptr,
                   *overlap = nullptr, *undo = nullptr, *redo = nullptr, *setColor = nullptr;
    TTntComboBox* penStyle = nullptr;
    std::array<TTntMenuItem*, 16>* drawStyleItems = nullptr;  // ST_None .. ST_Polygon
};

class MeasureController {
public:
    explicit MeasureController(const MeasureSeams& seams);
    ~MeasureController();
    MeasureController(const MeasureController&) = delete;
    MeasureController& operator=(const MeasureController&) = delete;

    const MeasureSeams& seams() const { return seams_; }
    const MeasureWidgets& widgets() const { return w_; }

    // Makes the main view's measuring engine over the view (parent: the engine's owner
    // object); then the draw-ruler bar, once built, hands its widgets over.
    void Attach(TVideoCameraDS* cameraView, QObject* parent);
    void SetWidgets(const MeasureWidgets& widgets);
    // The scale in force starts zeroed at program start; the monitor size is read into it
    // once, from the connected monitors.
    void StartRulerScale();
    TCameraMeasure* MainMeasure = nullptr;

    // ---- the draw-ruler bar ----
    void ChangeModeTB_DrawClick();
    void DrawRulerTB_LockFrameClick();
    void DrawRulerTB_LoadImageClick();
    void DrawRulerTB_SaveImageClick();
    void DrawRulerTB_CopyImageClick();
    void DrawRulerTB_SetScaleClick();
    void DrawRulerTB_SetShowInfoClick();
    void DrawRulerTB_OverlapClick();
    void DrawRulerTB_UndoClick();
    void DrawRulerTB_RedoClick();
    void DrawRulerTB_PenStyleChange(int item);
    void DrawRulerTB_SetColorClick();
    void DrawRulerTB_ClearFrameClick();
    void ST_StyleClick(int tool);
    void DrawRuler_ApplyDrawStyle();
    void DrawRuler_ResumeLive();
    void DrawRuler_RefreshScale();
    void DrawRuler_UpdateButtons();  // Undo and Redo follow the figure history
    // Writes the camera's picture with the ruler and the figures burnt in. takesStillsPlace:
    // the written copy becomes the still; otherwise it is a file of its own and the still
    // stays as it is (a timed still over a still the user is editing).
    bool Save_ImageFileWithScale(bool takesStillsPlace = true);
    void DrawRuler_CameraConnected();
    void DrawRuler_CameraDisconnected();
    // Another mode took the view: no figure is started until the draw mode is chosen again.
    void DisableFigureDrawing();
    void DrawRuler_ApplyLanguageTexts();
    // The menu caption of the magnification kept for the language change.
    void StoreMagnificationCaption(const std::string& caption);

    // ---- ruler scales ----
    bool CurrentRulerScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes);
    void RulerPresets_LanguageChanged();

    // ---- the measurement windows ----
    // The table beside a picture just written; false, the user told, when it could not be
    // written. undoPicture (the caller's putting back of the picture as it was) runs before
    // the user is told, so the message's word on the picture is already true.
    bool SaveMeasureTable(const QString& tableBase, const std::function<void()>& undoPicture = {});
    void RulerScaleDlg_InfoSet();
    void NewScaleNameDlg_InfoSet();
    void ShowMeasureInfoDlg_InfoSet();
    void MeasureInfoDlg_InfoSet();
    void CalibrateDlg_InfoSet();

    // ---- figures kept while the calibration takes the camera ----
    // The figures drawn on the live picture, with their rows in the table. Nothing is kept
    // (kept false) when there are none, or when the view is frozen on a picture.
    struct KeptFigures {
        bool kept = false;
        ravo::measure::MeasureEngine::KeptDrawing drawing;
        std::vector<MeasureRowTexts> rows;
        ravo::measure::MeasTable table;
    };
    KeptFigures KeepLiveFigures();
    // Figures on a frozen picture (or a loaded one), which a calibration would clear.
    bool FrozenFiguresShown();
    // Puts kept figures and their rows back once the live picture is there again.
    void RestoreLiveFigures(const KeptFigures& kept);

private:
    MeasureSeams seams_;
    MeasureWidgets w_;
    QPointer<TCameraMeasure> engineGuard_;  // MainMeasure while it exists
};
