// The overlay tools: the cross-hair figures and the compare reference laid over the
// live picture (the bars Cross_ToolBar and Compare_ToolBar drive them), and the mode
// bar's compare, cross-hair and scene-control buttons with the tidy-up every mode
// change runs first.
#include <QDir>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "camera/CameraController.h"
#include "camera/OverlaySettings.h"
#include "camera/Player.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Image24.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/Components.h"
#include "stills/StillsDialogs.h"

using ravo::camera::fromQColor;
using ravo::camera::toQColor;

namespace {
// Folder under the user data directory that holds compare references. It ends in a slash so a file
// name can be appended directly, as the window-image source does with CoverTemp.bmp.
QString coverFolder() {
    return UserDataDir + QStringLiteral("DATA/Image/Cover/");
}
}  // namespace

// ---- Cross-hair bar ----

void CameraController::CrossTB_Command() {
    // Redraws the cross-hair overlay from the four figure buttons. After VMRBitmap_Init, each
    // checked figure is drawn with its shared size, in the order cross, area, rectangle, circle.
    // With none checked, the overlay is cleared instead.
    TVideoCameraDS* view = ui.MainCameraView;
    view->VMRBitmap_Init();
    const bool any = ui.CrossTB_Cross->isChecked() || ui.CrossTB_Area->isChecked() ||
                     ui.CrossTB_Rect->isChecked() || ui.CrossTB_Circle->isChecked();
    if (!any) {
        view->VMRBitmap_Clear();
        return;
    }
    if (ui.CrossTB_Cross->isChecked()) view->VMRBitmap_Cross(CrossHairSize, 0);
    if (ui.CrossTB_Area->isChecked()) view->VMRBitmap_Area(CrossAreaSize, 0);
    if (ui.CrossTB_Rect->isChecked()) view->VMRBitmap_Rectangle(CrossRectSize, 0, 1);
    if (ui.CrossTB_Circle->isChecked()) view->VMRBitmap_Circle(CrossCircleSize, 0);
}

namespace {
// Maps a figure button or its track bar to the shared size it edits. Any control that is not the
// cross, area or rectangle pair, the circle pair included, falls back to CrossCircleSize.
std::int32_t* figureSize(const CameraWidgets& f, QObject* control) {
    if (control == f.CrossTB_Cross || control == f.CrossTB_CrossSB) return &CrossHairSize;
    if (control == f.CrossTB_Area || control == f.CrossTB_AreaSB) return &CrossAreaSize;
    if (control == f.CrossTB_Rect || control == f.CrossTB_RectSB) return &CrossRectSize;
    return &CrossCircleSize;
}
}  // namespace

// The overlay is redrawn first. Then the figure's track bar is moved to the size stored for it, so
// the bar shows the size the figure was drawn with.
void CameraController::CrossTB_FigureClick(TTntToolButton* button) {
    CrossTB_Command();
    TTntTrackBar* bar = button == ui.CrossTB_Cross  ? ui.CrossTB_CrossSB
                        : button == ui.CrossTB_Area ? ui.CrossTB_AreaSB
                        : button == ui.CrossTB_Rect ? ui.CrossTB_RectSB
                                                    : ui.CrossTB_CircleSB;
    bar->setValue(*figureSize(ui, button));
}

// Stores the bar's position as the figure's shared size before redrawing, so CrossTB_Command draws
// with the new value.
void CameraController::CrossTB_SizeChange(TTntTrackBar* bar) {
    *figureSize(ui, bar) = bar->value();
    CrossTB_Command();
}

void CameraController::CrossTB_LineColorClick() {
    // White is kept one step off so the figures never match the white colour key.
    const std::uint32_t shown = CrossLineColor == 0xFFFFFE ? 0xFFFFFF : CrossLineColor;
    // The stored near-white is offered to the user as pure white, and a white choice is mapped
    // back the other way below, so white always round-trips as 0xFFFFFE.
    const QColor chosen = ravo::vcl::askColour(seams_.window.dialogParent(), toQColor(shown));
    // An invalid colour means the dialog was cancelled, so the colour and the overlay stay as they
    // were.
    if (!chosen.isValid()) return;
    CrossLineColor = fromQColor(chosen);
    if (CrossLineColor == 0xFFFFFF) CrossLineColor = 0xFFFFFE;
    CrossTB_Command();
}

