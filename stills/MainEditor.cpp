// The main window's still-image editor: the four-slot undo ring, fitting and
// zooming the still in its panel, quarter turns, the clipboard commands, the tool
// choice of the two editor tool bars and the still's mouse tools.
//
// Coordinate spaces: picture pixels are those of the still's pixmap (and of
// EditBackBitmap); control pixels are those of ViewImage_RW, which shows the
// picture stretched to its own size; panel pixels are those of Panel1, in which
// ViewImage_RW sits at (left, top), negative when the still is larger than the panel.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/PaintedIcon.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "camera/CameraTexts.h"
#include "core/Log.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/PenStyle.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsDialogs.h"
#include "stills/core/FilterGeometry.h"

using ravo::vcl::make;
namespace st = ravo::stills;

namespace {

// EditToolMode values.
enum : std::uint8_t {
    // EDS_Click stores a draw-style item's value unchanged in EditToolMode, and drawStyleIcon and
    // EditDrawStyleItems are keyed by the same values.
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
    // ToolNone is the idle tool: the still is not drawn on, and the draw-style button shows the
    // arrow.
    ToolNone = 11,
};
// EditMousePhase values.
enum : std::uint8_t {
    // A press sets the phase from the tool, moves act on it, and a release returns it to
    // PhaseIdle, or keeps PhaseDrawing while a polygon is open.
    PhaseSelecting = 0,
    PhasePasting = 1,
    PhaseDrawing = 2,
    PhasePanning = 3,
    PhaseTextFrame = 4,
    PhaseIdle = 5,
};

// The smallest zoom step the editor goes to; below it the still would vanish.
constexpr double kMinViewZoom = 0.1;

// Splits a colour value into red, green and blue with the colour helpers; the result is opaque.
QColor qColour(std::uint32_t c) {
    return QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
}

// Whether the clipboard holds a picture. The idle update asks this after every frame of
// the live picture, and asking the clipboard itself costs round trips to the display
// server and a look through the image formats; so the answer is kept and asked again
// only after the clipboard reports a change (its own copies included).
bool clipboardHasImage() {
    static QPointer<QClipboard> watched;
    static bool stale = true;
    static bool holdsImage = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The first call, a new clipboard object or a deleted one (the QPointer then reads null) each
    // start a fresh dataChanged connection and a fresh look.
    if (watched != clipboard) {
        watched = clipboard;
        stale = true;
        // The clipboard is the connection's context object, so the connection ends when the
        // clipboard goes.
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { stale = true; });
    }
    if (stale) {
        const QMimeData* data = clipboard->mimeData();
        // Null mime data counts as no picture.
        holdsImage = data && data->hasImage();
        stale = false;
    }
    return holdsImage;
}


using ravo::app::paintedIcon;

// Paints text centred in a 20 x 20 icon in bold 12-pixel type; the 1:1 and A buttons use it.
QIcon letterGlyph(const QString& text, const QColor& colour = QColor(30, 30, 30)) {
    return paintedIcon([&](QPainter& p) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    });
}

// Icons of the draw-style items by EditToolMode value.
QIcon drawStyleIcon(int tool) {
    switch (tool) {
        case ToolSketch:
            return paintedIcon([](QPainter& p) {
                QPainterPath path(QPointF(3, 15));
                path.cubicTo(7, 2, 12, 20, 17, 5);
                p.drawPath(path);
            });
        case ToolLine:
            return paintedIcon([](QPainter& p) { p.drawLine(3, 17, 17, 3); });
        case ToolSquare:
            return paintedIcon([](QPainter& p) { p.drawRect(QRectF(4, 4, 12, 12)); });
        case ToolRectangle:
            return paintedIcon([](QPainter& p) { p.drawRect(QRectF(2, 6, 16, 9)); });
        case ToolCircle:
            return paintedIcon([](QPainter& p) { p.drawEllipse(QRectF(3, 3, 14, 14)); });
        case ToolEllipse:
            return paintedIcon([](QPainter& p) { p.drawEllipse(QRectF(2, 6, 16, 9)); });
        case ToolPolygon:
            return paintedIcon([](QPainter& p) {
                p.drawPolygon(QPolygonF({{3, 14}, {8, 3}, {17, 6}, {14, 17}}));
            });
        default:  // None: an arrow
            return paintedIcon([](QPainter& p) {
                p.setBrush(QColor(30, 30, 30));
                p.drawPolygon(
                    QPolygonF({{5, 2}, {5, 16}, {9, 12}, {13, 18}, {14, 17}, {11, 11}, {16, 11}}));
            });
    }
}

// Maps DrawBrushStyle, the index of the brush menu's item, to a Qt pattern. 1 (Clear) and any
// value outside 0..7 give no fill.
Qt::BrushStyle brushStyle(int style) {
    switch (style) {
        case 0:
            return Qt::SolidPattern;
        case 2:
            return Qt::HorPattern;
        case 3:
            return Qt::VerPattern;
        case 4:
            return Qt::FDiagPattern;
        case 5:
            return Qt::BDiagPattern;
        case 6:
            return Qt::CrossPattern;
        case 7:
            return Qt::DiagCrossPattern;
        default:
            return Qt::NoBrush;
    }
}

// A 24-bit working copy of a picture that QPainter can draw on.
QImage paintable(const QImage& picture) {
    // An RGB32 picture is returned as it is; Qt's implicit sharing keeps it a shallow copy until
    // one side is painted on. Any other format is converted.
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

// The one-pixel dotted black pen and the empty brush stay set on p after the call.
void dottedFrame(QPainter& p, const QRect& r) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Routes the still's mouse events to the main window's handlers. The still is held
// apart from the form: while the form is destroyed its children still send events
// (hide, destroy), and the form's members must not be read then.
class StillMouseFilter : public QObject {
public:
    // The filter is a child of the form and is deleted with it; ViewImage_RW is read once here, so
    // it must exist when the filter is made.
    explicit StillMouseFilter(TMainForm* form)
        : QObject(form), form_(form), still_(form->ViewImage_RW) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once the still is destroyed the QPointer reads null, and the form is not touched for any
        // event.
        if (!still_ || watched != still_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                form_->ViewImage_RWMouseDown(e->button(), e->modifiers(), e->position().toPoint());
                return true;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                // A move reports buttons(), the set held down, because button() is NoButton for a
                // move.
                form_->ViewImage_RWMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                form_->ViewImage_RWMouseUp(e->button(), e->modifiers(), e->position().toPoint());
                return true;
            }
            default:
                return false;
        }
    }

private:
    TMainForm* form_;
    QPointer<QObject> still_;
};

}  // namespace

// ---- The still's picture -----------------------------------------------------

QImage TMainForm::StillPicture() const {
    // The shown pixmap is converted with any marks on it; an empty still gives a null image.
    return ViewImage_RW->pixmap().toImage();
}

void TMainForm::SetStillPicture(const QImage& picture) {
    ViewImage_RW->setPixmap(QPixmap::fromImage(picture));
    // With scaled contents the label stretches the picture to its own geometry. Zooming therefore
    // resizes the label and leaves the pixmap as it is.
    ViewImage_RW->setScaledContents(true);
}

void TMainForm::ShowMarkedStill(const QImage& picture) {
    SetStillPicture(picture);
    // The cache key of the pixmap just set lets CleanStillPicture tell later that the still still
    // shows this marked picture.
    MarkedStillKey = ViewImage_RW->pixmap().cacheKey();
}

QImage TMainForm::CleanStillPicture() const {
    // While the still shows the picture a tool marked, EditBackBitmap is that picture
    // without the marks. Any other picture put on the still (a capture, a loaded file)
    // has another cache key and is taken as it is.
    const QPixmap shown = ViewImage_RW->pixmap();
    if (Globals.ImageEditMode && !EditBackBitmap.isNull() && !shown.isNull() &&
        shown.cacheKey() == MarkedStillKey)
        return EditBackBitmap;
    return shown.toImage();
}

// ---- Undo ring ---------------------------------------------------------------

void TMainForm::DeleteImageMemory() {
    try {
        // Releases the pictures of all undo slots; the ring's counters are left to the caller.
        for (QImage& slot : UndoSlots) slot = QImage();
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at DeleteImageMemory");
    }
}

void TMainForm::UndoRedoRecrod() {
    try {
        // The step count lives in Globals. It is copied into the buffer for recordUndoStep and
        // copied back after, so the two stay equal.
        UndoRedoBuffer.UndoStepCount = Globals.UndoStepCount;
        const int slot = st::recordUndoStep(UndoRedoBuffer);
        // The slot gets the clean still, so marks such as a selection frame never enter the ring.
        UndoSlots[slot] = paintable(CleanStillPicture());
        Globals.UndoStepCount = UndoRedoBuffer.UndoStepCount;
        // The recorded picture becomes the base the tools redraw from; it shares its data with the
        // slot until one of them is painted on.
        EditBackBitmap = UndoSlots[slot];
    } catch (const std::exception&) {
        ravo::log::append("Execption Error at UndoRedoRecrod");
    }
}

