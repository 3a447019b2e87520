// The stills subsystem's calls into the window and the other subsystems: one adapter
// answers the seams of every collaborator, calling each collaborator's controller
// directly and the window for its widgets and its settings.
#pragma once

#include "app/ControllerRef.h"
#include "stills/StillsController.h"

// These types are only named here; the adapter's .cpp includes their headers.
class TMainForm;
class CameraController;
class MeasureController;
class StillEditor;
class ToolsController;

// One object stands in for all five stills seam interfaces, so collaborators() can hand the same
// adapter out as each of them.
class StillsSeamsAdapter final : public StillsWindowSeams,
                                 public StillsEditorSeams,
                                 public StillsMeasureSeams,
                                 public StillsToolsSeams,
                                 public StillsCameraSeams {
public:
    explicit StillsSeamsAdapter(TMainForm& form);

    // The controller's view of this adapter, one seam per collaborator.
    StillsCollaborators collaborators() { return {*this, *this, *this, *this, *this}; }

    // Window seam: settings, memory, viewer, printer and screen calls, each forwarded to the form.
    void writeSettings() override;
    void holdSettingsWrite() override;
    void releaseSettingsWrite() override;
    void trimProcessMemory() override;
    bool imageViewerOpen() const override;
    void setImageViewerOpen(bool open) override;
    void labelImageViewer() override;
    void offerToSaveBeforeViewerCloses() override;
    QPrinter& setupPrinter() override;
    void tickConnectBusy() override;
    void checkScreenSize() override;
    // Editor seam: the undo ring and the edit and process modes, forwarded to the still editor.
    QImage cleanStillPicture() const override;
    void restartUndoRing(ravo::Image24* still) override;
    void resetUndoRingFromStill() override;
    void forgetUndoSteps() override;
    void exitImageEdit() override;
    void exitImageProcess() override;
    void imageProcessClick() override;
    TToolBar* imageProcessToolBar() const override;
    QWidget* imageProcessToolBarHome() const override;
    // Measure seam. The two calls that use the measurement info form treat its absence as
    // permission and as nothing to do.
    bool burntInScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) override;
    bool mayReplaceMeasureTable(const QString& tableBase) override;
    bool saveMeasureTable(const QString& tableBase,
                          const std::function<void()>& undoPicture) override;
    void refreshMeasureFileList(const QString& folder) override;
    // Tools seam: the schedule values come from free functions in the tools namespace, the rest
    // from the tools controller.
    int timedStillType() const override;
    std::string scheduleSaveFolder(int fileType) const override;
    bool tellTimedCaptureFailure() override;
    void clearNewFilesFlags() override;
    // Camera seam, forwarded to the camera controller.
    void playClip(const QString& path) override;
    void exitMediaPlayer() override;
    void stillButtonCapture() override;

private:
    // Held by reference, so the form has to outlive the adapter.
    TMainForm& f;
    // Each ref is taken from the form at construction.
    ravo::app::ControllerRef<StillEditor> editor_;
    ravo::app::ControllerRef<MeasureController> measure_;
    ravo::app::ControllerRef<ToolsController> tools_;
    ravo::app::ControllerRef<CameraController> camera_;
};