// Clears the overlay and raises all four figure buttons. The shared sizes are kept for the next
// time a figure is pressed.
void CameraController::CrossTB_ClearClick() {
    ui.MainCameraView->VMRBitmap_Clear();
    for (TTntToolButton* b :
         {ui.CrossTB_Cross, ui.CrossTB_Area, ui.CrossTB_Rect, ui.CrossTB_Circle})
        b->setChecked(false);
}

// Fits each bar's maximum to the view. For a 640 by 480 view the cross goes to 320, the area to
// 240, the rectangle to 160 and the circle to 480.
void CameraController::SettingCrossTB_Range() {
    // Nothing can be sized until the bars and the view exist.
    if (!ui.CrossTB_CrossSB || !ui.MainCameraView) return;
    const int w = ui.MainCameraView->width(), h = ui.MainCameraView->height();
    ui.CrossTB_CrossSB->setMaximum(w / 2);
    ui.CrossTB_AreaSB->setMaximum(h / 2);
    ui.CrossTB_RectSB->setMaximum(w / 4);
    ui.CrossTB_CircleSB->setMaximum(h);
    // Compare mode sets both flags. In that case only the ranges change, and no cross figures are
    // drawn over the compare reference.
    if (Globals.CrossCompareOverlay && CompareOnOverlay) return;
    CrossTB_Command();
}

// ---- Compare bar ----

// When neither source button is down, the one used last is shown pressed.
void CameraController::showSourcePressed() {
    if (ui.CompareTB_AssignWindowsImage->isChecked() || ui.CompareTB_AssignFile->isChecked())
        return;
    (CompareAssignFromFile ? ui.CompareTB_AssignFile : ui.CompareTB_AssignWindowsImage)
        ->setChecked(true);
}

// Raises the whole-picture button and the four strip buttons together.
void CameraController::releaseModeButtons() {
    for (TTntToolButton* b : {ui.CompareTB_Compare, ui.CompareTB_LeftRight, ui.CompareTB_RightLeft,
                              ui.CompareTB_TopBottom, ui.CompareTB_BottomTop})
        b->setChecked(false);
}

// Mode 0 lays the whole reference over the picture, half transparent: with a bar maximum of 100
// the value becomes 50 and the view gets 0.5. The strip controls are disabled because they apply
// only to strip modes.
void CameraController::CompareTB_CompareClick() {
    CompareMode = 0;
    ui.MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, 0);
    {
        // Blocked so the value change does not run the change handler; the explicit call after the
        // block applies the new value once.
        const QSignalBlocker quiet(ui.CompareTB_TransparentSB);
        ui.CompareTB_TransparentSB->setValue(ui.CompareTB_TransparentSB->maximum() / 2);
    }
    CompareTB_TransparentSBChange();
    ui.CompareTB_TransparentSB->setEnabled(true);
    ui.CompareTB_CombineNone->setEnabled(true);
    ui.CompareTB_SideRatioSB->setEnabled(false);
    ui.CompareTB_WinImg_Mode->setEnabled(false);
    showSourcePressed();
}

// Strip modes 1 to 4 follow the buttons left-right, right-left, top-bottom and bottom-top. Modes 1
// and 2 take their range from the reference width, the others from its height. For a width of 800
// the bar runs to 800, the strip is 400 wide and starts at 200. The transparency bar is set to its
// maximum with its handler blocked.
void CameraController::CompareTB_StripClick(int mode) {
    CompareMode = mode;
    const int reference = mode <= 2 ? CompareReferenceWidth : CompareReferenceHeight;
    {
        const QSignalBlocker quiet(ui.CompareTB_SideRatioSB);
        ui.CompareTB_SideRatioSB->setMaximum(reference);
        ui.CompareTB_SideRatioSB->setValue(reference / 2);
    }
    // Read back from the bar after it has clamped the value to its new range.
    CompareStripSize = ui.CompareTB_SideRatioSB->value();
    CompareStripOffset = reference / 4;
    ui.MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, mode);
    {
        const QSignalBlocker quiet(ui.CompareTB_TransparentSB);
        ui.CompareTB_TransparentSB->setValue(ui.CompareTB_TransparentSB->maximum());
    }
    ui.CompareTB_TransparentSB->setEnabled(true);
    ui.CompareTB_CombineNone->setEnabled(true);
    ui.CompareTB_SideRatioSB->setEnabled(true);
    // Moving the strip is offered only for modes 1 and 3.
    if (mode == 1 || mode == 3) ui.CompareTB_WinImg_Mode->setEnabled(true);
    showSourcePressed();
}