// When still is given, it is moved into ProcessSourceBitmap instead of the clean still being
// converted again; the caller's picture is then in a moved-from state.
void TMainForm::RestartUndoRing(ravo::Image24* still) {
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = 0;
    // The ring is emptied and zeroed and the count set to 0 before the still is recorded as its
    // first step.
    UndoRedoRecrod();
    // A new still (loaded, captured or saved) is the picture the filters start from,
    // unless a filter result is still waiting to be kept or discarded.
    if (!CommonData.ImageProcessPending && !ViewImage_RW->pixmap().isNull())
        ProcessSourceBitmap = still ? std::move(*still) : st::ui::toImage24(CleanStillPicture());
}

namespace {

// One step back or forward in the undo ring: the still of the slot it lands on is shown
// where it stood, unless that slot holds no picture.
void stepUndoRing(TMainForm& f, std::optional<int> (*step)(st::TUndoRedoBuffer&)) {
    // The count makes the same round trip as in UndoRedoRecrod: the step functions work on the
    // buffer, and Globals keeps the count.
    f.UndoRedoBuffer.UndoStepCount = Globals.UndoStepCount;
    const std::optional<int> slot = step(f.UndoRedoBuffer);
    Globals.UndoStepCount = f.UndoRedoBuffer.UndoStepCount;
    // With no slot, or an empty slot, the still stays as it is; the count written back above stays
    // as the step left it.
    if (!slot || f.UndoSlots[*slot].isNull()) return;
    f.SetStillPicture(f.UndoSlots[*slot]);
    // The shown step also becomes the new base, so the next tool draws on it and not on the
    // picture that was undone.
    f.EditBackBitmap = f.UndoSlots[*slot];
    // The still goes back to the panel position saved in the ring, which releases and
    // ImgBar_ZoomFitClick set.
    f.ViewImage_RW->move(f.UndoRedoBuffer.UndoViewLeft, f.UndoRedoBuffer.UndoViewTop);
}

}  // namespace

void TMainForm::ImgBar_UndoClick() {
    stepUndoRing(*this, st::undoStep);
}

void TMainForm::ImgBar_RedoClick() {
    stepUndoRing(*this, st::redoStep);
}

void TMainForm::Initial_And_Reset_ImageList() {
    Initial_ViewImageParameter();
    RestartUndoRing();
    Imageprocess_CopyTemp();
    ImaProToolBtn_Reset();
    // The clipboard is emptied too, so a picture copied from an earlier still cannot be pasted
    // into this one.
    QGuiApplication::clipboard()->clear();
}

// ---- Fitting and zooming -----------------------------------------------------

void TMainForm::Initial_ViewImageParameter() {
    const int pw = Panel1->width(), ph = Panel1->height();
    // The defaults fill the panel.
    int left = 0, top = 0, width = pw, height = ph;
    const QSize picture = ViewImage_RW->pixmap().size();
    const int w = picture.width(), h = picture.height();
    // An empty pixmap keeps the panel-filling defaults.
    if (w > 0 && h > 0) {
        // rw and rh count the picture pixels per panel pixel, and the larger one decides which
        // side is fitted. Example: a 1600 x 900 picture in an 800 x 600 panel gives rw 2 and rh
        // 1.5, so the width fits and the still becomes 800 x 450 at top 75.
        const float rw = static_cast<float>(w) / static_cast<float>(pw);
        const float rh = static_cast<float>(h) / static_cast<float>(ph);
        if (rw > rh) {
            if (h < w && w > pw) {
                width = pw;
                height = static_cast<int>(static_cast<float>(h) / rw);
                top = (ph - height) / 2;
            }
        } else if (rw < rh) {
            // Example of the tall case: a 900 x 1600 picture in an 800 x 600 panel gives rh about
            // 2.67, so the still becomes 337 x 600 at left 231.
            if (w < h && h > ph) {
                width = static_cast<int>(static_cast<float>(w) / rh);
                height = ph;
                left = (pw - width) / 2;
            }
        }
        // A side smaller than the panel is shown at its own size and centred, which overrides the
        // fit above for that side. A 400 x 300 picture in an 800 x 600 panel lands at (200, 150),
        // unscaled.
        if (w < pw) {
            width = w;
            left = (pw - w) / 2;
        }
        if (h < ph) {
            height = h;
            top = (ph - h) / 2;
        }
    }
    ViewImage_RW->setScaledContents(true);
    ViewImage_RW->setGeometry(left, top, width, height);
    // The fitted size is the base of zooming: a zoom step divides it by ViewImageZoom, so 1.0
    // means exactly this fit.
    ViewFitWidth = static_cast<float>(width);
    ViewFitHeight = static_cast<float>(height);
    ViewImageZoom = 1.0;
}

namespace {
// Keeps one coordinate of the still inside its pan range: between panel - still and 0,
// or at half the difference when the still is smaller than the panel.
int panBound(int pos, int still, int panel) {
    // Example: a 1000-pixel still in an 800-pixel panel may sit from -200 to 0, so 50 becomes 0
    // and -300 becomes -200; a 600-pixel still is centred at 100.
    if (still < panel) return (panel - still) / 2;
    return std::clamp(pos, panel - still, 0);
}
}  // namespace

// Gives the still the size w x h after an acting zoom step.
static void placeZoomed(TMainForm* f, int w, int h) {
    TImage* v = f->ViewImage_RW;
    const int pw = f->Panel1->width(), ph = f->Panel1->height();
    // The sizes are at least 1, so the ratios below never divide by zero.
    const int oldW = std::max(1, v->width()), oldH = std::max(1, v->height());
    if (f->ImgBar_Move && f->ImgBar_Move->Down()) {
        // The picture point at the panel centre stays there.
        const int left = static_cast<int>(static_cast<double>(v->x() - pw / 2) / oldW * w + pw / 2);
        const int top = static_cast<int>(static_cast<double>(v->y() - ph / 2) / oldH * h + ph / 2);
        v->setGeometry(panBound(left, w, pw), panBound(top, h, ph), w, h);
    } else {
        // Without the move tool the still is centred, and left or top may be negative when it is
        // larger than the panel.
        v->setGeometry((pw - w) / 2, (ph - h) / 2, w, h);
        f->EditToolMode = ToolNone;
    }
}

static void applyZoom(TMainForm* f, bool acted) {
    TImage* v = f->ViewImage_RW;
    // When no zoom step acted, the control is resized to the pixmap's own size at its current
    // position.
    if (!acted) {
        const QSize own = v->pixmap().size();
        v->resize(own);
        return;
    }
    // Example: a fit of 800 x 450 at zoom 0.5 becomes 1600 x 900; the int casts truncate.
    placeZoomed(f, static_cast<int>(f->ViewFitWidth / f->ViewImageZoom),
                static_cast<int>(f->ViewFitHeight / f->ViewImageZoom));
}

void TMainForm::ImgBar_ZoomInClick() {
    EraseSelectionOutline();
    const QSize own = ViewImage_RW->pixmap().size();
    // Zooming in acts only when the picture is larger than the control on some side and also
    // larger than the panel on some side.
    const bool larger =
        (own.width() > ViewImage_RW->width() || own.height() > ViewImage_RW->height()) &&
        (own.width() > Panel1->width() || own.height() > Panel1->height());
    if (!larger) {
        applyZoom(this, false);
        return;
    }
    // The zoom divides the fitted size, so zooming in lowers it by 0.1.
    const double next = ViewImageZoom - 0.1;
    // The step that reaches the picture's own size (the division truncates it to one
    // pixel short), or would pass it or the smallest zoom, shows the picture at its
    // own size, where the drawing tools work; zooming out goes on from there. The size
    // is worked out only for a zoom that is not below the smallest (a zoom near 0 would
    // give a size no integer holds).
    const bool belowSmallest = next < kMinViewZoom - 1e-6;
    const int w = belowSmallest ? 0 : static_cast<int>(ViewFitWidth / next);
    const int h = belowSmallest ? 0 : static_cast<int>(ViewFitHeight / next);
    // Example: with a fit of 800 x 450, a 1600 x 900 picture and zoom 0.6, next is 0.5 and gives
    // 1600 x 900; since w + 1 >= 1600, the still is placed at its own 1600 x 900 and the zoom
    // becomes min(0.5, 0.5) = 0.5.
    if (belowSmallest || w + 1 >= own.width() || h + 1 >= own.height()) {
        // ViewFitWidth over the own width is the zoom at which the fit divided by it equals the
        // picture; the smaller ratio covers both sides.
        ViewImageZoom = std::min(static_cast<double>(ViewFitWidth) / own.width(),
                                 static_cast<double>(ViewFitHeight) / own.height());
        placeZoomed(this, own.width(), own.height());
        return;
    }
    ViewImageZoom = next;
    applyZoom(this, true);
}

void TMainForm::ImgBar_ZoomOutClick() {
    EraseSelectionOutline();
    // Zooming out acts only while the still overflows the panel, and each step raises the divisor
    // by 0.1. Example: a fit 800 wide at zoom 0.5 (1600 wide) goes to 0.6, about 1333 wide.
    const bool acted =
        ViewImage_RW->width() > Panel1->width() || ViewImage_RW->height() > Panel1->height();
    if (acted) ViewImageZoom += 0.1;
    applyZoom(this, acted);
}

