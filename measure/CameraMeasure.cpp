/*
 * Joins one camera view to a toolkit-free MeasureEngine and acts as that engine's host. Mouse
 * events on the view are caught by an event filter, turned into engine MouseEvents and handed to
 * the engine, and syncState first copies the view's size, live size and run state into the engine.
 * Freezing keeps the picture in still_ and stacks three widgets over the video: the still, the
 * ruler layer and the drawing layer. Over running video, the drawing and the ruler go onto the
 * view's overlay bitmap instead. The host calls forward table rows to tableSink and other events
 * to the optional std::function callbacks.
 */
#include "measure/CameraMeasure.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <algorithm>

#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "measure/QtCanvas.h"
#include "measure/core/RulerDraw.h"
#include "measure/core/RulerScale.h"
#include "platform/media/CapturePipeline.h"
#include "stills/core/PictureLoader.h"

using ravo::Image24;
using namespace ravo::measure;

// Works in hundredths of a millimetre, then converts to mm. For 4:3 video the height is 2900 *
// 0.75 = 2175, so the scale is 29.00 x 21.75 mm. For wide video it is 2900 * 0.5625 = 1631.25,
// truncated to 1631, so the scale is 29.00 x 16.31 mm.
ravo::measure::MeasureScale startMeasureScale(bool wideVideo) {
    MeasureScale s;
    const int width = 2900;  // 1/100 mm
    const int height = static_cast<int>(width * (wideVideo ? 0.5625 : 0.75));
    s.ViewWidth = width / 100.0;
    s.ViewHeight = height / 100.0;
    s.ScaleUnit = 0;  // mm
    return s;
}

TCameraMeasure::TCameraMeasure(TVideoCameraDS* view, QObject* parent)
    : QObject(parent), view_(view), viewObject_(view), engine_(*this) {
    // The engine draws its layers through this factory, so all drawing on an Image24 goes through
    // a QtCanvas.
    engine_.setCanvasFactory([](Image24& target) -> std::unique_ptr<Canvas> {
        return std::make_unique<QtCanvas>(target);
    });
    // Until a ruler scale is loaded, the engine measures in the 4:3 start scale.
    engine_.setScale(startMeasureScale(false));
    // The rubber band follows the pointer between clicks, with no button held.
    view_->setMouseTracking(true);
    // The picture layers lie over the video window; presses belong to the view.
    for (QWidget* layer :
         {static_cast<QWidget*>(view_->StillImage), static_cast<QWidget*>(view_->ScaleImage),
          static_cast<QWidget*>(view_->DrawImage)})
        if (layer) layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->installEventFilter(this);
    // Recording the size now means the Resize event from the first show, which repeats this size,
    // does not move the figures.
    viewSize_ = view_->size();
    syncState();
}

TCameraMeasure::~TCameraMeasure() {
    if (view_) view_->removeEventFilter(this);
}

// Must run before each engine call, so the engine sees the view as it is now. Frozen wins over
// Connected, so a frozen picture counts as Paused even while the camera stays connected.
void TCameraMeasure::syncState() {
    if (!view_) return;
    engine_.setViewSize(view_->width(), view_->height());
    engine_.setLiveImageSize(LiveImageWidth, LiveImageHeight);
    engine_.setGraphState(frozen_            ? GraphState::Paused
                          : view_->Connected ? GraphState::Running
                                             : GraphState::Stopped);
    engine_.setWindowMoveEnable(view_->WindowMoveEnable);
    engine_.setDrawModeOn(view_->DrawModeOn);
}

void TCameraMeasure::EntryMeasurementMode() {
    measuring_ = true;
    // Only the size and unit are replaced. The other fields of the engine's scale, such as the
    // calibration axis and mode, are kept.
    MeasureScale s = engine_.scale();
    // The loaded ruler scale, or the first preset's size while no scale record is loaded.
    const MeasureScale start = CurrentRulerScale.RecordNumber > 0
                                   ? ravo::ruler::measureScaleOf(CurrentRulerScale)
                                   : startMeasureScale(view_->WideVideo);
    s.ViewWidth = start.ViewWidth;
    s.ViewHeight = start.ViewHeight;
    s.ScaleUnit = start.ScaleUnit;
    engine_.setScale(s);
    syncState();
    // The engine is entered only after syncState, so it works from the current view size.
    engine_.EntryMeasurementMode();
}