void CameraController::CompareTB_SideRatioSBChange() {
    // The whole-picture mode has no strip to change.
    if (CompareMode == 0) return;
    const int maximum = ui.CompareTB_SideRatioSB->maximum();
    const int position = ui.CompareTB_SideRatioSB->value();
    // With the move button down, the position scales into the free room. With maximum 800 and
    // strip 400, position 800 gives offset 400 and position 400 gives 200; a zero maximum gives
    // offset 0. Otherwise the position is the strip size and the offset centres it: position 300
    // gives offset 250.
    if (ui.CompareTB_WinImg_Mode->isChecked()) {
        // The strip keeps its size; the bar moves it across the reference.
        CompareStripOffset =
            maximum > 0
                ? static_cast<int>(position *
                                   (static_cast<double>(maximum - CompareStripSize) / maximum))
                : 0;
    } else {
        // The bar sizes the strip, which stays centred.
        CompareStripSize = position;
        CompareStripOffset = (maximum - position) / 2;
    }
    // The reference is reloaded so the view shows the new size or offset.
    ui.MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, CompareMode);
}

// Swaps the button's glyph between a strip inside a frame (move) and a double arrow (size).
void CameraController::CompareTB_WinImg_ModeClick() {
    if (ui.CompareTB_WinImg_Mode->isChecked()) {
        ui.CompareTB_WinImg_Mode->setIcon(ravo::camera::paintedGlyph([](QPainter& p) {
            // image 11: moves the strip
            p.drawRect(QRectF(3, 5, 14, 10));
            p.setBrush(QColor(40, 170, 160));
            p.drawRect(QRectF(8, 5, 5, 10));
        }));
    } else {
        ui.CompareTB_WinImg_Mode->setIcon(ravo::camera::paintedGlyph([](QPainter& p) {
            p.drawLine(3, 10, 17, 10);
            p.drawLine(3, 10, 6, 7);
            p.drawLine(3, 10, 6, 13);
            p.drawLine(17, 10, 14, 7);
            p.drawLine(17, 10, 14, 13);
        }));
        // Back in size mode, the bar returns to the strip's size without signalling, so its
        // position again means a size rather than an offset.
        const QSignalBlocker quiet(ui.CompareTB_SideRatioSB);
        ui.CompareTB_SideRatioSB->setValue(CompareStripSize);
    }
}

void CameraController::CompareTB_TransparentSBChange() {
    // The maximum is held at 1 or more so a zero range cannot divide by zero. For example, value
    // 30 with maximum 60 gives 0.5.
    const int maximum = std::max(ui.CompareTB_TransparentSB->maximum(), 1);
    ui.MainCameraView->VMRBitmap_Transparent(
        static_cast<float>(ui.CompareTB_TransparentSB->value()) / static_cast<float>(maximum));
}

// Clears the overlay and resets the compare state: the transparency bar is disabled, the combine
// button goes up with SnapShotSource back to 0 to match, and all mode buttons go up.
void CameraController::CompareTB_ClearMode() {
    ui.MainCameraView->VMRBitmap_Clear();
    ui.CompareTB_TransparentSB->setEnabled(false);
    ui.CompareTB_CombineNone->setChecked(false);
    SnapShotSource = 0;
    releaseModeButtons();
}

// Releasing a source button: the overlay is cleared and the strip controls go.
void CameraController::releaseSource(TTntToolButton* source) {
    // Also disables the strip controls, since they only serve a reference in strip mode.
    CompareTB_ClearMode();
    source->setChecked(false);
    ui.CompareTB_SideRatioSB->setEnabled(false);
    ui.CompareTB_WinImg_Mode->setEnabled(false);
}

