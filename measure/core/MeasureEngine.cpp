/*
 * Turns mouse events on the video view into measurement figures on a drawing layer, previews them
 * while the pointer moves, and redraws, rescales or burns them into output images. A press stores
 * the first point in layer coordinates, each move blanks the layer and draws a rubber band, and
 * each release counts a click through clickStep or listClick until the tool's figure is finished.
 * Everything shares rec_ (the current figure, its labels and the overlap flag), the images layer_
 * and backup_, and the history nodes_ with its position current_. In overlap mode finished figures
 * are kept in backup_ and replayed from nodes_ up to current_ on undo, redo, resize and saving;
 * otherwise each clear restarts numbering and the table row. The layer, table and calibration
 * hosts are told of each change, and every drawing gets its canvas from canvasFactory_.
 */
#include "measure/core/MeasureEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "measure/core/DrawFunction.h"
#include "measure/core/MeasureEngineDetail.h"
#include "measure/core/MeasureFormat.h"
#include "measure/core/RasterCanvas.h"

namespace ravo::measure {

using detail::clampCount;

namespace {

// Tools 3, 4 and 15 build their figure from a growing point list instead of P1..P4; their releases
// go to listClick, and a right click ends them.
bool isListTool(int tool) {
    return tool == 3 || tool == 4 || tool == 15;
}

// Clicks that complete a figure: 3 for tools 6, 7, 8, 12 and 13, 4 for tool 14, 2 for all others.
// clickStep consults it only in the angle branch; e.g. tool 12 sets P2 and P3 on click 2 and
// finishes on click 3, and tool 14 sets P3 on click 3 and finishes on click 4.
int clicksToFinish(int tool) {
    switch (tool) {
        case 6:
        case 7:
        case 8:
        case 12:
        case 13:
            return 3;
        case 14:
            return 4;
        default:
            return 2;
    }
}

// Stored codes 2 to 5 give the dashed styles; any other code, including 0 and 1, draws solid.
PenStyle penStyleFor(int code) {
    switch (code) {
        case 2:
            return PenStyle::Dash;
        case 3:
            return PenStyle::Dot;
        case 4:
            return PenStyle::DashDot;
        case 5:
            return PenStyle::DashDotDot;
        default:
            return PenStyle::Solid;
    }
}

// Scales P1..P4 and every slot of the three point lists, counted or not, by sx and sy, so the
// whole stored figure follows a change of layer size.
template <typename Rec>
void scalePoints(Rec& r, float sx, float sy) {
    auto sc = [&](PointF& p) { p = {p.x * sx, p.y * sy}; };
    sc(r.P1);
    sc(r.P2);
    sc(r.P3);
    sc(r.P4);
    for (auto& p : r.PolygonList.points) sc(p);
    for (auto& p : r.NodeLineList.points) sc(p);
    for (auto& p : r.MultiLineList.points) sc(p);
}

}  // namespace

MeasureEngine::MeasureEngine(MeasureLayersHost& layers, MeasureTableHost& table,
                             MeasureCalibrationHost& calibration, MeasureRecords& records)
    : layers_(layers), table_(table), calibration_(calibration), rec_(records) {
    // The default canvas draws straight into the given 24-bit image.
    canvasFactory_ = [](Image24& img) -> std::unique_ptr<Canvas> {
        return std::make_unique<RasterCanvas>(img);
    };
}

// ---------------------------------------------------------------------------------------------
// Layers and sizes

void MeasureEngine::setViewSize(int width, int height) {
    // Negative sizes are taken as 0.
    viewWidth_ = std::max(0, width);
    viewHeight_ = std::max(0, height);
    // The size that stored points refer to is taken once, when it is still 0; later size changes
    // are handled by syncPointsLayer, which rescales the points.
    if (pointsLayerWidth_ == 0) layerSize(pointsLayerWidth_, pointsLayerHeight_);
}

void MeasureEngine::setLiveImageSize(int width, int height) {
    liveImageWidth_ = std::max(0, width);
    liveImageHeight_ = std::max(0, height);
    // While the frame is frozen the image size stays that of the still picture and the live size
    // is only kept for ResumeLive.
    if (!d().DrawFrameFrozen) {
        imageWidth_ = liveImageWidth_;
        imageHeight_ = liveImageHeight_;
    }
    if (pointsLayerWidth_ == 0) layerSize(pointsLayerWidth_, pointsLayerHeight_);
}

// Only the widths are compared: a view narrower than the picture gives the view's size, else the
// picture's. E.g. view 640x480 and picture 1280x720 give 640x480; view 1920x1080 gives 1280x720.
void MeasureEngine::layerSize(int& w, int& h) const {
    if (viewWidth_ < imageWidth_) {
        w = viewWidth_;
        h = viewHeight_;
    } else {
        w = imageWidth_;
        h = imageHeight_;
    }
}

void MeasureEngine::resetLayer(bool fromBackup) {
    int w, h;
    layerSize(w, h);
    // A backup of the wrong size is never copied in; the layer is then blanked instead, so the
    // kept figures only come back once the backup matches.
    if (fromBackup && backup_.width() == w && backup_.height() == h) {
        layer_ = backup_;
        return;
    }
    if (layer_.width() != w || layer_.height() != h) layer_.resize(w, h);
    layer_.fill(kTransparentKey);
}

void MeasureEngine::StartDrawScale(int mode) {
    // Mode 0 restarts the layer from the backup in overlap mode and blanks it otherwise; 1 blanks
    // it and makes the blank the new backup; 2 redraws the ruler; 3 pushes the layer as overlay; 4
    // blanks and shows it; 5 resets the ruler layer; any other mode does nothing.
    switch (mode) {
        case 0:
            resetLayer(rec_.DrawOverlapMode);
            break;
        case 1:
            resetLayer(false);
            backup_ = layer_;
            break;
        case 2:
            layers_.redrawRulerLayer();
            break;
        case 3:
            layers_.pushOverlay(layer_);
            break;
        case 4:
            // The drawing layer is blanked and shown so (also over a frozen picture).
            resetLayer(false);
            layers_.drawingLayerChanged(layer_);
            break;
        case 5:
            layers_.resetRulerLayer();
            break;
        default:
            break;
    }
}

void MeasureEngine::publishLayer() {
    layers_.drawingLayerChanged(layer_);
    // While the graph runs the layer is also pushed as overlay, so both displays show the same
    // figures.
    if (graphState_ == GraphState::Running) StartDrawScale(3);
}

void MeasureEngine::prepareSurface(Canvas& c) const {
    const DrawObjectData& D = rec_.DrawObject;
    // Only the 24 colour bits are used, and the width stays within 1 to 64 whatever was stored.
    c.pen.colour = static_cast<Colour>(D.PenColor) & 0xFFFFFF;
    c.pen.width = std::clamp(D.PenWidth, 1, 64);
    c.pen.style = penStyleFor(D.PenStyle);
}

// Sizing the backup to the layer lets resetLayer(true) find a matching backup from the first
// figure on.
void MeasureEngine::EntryMeasurementMode() {
    int w, h;
    layerSize(w, h);
    backup_.resize(w, h);
    backup_.fill(kTransparentKey);
}

void MeasureEngine::ExitMeasurementMode() {
    backup_.clear();
}

MeasureEngine::KeptDrawing MeasureEngine::keepDrawing() const {
    return {rec_,
            layer_,
            backup_,
            nodes_,
            current_,
            pointsLayerWidth_,
            pointsLayerHeight_,
            PrevPanelWidth,
            PrevPanelHeight};
}

bool MeasureEngine::restoreDrawing(const KeptDrawing& kept) {
    int w = 0, h = 0;
    layerSize(w, h);
    // A kept drawing of another layer size is refused and nothing is changed, since its points and
    // images would not line up with the current layer.
    if (kept.layer.width() != w || kept.layer.height() != h) return false;
    rec_ = kept.records;
    layer_ = kept.layer;
    backup_ = kept.backup;
    nodes_ = kept.nodes;
    current_ = kept.current;
    pointsLayerWidth_ = kept.pointsLayerWidth;
    pointsLayerHeight_ = kept.pointsLayerHeight;
    PrevPanelWidth = kept.prevPanelWidth;
    PrevPanelHeight = kept.prevPanelHeight;
    // A figure half-built before restoring must not be continued with the restored points.
    resetFigureInProgress();
    publishLayer();
    return true;
}

PointF MeasureEngine::mapToLayer(int x, int y) const {
    // When the view is at least as wide as the picture the layer has the picture's size, so view
    // coordinates are scaled and truncated: picture 1280 wide, view 1920, x = 300 gives 1280 /
    // 1920 * 300 = 200. Otherwise, or with a zero view size, they pass through.
    if (viewWidth_ > 0 && viewHeight_ > 0 && viewWidth_ >= imageWidth_) {
        const double fx = static_cast<double>(imageWidth_) / viewWidth_ * x;
        const double fy = static_cast<double>(imageHeight_) / viewHeight_ * y;
        return {static_cast<float>(truncToInt(fx)), static_cast<float>(truncToInt(fy))};
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

int MeasureEngine::toolClickCount(int tool) const {
    // Tool 2 shares tool 1's counter, as clickStep counts both in slot 1; tools outside 0..15
    // report 0 clicks.
    if (tool == 2) tool = 1;
    return tool >= 0 && tool < 16 ? toolClickCount_[tool] : 0;
}

// Clears the click counts, the list build counts, the swap flag and the click result, so the next
// press starts a new figure.
void MeasureEngine::resetFigureInProgress() {
    d().ObjectInProgress = false;
    toolClickCount_.fill(0);
    nodeBuildCount_ = multiBuildCount_ = polygonBuildCount_ = 0;
    pointsSwapped_ = false;
    clickResult_ = 0;
    ObjectJustCompleted = false;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void MeasureEngine::dsVideoWindowMouseDown(const MouseEvent& e) {
    PrevPanelWidth = viewWidth_;
    PrevPanelHeight = viewHeight_;
    table_.beforePress();
    // Ctrl with the left button pans the view when moving is enabled and draws nothing; the
    // release only ends the panning.
    if (e.ctrl && windowMoveEnable_ && e.button == MouseButton::Left) {
        windowMoving_ = true;
        return;
    }
    if (scale_.CalibrationMode && e.button == MouseButton::Right)
        calibration_.toggleCalibrationFreeze();
    // A press while a figure is in progress does not restart it: P1 and the object number stay,
    // and the release adds the next click.
    if (e.button != MouseButton::Left || d().DrawDisabled || d().ObjectInProgress) return;
    d().ObjectInProgress = true;
    if (dblClickHandled_) return;
    syncPointsLayer();  // a view resized without a redraw still gets its figures moved
    d().P1 = mapToLayer(e.x, e.y);
    pointsSwapped_ = false;
    // Each new figure gets the next object number.
    info().ObjectNumber += 1;
}

void MeasureEngine::dsVideoWindowMouseMove(const MouseEvent& e) {
    if (e.ctrl && windowMoving_) return;  // the view pans itself
    DrawObjectData& D = d();
    if (D.DrawDisabled || !D.ObjectInProgress || dblClickHandled_) return;
    PointF p = mapToLayer(e.x, e.y);
    // Nothing is redrawn while the pointer still sits on P1.
    if (IsSamePoint(D.P1, p)) return;
    // The layer is restarted on every move so rubber bands of earlier moves do not accumulate; in
    // overlap mode it restarts from the kept figures.
    StartDrawScale(0);
    if (graphState_ == GraphState::Paused) StartDrawScale(5);
    auto c = canvasFactory_(layer_);
    // The ruler is drawn first so the figure lies over it.
    if (graphState_ == GraphState::Running || scale_.CalibrationMode) layers_.drawRuler(*c);
    prepareSurface(*c);
    dsDrawLineShiftAction(p.x, p.y, e.shift);
    if (D.Tool == 7 || D.Tool == 8) {
        // The arc tools swap and re-centre inside their rubber band once the centre follows.
        if (toolClickCount(D.Tool) == 2) {
            D.P4 = p;
            dsChangeP1P2RedefineP3(e.shift, e.ctrl);
        }
    }
    rubberBand(*c, p);
    publishLayer();
}

void MeasureEngine::dsVideoWindowMouseUp(const MouseEvent& e) {
    clickResult_ = 0;
    if (windowMoving_) {
        windowMoving_ = false;
        return;
    }
    if (dblClickHandled_) {
        dblClickHandled_ = false;
        return;
    }
    DrawObjectData& D = d();
    if (D.DrawDisabled || !D.ObjectInProgress) return;
    PointF p = mapToLayer(e.x, e.y);
    // A right click ending a list figure with no point built, or with one point while releasing on
    // P1, is ignored and the figure stays in progress.
    if (isListTool(D.Tool) && e.button == MouseButton::Right) {
        const int n = D.Tool == 3   ? nodeBuildCount_
                      : D.Tool == 4 ? multiBuildCount_
                                    : polygonBuildCount_;
        if (n == 0) return;
        if (n == 1 && IsSamePoint(p, D.P1)) return;
    }
    // Cleared here; clickStep and listClick set it again when the figure is not finished.
    D.ObjectInProgress = false;
    StartDrawScale(0);
    if (graphState_ == GraphState::Paused) StartDrawScale(5);
    auto c = canvasFactory_(layer_);
    layers_.drawRuler(*c);
    prepareSurface(*c);
    dsDrawLineShiftAction(p.x, p.y, e.shift);
    if ((D.Tool == 7 || D.Tool == 8) && toolClickCount(D.Tool) == 2) {
        D.P4 = p;
        dsChangeP1P2RedefineP3(e.shift, e.ctrl);
    }
    const bool finished =
        isListTool(D.Tool) ? listClick(*c, p, e.button) : clickStep(*c, p, e.button);
    // In overlap mode the finished figure joins the backup so later previews start from it, and
    // becomes an undo step.
    if (rec_.DrawOverlapMode && finished) {
        backup_ = layer_;
        RecordUndoRedoData();
    }
    publishLayer();
    if (finished) DataSaveToTemp();
}

bool MeasureEngine::dsVideoWindowDblClick() {
    // Not taken in calibration mode, nor while drawing is enabled with draw mode on; otherwise the
    // flag makes the following release be skipped.
    if (scale_.CalibrationMode) return false;
    if (!d().DrawDisabled && drawModeOn_) return false;
    dblClickHandled_ = true;
    return true;
}

void MeasureEngine::dsDrawLineShiftAction(float& x, float& y, bool shift) {
    const DrawObjectData& D = d();
    // Only tools 1 to 4 are constrained. The reference is the last built point of the node or
    // multi line, else P1, and x and y are changed in place.
    if (D.Tool < 1 || D.Tool > 4) return;
    PointF r = D.P1;
    if (nodeBuildCount_ >= 1)
        r = D.NodeLineList.points[clampCount(nodeBuildCount_ - 1)];
    else if (multiBuildCount_ >= 1)
        r = D.MultiLineList.points[clampCount(multiBuildCount_ - 1)];
    if (shift) {
        // Shift snaps to the nearer axis: reference (10,10) and pointer (13,50) give |-3| < |-40|,
        // so x becomes 10 and the line is vertical.
        if (std::abs(truncToInt(r.x - x)) < std::abs(truncToInt(r.y - y)))
            x = static_cast<float>(truncToInt(r.x));
        else
            y = static_cast<float>(truncToInt(r.y));
    } else if (scale_.CalibrationMode) {
        // In calibration mode axis 1 keeps the line horizontal and axis 2 vertical, and the
        // resulting length is passed to the calibration host.
        if (scale_.CalibrationAxis == 1) y = static_cast<float>(truncToInt(r.y));
        if (scale_.CalibrationAxis == 2) x = static_cast<float>(truncToInt(r.x));
        d().CalibrationLinePixels = GetDistance({x, y}, r);
        calibration_.calibrationDistanceChanged(d().CalibrationLinePixels);
    }
}

void MeasureEngine::dsChangeP1P2RedefineP3(bool shift, bool ctrl) {
    DrawObjectData& D = d();
    if (ctrl) {
        // Holding ctrl swaps P1 and P2 only once; releasing ctrl re-arms the swap.
        if (!pointsSwapped_) {
            std::swap(D.P1, D.P2);
            D.P3 = D.P2;
            pointsSwapped_ = true;
        }
    } else {
        pointsSwapped_ = false;
    }
    // Without shift, P3 is recomputed from P1, P2 and the pointer position in P4.
    if (!shift) RedefineThirdPoint(D.P1, D.P2, D.P4);
}

void MeasureEngine::rubberBand(Canvas& c, PointF p) {
    DrawObjectData& D = d();
    const MeasureInfoData& M = info();
    const int tool = D.Tool;
    // count is the number of releases so far, so 1 means the second point is being dragged and 2
    // the third.
    const int count = toolClickCount(tool);
    bool label = false;
    switch (tool) {
        case 1:
        case 2:
            D.P2 = p;
            DrawLineSegment(c, D.P1, D.P2, 1);
            DrawCrossBars(c, D.P1, D.P2);
            label = true;
            break;
        case 3:
        case 4: {
            const int n = tool == 3 ? nodeBuildCount_ : multiBuildCount_;
            // A list outside 1..kMaxListSegments points draws no preview.
            if (n < 1 || n > kMaxListSegments) break;
            auto& list = tool == 3 ? D.NodeLineList : D.MultiLineList;
            D.P2 = p;
            // The pointer takes the slot after the built points; the polygon also writes P1 into
            // the next slot so its preview closes.
            list.points[n] = p;
            DrawCrossBars(c, list.points[n - 1], p);
            if (tool == 3)
                DrawNodeLine(c, list.points.data(), n, 1);
            else
                DrawMultiLine(c, list.points.data(), n, 1);
            label = true;
            break;
        }
        case 5:
            D.P2 = p;
            DrawLineSegment(c, D.P1, D.P2, 1);
            DrawCircle2Points(c, D.P1, D.P2, 1, static_cast<short>(M.CircleInfo));
            DrawCrossBars(c, D.P1, D.P2);
            label = true;
            break;
        case 6:
        case 7:
        case 8:
            if (count == 1) {
                D.P2 = D.P3 = p;
                DrawLineSegment(c, D.P1, D.P2, 1);
                DrawCrossBars(c, D.P1, D.P2);
            } else if (count == 2) {
                if (tool == 6) {
                    D.P4 = p;
                    DrawLineSegment(c, D.P1, D.P2, 0);
                    DrawLineSegment(c, D.P3, D.P4, 1);
                    DrawCrossBars(c, D.P3, D.P4);
                    DrawCircle3Points(c, D.P1, D.P2, D.P4, 1, static_cast<short>(M.CircleInfo));
                } else if (tool == 7) {
                    DrawLineSegment(c, D.P1, D.P2, 1);
                    DrawArc(c, D.P1, D.P2, D.P4, 1, static_cast<short>(M.ArcInfo), true);
                } else {
                    DrawArch(c, D.P1, D.P2, D.P4, 1, static_cast<short>(M.ArchInfo), true);
                }
                label = true;
            }
            break;
        case 9:
        case 10:
        case 11:
            D.P2 = p;
            DrawLineSegment(c, D.P1, D.P2, 1);
            DrawCrossBars(c, D.P1, D.P2);
            if (tool == 9) DrawEllipse(c, D.P1, D.P2, 1, static_cast<short>(M.EllipseInfo));
            if (tool == 10) DrawSquare(c, D.P1, D.P2);
            if (tool == 11) DrawRectangle(c, D.P1, D.P2);
            label = true;
            break;
        case 12:
        case 13:
        case 14:
            if (count == 1) {
                D.P2 = D.P3 = p;
                DrawAngle(c, D.P1, D.P2, {}, {}, 1, static_cast<short>(tool));
                DrawCrossBars(c, D.P1, D.P2);
            } else if (count == 2 && tool != 14) {
                D.P4 = p;
                DrawAngle(c, D.P1, D.P2, D.P3, D.P4, 2, static_cast<short>(tool));
                if (tool == 13) DrawCrossBars(c, D.P3, D.P4);
                label = true;
            } else if (count == 2) {
                DrawAngle(c, D.P1, D.P2, {}, {}, 0, 14);
            } else if (count == 3) {
                D.P4 = p;
                DrawAngle(c, D.P1, D.P2, D.P3, D.P4, 2, 14);
                DrawCrossBars(c, D.P3, D.P4);
                label = true;
            }
            break;
        case 15: {
            const int n = polygonBuildCount_;
            if (n < 1 || n > kMaxListSegments) break;
            auto& list = D.PolygonList;
            D.P2 = p;
            list.points[n] = p;
            list.points[n + 1] = D.P1;
            DrawCrossBars(c, list.points[n - 1], p);
            DrawPolygon(c, list.points.data(), n, 1);
            label = true;
            break;
        }
        default:
            break;
    }
    // The measurement label is shown only for previews that have a measurable figure.
    if (label) ShowDrawInfo(c);
}

bool MeasureEngine::clickStep(Canvas& c, PointF p, MouseButton) {
    DrawObjectData& D = d();
    const MeasureInfoData& M = info();
    const int tool = D.Tool;
    if (tool < 1 || tool > 15) return false;
    // Each tool counts its own releases, tools 1 and 2 in one slot. E.g. tool 7: the first release
    // leaves P1, the second sets P2 and P3, the third draws the arc through P4, set by the
    // release, and finishes.
    int& count = toolClickCount_[tool == 2 ? 1 : tool];
    ++count;
    bool finished = false;
    switch (tool) {
        case 1:
        case 2:
            if (count == 2) {
                D.P2 = p;
                DrawLineSegment(c, D.P1, D.P2, 0);
                if (tool == 2) DrawCrossBars(c, D.P1, D.P2);
                finished = true;
            }
            break;
        case 5:
            if (count == 2) {
                D.P2 = p;
                DrawCircle2Points(c, D.P1, D.P2, 0, static_cast<short>(M.CircleInfo));
                finished = true;
            }
            break;
        case 6:
        case 7:
        case 8:
            if (count == 2) {
                D.P2 = D.P3 = p;
            } else if (count >= 3) {
                if (tool == 6) {
                    D.P4 = p;
                    DrawCircle3Points(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.CircleInfo));
                } else if (tool == 7) {
                    DrawArc(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.ArcInfo), false);
                } else {
                    DrawArch(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.ArchInfo), false);
                }
                finished = true;
            }
            break;
        case 9:
        case 10:
        case 11:
            if (count == 2) {
                D.P2 = p;
                if (tool == 9) DrawEllipse(c, D.P1, D.P2, 0, static_cast<short>(M.EllipseInfo));
                if (tool == 10) DrawSquare(c, D.P1, D.P2);
                if (tool == 11) DrawRectangle(c, D.P1, D.P2);
                finished = true;
            }
            break;
        case 12:
        case 13:
        case 14:
            if (count == 2) {
                D.P2 = p;
                if (tool != 14) D.P3 = p;
                DrawAngle(c, D.P1, D.P2, {}, {}, 0, static_cast<short>(tool));
            } else if (count == 3 && tool == 14) {
                D.P3 = p;
            } else if (count >= clicksToFinish(tool)) {
                D.P4 = p;
                DrawAngle(c, D.P1, D.P2, D.P3, D.P4, 0, static_cast<short>(tool));
                finished = true;
            }
            break;
        default:
            break;
    }
    // An unfinished figure stays in progress so the next press adds a click instead of starting
    // over.
    if (!finished) {
        D.ObjectInProgress = true;
        return false;
    }
    // The count restarts so the next figure of this tool begins at its first click.
    count = 0;
    ObjectJustCompleted = true;
    ShowDrawInfo(c);
    return true;
}

bool MeasureEngine::listClick(Canvas& c, PointF p, MouseButton button) {
    DrawObjectData& D = d();
    const int tool = D.Tool;
    // The build count, point array and stored count all belong to the current tool, the polygon
    // using its own list.
    int& build = tool == 3 ? nodeBuildCount_ : tool == 4 ? multiBuildCount_ : polygonBuildCount_;
    const int n = clampCount(build);
    auto& points = tool == 3 ? D.NodeLineList.points : D.MultiLineList.points;
    PointF* list = tool == 15 ? D.PolygonList.points.data() : points.data();
    std::int32_t& listCount = tool == 3   ? D.NodeLineList.count
                              : tool == 4 ? D.MultiLineList.count
                                          : D.PolygonList.count;
    D.P2 = p;
    // A right click, or a full list, ends the figure: result 1 when the release repeats the last
    // point, 2 otherwise, when the point is stored and the polygon closed.
    if (n >= kMaxListSegments || button == MouseButton::Right) {
        clickResult_ = n >= 1 && list[n - 1] == p ? 1 : 2;
        // The ending click's position is the figure's last point (the rubber band normally
        // already put it there).
        if (clickResult_ == 2) {
            list[n] = p;
            if (tool == 15) list[n + 1] = D.P1;
        }
    } else {
        // The first point empties the list, and for the multi line its segment lengths, and
        // becomes P1.
        if (n == 0) {
            if (tool == 15)
                D.PolygonList.points.fill({});
            else
                points.fill({});
            if (tool == 4) D.SegmentLengths.fill(0.0);
            D.P1 = p;
        } else if (list[n - 1] == p) {
            clickResult_ = 1;
        }
        list[n] = p;
        if (tool == 15) list[n + 1] = D.P1;
    }
    if (tool == 3) DrawNodeLine(c, list, n, 0);
    if (tool == 4) DrawMultiLine(c, list, n, 0);
    if (tool == 15) DrawPolygon(c, list, n, 0);
    // Only a new point grows the counts. E.g. left at A (build 1), left at B (build 2), right at
    // C: C goes into slot 2, build and count stay 2, and the figure finishes.
    if (clickResult_ == 0) {
        build = n + 1;
        listCount = n + 1;
    }
    // Ending before two points are built keeps the figure in progress.
    if (build >= 2 && clickResult_ == 2) {
        build = 0;
        ObjectJustCompleted = true;
        ShowDrawInfo(c);
        return true;
    }
    ShowDrawInfo(c);
    D.ObjectInProgress = true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tool bar

bool MeasureEngine::ApplyDrawStyle(int tool) {
    // A tool outside 0..15 changes nothing and reports whether drawing is enabled.
    if (tool < 0 || tool > 15) return !d().DrawDisabled;
    drawStyle_ = tool;
    if (tool != 0) {
        d().DrawDisabled = false;
    } else if (!d().DrawDisabled) {
        d().DrawDisabled = true;
        ClearData(1);
    }
    if (tool != d().Tool) {
        // Changing tool clears the figure unless overlap mode keeps the finished ones.
        if (!rec_.DrawOverlapMode) ClearData(1);
        d().Tool = tool;
        resetFigureInProgress();
    }
    return tool != 0;
}

void MeasureEngine::SetOverlapMode(bool on) {
    rec_.DrawOverlapMode = on;
    // Switching overlap mode always clears, so no figure crosses between the two modes.
    ClearData(1);
}

void MeasureEngine::SetPenStyleItem(int item) {
    // Codes and widths follow from the item: 0 gives code 1 and width 1, 1 to 4 give codes 2 to 5
    // (the dashed styles) and width 1, 5 gives code 6 and width 2, 6 gives code 7 and width 3;
    // codes 6 and 7 draw solid.
    item = std::clamp(item, 0, 6);
    d().PenStyle = item + 1;
    d().PenWidth = item <= 4 ? 1 : item - 3;
}

void MeasureEngine::SetPenColour(Colour c) {
    c &= 0xFFFFFF;
    // A pen of the transparent key colour would vanish on the layer, so kWhitePen is used instead.
    d().PenColor = static_cast<std::int32_t>(c == kTransparentKey ? kWhitePen : c);
}

void MeasureEngine::SetFrameFrozen(bool on) {
    d().DrawFrameFrozen = on;
}

bool MeasureEngine::FreezeView(int stillWidth, int stillHeight) {
    // A still picture without a positive size is refused; otherwise stored points would refer to
    // the wrong image, so the drawing is cleared.
    if (stillWidth <= 0 || stillHeight <= 0) return false;
    imageWidth_ = stillWidth;
    imageHeight_ = stillHeight;
    ClearData(1);
    return true;
}

void MeasureEngine::ResumeLive() {
    imageWidth_ = liveImageWidth_;
    imageHeight_ = liveImageHeight_;
    ClearData(1);
}

void MeasureEngine::ClearData(short mode) {
    DrawObjectData& D = d();
    D.P1 = D.P2 = D.P3 = D.P4 = {};
    D.NodeLineList.points.fill({});
    D.MultiLineList.points.fill({});
    D.PolygonList.points.fill({});
    D.SegmentLengths.fill(0.0);
    // No figure may be finished later from a point of the cleared one.
    resetFigureInProgress();
    // The cleared figure also becomes the backup record.
    rec_.DrawObjectBackup = D;
    layers_.clearOverlay();
    // In overlap mode the cleared layer becomes the new empty backup; mode 1 also redraws the
    // ruler.
    StartDrawScale(rec_.DrawOverlapMode ? 1 : 0);
    if (mode == 1) StartDrawScale(2);
    layers_.showHint(false);
    DeleteAllLink();
    // Stored points now refer to the current layer size.
    layerSize(pointsLayerWidth_, pointsLayerHeight_);
    if (rec_.DrawOverlapMode) {
        // Every clear in overlap mode starts the history with an empty base state, so the first
        // figure afterwards keeps its number and its table row and can be undone.
        RecordUndoRedoData();
    } else {
        info().ObjectNumber = 0;
        table_.resetTableWriteRow();
        MeasureTextEditorMode(3);
    }
    layers_.drawingLayerChanged(layer_);
}

void MeasureEngine::UndoList() {
    // The base state at position 0 can never be undone, and undo and redo only act in overlap
    // mode.
    if (nodes_.empty() || current_ <= 0 || !rec_.DrawOverlapMode) return;
    MoveToPver_Node();
    MeasureTextEditorMode(3);
    DrawUndoRedo();
}

void MeasureEngine::RedoList() {
    // Redo needs a later node than current_.
    if (nodes_.empty() || current_ < 0 || current_ == static_cast<int>(nodes_.size()) - 1 ||
        !rec_.DrawOverlapMode)
        return;
    MoveToNext_Node();
    MeasureTextEditorMode(3);
    DrawUndoRedo();
}

void MeasureEngine::DrawUndoRedo() {
    if (current_ < 0) return;
    // The tool, pen and label settings in use now stay in force after the replay.
    const DrawObjectData liveDraw = rec_.DrawObject;
    const MeasureInfoData liveInfo = rec_.MeasureInfo;
    const int target = current_;
    // Layer and backup are blanked, and numbering and the table row restart, so replaying the
    // nodes rebuilds both from the start.
    StartDrawScale(1);
    info().ObjectNumber = 0;
    table_.resetTableWriteRow();
    // Each node is redrawn by ReDrawBitmap, which in overlap mode starts from the backup and
    // stores the result back, so the figures add up one by one.
    for (int i = 0; i <= target && i < static_cast<int>(nodes_.size()); ++i) {
        DrawDataSet(nodes_[i]);
        DrawInfoDataSet(nodes_[i]);
        ReDrawBitmap(layer_);
    }
    // Restoring puts back the live settings that replaying the nodes overwrote.
    rec_.DrawObject = liveDraw;
    rec_.MeasureInfo = liveInfo;
    publishLayer();
}

void MeasureEngine::rescaleAllPoints(float r, float s) {
    scalePoints(rec_.DrawObject, r, s);
    scalePoints(rec_.DrawObjectBackup, r, s);
    // Every history node moves too, including those after the undo position, so redo later finds
    // them in place.
    for (auto& node : nodes_) scalePoints(node, r, s);
}

void MeasureEngine::syncPointsLayer() {
    int w, h;
    layerSize(w, h);
    if (w <= 0 || h <= 0) return;
    // Stored points follow the drawing layer, whose size is the smaller of view and picture;
    // every figure of the history moves with it, including those after the undo position.
    if (pointsLayerWidth_ > 0 && pointsLayerHeight_ > 0 &&
        (w != pointsLayerWidth_ || h != pointsLayerHeight_)) {
        // E.g. a layer going from 640x480 to 1280x960 gives ratios 2 and 2, so (100,50) becomes
        // (200,100). With no recorded size yet, the size is only recorded.
        rescaleAllPoints(static_cast<float>(w) / static_cast<float>(pointsLayerWidth_),
                         static_cast<float>(h) / static_cast<float>(pointsLayerHeight_));
    }
    pointsLayerWidth_ = w;
    pointsLayerHeight_ = h;
}

void MeasureEngine::ChangeWindows() {
    // The flag is kept set while the figures are redrawn.
    rec_.ReplayingHistory = true;
    syncPointsLayer();
    int w, h;
    layerSize(w, h);
    if (rec_.DrawOverlapMode) {
        // resetLayer uses only a backup of matching size, so it is rebuilt after a resize before
        // replaying.
        if (backup_.width() != w || backup_.height() != h) EntryMeasurementMode();
        DrawUndoRedo();
    } else {
        StartDrawScale(0);
        ReDrawBitmap(layer_);
    }
    rec_.ReplayingHistory = false;
}

// ---------------------------------------------------------------------------------------------
// Redraw and burn-in

void MeasureEngine::drawFinished(Canvas& c) {
    DrawObjectData& D = d();
    const MeasureInfoData& M = info();
    const short tool = static_cast<short>(D.Tool);
    switch (tool) {
        case 1:
        case 2:
            DrawLineSegment(c, D.P1, D.P2, 0);
            if (tool == 2) DrawCrossBars(c, D.P1, D.P2);
            break;
        case 3:
            DrawNodeLine(c, D.NodeLineList.points.data(), clampCount(D.NodeLineList.count), 0);
            break;
        case 4:
            DrawMultiLine(c, D.MultiLineList.points.data(), clampCount(D.MultiLineList.count), 0);
            break;
        case 5:
            DrawCircle2Points(c, D.P1, D.P2, 0, static_cast<short>(M.CircleInfo));
            break;
        case 6:
            DrawCircle3Points(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.CircleInfo));
            break;
        case 7:
            DrawArc(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.ArcInfo), false);
            break;
        case 8:
            DrawArch(c, D.P1, D.P2, D.P4, 0, static_cast<short>(M.ArchInfo), false);
            break;
        case 9:
            DrawEllipse(c, D.P1, D.P2, 0, static_cast<short>(M.EllipseInfo));
            break;
        case 10:
            DrawSquare(c, D.P1, D.P2);
            break;
        case 11:
            DrawRectangle(c, D.P1, D.P2);
            break;
        case 12:
        case 13:
        case 14:
            DrawAngle(c, D.P1, D.P2, D.P3, D.P4, 0, tool);
            break;
        case 15:
            DrawPolygon(c, D.PolygonList.points.data(), clampCount(D.PolygonList.count), 0);
            break;
        default:
            break;
    }
}

