// The still editor's picture and its four-slot undo ring, fitting and zooming the
// still in its panel, quarter turns and a new blank picture.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <exception>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/vcl/Components.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"
#include "stills/StillsDialogs.h"
#include "stills/core/FilterGeometry.h"
#include "stills/core/FilterImage.h"
#include "stills/core/StillDocument.h"

namespace st = ravo::stills;
using namespace ravo::stills::editor;

namespace {
// The smallest zoom step the editor goes to; below it the still would vanish.
constexpr double kMinViewZoom = 0.1;
}  // namespace

StillEditor::StillEditor(const StillEditorView& view, const StillEditorCollaborators& seams)
    : v(view), seams(seams) {
    // The still's document keeps filter results and burns in text boxes through us.
    this->seams.still.document().attachEditor(this);
}

StillEditor::~StillEditor() {
    seams.still.document().attachEditor(nullptr);
}

void StillEditor::ForgetUndoSteps() {
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = 1;  // nothing to undo, nothing modified
}

bool StillEditor::StillModified() const {
    return v.ViewImage_RW && !v.ViewImage_RW->pixmap().isNull() &&
           seams.still.document().modified(Globals.UndoStepCount);
}

void StillEditor::carryStepsOver() {
    if (Globals.UndoStepCount > 1) seams.still.document().markUnsaved();
}

void StillEditor::ResetToolState() {
    EditToolMode = ToolNone;
    EditMousePhase = PhaseIdle;
    ImageProcessFilter = st::NoFilter;
    ViewImageZoom = 1.0;
}

// ---- The still's picture -----------------------------------------------------

QImage StillEditor::StillPicture() const {
    return v.ViewImage_RW->pixmap().toImage();
}

void StillEditor::SetStillPicture(const QImage& picture) {
    v.ViewImage_RW->setPixmap(QPixmap::fromImage(picture));
    v.ViewImage_RW->setScaledContents(true);
}

void StillEditor::ShowMarkedStill(const QImage& picture) {
    SetStillPicture(picture);
    MarkedStillKey = v.ViewImage_RW->pixmap().cacheKey();
}

QImage StillEditor::CleanStillPicture() const {
    // While the still shows the picture a tool marked, EditBackBitmap is that picture
    // without the marks. Any other picture put on the still (a capture, a loaded file)
    // has another cache key and is taken as it is.
    const QPixmap shown = v.ViewImage_RW->pixmap();
    if (Globals.ImageEditMode && !EditBackBitmap.isNull() && !shown.isNull() &&
        shown.cacheKey() == MarkedStillKey)
        return EditBackBitmap;
    return shown.toImage();
}

// ---- Undo ring ---------------------------------------------------------------

void StillEditor::DeleteImageMemory() {
    try {
        for (QImage& slot : UndoSlots) slot = QImage();
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at DeleteImageMemory");
    }
}

void StillEditor::UndoRedoRecrod() {
    try {
        UndoRedoBuffer.UndoStepCount = Globals.UndoStepCount;
        const int slot = st::recordUndoStep(UndoRedoBuffer);
        UndoSlots[slot] = paintable(CleanStillPicture());
        Globals.UndoStepCount = UndoRedoBuffer.UndoStepCount;
        EditBackBitmap = UndoSlots[slot];
    } catch (const std::exception&) {
        ravo::log::append("Execption Error at UndoRedoRecrod");
    }
}

void StillEditor::RestartUndoRing(ravo::Image24* still) {
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = 0;
    UndoRedoRecrod();
    // A new still (loaded, captured or saved) is the picture the filters start from,
    // unless a filter result is still waiting to be kept or discarded.
    if (seams.still.document().ImageProcessPending() || v.ViewImage_RW->pixmap().isNull()) return;
    if (still) {
        SetFilterSource(std::move(*still));
    } else {
        // Held as the picture (shared with the view, not copied) until a filter needs it.
        ProcessSourceBitmap = ravo::Image24();
        ProcessSourcePicture = CleanStillPicture();
    }
}

const ravo::Image24& StillEditor::FilterSource() {
    if (!ProcessSourcePicture.isNull()) {
        ProcessSourceBitmap = st::ui::toImage24(ProcessSourcePicture);
        ProcessSourcePicture = QImage();
    }
    return ProcessSourceBitmap;
}

void StillEditor::SetFilterSource(ravo::Image24 picture) {
    ProcessSourceBitmap = std::move(picture);
    ProcessSourcePicture = QImage();
}