void TMainForm::ImgBar_ZoomFitClick() {
    EraseSelectionOutline();
    Initial_ViewImageParameter();
    // The saved still position goes to (0, 0), where undo and redo put the still until a release
    // saves another position.
    UndoRedoBuffer.UndoViewTop = 0;
    UndoRedoBuffer.UndoViewLeft = 0;
    ImaProToolBtn_Reset();
}

void TMainForm::ImgBar_OriginalFitClick() {
    EraseSelectionOutline();
    const QSize own = ViewImage_RW->pixmap().size();
    // The still is shown at the picture's own size and centred, with a negative offset when it is
    // larger than the panel; the own size becomes the fit, so zoom 1.0 now means 1:1.
    ViewImage_RW->setGeometry((Panel1->width() - own.width()) / 2,
                              (Panel1->height() - own.height()) / 2, own.width(), own.height());
    ViewFitWidth = static_cast<float>(own.width());
    ViewFitHeight = static_cast<float>(own.height());
    ViewImageZoom = 1.0;
}

// ---- Quarter turns and a new picture -------------------------------------------

namespace {
// The ring starts again from the still as its one step, while the count goes on (the
// still stays as modified as it was, plus this edit).
void restartRingKeepingCount(TMainForm* f) {
    const std::int32_t steps = Globals.UndoStepCount;
    f->DeleteImageMemory();
    st::zeroUndoRing(f->UndoRedoBuffer);
    // The count is restored before recording, so UndoRedoRecrod adds this edit on top of the
    // earlier steps.
    Globals.UndoStepCount = steps;
    f->UndoRedoRecrod();
}

void turnStill(TMainForm* f, void (*turn)(ravo::Image24&)) {
    // An empty still is left alone, its ring included.
    if (f->ViewImage_RW->pixmap().isNull()) return;
    // The outline is erased first, since StillPicture returns the still with its marks and the
    // turned picture must carry no frame.
    f->EraseSelectionOutline();
    ravo::Image24 picture = st::ui::toImage24(f->StillPicture());
    turn(picture);
    f->SetStillPicture(st::ui::toQImage(picture));
    // Older steps are gone (they have the other orientation); the count goes on.
    restartRingKeepingCount(f);
    // The fit is redone because a quarter turn swaps width and height.
    f->Initial_ViewImageParameter();
    // The turned still becomes the base for the tools.
    f->EditBackBitmap = paintable(f->StillPicture());
}
}  // namespace

void TMainForm::ImgBar_RotateLeftClick() {
    turnStill(this, &st::RotateBitmapLeft);
}

void TMainForm::ImgBar_RotateRightClick() {
    turnStill(this, &st::RotateBitmapRight);
}

void TMainForm::ImgBar_NewFileClick() {
    // The first step is the still as it came, so two or more recorded steps mean the still was
    // edited; only then, and only for a non-empty still, is the user asked.
    if (!ViewImage_RW->pixmap().isNull() && Globals.UndoStepCount >= 2) {
        // An answer of 1 saves the still first; any other answer goes on to the blank without
        // saving.
        if (TMessageBoxDlg::ShowMessageDlg(ravo::camera::messageText("WhetherSaveImage_MsgBox"),
                                           ravo::camera::messageText("AttentionTitle_MsgBox"),
                                           MsgBoxOKCancel, MsgIconQuestion) == 1)
            Save_ImageFile();
    }
    // A white 640 x 480 picture replaces the still.
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    SetStillPicture(blank);
    ViewImage_RW->move(0, 0);
    Initial_ViewImageParameter();
    ViewImage_RW->setToolTip(QString());
    EditBackBitmap = blank;
    // A waiting filter result is no longer marked pending.
    CommonData.ImageProcessPending = false;
    Imageprocess_CopyTemp();
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = 0;
    ImaProToolBtn_Reset();
    // The blank is recorded only after the ring and the count were reset, so it becomes the ring's
    // first step.
    UndoRedoRecrod();
}

// ---- Entering and leaving the editor -------------------------------------------

void TMainForm::EditorImage_BtnClick() {
    // The button toggles edit mode. In edit mode it leaves the mode, first offering to save a
    // still that has more than one step.
    if (Globals.ImageEditMode) {
        if (Globals.UndoStepCount > 1 && !ViewImage_RW->pixmap().isNull()) {
            if (TMessageBoxDlg::ShowMessageDlg(ravo::camera::messageText("WhetherSaveImage_MsgBox"),
                                               ravo::camera::messageText("AttentionTitle_MsgBox"),
                                               MsgBoxOKCancel, MsgIconQuestion) == 1)
                Save_ImageFile();
        }
        ExitImageEdit();
        // The process memory is trimmed only after ExitImageEdit has released the ring's pictures.
        TrimProcessMemory();
        return;
    }
    // A pending filter result is kept or discarded before the ring starts from the still.
    ExitImageProcess();
    // The base is taken from the still as shown, before the ring restarts.
    EditBackBitmap = paintable(StillPicture());
    // The two edit bars are placed one row (28 pixels) apart in the main window and raised above
    // the still.
    ToolBar_ImageEdit1->move(400, 364);
    ToolBar_ImageEdit2->move(400, 392);
    ToolBar_ImageEdit1->show();
    ToolBar_ImageEdit1->raise();
    ToolBar_ImageEdit2->show();
    ToolBar_ImageEdit2->raise();
    SetButtonGlyph(EditorImage_Btn, "exitedit.bmp");
    EditorImage_Btn->setToolTip(ravo::camera::hintText("EditorImageExit_Btn"));
    // The mode is set before the ring restarts, because CleanStillPicture consults it when
    // choosing the picture to record.
    Globals.ImageEditMode = true;
    // An unsaved still (a capture, a kept filter result) stays modified: the ring
    // restarts from it, but the count does not fall back to "saved".
    const bool modified = Globals.UndoStepCount > 1;
    RestartUndoRing();
    // Example: a capture with count 3 restarts the ring at its first step and is raised back to 2,
    // so leaving the editor still offers to save it.
    if (modified) Globals.UndoStepCount = 2;
}

void TMainForm::ExitImageEdit() {
    // Nothing is done unless the first bar exists and both bars are shown; a second call after the
    // bars were hidden does nothing.
    if (!ToolBar_ImageEdit1 || ToolBar_ImageEdit1->isHidden() || ToolBar_ImageEdit2->isHidden())
        return;
    SetButtonGlyph(EditorImage_Btn, "edit.bmp");
    EditorImage_Btn->setToolTip(ravo::camera::hintText("EditorImage_Btn"));
    Imageprocess_CopyTemp();
    Globals.ImageEditMode = false;
    ImaProToolBtn_Reset();
    // An open polygon is dropped.
    PolygonDrawing = 0;
    if (RichEdit_TextOut) RichEdit_TextOut->hide();
    VisibleDragSpotPos(false);
    ToolBar_ImageEdit1->hide();
    ToolBar_ImageEdit2->hide();
    // The count is read before the ring is released and zeroed, and is set again below.
    const std::int32_t steps = Globals.UndoStepCount;
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    // While the filter tool bar is shown the count is left exactly as it was.
    if (ToolBar_ImageProcess && !ToolBar_ImageProcess->isHidden())
        Globals.UndoStepCount = steps;
    else
        // The edits stay on the still: a still that was modified stays modified, so
        // the next open, load or exit still offers to save it.
        Globals.UndoStepCount = steps > 1 ? 2 : 0;
}

void TMainForm::ImgBar_ExitToolBarClick() {
    EraseSelectionOutline();
    if (!ViewImage_RW->pixmap().isNull() && Globals.UndoStepCount > 1) {
        if (TMessageBoxDlg::ShowMessageDlg(ravo::camera::messageText("WhetherSaveImage_MsgBox"),
                                           ravo::camera::messageText("AttentionTitle_MsgBox"),
                                           MsgBoxOKCancel, MsgIconQuestion) == 1)
            Save_ImageFile();
    }
    // Leaves edit mode whatever the answer was.
    ExitImageEdit();
}

void TMainForm::ImgBar_DeleteToolBarClick() {
    EraseSelectionOutline();
    DeleteImage();
}

void TMainForm::ImgBar_SaveClick() {
    if (ImgBar_SelectRang->Down()) EraseSelectionOutline();
    SaveImage_BtnClick();
}

// ---- Tool choice -----------------------------------------------------------------

void TMainForm::EraseSelectionOutline() {
    // Without the select tool no outline is on the still. With it, the base, which never holds the
    // frame, is shown again.
    if (!ImgBar_SelectRang || !ImgBar_SelectRang->Down() || EditBackBitmap.isNull()) return;
    SetStillPicture(EditBackBitmap);
}

void TMainForm::ResetDrawStyleIcon() {
    if (ImgBar_DrawStyle) ImgBar_DrawStyle->setIcon(drawStyleIcon(ToolNone));
}

// Releases the three toggles and returns to no tool with the mouse idle.
void TMainForm::ImgBar_NormalModeClick() {
    EraseSelectionOutline();
    ResetDrawStyleIcon();
    ImgBar_SelectRang->setDown(false);
    ImgBar_Move->setDown(false);
    ImgBar_Text->setDown(false);
    ViewImage_RW->unsetCursor();
    EditToolMode = ToolNone;
    EditMousePhase = PhaseIdle;
}

