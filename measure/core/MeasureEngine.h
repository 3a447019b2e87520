// MeasureEngine: the toolkit-free measuring engine of one camera view.
//
// It turns mouse presses, moves and releases into figures, keeps the drawing
// layer (a picture the size of the smaller of view and picture, white being
// the transparent key colour), labels every figure with its number and value,
// hands a row to the measurement table for each finished figure, keeps the
// undo/redo history while Overlap is on, and burns figures into a
// full-resolution copy for saving or copying.
//
// Coordinate spaces:
//  - view pixels: the mouse position in the camera view widget (MouseEvent);
//  - layer pixels: the drawing layer's pixels, where figures are stored. When
//    the view is at least as wide as the picture, the layer has the picture's
//    size and view positions are scaled into it (mapToLayer); otherwise the
//    layer has the view's size and positions are used as they are;
//  - picture pixels of a full-resolution copy: figures are scaled from layer
//    pixels when burnt in (SaveDrawImage).
// Physical values come from the scale record (MeasureScale): the physical
// width and height of the whole picture, 0 while not calibrated (values 0).
//
// The camera view owns an engine, implements its hosts for what lies outside
// it (ruler and overlay, table, calibration window) and forwards its mouse
// events and tool-bar commands to it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Image24.h"
#include "measure/core/Canvas.h"
#include "measure/core/MeasureRecords.h"

namespace ravo::measure {

constexpr Colour kTransparentKey = 0xFFFFFF;  // the overlay's key colour
constexpr Colour kWhitePen = 0xFFFFFE;        // pure white pens are stored as this

enum class MouseButton { Left, Right, Middle };

struct MouseEvent {
    int x = 0;  // view pixels
    int y = 0;
    MouseButton button = MouseButton::Left;
    bool shift = false;
    bool ctrl = false;
};

enum class GraphState { Other = 0, Stopped = 1, Paused = 2, Running = 3 };

// The scale the labels measure in; the ruler-scale code fills it.
struct MeasureScale {
    double ViewWidth = 0.0;  // physical width of the whole picture, 0 = not calibrated
    double ViewHeight = 0.0;
    short ScaleUnit = 0;  // 0 mm, 1 inch, 2 um, 3 mil
    bool CalibrationMode = false;
    int CalibrationAxis = 0;  // calibration window's fixed axis: 1 horizontal, 2 vertical
};

// Captions of the tools (indexed by DrawStyleCode) and the quantity words of the labels, from
// the language file; English until the host sets them.
struct MeasureTexts {
    enum Word {
        Length,
        Perimeter,
        Area,
        Circumference,
        Radius,
        Diameter,
        ShortRadius,
        ShortDiameter,
        LongRadius,
        LongDiameter,
        Angle,
        ArcLength,
        WordCount
    };
    std::array<std::u16string, 16> toolCaptions{u"None",
                                                u"Line",
                                                u" Auxiliary Line",
                                                u"Node Line",
                                                u"Multiple Line",
                                                u"2 Points Circle",
                                                u"3 Points Circle",
                                                u"Arc",
                                                u"Arch",
                                                u"Ellipse",
                                                u"Square",
                                                u"Rectangle",
                                                u"3 Points Angle",
                                                u"3 Points Fillet",
                                                u"4 Points Angle",
                                                u"Polygon"};
    std::array<std::u16string, WordCount> words{u"Length",        u"Perimeter",      u"Area",
                                                u"Circumference", u"Radius",         u"Diameter",
                                                u"Short Radius",  u"Short Diameter", u"Long Radius",
                                                u"Long Diameter", u"Angle",          u"Arc Length"};
};

// What the engine needs from what lies around it, one interface for each part it works
// with. Every call has a do-nothing default.

// The camera view's picture layers: the ruler, the drawing layer, the overlay, the hint.
class MeasureLayersHost {
public:
    virtual ~MeasureLayersHost() = default;
    // Draws the current ruler into a drawing layer or a burnt-in copy (its own size).
    virtual void drawRuler(Canvas&) {}
    virtual void resetRulerLayer() {}   // the ruler layer under a frozen picture is cleared
    virtual void redrawRulerLayer() {}  // the ruler layer is drawn again
    // The drawing layer's pixels changed: show them (and push them to the overlay when asked).
    virtual void drawingLayerChanged(const Image24&) {}
    virtual void pushOverlay(const Image24&) {}
    virtual void clearOverlay() {}
    virtual void showHint(bool) {}
};

// The measurement window: its table and its hook on presses.
class MeasureTableHost {
public:
    virtual ~MeasureTableHost() = default;
    // Measurement table: add a row, clear all rows, start writing at the first data row.
    virtual void addTableRow(const MeasureRowTexts&) {}
    virtual void clearTable() {}
    virtual void resetTableWriteRow() {}
    // The measurement window's press hook (it may clear all figures first).
    virtual void beforePress() {}
};

// The calibration window.
class MeasureCalibrationHost {
public:
    virtual ~MeasureCalibrationHost() = default;
    // The pixel length of the calibration line changed.
    virtual void calibrationDistanceChanged(float) {}
    // A right press asks to freeze or release the calibration picture.
    virtual void toggleCalibrationFreeze() {}
};

// A host that serves all three parts (the camera view's measuring layers, a test's host).
class MeasureHost : public MeasureLayersHost,
                    public MeasureTableHost,
                    public MeasureCalibrationHost {};

class MeasureEngine {
public:
    using CanvasFactory = std::function<std::unique_ptr<Canvas>(Image24&)>;

