#include "camera/VideoCameraDS.h"

TVideoCameraDS::TVideoCameraDS(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainCameraView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

TVideoCameraDS::~TVideoCameraDS() = default;

bool TVideoCameraDS::CheckVMR_Functuon() { return true; }
bool TVideoCameraDS::VMR9RepaintVideoAtWindowless() {
    update();
    return true;
}
void TVideoCameraDS::ClosePlayer() {}
void TVideoCameraDS::DeleteTSysDevEnum() {}
void TVideoCameraDS::EnumMonitorDevices() {}
