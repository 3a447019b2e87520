// The stills subsystem's calls into the window and the other subsystems, made through
// the window's published names.
#pragma once

#include "stills/StillsController.h"

class TMainForm;

class StillsSeamsAdapter final : public StillsSeams {
public:
    explicit StillsSeamsAdapter(TMainForm& form) : f(form) {}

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
    QImage cleanStillPicture() const override;
    void restartUndoRing(ravo::Image24* still) override;
    void resetUndoRingFromStill() override;
    void forgetUndoSteps() override;
    void exitImageEdit() override;
    void exitImageProcess() override;
    void imageProcessClick() override;
    TToolBar* imageProcessToolBar() const override;
    QWidget* imageProcessToolBarHome() const override;
    bool currentRulerScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) override;
    bool mayReplaceMeasureTable(const QString& tableBase) override;
    bool saveMeasureTable(const QString& tableBase,
                          const std::function<void()>& undoPicture) override;
    void refreshMeasureFileList(const QString& folder) override;
    bool tellTimedCaptureFailure() override;
    void clearNewFilesFlags() override;
    void playClip(const QString& path) override;
    void exitMediaPlayer() override;
    void stillButtonCapture() override;

private:
    TMainForm& f;
};
