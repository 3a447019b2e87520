// The capture tools' calls into the camera, the still list and the window: the camera
// and the stills through their controllers, the window for its widgets.
#pragma once

#include "app/ControllerRef.h"
#include "tools/ToolsController.h"

class TMainForm;
class CameraController;
class StillsController;

class ToolsSeamsAdapter final : public ToolsCameraSeams,
                                public ToolsStillListSeams,
                                public ToolsWindowSeams {
public:
    explicit ToolsSeamsAdapter(TMainForm& window);

    // Camera:
    void snapShot() override;
    bool startScheduledClip() override;
    bool recordingBusy() override;
    QString recordingClip() override;
    void stopRecording() override;
    void chooseVideoCompressor() override;
    bool askCompressor(int& index) override;

    // Still list:
    void showListTab(int tab) override;
    void openListTab(int tab) override;
    void listFiles(int tab) override;
    QString currentListPath() override;
    void setCurrentListPath(const QString& path) override;
    void chooseJpegQuality(int index) override;

    // Window:
    void clearLogList() override;
    void trimProcessMemory() override;
    QRect windowGeometry() override;

private:
    TMainForm& w_;
    ravo::app::ControllerRef<CameraController> camera_;
    ravo::app::ControllerRef<StillsController> stills_;
};
