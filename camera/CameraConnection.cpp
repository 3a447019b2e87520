// The camera's devices: device notices, the device search and the Devices menu,
// connect and disconnect, and the head model read from the bridge after a connect.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QWindow>
#include <cstdio>

#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/devices/DeviceMonitor.h"
#include "platform/media/Devices.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualCameraControl.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Components.h"

using ravo::lang::hintText;
using ravo::lang::labelText;
using ravo::lang::messageText;

namespace {
// The product string of the camera's bridge (string 2), empty when it has none.
QString bridgeProductString() {
    char16_t buffer[128] = {};
    if (BRLIB_GetString(2, buffer) < 0) return {};
    buffer[127] = 0;
    return QString::fromUtf16(buffer);
}
// The window system's close request, as the title bar's close box sends it.
void pressCloseBox(QWidget* window) {
    if (!window || !window->windowHandle()) return;
    QCloseEvent close;
    QApplication::sendEvent(window->windowHandle(), &close);
}
// The virtual camera's control pipe: plug, unplug and the still button are the camera's;
// the other commands press the camera's own buttons, so a soak run can record, and a few of
// the window's (quit, the close box, a list's Delete All, the OK of the open message), so a run of
// the program can be driven from outside.
void listenToVirtualCameraControl(CameraController& camera, const CameraCollaborators& seams,
                                  const QString& path, const ravo::media::VirtualCameraSpec& spec) {
    auto* control = new ravo::media::VirtualCameraControl(path, spec, &camera);
    if (!control->isOpen()) {
        // The program runs on without outside control; whoever started it is told why.
        std::fprintf(stderr, "ravo-viewer: --virtual-camera-control: %s is not used: %s\n",
                     qPrintable(path), qPrintable(control->error()));
        return;
    }
    QObject::connect(control, &ravo::media::VirtualCameraControl::command, &camera,
                     [&camera, &seams](const QString& name) {
                         ravo::vcl::runGuarded([&camera, &seams, name] {
                             const bool connected = Globals.CameraConnected;
                             const bool recording = Globals.VideoRecording;
                             if (name == QLatin1String("connect") && !connected)
                                 camera.Connect_BtnClick();
                             else if (name == QLatin1String("disconnect") && connected)
                                 camera.Connect_BtnClick();
                             else if (name == QLatin1String("record") && connected && !recording)
                                 camera.RecordVideoCom();
                             else if (name == QLatin1String("stop") && recording)
                                 camera.RecordVideoCom();
                             else if (name == QLatin1String("quit"))
                                 seams.window.closeWindow();
                             else if (name == QLatin1String("close-box"))
                                 pressCloseBox(seams.window.dialogParent());
                             else if (name == QLatin1String("delete-all-jpg"))
                                 seams.lists.deleteAllOfListTab(1);
                             else if (name == QLatin1String("ok") &&
                                      qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                                 // The open message or question answered with its OK button.
                                 static_cast<QDialog*>(QApplication::activeModalWidget())->done(1);
                             else
                                 ravo::log::append("Virtual camera control: nothing to do for " +
                                                   name.toStdString());
                         });
                     });
}
}  // namespace

void CameraController::InitialGuid(const VirtualCameraStart& start) {
    // The virtual camera asked for on the command line joins the device list first, so
    // the start-up search finds it like a plugged camera.
    if (const auto& vc = start.model; vc && ravo::media::VirtualCamera::plugged().empty()) {
        ravo::media::VirtualCameraSpec spec;
        if (vc->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) spec.headModel = *vc;
        ravo::media::VirtualCamera::plug(spec);
        if (const auto& control = start.control;
            control && !findChild<ravo::media::VirtualCameraControl*>())
            listenToVirtualCameraControl(*this, seams_, *control, spec);
    }
    if (DeviceNotify) return;
    DeviceNotify = new ravo::devices::DeviceMonitor(this);
    connect(DeviceNotify, &ravo::devices::DeviceMonitor::devicesChanged, this,
            [this] { WMDeviceChange(); });
}

bool CameraController::ReSerachDevice() {
    const bool found = ui.MainCameraView->SearchDevice();
    if (found) {
        NewMenuItem();
    } else {
        ui.DevicesMenu->clear();
        qDeleteAll(ui.DevicesMenu->findChildren<TTntMenuItem*>(Qt::FindDirectChildrenOnly));
    }
    ui.DevicesEnum->setEnabled(found);
    return found;
}

void CameraController::NewMenuItem() {
    std::array<QString, TVideoCameraDS::MaxDevices> names;
    std::array<std::int32_t, TVideoCameraDS::MaxDevices> slotTable{};
    ui.MainCameraView->GetDeviceIndexName(names, slotTable);
    int count = 0;
    for (std::int32_t s : slotTable)
        if (s != -1) ++count;
    if (count == 0) return;

    // The set of cameras changed under a running connection: disconnect first.
    const int shown = int(ui.DevicesMenu->actions().size());
    if (shown > 0 && shown != count && Globals.CameraConnected) Connect_BtnClick();

    // The device the view is bound to stays chosen when it is still listed.
    const QString boundPath = ui.MainCameraView->DevicePath;
    ui.DevicesMenu->clear();
    qDeleteAll(ui.DevicesMenu->findChildren<TTntMenuItem*>(Qt::FindDirectChildrenOnly));
    int added = 0;
    TTntMenuItem* last = nullptr;
    TTntMenuItem* bound = nullptr;
    for (int k = 0; k < TVideoCameraDS::MaxDevices; ++k) {
        if (slotTable[k] == -1) continue;
        auto* item = new TTntMenuItem(ui.DevicesMenu);
        item->setObjectName(QStringLiteral("DevicesEnumItem%1").arg(k));
        item->setText(names[k] + QStringLiteral(" # ") + QString::number(k));
        item->setData(k);                            // tag: the slot index
        item->setStatusTip(QString::number(added));  // hint: position in the menu
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { SubDevicesClick(item); });
        ui.DevicesMenu->addAction(item);
        ui.MainCameraView->SetDeviceIndex(k);
        if (!boundPath.isEmpty() &&
            ui.MainCameraView->DevicePathList[k].compare(boundPath, Qt::CaseInsensitive) == 0)
            bound = item;
        last = item;
        ++added;
    }
    // The last supported device ends chosen, unless a connection runs on another one.
    TTntMenuItem* chosen = (Globals.CameraConnected && bound) ? bound : last;
    if (chosen) {
        chosen->setChecked(true);
        ui.MainCameraView->SetDeviceIndex(chosen->data().toInt());
    }
}