void TMainForm::ImgBar_MoveClick() {
    // Down is read after the click has toggled it: down picks the move tool and releases the other
    // toggles, up leaves no tool.
    if (ImgBar_Move->Down()) {
        EraseSelectionOutline();
        ResetDrawStyleIcon();
        ImgBar_SelectRang->setDown(false);
        ImgBar_Text->setDown(false);
        ViewImage_RW->setCursor(Qt::SizeAllCursor);
        EditToolMode = ToolMove;
    } else {
        EditToolMode = ToolNone;
        ViewImage_RW->unsetCursor();
    }
}

void TMainForm::ImgBar_SelectRangClick() {
    if (ImgBar_SelectRang->Down()) {
        // A fresh selection starts empty, so copy, cut and save find nothing until a drag.
        EditSelectRect = {};
        ResetDrawStyleIcon();
        ImgBar_Move->setDown(false);
        ImgBar_Text->setDown(false);
        ViewImage_RW->setCursor(Qt::CrossCursor);
        EditToolMode = ToolSelect;
    } else {
        EditToolMode = ToolNone;
        ViewImage_RW->unsetCursor();
        // Leaving the select tool shows the base and so removes any frame.
        if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    }
}

// Runs as the draw-style menu opens, so choosing a draw style releases the select, move and text
// toggles.
void TMainForm::TntPM_EditDrawStylePopup() {
    EraseSelectionOutline();
    ImgBar_SelectRang->setDown(false);
    ImgBar_Move->setDown(false);
    ImgBar_Text->setDown(false);
}

void TMainForm::EDS_Click(int tool) {
    // The draw-style button takes the chosen item's icon; ToolNone gives back the normal cursor,
    // every other tool a cross.
    ImgBar_DrawStyle->setIcon(drawStyleIcon(tool));
    EditToolMode = static_cast<std::uint8_t>(tool);
    if (tool == ToolNone)
        ViewImage_RW->unsetCursor();
    else
        ViewImage_RW->setCursor(Qt::CrossCursor);
}

void TMainForm::ELS_Click(int style, int width) {
    // style goes to penStyleOf when the pen is made; width is the pen width in picture pixels.
    DrawLineStyle = static_cast<std::uint8_t>(style);
    DrawLineWidth = width;
}

void TMainForm::EBS_Click(int brush) {
    DrawBrushStyle = static_cast<std::uint8_t>(brush);
}

void TMainForm::ImgBar_ColorClick() {
    EraseSelectionOutline();
    // An invalid colour from askColour keeps the current one.
    const QColor chosen = ravo::vcl::askColour(this, qColour(DrawColor));
    if (chosen.isValid())
        DrawColor = ravo::makeColour(static_cast<std::uint8_t>(chosen.red()),
                                     static_cast<std::uint8_t>(chosen.green()),
                                     static_cast<std::uint8_t>(chosen.blue()));
}

// ---- Clipboard -------------------------------------------------------------------

namespace {
// Turns two corners given in either order into a rectangle from the smaller corner. Example: {30,
// 40, 10, 5} gives (10, 5) with a size of 20 x 35; equal corners give an empty rectangle.
QRect normalisedSelection(const std::array<std::int32_t, 4>& r) {
    const int x = std::min(r[0], r[2]), y = std::min(r[1], r[3]);
    return {x, y, std::abs(r[2] - r[0]), std::abs(r[3] - r[1])};
}
}  // namespace

void TMainForm::ImgBar_CopyClick() {
    // Acts only with the select tool down. The three selection buttons are disabled until a new
    // drag enables them.
    if (!ImgBar_SelectRang->Down()) return;
    ImgBar_SelectSave->setEnabled(false);
    ImgBar_Copy->setEnabled(false);
    ImgBar_Cut->setEnabled(false);
    // The outline is erased before copying, so the copied part carries no dotted frame.
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    if (sel.isEmpty()) return;  // a single point copies nothing
    // EditSelectRect holds the press and release points as converted by toPicture, so sel is cut
    // from the picture.
    QGuiApplication::clipboard()->setImage(StillPicture().copy(sel));
}

void TMainForm::ImgBar_CutClick() {
    if (!ImgBar_SelectRang->Down()) return;
    ImgBar_SelectSave->setEnabled(false);
    ImgBar_Copy->setEnabled(false);
    ImgBar_Cut->setEnabled(false);
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    QImage picture = paintable(StillPicture());
    if (!sel.isEmpty()) QGuiApplication::clipboard()->setImage(picture.copy(sel));
    {
        QPainter p(&picture);
        // The cleared area is at least 1 x 1, so even an empty selection whitens the pressed
        // pixel; only a real selection goes to the clipboard and into the ring.
        p.fillRect(QRect(sel.x(), sel.y(), std::max(sel.width(), 1), std::max(sel.height(), 1)),
                   Qt::white);
    }
    SetStillPicture(picture);
    if (sel.isEmpty()) return;
    EditBackBitmap = picture;
    UndoRedoRecrod();
}

void TMainForm::ImgBar_SelectSaveClick() {
    ImgBar_SelectSave->setEnabled(false);
    ImgBar_Copy->setEnabled(false);
    ImgBar_Cut->setEnabled(false);
    EraseSelectionOutline();
    const QRect sel = normalisedSelection(EditSelectRect);
    if (sel.isEmpty()) return;
    // The part is cut from the clean still; after a successful save the outline is erased again.
    if (Save_ImageFile(CleanStillPicture().copy(sel))) EraseSelectionOutline();
}

void TMainForm::ImgBar_PasteClick() {
    if (!clipboardHasImage()) return;
    EraseSelectionOutline();
    PasteBitmap = paintable(QGuiApplication::clipboard()->image());
    if (PasteBitmap.isNull()) return;
    // The paste starts at the visible top-left corner: 0 when the still fits the panel, otherwise
    // the control pixels scrolled off, so a still at (-120, -40) pastes at (120, 40). Paste is
    // offered only at the own size, where control and picture pixels match.
    const int x = ViewImage_RW->width() < Panel1->width() ? 0 : -ViewImage_RW->x();
    const int y = ViewImage_RW->height() < Panel1->height() ? 0 : -ViewImage_RW->y();
    PastePos = QPoint(x, y);
    // It is drawn on the base when there is one, so earlier marks do not show beneath the paste.
    QImage picture = paintable(EditBackBitmap.isNull() ? StillPicture() : EditBackBitmap);
    {
        QPainter p(&picture);
        p.drawImage(PastePos, PasteBitmap);
        dottedFrame(p, QRect(PastePos, PasteBitmap.size()));
    }
    // Shown as marked, so CleanStillPicture keeps answering with the base until the paste is
    // placed.
    ShowMarkedStill(picture);
    ViewImage_RW->setCursor(Qt::SizeAllCursor);
    // With ToolPaste the next press drags the pasted picture, and its release merges it into the
    // base.
    EditToolMode = ToolPaste;
}

void TMainForm::VI_CopyClick() {
    if (ViewImage_RW->pixmap().isNull()) return;
    // In edit mode, while the still shows a tool's marks, the base without them is what gets
    // copied.
    QGuiApplication::clipboard()->setImage(CleanStillPicture());
}

void TMainForm::VI_CutClick() {
    if (ViewImage_RW->pixmap().isNull()) return;
    QImage picture = paintable(CleanStillPicture());
    QGuiApplication::clipboard()->setImage(picture);
    // The whole still goes to the clipboard and is replaced by white of the same size.
    picture.fill(Qt::white);
    SetStillPicture(picture);
    // The white picture is the one the tools redraw from now, and one edit step.
    EditBackBitmap = picture;
    UndoRedoRecrod();
}

void TMainForm::VI_PasteClick() {
    // Nothing is pasted onto an empty still.
    if (ViewImage_RW->pixmap().isNull() || !clipboardHasImage()) return;
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) return;
    // The pasted picture is the one the tools (and the fit's erasing of a selection
    // outline) redraw from now. Like a quarter turn it may have another size than the
    // earlier steps, so the ring starts again from it.
    EditBackBitmap = paintable(picture);
    SetStillPicture(EditBackBitmap);
    // The fit is redone for the pasted size before the ring restarts.
    ImgBar_ZoomFitClick();
    restartRingKeepingCount(this);
}

// ---- Mouse tools -------------------------------------------------------------------