void MeasureEngine::ReDrawBitmap(Image24& target) {
    if (target.empty()) return;
    DrawObjectData& D = d();
    // A figure whose P1 equals P2 exactly draws nothing but the ruler.
    const bool degenerate = D.P1.x - D.P2.x == 0.0f && D.P1.y - D.P2.y == 0.0f;
    const bool burning = D.DrawToOutputImage;
    // A burnt-in copy draws the figure at its own size; its labels print the values measured
    // on the layer's points, as the view and the table have them, only placed at that size.
    float r = 1.0f, s = 1.0f;
    if (burning) {
        // A burnt-in copy scales by output size over the points layer size: points layer 640 wide
        // and output 1280 give r = 2.
        if (pointsLayerWidth_ > 0 && pointsLayerHeight_ > 0) {
            r = static_cast<float>(target.width()) / static_cast<float>(pointsLayerWidth_);
            s = static_cast<float>(target.height()) / static_cast<float>(pointsLayerHeight_);
        }
    } else {
        if (rec_.DrawOverlapMode) StartDrawScale(0);
        if (graphState_ == GraphState::Paused) StartDrawScale(5);
    }
    auto c = canvasFactory_(target);
    layers_.drawRuler(*c);
    prepareSurface(*c);
    // The canvas gets brush.clear when burning into an output image.
    if (burning) c->brush.clear = true;
    if (!degenerate) {
        if (burning) {
            // Only the geometric fields are put back afterwards, so the scaling never reaches the
            // stored points.
            const DrawObjectData saved = D;
            scalePoints(D, r, s);
            drawFinished(*c);
            D.P1 = saved.P1;
            D.P2 = saved.P2;
            D.P3 = saved.P3;
            D.P4 = saved.P4;
            D.PolygonList = saved.PolygonList;
            D.NodeLineList = saved.NodeLineList;
            D.MultiLineList = saved.MultiLineList;
            D.SegmentLengths = saved.SegmentLengths;
        } else {
            drawFinished(*c);
        }
        ObjectJustCompleted = true;
        ShowDrawInfo(*c, r, s);
    }
    // Burning leaves the layer and backup untouched and publishes nothing.
    if (burning) return;
    // In overlap mode the redrawn figure joins the backup.
    if (rec_.DrawOverlapMode) backup_ = layer_;
    publishLayer();
}