void CameraController::SubDevicesClick(QAction* item) {
    if (!item) return;
    ui.MainCameraView->SetDeviceIndex(item->data().toInt());
    const QList<QAction*> items = ui.DevicesMenu->actions();
    for (QAction* a : items) a->setChecked(false);
    const int position = item->statusTip().toInt();
    if (position >= 0 && position < items.size()) items[position]->setChecked(true);
    if (Globals.CameraConnected) Connect_BtnClick();  // disconnect
    Connect_BtnClick();                               // connect to the chosen device
}

void CameraController::WMDeviceChange() {
    const bool found = ReSerachDevice();
    bool removed = false;
    if (found) {
        Globals.DevicePresent = true;
        ui.DeviceInfo_Lab->setText(labelText("DeviceToFound_Lab", "Device found"));
    } else if (Globals.DevicePresent) {
        Globals.DevicePresent = false;
        ui.DeviceInfo_Lab->setText(labelText("DeviceNotToFound_Lab", "Device not found"));
        removed = true;
    }
    // While the calibration window is at work the camera connected is its own view's.
    const bool calibrating = seams_.calibration.calibrating();
    const QString connectedPath =
        calibrating ? seams_.calibration.calibrationDevicePath() : ui.MainCameraView->DevicePath;
    // The connected camera is gone (also when another supported camera is still there).
    if (!removed && Globals.CameraConnected && !seams_.window.connectBusy() &&
        !ravo::media::findDevice(connectedPath))
        removed = true;
    if (removed && Globals.CameraConnected) {
        Connect_BtnClick();  // disconnects
        // The calibration window cannot go on without its camera.
        if (calibrating) seams_.calibration.closeCalibrationIfStillCalibrating();
    } else if (removed) {
        // The head works without the video too (the head's own bar): it went with the camera,
        // so its poll stops and its bar and remote mode are reset as a disconnect does.
        seams_.head.stopHeadPoll();
        if (Globals.QZ32RemoteMode) seams_.head.headResetInterface();
    }
}

void CameraController::FindDevices() {
    Globals.DevicePresent = ReSerachDevice();
}

bool CameraController::SearchDevicesFor(TVideoCameraDS& view) {
    Globals.DevicePresent = view.SearchDevice();
    return Globals.DevicePresent;
}

bool CameraController::ConnectView(TVideoCameraDS& view) {
    Globals.CameraConnected = view.DeviceConnect();
    return Globals.CameraConnected;
}