// Every new reference starts in the whole-picture mode with its button down, whatever mode was
// pressed before. It is also flagged ready in the shared globals.
void CameraController::useReference(const QString& path) {
    CompareReferencePath = path;
    Globals.CompareReferenceReady = true;
    releaseModeButtons();
    CompareTB_CompareClick();
    ui.CompareTB_Compare->setChecked(true);
}

void CameraController::CompareTB_AssignWindowsImageClick() {
    // The two sources exclude each other, so the file source is released before the window image
    // is taken.
    if (ui.CompareTB_AssignFile->isChecked()) releaseSource(ui.CompareTB_AssignFile);
    if (ui.CompareTB_AssignWindowsImage->isChecked()) {
        // The still is written under a fixed name, replacing the one written last time.
        const QString path = coverFolder() + QStringLiteral("CoverTemp.bmp");
        const ravo::Image24 still =
            ravo::stills::ui::toImage24(ui.ViewImage_RW->pixmap().toImage());
        QDir().mkpath(coverFolder());
        if (still.empty() || !ravo::writeBmpFile(QFile::encodeName(path).toStdString(), still)) {
            // No still to compare with, or it could not be written: nothing is assigned.
            ui.CompareTB_AssignWindowsImage->setChecked(false);
        } else {
            useReference(path);
        }
    } else {
        releaseSource(ui.CompareTB_AssignWindowsImage);
    }
    // Set whether or not the assignment worked, so showSourcePressed later favours this button.
    CompareAssignFromFile = false;
}

void CameraController::CompareTB_AssignFileClick() {
    if (ui.CompareTB_AssignFile->isChecked()) {
        // The picture is asked for first: a cancelled choice leaves the comparison that
        // was shown (the still's, with its mode) as it was.
        QDir().mkpath(coverFolder());
        ravo::stills::ui::FileDialogRequest request;
        request.folder = coverFolder();
        request.filters = {QStringLiteral("Pictures (*.bmp *.jpg)")};
        const QString chosen = ravo::stills::ui::askFileName(seams_.window.dialogParent(), request);
        if (chosen.isEmpty()) {
            ui.CompareTB_AssignFile->setChecked(false);
            return;
        }
        // The window image is released only once a file has been chosen.
        if (ui.CompareTB_AssignWindowsImage->isChecked())
            releaseSource(ui.CompareTB_AssignWindowsImage);
        useReference(chosen);
    } else {
        if (ui.CompareTB_AssignWindowsImage->isChecked())
            releaseSource(ui.CompareTB_AssignWindowsImage);
        // Releasing the file button releases both sources.
        releaseSource(ui.CompareTB_AssignFile);
    }
    // Not reached on a cancelled choice, which returns before it.
    CompareAssignFromFile = true;
}

void CameraController::CompareTB_knockoutColorClick() {
    const QColor chosen =
        ravo::vcl::askColour(seams_.window.dialogParent(), toQColor(KnockoutColor));
    if (!chosen.isValid()) return;
    KnockoutColor = fromQColor(chosen);
    // The reference is reloaded at most once, and only when a compare mode is on, so the new
    // knockout colour takes effect in the current mode.
    for (TTntToolButton* b : {ui.CompareTB_Compare, ui.CompareTB_LeftRight, ui.CompareTB_RightLeft,
                              ui.CompareTB_TopBottom, ui.CompareTB_BottomTop})
        if (b->isChecked()) {
            ui.MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, CompareMode);
            break;
        }
}

void CameraController::CompareTB_CombineNoneClick() {
    // SnapShotSource is 1 while the combine button is down; CompareTB_ClearMode resets it to 0.
    SnapShotSource = ui.CompareTB_CombineNone->isChecked() ? 1 : 0;
}

// ==== Mode bar ====

void CameraController::ChangeModeTB_ChangeReset(int nextIndex) {
    // Tidies the mode being left, found by which bar is still visible, so it must run before
    // showMode hides the bars. Leaving the cross bar needs nothing. Leaving compare raises both
    // source buttons and disables the strip controls. Leaving draw hands nextIndex to the
    // measurement.
    if (ui.Cross_ToolBar && !ui.Cross_ToolBar->isHidden()) return;
    if (ui.Compare_ToolBar && !ui.Compare_ToolBar->isHidden()) {
        for (TTntToolButton* b : {ui.CompareTB_AssignWindowsImage, ui.CompareTB_AssignFile})
            if (b && b->isChecked()) b->setChecked(false);
        if (ui.CompareTB_SideRatioSB) ui.CompareTB_SideRatioSB->setEnabled(false);
        if (ui.CompareTB_WinImg_Mode) ui.CompareTB_WinImg_Mode->setEnabled(false);
    } else if (ui.DrawRuler_ToolBar && !ui.DrawRuler_ToolBar->isHidden()) {
        seams_.measure.leaveDrawMode(nextIndex);
    }
}