namespace {

struct StillGeometry {
    int left, top, width, height;  // the still control in the panel
    int pw, ph;                    // the panel
    // The part of the control inside the panel, in control pixels.
    int visLeft() const { return std::max(0, -left); }
    int visTop() const { return std::max(0, -top); }
    int visRight() const { return std::min(width, pw - left); }
    int visBottom() const { return std::min(height, ph - top); }
};

StillGeometry geometryOf(const TMainForm* f) {
    const QRect g = f->ViewImage_RW->geometry();
    return {g.x(), g.y(), g.width(), g.height(), f->Panel1->width(), f->Panel1->height()};
}

// Scrolls the still by half of how far at lies beyond the visible part (never past
// its edges) and returns at kept inside the visible part afterwards.
QPoint scrollAndBound(TMainForm* f, QPoint at) {
    // Only a side on which the still overflows the panel scrolls, and by half the overshoot per
    // move, so a drag past the edge scrolls gradually. Example: 1600 wide at left -200 in an 800
    // panel gives visRight 1000, and a point at x 1040 moves left to max(-800, -220) = -220.
    StillGeometry g = geometryOf(f);
    int left = g.left, top = g.top;
    if (g.width > g.pw) {
        if (at.x() > g.visRight())
            left = std::max(g.pw - g.width, left - (at.x() - g.visRight()) / 2);
        else if (at.x() < g.visLeft())
            left = std::min(0, left + (g.visLeft() - at.x()) / 2);
    }
    if (g.height > g.ph) {
        if (at.y() > g.visBottom())
            top = std::max(g.ph - g.height, top - (at.y() - g.visBottom()) / 2);
        else if (at.y() < g.visTop())
            top = std::min(0, top + (g.visTop() - at.y()) / 2);
    }
    if (left != g.left || top != g.top) f->ViewImage_RW->move(left, top);
    // The geometry is read again after the move so the bound uses the new visible part. The upper
    // limit lies one pixel inside, and max keeps clamp's bounds in order when the visible part has
    // no width.
    g = geometryOf(f);
    return {std::clamp(at.x(), g.visLeft(), std::max(g.visLeft(), g.visRight() - 1)),
            std::clamp(at.y(), g.visTop(), std::max(g.visTop(), g.visBottom() - 1))};
}

QPen drawingPen(const TMainForm* f) {
    // The pen takes the drawing colour, width and line style each time it is made.
    QPen pen(qColour(f->DrawColor));
    pen.setWidth(f->DrawLineWidth);
    pen.setStyle(ravo::vcl::penStyleOf(f->DrawLineStyle));
    return pen;
}

// The box whose outline runs through both corners (a stroked QRect covers one pixel
// more than its size).
QRect box(int x1, int y1, int x2, int y2) {
    // Example: corners (10, 10) and (20, 15) give a QRect from (10, 10) to (19, 14), whose stroke
    // with a one-pixel pen reaches x 20 and y 15.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

// Draws the shape of tool for the drag (x1, y1)-(x2, y2) with the drawing pen and brush.
void drawShape(QPainter& p, const TMainForm* f, int tool, int x1, int y1, int x2, int y2) {
    p.setPen(drawingPen(f));
    // The brush uses the drawing colour with the chosen pattern; style 1, or any unknown value,
    // fills nothing.
    p.setBrush(QBrush(qColour(f->DrawColor), brushStyle(f->DrawBrushStyle)));
    switch (tool) {
        case ToolLine:
            p.drawLine(x1, y1, x2, y2);
            break;
        case ToolSquare:
            // ConstrainToSquare and CentredSquare work on drawShape's copies of the corners, so
            // the caller's corners are not changed.
            st::ConstrainToSquare(x1, y1, x2, y2);
            p.drawRect(box(x1, y1, x2, y2));
            break;
        case ToolRectangle:
            p.drawRect(box(x1, y1, x2, y2));
            break;
        case ToolCircle:
            st::CentredSquare(x1, y1, x2, y2);
            p.drawEllipse(box(x1, y1, x2, y2));
            break;
        case ToolEllipse:
            p.drawEllipse(box(x1, y1, x2, y2));
            break;
        default:
            break;
    }
}

// Shift held: the line snaps to horizontal or vertical.
void snapLine(int x1, int y1, int& x2, int& y2) {
    // Example: from (10, 10) to (50, 20) the x travel is larger, so the end becomes (50, 10); a
    // tie snaps horizontal.
    if (std::abs(x1 - x2) >= std::abs(y1 - y2))
        y2 = y1;
    else
        x2 = x1;
}

}  // namespace

// Scales control pixels by the base's size over the control's size; the control size is at least
// 1, so there is no division by zero. Example: a 1600-wide base shown 800 wide maps x 100 to 200;
// at the own size the map is one to one.
static QPoint toPicture(const TMainForm* f, QPoint at) {
    const int cw = std::max(1, f->ViewImage_RW->width());
    const int ch = std::max(1, f->ViewImage_RW->height());
    return {static_cast<int>(static_cast<float>(f->EditBackBitmap.width()) / cw * at.x()),
            static_cast<int>(static_cast<float>(f->EditBackBitmap.height()) / ch * at.y())};
}

void TMainForm::ViewImage_RWMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
    // The mouse tools act only in edit mode with a base picture.
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    const QPoint p = toPicture(this, at);
    // The press point is stored for every tool, and the moves and the release read it as the
    // drag's start.
    EditSelectRect[0] = p.x();
    EditSelectRect[1] = p.y();
    // A right press outside a drag opens the still's pop-up, but not while the text box is shown.
    // The press goes on to the tools only while a polygon is open, and its release then closes the
    // polygon.
    if (button == Qt::RightButton) {
        if (EditMousePhase == PhaseIdle && TntPM_ViewerImage && RichEdit_TextOut &&
            RichEdit_TextOut->isHidden())
            TntPM_ViewerImage->popup(ViewImage_RW->mapToGlobal(at));
        if (!PolygonDrawing) return;
    }
    switch (EditToolMode) {
        case ToolSelect:
            EraseSelectionOutline();
            ImgBar_SelectSave->setEnabled(false);
            ImgBar_Copy->setEnabled(false);
            ImgBar_Cut->setEnabled(false);
            EditMousePhase = PhaseSelecting;
            break;
        case ToolSketch:
            EditLastPoint = p;
            EditMousePhase = PhaseDrawing;
            break;
        case ToolLine:
        case ToolSquare:
        case ToolRectangle:
        case ToolCircle:
        case ToolEllipse:
            EditMousePhase = PhaseDrawing;
            break;
        case ToolPaste:
            EditPressPoint = at;
            EditMousePhase = PhasePasting;
            break;
        case ToolPolygon:
            if (PolygonDrawing) {
                // Another press on an open polygon starts the next side where the last release
                // ended (EditSelectRect[2..3]).
                EditSelectRect[0] = EditSelectRect[2];
                EditSelectRect[1] = EditSelectRect[3];
            } else {
                // The first press remembers the start, which the closing side returns to.
                PolygonStart = {p.x(), p.y()};
                PolygonDrawing = 1;
            }
            EditMousePhase = PhaseDrawing;
            break;
        case ToolText:
            CommitTextBox();  // a new frame starts at this press
            EditMousePhase = PhaseTextFrame;
            break;
        case ToolMove: {
            const StillGeometry g = geometryOf(this);
            // The pan range of each side runs from panel minus still (when the still is larger) up
            // to 0. Example: 1600 x 900 in 800 x 600 gives left -800..0 and top -300..0.
            EditPanBounds = QRect(QPoint(std::min(g.pw - g.width, 0), std::min(g.ph - g.height, 0)),
                                  QPoint(0, 0));
            // The press is kept in panel pixels, since the control moves under the mouse while
            // panning and control pixels would drift.
            EditPressPoint = at + QPoint(g.left, g.top);
            EditPressStillPos = QPoint(g.left, g.top);
            EditMousePhase = PhasePanning;
            break;
        }
        default:
            break;
    }
}