    MeasureEngine(MeasureLayersHost& layers, MeasureTableHost& table,
                  MeasureCalibrationHost& calibration, MeasureRecords& records = sharedRecords());
    explicit MeasureEngine(MeasureHost& host, MeasureRecords& records = sharedRecords())
        : MeasureEngine(host, host, host, records) {}

    // --- set-up -------------------------------------------------------------------------------
    // Canvas used for the drawing layer and burnt-in copies (a RasterCanvas unless replaced).
    void setCanvasFactory(CanvasFactory f) { canvasFactory_ = std::move(f); }
    void setTexts(const MeasureTexts& t) { texts_ = t; }
    void setScale(const MeasureScale& s) { scale_ = s; }
    const MeasureScale& scale() const { return scale_; }
    void setGraphState(GraphState s) { graphState_ = s; }
    // View (widget) size; call ChangeWindows() after a change once figures may exist.
    void setViewSize(int width, int height);
    // Size of the live picture; also the picture under the overlay while not frozen.
    void setLiveImageSize(int width, int height);
    void setWindowMoveEnable(bool on) { windowMoveEnable_ = on; }
    void setDrawModeOn(bool on) { drawModeOn_ = on; }

    // Creates / frees the overlap backup of the drawing layer (connect / disconnect).
    void EntryMeasurementMode();
    void ExitMeasurementMode();

    // --- mouse --------------------------------------------------------------------------------
    void dsVideoWindowMouseDown(const MouseEvent& e);
    void dsVideoWindowMouseMove(const MouseEvent& e);
    void dsVideoWindowMouseUp(const MouseEvent& e);
    // True when the view should toggle between full screen and normal size.
    bool dsVideoWindowDblClick();
    // True while a Ctrl-drag pans the view; the view moves itself.
    bool windowMoving() const { return windowMoving_; }
    // View position -> layer position (truncated), as every handler maps the pointer.
    PointF mapToLayer(int x, int y) const;

    // --- tool bar -----------------------------------------------------------------------------
    // Chooses a tool (DrawStyleCode); returns true when the cross cursor should show.
    bool ApplyDrawStyle(int tool);
    void SetOverlapMode(bool on);
    // Pen-style box item 0..6: solid, dash, dot, dash-dot, dash-dot-dot, solid 2 px, solid 3 px.
    void SetPenStyleItem(int item);
    void SetPenColour(Colour c);
    void SetFrameFrozen(bool on);
    void ClearData(short mode);
    void UndoList();
    void RedoList();
    // Freezes on a still of the given size (locked frame or loaded picture). False, with nothing
    // changed, for an empty still.
    bool FreezeView(int stillWidth, int stillHeight);
    // Back to live video.
    void ResumeLive();
    // Redraws after a view-size change or a graph restart.
    void ChangeWindows();
    void DrawUndoRedo();
    // The ruler scale changed: the figures on the layer (the kept ones in overlap mode, else the
    // last one finished) are drawn again over the ruler in force, with labels in the new scale,
    // and their table rows replace the rows they had.
    void RedrawForNewScale();
    // Burns the ruler and the figures (all of the history up to the current state in overlap
    // mode) into `output`, a full-resolution copy of the frame or picture, already turned like
    // the view. False when no copy was made (empty output or this request already saved).
    bool SaveDrawImage(Image24& output);
    // The calibration window's real length changed: redraw the calibration line and label.
    void ReDrawLineAtCalibrate();

    // --- state --------------------------------------------------------------------------------
    MeasureRecords& records() { return rec_; }

    // What the drawing holds: the records, the figure history, the drawing layer and its
    // overlap backup, and the layer size the stored points are in. Kept while the live picture
    // is away (the calibration takes the camera), put back when it returns.
    struct KeptDrawing {
        MeasureRecords records;
        Image24 layer, backup;
        std::vector<dsRedoUndoList> nodes;
        int current = -1;
        int pointsLayerWidth = 0, pointsLayerHeight = 0;
        int prevPanelWidth = 0, prevPanelHeight = 0;
    };
    KeptDrawing keepDrawing() const;
    // Puts a kept drawing back and shows it; false, with nothing changed, when the drawing
    // layer has another size now.
    bool restoreDrawing(const KeptDrawing& kept);
    DrawObjectData& drawObject() { return rec_.DrawObject; }
    MeasureInfoData& measureInfo() { return rec_.MeasureInfo; }
    const Image24& drawingLayer() const { return layer_; }
    const Image24& measureBackupBitmap() const { return backup_; }
    const std::vector<dsRedoUndoList>& history() const { return nodes_; }
    int undoCurrent() const { return current_; }  // index into history(), -1 when empty
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    int toolClickCount(int tool) const;
    int nodeBuildCount() const { return nodeBuildCount_; }
    int multiBuildCount() const { return multiBuildCount_; }
    int polygonBuildCount() const { return polygonBuildCount_; }
    int clickResult() const { return clickResult_; }
    int drawStyle() const { return drawStyle_; }