bool MeasureEngine::SaveDrawImage(Image24& output) {
    DrawObjectData& D = d();
    // Refused for an empty output or when the output was already saved.
    if (D.OutputSaved || output.empty()) return false;
    const DrawObjectData liveDraw = rec_.DrawObject;
    const MeasureInfoData liveInfo = rec_.MeasureInfo;
    D.DrawToOutputImage = true;
    // With a frozen frame the ruler is drawn onto the output once, before the figures.
    if (D.DrawFrameFrozen) {
        auto c = canvasFactory_(output);
        c->brush.clear = true;
        layers_.drawRuler(*c);
    }
    // In overlap mode every node up to current_ is burnt in, each scaled to the output.
    if (rec_.DrawOverlapMode && current_ >= 0) {
        for (int i = 0; i <= current_ && i < static_cast<int>(nodes_.size()); ++i) {
            DrawDataSet(nodes_[i]);
            DrawInfoDataSet(nodes_[i]);
            ReDrawBitmap(output);
        }
        rec_.DrawObject = liveDraw;
        rec_.MeasureInfo = liveInfo;
        // The restore brings back the flag as it was before burning began, so it is set again.
        D.DrawToOutputImage = true;
    } else {
        ReDrawBitmap(output);
    }
    // Except for clipboard output the save is marked done, and later calls return false while the
    // flag stays set.
    if (!D.OutputToClipboard) D.OutputSaved = true;
    D.DrawToOutputImage = false;
    return true;
}

