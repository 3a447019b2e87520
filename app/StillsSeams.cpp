/*
 * Implements the stills subsystem's seams by forwarding each call to whoever owns the work.
 * Settings, memory trimming, the image viewer, the printer and screen checks go to the main form.
 * Undo and the edit and process modes go to the still editor, and the remaining calls go to the
 * measure, tools and camera controllers. The adapter holds only the references set in its
 * constructor. The connect-busy counter and the known screen size it updates live on the form, so
 * callers always see the form's current values.
 */
#include "app/StillsSeams.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "common/core/Globalvar.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/core/MeasureRecords.h"
#include "stills/StillEditor.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

namespace ui = ravo::stills::ui;

// The four controller refs are read once, here, from the form's members of the same name.
StillsSeamsAdapter::StillsSeamsAdapter(TMainForm& form)
    : f(form),
      editor_(form.editor_),
      measure_(form.measure_),
      tools_(form.tools_),
      camera_(form.camera_) {}

void StillsSeamsAdapter::writeSettings() {
    f.SysInfoUserSet();
}
void StillsSeamsAdapter::holdSettingsWrite() {
    // Holds are counted on the form, so nested holds stack; each one is undone through the form's
    // ReleaseSettingsWrite.
    ++f.SettingsWriteHold;
}
void StillsSeamsAdapter::releaseSettingsWrite() {
    f.ReleaseSettingsWrite();
}
void StillsSeamsAdapter::trimProcessMemory() {
    f.TrimProcessMemory();
}
bool StillsSeamsAdapter::imageViewerOpen() const {
    return f.ImageViewerOpen;
}
void StillsSeamsAdapter::setImageViewerOpen(bool open) {
    f.SetImageViewerOpen(open);
}
void StillsSeamsAdapter::labelImageViewer() {
    f.ImageViewForm_InfoSet();
}
void StillsSeamsAdapter::offerToSaveBeforeViewerCloses() {
    f.WhetherSaveImageMessage();
}
QPrinter& StillsSeamsAdapter::setupPrinter() {
    return f.SetupPrinter();
}

void StillsSeamsAdapter::tickConnectBusy() {
    // Ticks are counted only while the form is busy connecting. After the flag is raised, ticks 1
    // to 4 keep it, and tick 5 exceeds 4, so it clears the flag and zeroes the count. A busy state
    // left set therefore lapses on the fifth call.
    if (f.ConnectBusy) {
        ++f.ConnectBusyTicks;
        if (f.ConnectBusyTicks > 4) {
            f.ConnectBusy = false;
            f.ConnectBusyTicks = 0;
        }
    }
}

void StillsSeamsAdapter::checkScreenSize() {
    // Does nothing when there is no primary screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->geometry().size();
        if (size.width() != f.KnownScreenWidth || size.height() != f.KnownScreenHeight) {
            // The known size is stored only after this call, so GetScreenResoultion runs once per
            // change of size rather than on every check.
            f.GetScreenResoultion();
            f.KnownScreenWidth = size.width();
            f.KnownScreenHeight = size.height();
        }
    }
}

QImage StillsSeamsAdapter::cleanStillPicture() const {
    return editor_->CleanStillPicture();
}

void StillsSeamsAdapter::restartUndoRing(ravo::Image24* still) {
    editor_->RestartUndoRing(still);
}
void StillsSeamsAdapter::resetUndoRingFromStill() {
    editor_->Initial_And_Reset_ImageList();
}
void StillsSeamsAdapter::forgetUndoSteps() {
    editor_->ForgetUndoSteps();
}
void StillsSeamsAdapter::exitImageEdit() {
    editor_->ExitImageEdit();
}
void StillsSeamsAdapter::exitImageProcess() {
    editor_->ExitImageProcess();
}
void StillsSeamsAdapter::imageProcessClick() {
    editor_->ImageProcess_BtnClick();
}
TToolBar* StillsSeamsAdapter::imageProcessToolBar() const {
    // The image-process toolbar belongs to the form; its home widget is the form's central widget.
    return f.ToolBar_ImageProcess;
}
QWidget* StillsSeamsAdapter::imageProcessToolBarHome() const {
    return f.centralWidget();
}

bool StillsSeamsAdapter::burntInScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) {
    // Short-circuits: the measure controller is asked for the ruler's sizes only when the shared
    // records say drawings go into the output image. Otherwise this returns false without unit or
    // sizes being handed on.
    return ravo::measure::sharedRecords().DrawObject.DrawToOutputImage &&
           measure_->CurrentRulerScaleSizes(unit, sizes);
}
bool StillsSeamsAdapter::mayReplaceMeasureTable(const QString& tableBase) {
    // With no measurement info form there is nothing to clash with, so replacing the table is
    // allowed.
    return !MeasInfoForm || MeasInfoForm->MayReplaceMeasureFile(tableBase);
}
bool StillsSeamsAdapter::saveMeasureTable(const QString& tableBase,
                                          const std::function<void()>& undoPicture) {
    return measure_->SaveMeasureTable(tableBase, undoPicture);
}
void StillsSeamsAdapter::refreshMeasureFileList(const QString& folder) {
    // Without the measurement info form there is no list to refresh.
    if (MeasInfoForm) MeasInfoForm->RefreshFileList(folder);
}

int StillsSeamsAdapter::timedStillType() const {
    return ravo::tools::timedStillType();
}
std::string StillsSeamsAdapter::scheduleSaveFolder(int fileType) const {
    return ravo::tools::scheduleSaveFolder(fileType);
}
bool StillsSeamsAdapter::tellTimedCaptureFailure() {
    return tools_->TellTimedCaptureFailure();
}
void StillsSeamsAdapter::clearNewFilesFlags() {
    tools_->ClearNewFilesFlags();
}

void StillsSeamsAdapter::playClip(const QString& path) {
    camera_->PlayerVideoCom(path);
}
void StillsSeamsAdapter::exitMediaPlayer() {
    camera_->ExitMediaPlayer();
}
void StillsSeamsAdapter::stillButtonCapture() {
    camera_->StillButtonCapture();
}
