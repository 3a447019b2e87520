// TCameraMeasure: the measuring layers of a camera view.
//
// It carries the toolkit-free MeasureEngine for one TVideoCameraDS and is the
// engine's host there: it forwards the view's mouse events (view pixels) to the
// engine, shows the drawing layer (pushed onto the colour-keyed overlay while the
// video runs, laid over the frozen still otherwise), freezes the view on the
// current frame or a picture file and returns it to live video, and makes the
// full-resolution copies with the figures burnt in.
//
// The view is watched through an event filter, so the view's own code only has
// to create this object; the picture layers used are the view's StillImage and
// DrawImage. The rows the engine hands to the measurement table are kept here
// until the measurement window takes them.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "camera/VideoCameraDS.h"
#include "core/Image24.h"
#include "measure/core/MeasureEngine.h"

// Receives what the engine hands to the measurement table (the measurement window).
class MeasureTableSink {
public:
    virtual ~MeasureTableSink() = default;
    virtual void tableRowAdded(const MeasureRowTexts& row) = 0;
    virtual void tableCleared() = 0;
    virtual void tableWriteRowReset() = 0;
    virtual void viewPressed() = 0;  // every press on the view, before the engine acts
};

class TCameraMeasure : public QObject, public ravo::measure::MeasureHost {
    Q_OBJECT
public:
    explicit TCameraMeasure(TVideoCameraDS* view, QObject* parent = nullptr);
    ~TCameraMeasure() override;

    ravo::measure::MeasureEngine& engine() { return engine_; }
    TVideoCameraDS* view() const { return view_; }

    // The camera connected (the backup layer of overlap mode is made at the view's size) or
    // disconnected (figures and backup go).
    void EntryMeasurementMode();
    void ExitMeasurementMode();

    // Freezes the view on the current frame (fromFile false) or on a BMP or JPEG file. False,
    // with live video left running and *error set, when no picture could be taken or read.
    bool FilterGraph_Pause(bool fromFile, const QString& path, QString* error = nullptr);
    // Back to live video (true when the camera's picture runs).
    bool FilterGraph_Play();
    // 1 stopped, 2 paused (frozen), 3 running.
    int GetFilterGraphState() const;
    bool frozen() const { return frozen_; }
    bool hintShown() const { return hintShown_; }  // the video window's hint is on
    const ravo::Image24& stillPicture() const { return still_; }

    // A full-resolution copy of the shown frame (or the frozen still) with the ruler and the
    // figures burnt in. False when no copy was made (no frame, or the request was served).
    bool SaveDrawImage(ravo::Image24& output);

    // Rows handed to the measurement table, in order.
    const std::vector<MeasureRowTexts>& tableRows() const { return rows_; }
    // The rows of a drawing put back (see MeasureEngine::restoreDrawing).
    void restoreTableRows(std::vector<MeasureRowTexts> rows) { rows_ = std::move(rows); }
    // Also gets every row, clearing and press (none: the rows are only kept here).
    MeasureTableSink* tableSink = nullptr;

    // Called after a double-click that asks the view to toggle its display size.
    std::function<void()> onDisplaySizeToggle;
    // Called after every mouse release, undo, redo and clear (the tool bar follows the history).
    std::function<void()> onStateChanged;
    // Called after the ruler was drawn for the screen, with the boxes of its texts (numbers,
    // total labels, the magnification) in view pixels: what other controls over the view
    // should keep clear of.
    std::function<void(const std::vector<QRect>&)> onRulerTexts;
    // Called with the magnification caption for the menu item mmMagniShow.
    std::function<void(const QString&)> onMagnificationCaption;
    // Called before onMagnificationCaption when the caption is the one kept for the menu.
    std::function<void(const std::string&)> onStoreMagnificationCaption;
    // Calibration view: the calibration line's pixel length changed; a right press asks to
    // freeze or release the picture.
    std::function<void(float)> onCalibrationDistance;
    std::function<void()> onCalibrationFreeze;

    // The capture size changed under running video: all figures go (ClearData 1) and the
    // ruler is drawn again for the new picture size.
    void CaptureSizeChanged();

    // The ruler scale changed: the engine measures in CurrentRulerScale and the ruler layer is
    // drawn again (pushed onto the overlay over running video).
    void RefreshRuler();
    // True when the engine measures in CurrentRulerScale (its size and unit).
    bool MeasuresInCurrentScale() const;

    // ---- the engine's host: the view's layers ----
    void drawingLayerChanged(const ravo::Image24& layer) override;
    void pushOverlay(const ravo::Image24& layer) override;
    void clearOverlay() override;
    void showHint(bool on) override;
    void drawRuler(ravo::measure::Canvas& c) override;
    void resetRulerLayer() override;
    void redrawRulerLayer() override;
    // ---- the engine's host: the measurement table (handed to tableSink) ----
    void addTableRow(const MeasureRowTexts& row) override;
    void clearTable() override;
    void resetTableWriteRow() override;
    void beforePress() override;
    // ---- the engine's host: the calibration window (handed to the callbacks above) ----
    void calibrationDistanceChanged(float pixels) override;
    void toggleCalibrationFreeze() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncState();
    void hideFrozenLayers();

    QPointer<TVideoCameraDS> view_;  // the view may go first when the window closes
    const QObject* viewObject_;      // the same view, for telling its events apart
    ravo::measure::MeasureEngine engine_;
    ravo::Image24 still_;
    bool frozen_ = false;
    bool measuring_ = false;
    bool hintShown_ = true;  // the video window shows its hint (tool tip)
    QSize viewSize_;         // the view size the figures were last laid out for
    std::vector<MeasureRowTexts> rows_;
    ravo::Image24 rulerLayer_;  // ScaleImage's picture
    QPoint panPress_;           // global pointer position at the press of a panning drag
    QPoint panViewStart_;       // view position at that press
};

// The scale the program starts with: the first built-in preset, 29.00 mm wide and 3/4 of it
// high (9/16 while the camera gives 16:9 video).
ravo::measure::MeasureScale startMeasureScale(bool wideVideo);
