// The main window's side of the measuring's seams: what the measuring asks of the window
// and of the other parts of the program, answered through the window's published calls.
#pragma once

#include "measure/MeasureController.h"

class TMainForm;

class MainMeasureSeams final : public MeasureSeams {
public:
    explicit MainMeasureSeams(TMainForm& form) : f_(form) {}

    QWidget* dialogParent() override;
    QFont windowFont() override;
    std::uint8_t fontCharset() override;
    void appendLog(const QString& line) override;
    void clearLog() override;
    void trimProcessMemory() override;
    void lensBarAvoid(const std::vector<QRect>& texts) override;
    void placeLensPositionBar() override;
    void showMagnificationCaption(const QString& caption) override;
    void toggleDisplaySize() override;
    void changeModeReset(int nextIndex) override;
    int changeModeIndex() override;
    void setChangeModeIndex(int index) override;
    void showDrawRulerBar(bool on) override;
    void ClearCrossCompareOverlay() override;
    bool searchDevicesFor(TVideoCameraDS& view) override;
    bool connectView(TVideoCameraDS& view) override;
    void calibrationViewClosed() override;
    void initialGuid() override;
    QString cameraDevicePath() override;
    void connectClick() override;
    void showListTab(int tab) override;
    QString currentListPath() override;
    bool mayReplaceStill() override;
    bool saveStill(const QImage& picture) override;
    bool saveStillAside(const QImage& picture) override;
    void showInStillView(const QImage& picture) override;
    void captureImageCom() override;
    bool openJpgFile(const QString& path) override;
    bool openBmpFile(const QString& path) override;
    void showTempImageInViewer() override;
    void picturesDeleted(const QStringList& paths) override;
    void stillReplaced() override;

private:
    TMainForm& f_;
};