void MeasureEngine::ReDrawLineAtCalibrate() {
    DrawObjectData& D = d();
    // Coincident end points leave the layer unchanged and nothing is reported.
    if (IsSamePoint(D.P1, D.P2)) return;
    StartDrawScale(0);
    calibration_.calibrationDistanceChanged(D.CalibrationLinePixels);
    if (graphState_ == GraphState::Paused) StartDrawScale(5);
    auto c = canvasFactory_(layer_);
    layers_.drawRuler(*c);
    prepareSurface(*c);
    // Only the line tool draws the calibration line; the label is shown for any tool.
    if (D.Tool == 1) DrawLineSegment(*c, D.P1, D.P2, 0);
    ShowDrawInfo(*c);
    publishLayer();
}

// ---------------------------------------------------------------------------------------------

void flipLikeView(Image24& image, int flipMode) {
    const int w = image.width(), h = image.height();
    // Mode 0 mirrors left to right, 1 does both flips, 2 turns upside down, and any other mode
    // changes nothing.
    const bool mirror = flipMode == 0 || flipMode == 1;
    const bool upsideDown = flipMode == 1 || flipMode == 2;
    if (mirror) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = image.row(y);
            // Swaps the 3 bytes of each pixel pair; for an odd width the middle column stays, e.g.
            // width 5 swaps columns 0 with 4 and 1 with 3.
            for (int x = 0; x < w / 2; ++x)
                for (int k = 0; k < 3; ++k) std::swap(row[x * 3 + k], row[(w - 1 - x) * 3 + k]);
        }
    }
    if (upsideDown) {
        // Whole rows of stride bytes are swapped; for an odd height the middle row stays.
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(image.row(y), image.row(y) + image.stride(), image.row(h - 1 - y));
    }
}

}  // namespace ravo::measure