// One step back or forward in the undo ring: the still of the slot it lands on is shown
// where it stood, unless that slot holds no picture.
void StillEditor::stepUndoRing(std::optional<int> (*step)(st::TUndoRedoBuffer&)) {
    UndoRedoBuffer.UndoStepCount = Globals.UndoStepCount;
    const std::optional<int> slot = step(UndoRedoBuffer);
    Globals.UndoStepCount = UndoRedoBuffer.UndoStepCount;
    if (!slot || UndoSlots[*slot].isNull()) return;
    SetStillPicture(UndoSlots[*slot]);
    EditBackBitmap = UndoSlots[*slot];
    v.ViewImage_RW->move(UndoRedoBuffer.UndoViewLeft, UndoRedoBuffer.UndoViewTop);
}

void StillEditor::ImgBar_UndoClick() {
    stepUndoRing(st::undoStep);
}

void StillEditor::ImgBar_RedoClick() {
    stepUndoRing(st::redoStep);
}

void StillEditor::Initial_And_Reset_ImageList() {
    Initial_ViewImageParameter();
    RestartUndoRing();
    Imageprocess_CopyTemp();
    ImaProToolBtn_Reset();
    QGuiApplication::clipboard()->clear();
}

// ---- Fitting and zooming -----------------------------------------------------

void StillEditor::Initial_ViewImageParameter() {
    const int pw = v.Panel1->width(), ph = v.Panel1->height();
    int left = 0, top = 0, width = pw, height = ph;
    const QSize picture = v.ViewImage_RW->pixmap().size();
    const int w = picture.width(), h = picture.height();
    if (w > 0 && h > 0) {
        const float rw = static_cast<float>(w) / static_cast<float>(pw);
        const float rh = static_cast<float>(h) / static_cast<float>(ph);
        if (rw > rh) {
            if (h < w && w > pw) {
                width = pw;
                height = static_cast<int>(static_cast<float>(h) / rw);
                top = (ph - height) / 2;
            }
        } else if (rw < rh) {
            if (w < h && h > ph) {
                width = static_cast<int>(static_cast<float>(w) / rh);
                height = ph;
                left = (pw - width) / 2;
            }
        }
        if (w < pw) {
            width = w;
            left = (pw - w) / 2;
        }
        if (h < ph) {
            height = h;
            top = (ph - h) / 2;
        }
    }
    v.ViewImage_RW->setScaledContents(true);
    v.ViewImage_RW->setGeometry(left, top, width, height);
    ViewFitWidth = static_cast<float>(width);
    ViewFitHeight = static_cast<float>(height);
    ViewImageZoom = 1.0;
}

namespace {
// Keeps one coordinate of the still inside its pan range: between panel - still and 0,
// or at half the difference when the still is smaller than the panel.
int panBound(int pos, int still, int panel) {
    if (still < panel) return (panel - still) / 2;
    return std::clamp(pos, panel - still, 0);
}
}  // namespace

// Gives the still the size w x h after an acting zoom step.
void StillEditor::placeZoomed(int w, int h) {
    TImage* still = v.ViewImage_RW;
    const int pw = v.Panel1->width(), ph = v.Panel1->height();
    const int oldW = std::max(1, still->width()), oldH = std::max(1, still->height());
    if (v.ImgBar_Move && v.ImgBar_Move->Down()) {
        // The picture point at the panel centre stays there.
        const int left =
            static_cast<int>(static_cast<double>(still->x() - pw / 2) / oldW * w + pw / 2);
        const int top =
            static_cast<int>(static_cast<double>(still->y() - ph / 2) / oldH * h + ph / 2);
        still->setGeometry(panBound(left, w, pw), panBound(top, h, ph), w, h);
    } else {
        still->setGeometry((pw - w) / 2, (ph - h) / 2, w, h);
        EditToolMode = ToolNone;
    }
}

void StillEditor::applyZoom(bool acted) {
    TImage* still = v.ViewImage_RW;
    if (!acted) {
        const QSize own = still->pixmap().size();
        still->resize(own);
        return;
    }
    placeZoomed(static_cast<int>(ViewFitWidth / ViewImageZoom),
                static_cast<int>(ViewFitHeight / ViewImageZoom));
}