void TCameraMeasure::ExitMeasurementMode() {
    // A frozen picture is released first, so the view is back to live video before the figures are
    // cleared.
    if (frozen_) FilterGraph_Play();
    engine_.SetFrameFrozen(false);
    syncState();
    engine_.ClearData(0);
    engine_.ExitMeasurementMode();
    measuring_ = false;
    if (onStateChanged) onStateChanged();
}

// ---- Freezing ----

bool TCameraMeasure::FilterGraph_Pause(bool fromFile, const QString& path, QString* error) {
    // The overlay is cleared before either source is tried.
    view_->ClearOverlayBitmap();
    Image24 picture;
    if (!fromFile) {
        // The frame is taken in the view's flip mode. This fails when the camera is not connected,
        // has no filter graph, refuses the grab or returns an empty picture.
        if (!view_->Connected || !view_->FilterGraph ||
            !view_->FilterGraph->grab(picture, view_->FlipMode) || picture.empty()) {
            if (error) *error = QStringLiteral("No frame could be taken from the camera.");
            return false;
        }
    } else {
        // The suffix is upper-cased, so "a.bmp" and "a.BMP" both get the Bmp hint. Every other
        // suffix, an empty one included, gets the Jpeg hint.
        const QString ext = QFileInfo(path).suffix().toUpper();
        const ravo::stills::PictureFormat hint = ext == QLatin1String("BMP")
                                                     ? ravo::stills::PictureFormat::Bmp
                                                     : ravo::stills::PictureFormat::Jpeg;
        std::string why;
        // A missing or non-file path sets the error to the path alone. A failed load sets it to
        // the path, a newline and the loader's reason.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            if (error) *error = path;
            return false;
        }
        if (!ravo::stills::loadPicture(path.toStdString(), hint, picture, &why) ||
            picture.empty()) {
            if (error) *error = path + QStringLiteral("\n") + QString::fromStdString(why);
            return false;
        }
    }
    // still_ and frozen_ change only after a picture was obtained, so a failed pause leaves the
    // earlier state in place.
    still_ = std::move(picture);
    frozen_ = true;
    view_->SetPictureSize(still_.width(), still_.height());

    view_->StillImage->setGeometry(view_->rect());
    view_->StillImage->setPixmap(QPixmap::fromImage(imageView(still_)));
    view_->StillImage->show();
    view_->DrawImage->setGeometry(view_->rect());
    view_->DrawImage->clear();
    view_->DrawImage->show();
    // Still at the bottom, then the ruler layer, the drawing layer on top.
    view_->StillImage->raise();
    view_->ScaleImage->raise();
    view_->DrawImage->raise();

    // This runs after frozen_ is set, so the engine already sees Paused when FreezeView sizes it
    // to the still.
    syncState();
    engine_.FreezeView(still_.width(), still_.height());
    if (onStateChanged) onStateChanged();
    return true;
}

void TCameraMeasure::hideFrozenLayers() {
    view_->StillImage->hide();
    view_->StillImage->clear();
    view_->DrawImage->hide();
    view_->DrawImage->clear();
}

// The return value is the view's Connected flag: releasing always happens, but true means live
// video actually runs.
bool TCameraMeasure::FilterGraph_Play() {
    hideFrozenLayers();
    frozen_ = false;
    still_.clear();
    view_->SetPictureSize(LiveImageWidth, LiveImageHeight);
    syncState();
    engine_.ResumeLive();
    if (onStateChanged) onStateChanged();
    view_->update();
    return view_->Connected;
}

int TCameraMeasure::GetFilterGraphState() const {
    if (frozen_) return 2;
    return view_->Connected ? 3 : 1;
}

// ---- Burnt-in copies ----

bool TCameraMeasure::SaveDrawImage(Image24& output) {
    syncState();
    // OutputSaved means the request was already served, so no copy is made.
    if (engine_.drawObject().OutputSaved) return false;
    Image24 copy;
    // A frozen view copies its still; running video grabs a fresh frame at full resolution.
    if (frozen_) {
        copy = still_;
    } else if (!view_->Connected || !view_->FilterGraph ||
               !view_->FilterGraph->grab(copy, view_->FlipMode)) {
        return false;
    }
    // output is written only after the engine has burnt the figures in, so on false it keeps its
    // earlier content.
    if (copy.empty() || !engine_.SaveDrawImage(copy)) return false;
    output = std::move(copy);
    return true;
}

// ---- Host ----