// One mode at a time: the pressed button stays down, the others go up, and only its
// tool bar is shown.
void CameraController::showMode(TTntToolButton* pressed, TToolBar* bar) {
    for (TTntToolButton* b :
         {ui.ChangeModeTB_Compare, ui.ChangeModeTB_Cross, ui.ChangeModeTB_VideoCtrl,
          ui.ChangeModeTB_Draw, ui.ChangeModeTB_SceneCtrl, ui.ChangeModeTB_DeviceCtrl})
        if (b) b->setChecked(b == pressed);
    for (TToolBar* t : {ui.Compare_ToolBar, ui.Cross_ToolBar, ui.VideoCtrl_ToolBar,
                        ui.DrawRuler_ToolBar, ui.SceneControl_ToolBar, ui.QZ32_DevCtrl_ToolBar})
        if (t && t != bar) t->hide();
    // The device control bar has a place of its own; every other bar sits at the mode bar place.
    bar->move(bar == ui.QZ32_DevCtrl_ToolBar ? seams_.window.devCtrlBarPlace()
                                             : seams_.window.modeBarPlace());
    bar->show();
    bar->raise();
}

void CameraController::ChangeModeTB_CompareClick() {
    ChangeModeTB_ChangeReset(0);
    showMode(ui.ChangeModeTB_Compare, ui.Compare_ToolBar);
    seams_.measure.disableFigureDrawing();
    ui.MainCameraView->DrawModeOn = false;
    ui.MainCameraView->setCursor(Qt::ArrowCursor);
    // The overlay is cleared and then rebuilt below from whichever compare button is still down.
    ui.MainCameraView->VMRBitmap_Clear();
    Globals.CrossCompareOverlay = true;
    CompareOnOverlay = true;
    // The compare mode chosen before is laid again.
    if (ui.CompareTB_Compare->isChecked()) {
        CompareTB_CompareClick();
    } else {
        const std::array<TTntToolButton*, 4> strips{ui.CompareTB_LeftRight, ui.CompareTB_RightLeft,
                                                    ui.CompareTB_TopBottom, ui.CompareTB_BottomTop};
        // Button i gives strip mode i + 1. The loop does not stop at a match, so with several
        // buttons down the last one's mode is laid.
        for (int i = 0; i < 4; ++i)
            if (strips[i]->isChecked()) CompareTB_StripClick(i + 1);
    }
    // ChangeModeIndex takes the same number the reset was given: 0 for compare, 1 for cross, 4 for
    // scene.
    ChangeModeIndex = 0;
}

void CameraController::ChangeModeTB_CrossClick() {
    ChangeModeTB_ChangeReset(1);
    showMode(ui.ChangeModeTB_Cross, ui.Cross_ToolBar);
    seams_.measure.disableFigureDrawing();
    ui.MainCameraView->DrawModeOn = false;
    ui.MainCameraView->setCursor(Qt::ArrowCursor);
    ui.MainCameraView->VMRBitmap_Clear();
    Globals.CrossCompareOverlay = true;
    // CompareOnOverlay false lets SettingCrossTB_Range redraw the figures again.
    CompareOnOverlay = false;
    // The cleared overlay is redrawn from the figure buttons still down.
    CrossTB_Command();
    ChangeModeIndex = 1;
}

// Scene control leaves the overlay and its flags as they were; only draw mode is switched off.
void CameraController::ChangeModeTB_SceneCtrlClick() {
    ChangeModeTB_ChangeReset(4);
    showMode(ui.ChangeModeTB_SceneCtrl, ui.SceneControl_ToolBar);
    ui.MainCameraView->DrawModeOn = false;
    ChangeModeIndex = 4;
}
