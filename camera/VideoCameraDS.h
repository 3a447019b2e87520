// TVideoCameraDS: the camera view. It owns the capture graph of the chosen
// camera, shows the live picture, grabs stills, records and plays clips, and
// carries the measuring layers drawn over the picture.
#pragma once

#include <QWidget>

class TVideoCameraDS : public QWidget {
    Q_OBJECT
public:
    explicit TVideoCameraDS(QWidget* parent = nullptr);
    ~TVideoCameraDS() override;

    // The window the view reports to and takes its size from.
    void SetHandle(QWidget* owner) { owner_ = owner; }
    // True when the media elements the live view needs are available.
    bool CheckVMR_Functuon();
    // Repaints the live or played video; false when the video can no longer be shown.
    bool VMR9RepaintVideoAtWindowless();
    void ClosePlayer();
    void DeleteTSysDevEnum();
    void EnumMonitorDevices();

private:
    QWidget* owner_ = nullptr;
};