void TCameraMeasure::drawingLayerChanged(const Image24& layer) {
    if (!view_) return;
    // Over running video the overlay shows the layer; over a frozen picture the drawing layer
    // widget does, with the key colour made transparent once here.
    if (!frozen_) return;
    // The key colour becomes transparent, so only the figures cover the still below.
    view_->DrawImage->setPixmap(QPixmap::fromImage(keyedImage(layer, kTransparentKey)));
    view_->DrawImage->show();
}

void TCameraMeasure::pushOverlay(const Image24& layer) {
    if (!view_) return;
    // While frozen, the drawing is shown by DrawImage, so nothing goes to the overlay.
    if (frozen_ || layer.empty()) return;
    view_->SetOverlayBitmap(imageView(layer), 0xFFFFFFFFu, view_->OverlayAlpha);
}

void TCameraMeasure::clearOverlay() {
    if (!view_) return;
    view_->ClearOverlayBitmap();
    // While frozen, the drawing lives in DrawImage, so clearing must reach that widget too.
    if (frozen_) view_->DrawImage->clear();
}

void TCameraMeasure::showHint(bool on) {
    // The video window's tool tip: while off, the view's tool-tip requests are dropped (the
    // event filter below), so no hint covers the picture being measured.
    hintShown_ = on;
    if (!on) QToolTip::hideText();
}

// ---- Ruler layer ----

namespace {

// Passes every call on to the canvas drawn on and keeps the boxes of the texts and filled
// boxes drawn (in that canvas's pixels).
class TextBoxCanvas : public Canvas {
public:
    explicit TextBoxCanvas(Canvas& target) : target_(target) {}
    int width() const override { return target_.width(); }
    int height() const override { return target_.height(); }
    // Each call first copies this wrapper's pen, brush and font onto the target, because the ruler
    // code sets the tools on the wrapper, not on the target.
    void line(int x1, int y1, int x2, int y2) override {
        sync();
        target_.line(x1, y1, x2, y2);
    }
    void ellipse(int l, int t, int r, int b) override {
        sync();
        target_.ellipse(l, t, r, b);
    }
    void arc(int l, int t, int r, int b, int sx, int sy, int ex, int ey) override {
        sync();
        target_.arc(l, t, r, b, sx, sy, ex, ey);
    }
    void rectangle(int l, int t, int r, int b) override {
        sync();
        target_.rectangle(l, t, r, b);
        // Only filled rectangles are recorded. Corners are given in either order, and the box
        // stops one pixel short of the far edges: (10,5)-(20,15) gives a box from 10,5 to 19,14.
        if (!brush.clear)
            boxes.push_back(QRect(QPoint(std::min(l, r), std::min(t, b)),
                                  QPoint(std::max(l, r) - 1, std::max(t, b) - 1)));
    }
    void textOut(int x, int y, const std::u16string& text) override {
        sync();
        target_.textOut(x, y, text);
        // The box starts at the text position and takes the target's measured width and height of
        // the text.
        boxes.push_back(QRect(x, y, target_.textWidth(text), target_.textHeight(text)));
    }
    int textWidth(const std::u16string& text) override {
        sync();
        return target_.textWidth(text);
    }
    int textHeight(const std::u16string& text) override {
        sync();
        return target_.textHeight(text);
    }
    std::vector<QRect> boxes;

private:
    void sync() {
        target_.pen = pen;
        target_.brush = brush;
        target_.font = font;
    }
    Canvas& target_;
};

}  // namespace

void TCameraMeasure::drawRuler(Canvas& target) {
    if (!view_) return;
    const MeasureRecords& r = engine_.records();
    const ravo::ruler::RulerDrawContext ctx{r.DrawObjectBackup.RulerHidden,
                                            r.DrawObject.DrawToOutputImage, view_->width()};
    TextBoxCanvas c(target);
    // The wrapper starts with the target's tools and hands them back afterwards, so the target
    // ends with whatever DrawScale left set.
    c.pen = target.pen;
    c.brush = target.brush;
    c.font = target.font;
    const ravo::ruler::CaptionUpdate u = ravo::ruler::DrawScale(c, CurrentRulerScale, ctx);
    target.pen = c.pen;
    target.brush = c.brush;
    target.font = c.font;
    // Boxes are reported only for the screen drawing, not for an output image. Checking for a
    // non-zero size keeps the division below from dividing by zero.
    if (onRulerTexts && !ctx.drawToOutputImage && c.width() > 0 && c.height() > 0) {
        // The layer is shown stretched over the whole view.
        const double sx = double(view_->width()) / c.width();
        const double sy = double(view_->height()) / c.height();
        std::vector<QRect> shown;
        for (const QRect& b : c.boxes)
            shown.push_back(QRect(QPoint(int(b.left() * sx), int(b.top() * sy)),
                                  QPoint(int((b.right() + 1) * sx), int((b.bottom() + 1) * sy))));
        onRulerTexts(shown);
    }
    // Without a caption, neither caption callback runs. When the caption is kept for the menu, the
    // store call comes before the display call.
    if (!u.menuCaption) return;
    if (u.storeAsMagnificationCaption && onStoreMagnificationCaption)
        onStoreMagnificationCaption(*u.menuCaption);
    if (onMagnificationCaption) onMagnificationCaption(QString::fromStdString(*u.menuCaption));
}

