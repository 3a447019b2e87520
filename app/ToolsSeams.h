// The capture tools' calls into the camera, the still list and the window, made on the
// main window's published names.
#pragma once

#include "tools/ToolsController.h"

class TMainForm;

class ToolsSeamsAdapter final : public ToolsCameraSeams,
                                public ToolsStillListSeams,
                                public ToolsWindowSeams {
public:
    explicit ToolsSeamsAdapter(TMainForm& window) : w_(window) {}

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
};