    // Copy rules between the live records and a history node.
    void DrawDataRead(dsRedoUndoList& node) const;
    void DrawInfoDataRead(dsRedoUndoList& node) const;
    void DrawDataSet(const dsRedoUndoList& node);
    void DrawInfoDataSet(const dsRedoUndoList& node);
    void DataSaveToTemp();
    void DataReadFromTemp();
    void RecordUndoRedoData();

    // Layer operation: 0 reset the drawing layer (from the overlap backup in overlap mode),
    // 1 blank it and copy it to the backup, 2 redraw the ruler layer, 3 push the drawing
    // layer onto the overlay, 4 blank the drawing layer, 5 blank the ruler layer.
    void StartDrawScale(int mode);

private:
    DrawObjectData& d() { return rec_.DrawObject; }
    MeasureInfoData& info() { return rec_.MeasureInfo; }

    void layerSize(int& w, int& h) const;
    void resetLayer(bool fromBackup);  // drawing layer blank, or the overlap backup
    void prepareSurface(Canvas& c) const;
    void publishLayer();
    void resetFigureInProgress();
    void rescaleAllPoints(float r, float s);
    void syncPointsLayer();

    void dsDrawLineShiftAction(float& x, float& y, bool shift);
    void dsChangeP1P2RedefineP3(bool shift, bool ctrl);
    void rubberBand(Canvas& c, PointF pointer);
    bool clickStep(Canvas& c, PointF pointer, MouseButton button);  // true when finished
    bool listClick(Canvas& c, PointF pointer, MouseButton button);
    void drawFinished(Canvas& c);
    void ReDrawBitmap(Image24& target);

    // Labels and rows. The values are measured on the layer's points in the layer's pixel
    // scale, so the view, the table and a burnt-in copy show one value; `placeX`, `placeY`
    // carry the label positions into the canvas (a burnt-in copy's own size).
    void ShowDrawInfo(Canvas& c, float placeX = 1.0f, float placeY = 1.0f);
    void DrawTextA(Canvas& c, int x, int y, double value, int decimals, int unitCode,
                   const std::u16string& text);
    void MeasureInfoTextout(double value, int decimals, int unitCode, const std::string& letters);
    void MeasureTextEditorMode(int mode);
    // Outside overlap mode a finished figure replaces the one before it on the layer, and its
    // rows replace that figure's rows, so the table lists what the layer shows.
    void replaceRowsOfLayer();
    void label(Canvas& c, int x, int y, double value, int decimals, int unitCode, bool kindNone,
               const std::u16string& drawLetters, const std::string& tableLetters,
               MeasureTexts::Word word);

    // History.
    void Insert_Node();
    void Record_Node();
    void MoveToPver_Node();
    void MoveToNext_Node();
    void DeleteAllLink();

    MeasureLayersHost& layers_;
    MeasureTableHost& table_;
    MeasureCalibrationHost& calibration_;
    MeasureRecords& rec_;
    CanvasFactory canvasFactory_;
    MeasureTexts texts_;
    MeasureScale scale_;
    GraphState graphState_ = GraphState::Running;

    Image24 layer_;
    Image24 backup_;  // MeasureBackupBitmap
    std::vector<dsRedoUndoList> nodes_;
    int current_ = -1;

    int viewWidth_ = 0, viewHeight_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    int liveImageWidth_ = 0, liveImageHeight_ = 0;
    int PrevPanelWidth = 0, PrevPanelHeight = 0;
    int pointsLayerWidth_ = 0, pointsLayerHeight_ = 0;  // layer size the stored points are in

    int drawStyle_ = 0;
    std::array<int, 16> toolClickCount_{};
    int nodeBuildCount_ = 0, multiBuildCount_ = 0, polygonBuildCount_ = 0;
    bool ObjectJustCompleted = false;
    int clickResult_ = 0;
    bool pointsSwapped_ = false;
    bool dblClickHandled_ = false;
    bool drawModeOn_ = false;
    bool windowMoveEnable_ = false;
    bool windowMoving_ = false;
    MeasureRowTexts rowTexts_;
};

// Turns a grabbed frame like the displayed picture: 0 mirrored left to right, 1 mirrored and
// upside down, 2 upside down, 3 as it is.
void flipLikeView(Image24& image, int flipMode);

}  // namespace ravo::measure