void TCameraMeasure::resetRulerLayer() {
    if (!view_) return;
    // Filled with the key colour, the whole layer counts as transparent.
    rulerLayer_.fill(kTransparentKey);
    view_->ScaleImage->clear();
}

void TCameraMeasure::redrawRulerLayer() {
    if (!view_) return;
    syncState();
    // The ruler layer has the drawing layer's size: the view's while the view is narrower
    // than the picture, otherwise the picture's.
    const bool viewSized = view_->width() < engine_.imageWidth();
    // For example, a 640-wide view over a 1280-wide picture gives a layer of the view's size. A
    // 1280-wide view over a 640-wide picture gives the picture's size.
    const int w = viewSized ? view_->width() : engine_.imageWidth();
    const int h = viewSized ? view_->height() : engine_.imageHeight();
    if (w <= 0 || h <= 0) return;
    // The layer is reallocated only when its size changes, but it is refilled on every redraw, so
    // no old ruler remains.
    if (rulerLayer_.width() != w || rulerLayer_.height() != h) rulerLayer_.resize(w, h);
    rulerLayer_.fill(kTransparentKey);
    {
        // The canvas exists only inside this block; the layer is shown after the canvas is gone.
        QtCanvas c(rulerLayer_);
        drawRuler(c);
    }
    // A frozen view shows the ruler as a widget between the still and the drawing. Running video
    // gets the ruler on the overlay. A view that is neither frozen nor connected shows nothing
    // new.
    if (frozen_) {
        view_->ScaleImage->setGeometry(view_->rect());
        view_->ScaleImage->setPixmap(QPixmap::fromImage(keyedImage(rulerLayer_, kTransparentKey)));
        view_->ScaleImage->show();
        view_->ScaleImage->raise();
        view_->DrawImage->raise();
    } else if (view_->Connected) {
        view_->ScaleImage->clear();
        view_->SetOverlayBitmap(imageView(rulerLayer_), 0xFFFFFFFFu, view_->OverlayAlpha);
    }
}

void TCameraMeasure::CaptureSizeChanged() {
    if (!view_) return;
    syncState();
    engine_.ClearData(1);
    if (onStateChanged) onStateChanged();
}

void TCameraMeasure::RefreshRuler() {
    if (!view_) return;
    // Size and unit come from CurrentRulerScale, while the calibration axis and mode stay as the
    // engine had them.
    MeasureScale s = ravo::ruler::measureScaleOf(CurrentRulerScale);
    s.CalibrationAxis = engine_.scale().CalibrationAxis;
    s.CalibrationMode = engine_.scale().CalibrationMode;
    engine_.setScale(s);
    redrawRulerLayer();
}

bool TCameraMeasure::MeasuresInCurrentScale() const {
    // The check compares width and height exactly, as floats, and the unit too; any difference
    // counts as another scale.
    const MeasureScale inForce = ravo::ruler::measureScaleOf(CurrentRulerScale);
    const MeasureScale& used = engine_.scale();
    return used.ViewWidth == inForce.ViewWidth && used.ViewHeight == inForce.ViewHeight &&
           used.ScaleUnit == inForce.ScaleUnit;
}

void TCameraMeasure::addTableRow(const MeasureRowTexts& row) {
    // Rows are kept here even when no sink is set.
    rows_.push_back(row);
    if (tableSink) tableSink->tableRowAdded(row);
}

void TCameraMeasure::clearTable() {
    rows_.clear();
    if (tableSink) tableSink->tableCleared();
}

void TCameraMeasure::resetTableWriteRow() {
    if (tableSink) tableSink->tableWriteRowReset();
}