void CameraController::ViewClosed() {
    Globals.CameraConnected = false;
}

void CameraController::Connect_BtnClick() {
    if (seams_.window.connectBusy()) return;
    seams_.window.setConnectBusy(true);
    if (Globals.CameraConnected || !Globals.DevicePresent) {
        // Disconnect. A clip behind a slow compressor is finished behind the close.
        if (Globals.VideoRecording) StopRecordVideo();
        seams_.head.stopHeadPoll();
        if (Globals.QZ32RemoteMode) {
            if (Globals.DevicePresent)
                seams_.head.headRemoteClick();  // the head leaves remote mode
            else
                seams_.head.headResetInterface();
        }
        DisconnectCom();
        seams_.head.setHeadKind(false, false);
    } else {
        // Connect.
        if (Globals.VideoPlaying) ExitMediaPlayer();
        Globals.CameraConnected = ui.MainCameraView->DeviceConnect();
        if (Globals.CameraConnected) seams_.measure.measureCameraConnected();  // measuring layers
        if (!Globals.CameraConnected) ravo::log::append("Connect Error");
        if (Globals.CameraConnected) {
            // The bridge of the new camera, and the head model its product string names.
            BRLIB_Close();
            if (BRLIB_Open()) {
                ui.ChangeModeTB_DeviceCtrl->setEnabled(true);
                const QString product = bridgeProductString();
                if (product.contains(QLatin1String("QZ31"))) {
                    // The QZ31 head is identified by its own status reads; its scales are
                    // reloaded unless this connect ends a semi-automatic calibration.
                    seams_.head.headIdentifyQZ31();
                    seams_.measure.reloadScalesAfterIdentify();
                } else if (product.contains(QLatin1String("QZ32"))) {
                    seams_.head.setHeadKind(true, Globals.QZ33Enabled);
                } else if (product.contains(QLatin1String("QZ33"))) {
                    seams_.head.setHeadKind(Globals.QZ32Enabled, true);
                }
            } else {
                BRLIB_Close();
                if (!BRLIB_Open()) {
                    // No bridge library serves this camera here, so its head cannot be
                    // controlled (rights have nothing to do with it). Live video works; the
                    // user is told once per session, the log says it at every connect.
                    ui.ChangeModeTB_DeviceCtrl->setEnabled(false);
                    ravo::log::append("Device Control Not Available");
                    if (!DeviceCtrlNoticeShown) {
                        DeviceCtrlNoticeShown = true;
                        TMessageBoxDlg::ShowMessageDlg(
                            ravo::lang::languageText(
                                "DeviceCtrlNotAvailable_MsgBox",
                                "Device control is not available for this camera. Live video "
                                "works; the camera head cannot be controlled."),
                            messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
                    }
                }
            }
            // Head firmware and settings, sensor id and lens-correction table, for every camera.
            seams_.head.headAfterConnect();
            seams_.window.setButtonGlyph(ui.Connect_Btn, "disconnect.bmp");
            ui.Connect_Btn->setToolTip(hintText("DisConnect_Btn"));
            if (ui.ChangeModeTB_Draw->isChecked()) seams_.measure.drawModeReapply();  // stays down
            ui.LogoPanel->hide();
            ui.MainCameraView->show();
            ui.MainCameraView->update();
            warmCompressorCheck();
        } else {
            if (TMessageBoxDlg::ShowMessageDlg(messageText("ConnectFailed_MsgBox"),
                                               messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                               MsgIconError) == 1)
                ravo::log::append("Connect Failed");
        }
    }
    seams_.window.setConnectBusy(false);
}

void CameraController::DisconnectCom() {
    // The program's close ends a recording as every other stop does.
    if (Globals.VideoRecording) StopRecordVideo();
    // Overlap mode ends with the connection: its history belongs to this picture.
    seams_.measure.endOverlap();
    if (Globals.AppClosing) seams_.head.headHandBack();  // the head leaves remote mode
    ui.LogoPanel->show();
    ui.LogoPanel->raise();
    ChangeModeTB_ChangeReset();
    Globals.CameraConnected = false;
    seams_.window.setButtonGlyph(ui.Connect_Btn, "connect.bmp");
    ui.Connect_Btn->setToolTip(hintText("Connect_Btn"));
    seams_.measure.measureCameraDisconnected();  // back to live, figures cleared
    ui.MainCameraView->DeviceDisConnect();
    seams_.window.trimProcessMemory();
}