void TMainForm::ViewImage_RWMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys,
                                      QPoint at) {
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    // x1, y1 are the press point stored by ViewImage_RWMouseDown.
    const int x1 = EditSelectRect[0], y1 = EditSelectRect[1];
    switch (EditMousePhase) {
        case PhaseSelecting:
        case PhaseTextFrame: {
            // The frame is drawn on a fresh copy of the base at each move, so earlier frames
            // disappear.
            const QPoint end = scrollAndBound(this, at);
            EditMovePoint = {end.x(), end.y()};
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                dottedFrame(p, QRect(QPoint(std::min(x1, end.x()), std::min(y1, end.y())),
                                     QPoint(std::max(x1, end.x()), std::max(y1, end.y()))));
            }
            ShowMarkedStill(picture);
            // The selection buttons are enabled only for a drag that has both width and height,
            // and never for the text frame.
            if (EditMousePhase == PhaseSelecting && end.x() != x1 && end.y() != y1) {
                ImgBar_SelectSave->setEnabled(true);
                ImgBar_Copy->setEnabled(true);
                ImgBar_Cut->setEnabled(true);
            }
            break;
        }
        case PhasePasting: {
            const StillGeometry g = geometryOf(this);
            // The travel is the mouse point scaled by ViewImageZoom, less the press point.
            const QPoint travel = QPoint(static_cast<int>(at.x() * ViewImageZoom),
                                         static_cast<int>(at.y() * ViewImageZoom)) -
                                  EditPressPoint;
            QPoint pos =
                QPoint(g.width < g.pw ? 0 : g.visLeft(), g.height < g.ph ? 0 : g.visTop()) + travel;
            // The position is kept within the control, then within its visible part, and last not
            // below 0. Example: with visible x 200..1000 and a 300-wide paste, x stays within
            // 200..700.
            const int pwid = PasteBitmap.width(), phei = PasteBitmap.height();
            pos.setX(std::max(pos.x(), 0));
            pos.setY(std::max(pos.y(), 0));
            pos.setX(std::min(pos.x(), g.width - pwid));
            pos.setY(std::min(pos.y(), g.height - phei));
            pos.setX(std::max(pos.x(), g.visLeft()));
            pos.setY(std::max(pos.y(), g.visTop()));
            pos.setX(std::min(pos.x(), g.visRight() - pwid));
            pos.setY(std::min(pos.y(), g.visBottom() - phei));
            PastePos = QPoint(std::max(pos.x(), 0), std::max(pos.y(), 0));
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                p.drawImage(PastePos, PasteBitmap);
                dottedFrame(p, QRect(PastePos, PasteBitmap.size()));
            }
            // ShowMarkedStill keeps the base as the clean picture while the paste moves.
            ShowMarkedStill(picture);
            break;
        }
        case PhaseDrawing: {
            QPoint end = scrollAndBound(this, at);
            if (EditToolMode == ToolSketch) {
                // Sketching draws only with the left button held, since mouse tracking also sends
                // moves with no button down.
                if (!(buttons & Qt::LeftButton)) break;
                // A sketch draws on the still itself, not on a copy of the base, so each segment
                // adds to the ones before; EditLastPoint carries the end of one segment to the
                // next.
                QImage picture = paintable(StillPicture());
                {
                    QPainter p(&picture);
                    p.setPen(drawingPen(this));
                    p.drawLine(EditLastPoint, end);
                }
                EditLastPoint = end;
                // Not shown as marked, so CleanStillPicture takes the sketch as it stands.
                SetStillPicture(picture);
                break;
            }
            int x2 = end.x(), y2 = end.y();
            QImage picture = EditBackBitmap.copy();
            {
                QPainter p(&picture);
                // An open polygon shows its current side with the drawing pen and a dotted
                // one-pixel closing line back to the start.
                if (EditToolMode == ToolPolygon) {
                    p.setPen(drawingPen(this));
                    p.drawLine(x1, y1, x2, y2);
                    p.setPen(QPen(qColour(DrawColor), 1, Qt::DotLine));
                    p.drawLine(PolygonStart[0], PolygonStart[1], x2, y2);
                } else {
                    if (EditToolMode == ToolLine && (keys & Qt::ShiftModifier))
                        snapLine(x1, y1, x2, y2);
                    drawShape(p, this, EditToolMode, x1, y1, x2, y2);
                }
            }
            EditMovePoint = {end.x(), end.y()};
            // Each move redraws the shape on a fresh copy of the base, so only the latest shape
            // shows.
            ShowMarkedStill(picture);
            break;
        }
        case PhasePanning: {
            // Panning moves the still only with the left button held, only along a side where it
            // overflows the panel, and only within the range set at the press.
            if (!(buttons & Qt::LeftButton)) break;
            const StillGeometry g = geometryOf(this);
            // Example: pressed at panel (300, 200) with the still at (-100, 0), a move to panel
            // (250, 200) gives a travel of (-50, 0) and a left of -150.
            const QPoint travel = at + QPoint(g.left, g.top) - EditPressPoint;
            int left = g.left, top = g.top;
            if (g.width > g.pw)
                left = std::clamp(EditPressStillPos.x() + travel.x(), EditPanBounds.left(), 0);
            if (g.height > g.ph)
                top = std::clamp(EditPressStillPos.y() + travel.y(), EditPanBounds.top(), 0);
            ViewImage_RW->move(left, top);
            break;
        }
        default:
            break;
    }
}

void TMainForm::ViewImage_RWMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint at) {
    if (!Globals.ImageEditMode || EditBackBitmap.isNull()) return;
    // The geometry before any change; it is saved below as the still's position for undo and redo.
    const StillGeometry g = geometryOf(this);
    QPoint p = toPicture(this, at);
    // The release point is kept within the visible part of the control and never below 0.
    p.setX(
        std::clamp(p.x(), std::max(0, g.visLeft()), std::max(0, std::min(g.width, g.visRight()))));
    p.setY(
        std::clamp(p.y(), std::max(0, g.visTop()), std::max(0, std::min(g.height, g.visBottom()))));
    const int x1 = EditSelectRect[0], y1 = EditSelectRect[1];
    int x2 = p.x(), y2 = p.y();
    const std::uint8_t phase = EditMousePhase;
    switch (phase) {
        case PhasePasting: {
            // The paste is merged into a copy of the base without its frame; the result becomes
            // the base, and the tool goes back to select.
            QImage picture = EditBackBitmap.copy();
            {
                QPainter painter(&picture);
                painter.drawImage(PastePos, PasteBitmap);
            }
            SetStillPicture(picture);
            EditBackBitmap = picture;
            EditToolMode = ToolSelect;
            ViewImage_RW->setCursor(Qt::CrossCursor);
            break;
        }
        case PhaseDrawing: {
            // A sketch's strokes are already on the still, so it is taken as it stands; every
            // other shape is drawn once more on a clean copy of the base at the final point.
            QImage picture =
                EditToolMode == ToolSketch ? paintable(StillPicture()) : EditBackBitmap.copy();
            {
                QPainter painter(&picture);
                if (EditToolMode == ToolPolygon) {
                    painter.setPen(drawingPen(this));
                    painter.drawLine(x1, y1, x2, y2);
                    // A right release draws the closing side back to the start and ends the
                    // polygon.
                    if (button == Qt::RightButton) {
                        PolygonDrawing = 0;
                        painter.drawLine(PolygonStart[0], PolygonStart[1], x2, y2);
                    }
                } else if (EditToolMode != ToolSketch) {
                    if (EditToolMode == ToolLine && (keys & Qt::ShiftModifier))
                        snapLine(x1, y1, x2, y2);
                    drawShape(painter, this, EditToolMode, x1, y1, x2, y2);
                }
            }
            SetStillPicture(picture);
            // The still's position is saved with the step, so undo and redo put it back there.
            UndoRedoBuffer.UndoViewTop = g.top;
            UndoRedoBuffer.UndoViewLeft = g.left;
            EditBackBitmap = picture;
            break;
        }
        case PhaseTextFrame:
        case PhaseSelecting:
        case PhasePanning:
            if (phase == PhaseTextFrame) {
                SetStillPicture(EditBackBitmap);
                // The base is shown again without the dotted frame before the text box opens over
                // the dragged frame.
                OpenTextBox(x1, y1, x2, y2);
            }
            UndoRedoBuffer.UndoViewTop = ViewImage_RW->y();
            UndoRedoBuffer.UndoViewLeft = ViewImage_RW->x();
            break;
        default:
            break;
    }
    EditSelectRect[2] = x2;
    EditSelectRect[3] = y2;
    // A paste or drawing whose release differs from its press is recorded as one step; a click
    // without travel is not recorded, nor is anything done with the move tool.
    if ((phase == PhasePasting || phase == PhaseDrawing) && EditToolMode != ToolMove &&
        (x2 != x1 || y2 != y1))
        UndoRedoRecrod();
    // A text commit waiting to be recorded adds its own step, and the flag is cleared.
    if (CommonData.TextCommitPending) {
        UndoRedoRecrod();
        CommonData.TextCommitPending = false;
    }
    // An open polygon keeps PhaseDrawing so that the next moves draw its next side; every other
    // release leaves the mouse idle.
    EditMousePhase = (PolygonDrawing && EditToolMode == ToolPolygon) ? PhaseDrawing : PhaseIdle;
}

// ---- Idle update of the editor controls ------------------------------------------