void TCameraMeasure::beforePress() {
    if (tableSink) tableSink->viewPressed();
}

void TCameraMeasure::calibrationDistanceChanged(float pixels) {
    if (onCalibrationDistance) onCalibrationDistance(pixels);
}

void TCameraMeasure::toggleCalibrationFreeze() {
    if (onCalibrationFreeze) onCalibrationFreeze();
}

// ---- Mouse ----

bool TCameraMeasure::eventFilter(QObject* watched, QEvent* event) {
    // Compared as plain objects: while the view is destroyed it still sends events, and it
    // is no longer a camera view then.
    if (view_.isNull() || watched != viewObject_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize) {
        // The layers are set to the view's rect on every resize, including one that repeats the
        // size.
        for (QWidget* layer :
             {static_cast<QWidget*>(view_->StillImage), static_cast<QWidget*>(view_->ScaleImage),
              static_cast<QWidget*>(view_->DrawImage)})
            layer->setGeometry(view_->rect());
        // Only a real change of size moves the figures (a first show repeats the size).
        if (view_->size() == viewSize_) return false;
        viewSize_ = view_->size();
        syncState();
        // The figures follow the new size, except while the cross-hair or compare overlay
        // owns the overlay bitmap (the figures are laid out again when drawing resumes).
        if (measuring_ && !Globals.CrossCompareOverlay) engine_.ChangeWindows();
        return false;
    }
    // While the hint is off, the tool-tip request is consumed, so no tip appears.
    if (type == QEvent::ToolTip) return !hintShown_;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;

    auto* me = static_cast<QMouseEvent*>(event);
    MouseEvent e;
    const QPoint pos = me->position().toPoint();
    e.x = pos.x();
    e.y = pos.y();
    // Moves carry no button, and Qt::NoButton maps to Left, as does any button other than right or
    // middle.
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : me->button();
    e.button = b == Qt::RightButton    ? MouseButton::Right
               : b == Qt::MiddleButton ? MouseButton::Middle
                                       : MouseButton::Left;
    e.shift = me->modifiers() & Qt::ShiftModifier;
    e.ctrl = me->modifiers() & Qt::ControlModifier;
    syncState();

    switch (type) {
        case QEvent::MouseButtonPress:
            // If the press started a window move, the global pointer position and the view's
            // position are kept as the start of the drag.
            engine_.dsVideoWindowMouseDown(e);
            if (engine_.windowMoving()) {
                panPress_ = me->globalPosition().toPoint();
                panViewStart_ = view_->pos();
            }
            break;
        case QEvent::MouseMove:
            if (engine_.windowMoving()) {
                // Dragging without Ctrl moves nothing, but the event is still consumed.
                if (e.ctrl) {
                    // The view follows the pointer, each axis kept within its range.
                    const QRect& r = view_->WindowMoveRange;
                    // For example, a press at global (500,300) with the view at (20,10), and the
                    // pointer now at (530,290), gives (50,0) before clamping. An axis whose range
                    // is empty keeps the view's current coordinate.
                    QPoint to = panViewStart_ + (me->globalPosition().toPoint() - panPress_);
                    if (r.left() < r.right())
                        to.setX(std::clamp(to.x(), r.left(), r.right()));
                    else
                        to.setX(view_->x());
                    if (r.top() < r.bottom())
                        to.setY(std::clamp(to.y(), r.top(), r.bottom()));
                    else
                        to.setY(view_->y());
                    view_->setCursor(Qt::SizeAllCursor);
                    view_->move(to);
                }
                break;
            }
            engine_.dsVideoWindowMouseMove(e);
            break;
        case QEvent::MouseButtonRelease: {
            // The panning state is read before MouseUp, which may end the move. The cursor is then
            // reset to a cross when a draw style is set, or to an arrow otherwise.
            const bool panning = engine_.windowMoving();
            engine_.dsVideoWindowMouseUp(e);
            if (panning)
                view_->setCursor(engine_.drawStyle() != 0 ? Qt::CrossCursor : Qt::ArrowCursor);
            if (onStateChanged) onStateChanged();
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The display-size toggle runs only when the engine reports that the double-click
            // asked for it.
            if (engine_.dsVideoWindowDblClick() && onDisplaySizeToggle) onDisplaySizeToggle();
            break;
        default:
            break;
    }
    // Every handled mouse event is consumed, so the view itself never sees the presses, moves and
    // releases.
    return true;
}
