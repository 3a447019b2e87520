// The main window's side of the measuring's seams: what the measuring asks of the window
// and of the other parts of the program, answered through the window's published calls.
#pragma once

#include "measure/MeasureSeams.h"

class TMainForm;

class MainMeasureSeams final : public MeasureWindowSeams,
                               public MeasureCameraSeams,
                               public MeasureHeadSeams,
                               public MeasureStillSeams,
                               public MeasureStillEditorSeam,
                               public MeasureListsSeams {
public:
    explicit MainMeasureSeams(TMainForm& form) : f_(form) {}

    // ---- the window ----
    QWidget* dialogParent() override;
    QFont windowFont() override;
    std::uint8_t fontCharset() override;
    void appendLog(const QString& line) override;
    void clearLog() override;
    void trimProcessMemory() override;
    void showMagnificationCaption(const QString& caption) override;
    void toggleDisplaySize() override;
    void showDrawRulerBar(bool on) override;
    // ---- the camera ----
    void changeModeReset(int nextIndex) override;
    int changeModeIndex() override;
    void setChangeModeIndex(int index) override;
    void ClearCrossCompareOverlay() override;
    void captureImageCom() override;
    bool searchDevicesFor(TVideoCameraDS& view) override;
    bool connectView(TVideoCameraDS& view) override;
    void calibrationViewClosed() override;
    void initialGuid() override;
    QString cameraDevicePath() override;
    void connectClick() override;
    // ---- the head ----
    void lensBarAvoid(const std::vector<QRect>& texts) override;
    void placeLensPositionBar() override;
    // ---- the still ----
    bool mayReplaceStill() override;
    bool saveStill(const QImage& picture) override;
    bool saveStillAside(const QImage& picture) override;
    void showInStillView(const QImage& picture) override;
    bool openJpgFile(const QString& path) override;
    bool openBmpFile(const QString& path) override;
    void showTempImageInViewer() override;
    // ---- the still editor ----
    void stillReplaced() override;
    // ---- the picture lists ----
    void showListTab(int tab) override;
    QString currentListPath() override;
    void picturesDeleted(const QStringList& paths) override;

private:
    TMainForm& f_;
};