void TMainForm::ImageEdit_UpdateActions() {
    // Nothing happens until BuildImageEditToolBars has made the bars; ImgBar_Undo shows that it
    // has.
    if (!ImgBar_Undo) return;
    auto enable = [](QWidget* w, bool on) {
        // The helpers change a control only when its state differs, because this runs on every
        // idle pass.
        if (w && w->isEnabled() != on) w->setEnabled(on);
    };
    auto enableItem = [](QAction* a, bool on) {
        if (a && a->isEnabled() != on) a->setEnabled(on);
    };
    auto down = [](TTntToolButton* b, bool on) {
        if (b && b->Down() != on) b->setDown(on);
    };
    const bool empty = ViewImage_RW->pixmap().isNull();
    const QSize own = ViewImage_RW->pixmap().size();
    const QSize view = ViewImage_RW->size();
    const QSize panel = Panel1->size();
    const bool clip = clipboardHasImage();

    // The selection buttons are switched off when no selection can be made; only a drag enables
    // them.
    if (EditToolMode == ToolNone || !ImgBar_SelectRang->Down() || ImgBar_Text->Down()) {
        enable(ImgBar_SelectSave, false);
        enable(ImgBar_Cut, false);
        enable(ImgBar_Copy, false);
    }
    // larger means the still overflows the panel, which the move tool and zooming out both
    // require.
    const bool larger = view.width() > panel.width() || view.height() > panel.height();
    if (empty) {
        enableItem(VI_Cut, false);
        enableItem(VI_Copy, false);
        enableItem(VI_Paste, false);
    } else {
        enable(ImgBar_Move, larger);
        enableItem(VI_Cut, true);
        enableItem(VI_Copy, true);
        enableItem(VI_Paste, clip);
    }
    if (!larger) {
        enable(ImgBar_Move, false);
        down(ImgBar_Move, false);
    }
    // Drawing, selecting, text and paste are offered only when the still is shown at its picture's
    // own size, where control and picture pixels agree.
    const bool ownSize = !empty && own == view;
    if (ownSize) {
        enable(ImgBar_DrawStyle, true);
        enable(ImgBar_SelectRang, true);
        enable(ImgBar_Text, true);
        enable(ImgBar_Paste, clip);
    } else {
        // The draw-style button goes back to the arrow icon; EditToolMode itself is not changed
        // here.
        if (EditToolMode != ToolNone && EditToolMode != ToolMove && EditToolMode != ToolPaste)
            ResetDrawStyleIcon();
        down(ImgBar_SelectRang, false);
        down(ImgBar_Text, false);
        enable(ImgBar_DrawStyle, false);
        enable(ImgBar_SelectRang, false);
        enable(ImgBar_Text, false);
        enable(ImgBar_Paste, false);
    }
    // With the text toggle up, the text box, its drag spots and the text controls are put away.
    if (!ImgBar_Text->Down()) {
        if (RichEdit_TextOut && !RichEdit_TextOut->isHidden()) RichEdit_TextOut->hide();
        if (DragSpots[0] && !DragSpots[0]->isHidden()) {
            SetDragSpotPos();
            VisibleDragSpotPos(false);
        }
        enable(ImgBar_ComboBox_TextSize, false);
        enable(ImgBar_TextColor, false);
        enable(ImgBar_TextBgColor, false);
        down(ImgBar_TextBgTransparent, false);
        enable(ImgBar_TextBgTransparent, false);
    }
    enable(ImgBar_Redo, st::redoAvailable(UndoRedoBuffer));
    // undoAvailable is also told whether a paste is being placed.
    enable(ImgBar_Undo, st::undoAvailable(UndoRedoBuffer, EditToolMode == ToolPaste));
    enable(ImgBar_OriginalFit, !ownSize);
    enable(ImgBar_ZoomFit, view != panel);
    // Zoom in is offered unless the picture fits within the control or within the panel on both
    // sides, the same test ImgBar_ZoomInClick uses.
    enable(ImgBar_ZoomIn, !((own.width() <= view.width() && own.height() <= view.height()) ||
                            (own.width() <= panel.width() && own.height() <= panel.height())));
    enable(ImgBar_ZoomOut, larger);

    // The viewer's menu follows too; modified means unsaved steps or a waiting filter result.
    if (ImageViewerOpen && ImageViewForm)
        ImageViewForm->UpdateMenu(empty, ToolBar_ImageProcess && !ToolBar_ImageProcess->isHidden(),
                                  Globals.UndoStepCount > 1 || CommonData.ImageProcessPending,
                                  NNormal_Screen && NNormal_Screen->isChecked());
}

// ---- Tool bars -------------------------------------------------------------------