void StillEditor::ImgBar_ZoomInClick() {
    // A box lies over the picture at its place on screen: its text goes in first.
    CommitOpenTextBox();
    EraseSelectionOutline();
    const QSize own = v.ViewImage_RW->pixmap().size();
    const bool larger =
        (own.width() > v.ViewImage_RW->width() || own.height() > v.ViewImage_RW->height()) &&
        (own.width() > v.Panel1->width() || own.height() > v.Panel1->height());
    if (!larger) {
        applyZoom(false);
        return;
    }
    const double next = ViewImageZoom - 0.1;
    // The step that reaches the picture's own size (the division truncates it to one
    // pixel short), or would pass it or the smallest zoom, shows the picture at its
    // own size, where the drawing tools work; zooming out goes on from there. The size
    // is worked out only for a zoom that is not below the smallest (a zoom near 0 would
    // give a size no integer holds).
    const bool belowSmallest = next < kMinViewZoom - 1e-6;
    const int w = belowSmallest ? 0 : static_cast<int>(ViewFitWidth / next);
    const int h = belowSmallest ? 0 : static_cast<int>(ViewFitHeight / next);
    if (belowSmallest || w + 1 >= own.width() || h + 1 >= own.height()) {
        ViewImageZoom = std::min(static_cast<double>(ViewFitWidth) / own.width(),
                                 static_cast<double>(ViewFitHeight) / own.height());
        placeZoomed(own.width(), own.height());
        return;
    }
    ViewImageZoom = next;
    applyZoom(true);
}

void StillEditor::ImgBar_ZoomOutClick() {
    // A box lies over the picture at its place on screen: its text goes in first.
    CommitOpenTextBox();
    EraseSelectionOutline();
    const bool acted = v.ViewImage_RW->width() > v.Panel1->width() ||
                       v.ViewImage_RW->height() > v.Panel1->height();
    if (acted) ViewImageZoom += 0.1;
    applyZoom(acted);
}

void StillEditor::ImgBar_ZoomFitClick() {
    // A box lies over the picture at its place on screen: its text goes in first.
    CommitOpenTextBox();
    EraseSelectionOutline();
    Initial_ViewImageParameter();
    UndoRedoBuffer.UndoViewTop = 0;
    UndoRedoBuffer.UndoViewLeft = 0;
    ImaProToolBtn_Reset();
}

void StillEditor::ImgBar_OriginalFitClick() {
    // A box lies over the picture at its place on screen: its text goes in first.
    CommitOpenTextBox();
    EraseSelectionOutline();
    const QSize own = v.ViewImage_RW->pixmap().size();
    v.ViewImage_RW->setGeometry((v.Panel1->width() - own.width()) / 2,
                                (v.Panel1->height() - own.height()) / 2, own.width(), own.height());
    ViewFitWidth = static_cast<float>(own.width());
    ViewFitHeight = static_cast<float>(own.height());
    ViewImageZoom = 1.0;
}

// ---- Quarter turns and a new picture -------------------------------------------

// The ring starts again from the still as its one step, while the count goes on (the
// still stays as modified as it was, plus this edit).
void StillEditor::restartRingKeepingCount() {
    const std::int32_t steps = Globals.UndoStepCount;
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = steps;
    UndoRedoRecrod();
}

void StillEditor::turnStill(void (*turn)(ravo::Image24&)) {
    if (v.ViewImage_RW->pixmap().isNull()) return;
    CommitOpenTextBox();
    EraseSelectionOutline();
    ravo::Image24 picture = st::ui::toImage24(StillPicture());
    turn(picture);
    SetStillPicture(st::ui::toQImage(picture));
    // Older steps are gone (they have the other orientation); the count goes on.
    restartRingKeepingCount();
    Initial_ViewImageParameter();
    EditBackBitmap = paintable(StillPicture());
}

void StillEditor::ImgBar_RotateLeftClick() {
    turnStill(&st::RotateBitmapLeft);
}

void StillEditor::ImgBar_RotateRightClick() {
    turnStill(&st::RotateBitmapRight);
}

void StillEditor::ImgBar_NewFileClick() {
    // A picture the user chose to keep is not replaced by the blank one unless it was saved.
    if (!seams.still.mayReplaceStill()) return;
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    SetStillPicture(blank);
    v.ViewImage_RW->move(0, 0);
    Initial_ViewImageParameter();
    // A blank picture is in no file and holds nothing to save.
    seams.still.document().showsNothingToSave();
    EditBackBitmap = blank;
    seams.still.document().dropFilterResult();
    Imageprocess_CopyTemp();
    DeleteImageMemory();
    st::zeroUndoRing(UndoRedoBuffer);
    Globals.UndoStepCount = 0;
    ImaProToolBtn_Reset();
    UndoRedoRecrod();
}