void TMainForm::BuildImageEditToolBars() {
    // The bars are built once; ImgBar_Undo shows that they exist.
    if (ImgBar_Undo) return;
    auto button = [this](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                         const QIcon& icon, bool check, void (TMainForm::*handler)()) {
        field = make<TTntToolButton>(bar, name);
        // Buttons are 25 x 25 on a 26-pixel pitch, so x advances by 26 for each button.
        field->setGeometry(x, 2, 25, 25);
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        field->setIcon(icon);
        field->setCheckable(check);
        // A null handler leaves the button to its drop-down menu or to other code.
        if (handler)
            connect(field, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return field;
    };
    auto arrow = [](bool left) {
        return paintedIcon([left](QPainter& p) {
            QPainterPath path;
            path.arcMoveTo(QRectF(4, 4, 12, 12), left ? 0 : 180);
            path.arcTo(QRectF(4, 4, 12, 12), left ? 0 : 180, left ? 270 : -270);
            p.drawPath(path);
            p.setBrush(QColor(30, 30, 30));
            p.drawPolygon(left ? QPolygonF({{8, 13}, {11, 17}, {11, 9}})
                               : QPolygonF({{12, 13}, {9, 17}, {9, 9}}));
        });
    };
    auto undoArrow = [](bool undo) {
        return paintedIcon([undo](QPainter& p) {
            p.setPen(QPen(QColor(20, 90, 170), 2));
            QPainterPath path(QPointF(undo ? 5 : 15, 8));
            path.cubicTo(undo ? 12 : 8, 2, undo ? 20 : 0, 10, undo ? 13 : 7, 16);
            p.drawPath(path);
            p.setBrush(QColor(20, 90, 170));
            p.drawPolygon(undo ? QPolygonF({{2, 8}, {8, 4}, {8, 12}})
                               : QPolygonF({{18, 8}, {12, 4}, {12, 12}}));
        });
    };
    auto magnifier = [](const QString& sign) {
        return paintedIcon([sign](QPainter& p) {
            p.drawEllipse(QRectF(2, 2, 11, 11));
            p.drawLine(12, 12, 18, 18);
            QFont f = p.font();
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(2, 2, 11, 11), Qt::AlignCenter, sign);
        });
    };

    TToolBar* b1 = ToolBar_ImageEdit1;
    int x = 0;
    button(b1, ImgBar_NormalMode, "ImgBar_NormalMode", x, drawStyleIcon(ToolNone), false,
           &TMainForm::ImgBar_NormalModeClick);
    button(b1, ImgBar_Move, "ImgBar_Move", x += 26, paintedIcon([](QPainter& p) {
               p.drawLine(10, 2, 10, 18);
               p.drawLine(2, 10, 18, 10);
               p.drawPolyline(QPolygonF({{7, 5}, {10, 2}, {13, 5}}));
               p.drawPolyline(QPolygonF({{7, 15}, {10, 18}, {13, 15}}));
               p.drawPolyline(QPolygonF({{5, 7}, {2, 10}, {5, 13}}));
               p.drawPolyline(QPolygonF({{15, 7}, {18, 10}, {15, 13}}));
           }),
           true, &TMainForm::ImgBar_MoveClick);
    button(b1, ImgBar_NewFile, "ImgBar_NewFile", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(Qt::white);
               p.drawPolygon(QPolygonF({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}}));
           }),
           false, &TMainForm::ImgBar_NewFileClick);
    button(b1, ImgBar_Save, "ImgBar_Save", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(60, 90, 160));
               p.drawRect(QRectF(3, 3, 14, 14));
               p.setBrush(Qt::white);
               p.drawRect(QRectF(6, 3, 8, 5));
           }),
           false, &TMainForm::ImgBar_SaveClick);
    button(b1, ImgBar_RotateLeft, "ImgBar_RotateLeft", x += 26, arrow(true), false,
           &TMainForm::ImgBar_RotateLeftClick);
    button(b1, ImgBar_RotateRight, "ImgBar_RotateRight", x += 26, arrow(false), false,
           &TMainForm::ImgBar_RotateRightClick);
    button(b1, ImgBar_ZoomFit, "ImgBar_ZoomFit", x += 26, paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 4, 16, 12));
               p.drawRect(QRectF(6, 7, 8, 6));
           }),
           false, &TMainForm::ImgBar_ZoomFitClick);
    button(b1, ImgBar_ZoomIn, "ImgBar_ZoomIn", x += 26, magnifier(QStringLiteral("+")), false,
           &TMainForm::ImgBar_ZoomInClick);
    button(b1, ImgBar_ZoomOut, "ImgBar_ZoomOut", x += 26, magnifier(QStringLiteral("-")), false,
           &TMainForm::ImgBar_ZoomOutClick);
    button(b1, ImgBar_Undo, "ImgBar_Undo", x += 26, undoArrow(true), false,
           &TMainForm::ImgBar_UndoClick);
    button(b1, ImgBar_Redo, "ImgBar_Redo", x += 26, undoArrow(false), false,
           &TMainForm::ImgBar_RedoClick);
    button(b1, ImgBar_LineStyle, "ImgBar_LineStyle", x += 26, paintedIcon([](QPainter& p) {
               for (int i = 0; i < 4; ++i) {
                   p.setPen(QPen(QColor(30, 30, 30), 1 + i, i == 1 ? Qt::DashLine : Qt::SolidLine));
                   p.drawLine(2, 3 + 4 * i + i, 18, 3 + 4 * i + i);
               }
           }),
           false, nullptr);
    button(b1, ImgBar_Color, "ImgBar_Color", x += 26, paintedIcon([this](QPainter& p) {
               p.setBrush(qColour(DrawColor));
               p.drawRect(QRectF(3, 3, 14, 14));
           }),
           false, &TMainForm::ImgBar_ColorClick);
    button(b1, ImgBar_DeleteToolBar, "ImgBar_DeleteToolBar", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(180, 30, 30), 2.5));
               p.drawLine(4, 4, 16, 16);
               p.drawLine(16, 4, 4, 16);
           }),
           false, &TMainForm::ImgBar_DeleteToolBarClick);
    button(b1, ImgBar_ExitToolBar, "ImgBar_ExitToolBar", x += 26, paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(3, 2, 9, 16));
               p.drawLine(8, 10, 18, 10);
               p.drawPolyline(QPolygonF({{14, 6}, {18, 10}, {14, 14}}));
           }),
           false, &TMainForm::ImgBar_ExitToolBarClick);

    TToolBar* b2 = ToolBar_ImageEdit2;
    x = 0;
    button(b2, ImgBar_OriginalFit, "ImgBar_OriginalFit", x, letterGlyph(QStringLiteral("1:1")),
           false, &TMainForm::ImgBar_OriginalFitClick);
    button(b2, ImgBar_Text, "ImgBar_Text", x += 26, letterGlyph(QStringLiteral("A")), true,
           nullptr);
    button(b2, ImgBar_TextColor, "ImgBar_TextColor", x += 26,
           letterGlyph(QStringLiteral("A"), QColor(200, 30, 30)), false, nullptr);
    button(b2, ImgBar_TextBgColor, "ImgBar_TextBgColor", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(250, 230, 90));
               p.drawRect(QRectF(2, 3, 16, 14));
               p.drawText(QRectF(2, 3, 16, 14), Qt::AlignCenter, QStringLiteral("A"));
           }),
           false, nullptr);
    button(b2, ImgBar_TextBgTransparent, "ImgBar_TextBgTransparent", x += 26,
           paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DotLine));
               p.drawRect(QRectF(2, 3, 16, 14));
               p.setPen(QColor(30, 30, 30));
               p.drawText(QRectF(2, 3, 16, 14), Qt::AlignCenter, QStringLiteral("A"));
           }),
           true, nullptr);
    ImgBar_ComboBox_TextSize = make<TTntComboBox>(b2, "ImgBar_ComboBox_TextSize");
    ImgBar_ComboBox_TextSize->setGeometry(x += 26, 3, 44, 23);
    for (const char* size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36"})
        ImgBar_ComboBox_TextSize->addItem(QString::fromLatin1(size));
    ImgBar_ComboBox_TextSize->setCurrentIndex(0);
    // It starts disabled, and the idle update keeps it disabled while the text toggle is up.
    ImgBar_ComboBox_TextSize->setEnabled(false);
    // The size box is 44 wide, 18 more than a button pitch, so x moves on by the difference and
    // the next button starts right after the box.
    x += 44 - 26;
    button(b2, ImgBar_BrushStyle, "ImgBar_BrushStyle", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QBrush(QColor(30, 30, 30), Qt::DiagCrossPattern));
               p.drawRect(QRectF(3, 3, 14, 14));
           }),
           false, nullptr);
    // The draw-style button's own click only erases the selection outline; tools are chosen from
    // its menu.
    button(b2, ImgBar_DrawStyle, "ImgBar_DrawStyle", x += 26, drawStyleIcon(ToolNone), false,
           &TMainForm::EraseSelectionOutline);
    button(b2, ImgBar_SelectRang, "ImgBar_SelectRang", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DashLine));
               p.drawRect(QRectF(3, 4, 14, 12));
           }),
           true, &TMainForm::ImgBar_SelectRangClick);
    button(b2, ImgBar_Cut, "ImgBar_Cut", x += 26, paintedIcon([](QPainter& p) {
               p.drawEllipse(QRectF(3, 12, 5, 5));
               p.drawEllipse(QRectF(12, 12, 5, 5));
               p.drawLine(7, 12, 14, 2);
               p.drawLine(13, 12, 6, 2);
           }),
           false, &TMainForm::ImgBar_CutClick);
    button(b2, ImgBar_Copy, "ImgBar_Copy", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(Qt::white);
               p.drawRect(QRectF(3, 3, 10, 11));
               p.drawRect(QRectF(7, 7, 10, 11));
           }),
           false, &TMainForm::ImgBar_CopyClick);
    button(b2, ImgBar_Paste, "ImgBar_Paste", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(200, 160, 90));
               p.drawRect(QRectF(3, 4, 12, 14));
               p.setBrush(Qt::white);
               p.drawRect(QRectF(8, 8, 9, 10));
           }),
           false, &TMainForm::ImgBar_PasteClick);
    button(b2, ImgBar_SelectSave, "ImgBar_SelectSave", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DashLine));
               p.drawRect(QRectF(2, 2, 16, 16));
               p.setPen(QColor(30, 30, 30));
               p.setBrush(QColor(60, 90, 160));
               p.drawRect(QRectF(6, 6, 9, 9));
           }),
           false, &TMainForm::ImgBar_SelectSaveClick);

    // Drop-down menus of the line, brush and draw styles.
    auto dropDown = [this](TTntToolButton* owner, QMenu*& menu, const char* name) {
        menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        owner->setMenu(menu);
        // InstantPopup opens the menu on any press of the button.
        owner->setPopupMode(QToolButton::InstantPopup);
    };
    auto item = [this](QMenu* menu, const char* name, const char* caption,
                       std::function<void()> onClick) {
        TTntMenuItem* a = make<TTntMenuItem>(this, name);
        a->setText(QString::fromUtf8(caption));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, std::move(onClick));
        return a;
    };
    dropDown(ImgBar_LineStyle, TntPM_EditLineStyle, "TntPM_EditLineStyle");
    struct LineItem {
        const char* name;
        const char* caption;
        int style, width;
    };
    // Each line item gives a style index for penStyleOf and a pen width: styles 0 to 4 are one
    // pixel wide, and the last four are solid and wider.
    for (const LineItem& l : {LineItem{"ELS_Solid", "Solid", 0, 1},
                              {"ELS_Dash", "Dash", 1, 1},
                              {"ELS_Dot", "Dot", 2, 1},
                              {"ELS_DashDot", "Dash Dot", 3, 1},
                              {"ELS_DashDotDot", "Dash Dot Dot", 4, 1},
                              {"ELS_Solid2", "2 Pixels", 0, 2},
                              {"ELS_Solid4", "4 Pixels", 0, 4},
                              {"ELS_Solid6", "6 Pixels", 0, 6},
                              {"ELS_Solid8", "8 Pixels", 0, 8}})
        item(TntPM_EditLineStyle, l.name, l.caption, [this, l] { ELS_Click(l.style, l.width); });
    dropDown(ImgBar_BrushStyle, TntPM_EditBurshStyle, "TntPM_EditBurshStyle");
    const char* brushes[][2] = {{"EBS_Solid", "Solid"},
                                {"EBS_Clear", "Clear"},
                                {"EBS_Horizontal", "Horizontal"},
                                {"EBS_Vertical", "Vertical"},
                                {"EBS_FrontDiag", "Forward Diagonal"},
                                {"EBS_BackDiag", "Backward Diagonal"},
                                {"EBS_Cross", "Cross"},
                                {"EBS_CrossDiag", "Diagonal Cross"}};
    // The item's index i is the DrawBrushStyle value that brushStyle maps, so the order of brushes
    // must match that mapping.
    for (int i = 0; i < 8; ++i)
        item(TntPM_EditBurshStyle, brushes[i][0], brushes[i][1], [this, i] { EBS_Click(i); });
    dropDown(ImgBar_DrawStyle, TntPM_EditDrawStyle, "TntPM_EditDrawStyle");
    // MenuButtonPopup: a click on the button runs its click handler, while its arrow opens the
    // menu.
    ImgBar_DrawStyle->setPopupMode(QToolButton::MenuButtonPopup);
    // Opening the menu first releases the other tool toggles.
    connect(TntPM_EditDrawStyle, &QMenu::aboutToShow, this, [this] { TntPM_EditDrawStylePopup(); });
    struct StyleItem {
        const char* name;
        const char* caption;
        int tool;
    };
    for (const StyleItem& s : {StyleItem{"EDS_None", "None", ToolNone},
                               {"EDS_Sketch", "Sketch", ToolSketch},
                               {"EDS_Line", "Line", ToolLine},
                               {"EDS_Circle", "Circle", ToolCircle},
                               {"EDS_Ellipse", "Ellipse", ToolEllipse},
                               {"EDS_Square", "Square", ToolSquare},
                               {"EDS_Rectangle", "Rectangle", ToolRectangle},
                               {"EDS_Polygon", "Polygon", ToolPolygon}}) {
        TTntMenuItem* a =
            item(TntPM_EditDrawStyle, s.name, s.caption, [this, s] { EDS_Click(s.tool); });
        a->setIcon(drawStyleIcon(s.tool));
        // Items are kept by tool value, so EditDrawStyleItems must have room for index 11,
        // ToolNone.
        EditDrawStyleItems[s.tool] = a;
    }

    // The still's pop-up.
    TntPM_ViewerImage = new QMenu(this);
    TntPM_ViewerImage->setObjectName(QStringLiteral("TntPM_ViewerImage"));
    // The still's pop-up, opened by a right press in ViewImage_RWMouseDown.
    VI_Cut = item(TntPM_ViewerImage, "VI_Cut", "Cut", [this] { VI_CutClick(); });
    VI_Copy = item(TntPM_ViewerImage, "VI_Copy", "Copy", [this] { VI_CopyClick(); });
    VI_Paste = item(TntPM_ViewerImage, "VI_Paste", "Paste", [this] { VI_PasteClick(); });

    // Mouse tracking delivers moves with no button held, which the rubber band and the edge
    // scrolling use; sketching and panning check the button themselves.
    ViewImage_RW->setMouseTracking(true);
    // The filter forwards the still's presses, moves and releases to the ViewImage_RW handlers.
    ViewImage_RW->installEventFilter(new StillMouseFilter(this));
    connect(EditorImage_Btn, &QPushButton::clicked, this, [this] { EditorImage_BtnClick(); });

    BuildImageTextBox();

    BuildImageProcessToolBar();
}
