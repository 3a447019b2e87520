// The main window's camera devices: device notices, the device search and the
// Devices menu, connect and disconnect, and the head model read from the bridge
// after a connect.
#include <QAction>
#include <QMenu>
#include <cstdio>

#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/Startup.h"
#include "app/core/Globalvar.h"
#include "camera/CameraTexts.h"
#include "camera/VideoCameraDS.h"
#include "core/Log.h"
#include "measure/CalibrateWindow.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/RulerScale.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/devices/DeviceMonitor.h"
#include "platform/media/Devices.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualCameraControl.h"
#include "platform/vcl/Application.h"

using ravo::camera::hintText;
using ravo::camera::labelText;
using ravo::camera::messageText;

namespace {
// The product string of the camera's bridge (string 2), empty when it has none.
QString bridgeProductString() {
    char16_t buffer[128] = {};
    if (BRLIB_GetString(2, buffer) < 0) return {};
    buffer[127] = 0;
    return QString::fromUtf16(buffer);
}
// The virtual camera's control pipe: plug, unplug and the still button are the camera's;
// the other commands press the main window's own buttons, so a soak run can record.
void listenToVirtualCameraControl(TMainForm& form, const QString& path,
                                  const ravo::media::VirtualCameraSpec& spec) {
    auto* control = new ravo::media::VirtualCameraControl(path, spec, &form);
    if (!control->isOpen()) {
        // The program runs on without outside control; whoever started it is told why.
        std::fprintf(stderr, "ravo-viewer: --virtual-camera-control: %s is not used: %s\n",
                     qPrintable(path), qPrintable(control->error()));
        return;
    }
    QObject::connect(control, &ravo::media::VirtualCameraControl::command, &form,
                     [&form](const QString& name) {
                         ravo::vcl::runGuarded([&form, name] {
                             const bool connected = Globals.CameraConnected;
                             const bool recording = Globals.VideoRecording;
                             if (name == QLatin1String("connect") && !connected)
                                 form.Connect_BtnClick();
                             else if (name == QLatin1String("disconnect") && connected)
                                 form.Connect_BtnClick();
                             else if (name == QLatin1String("record") && connected && !recording)
                                 form.RecordVideo_BtnClick();
                             else if (name == QLatin1String("stop") && recording)
                                 form.RecordVideo_BtnClick();
                             else if (name == QLatin1String("quit"))
                                 form.close();
                             else
                                 ravo::log::append("Virtual camera control: nothing to do for " +
                                                   name.toStdString());
                         });
                     });
}
}  // namespace

void TMainForm::InitialGuid() {
    // The virtual camera asked for on the command line joins the device list first, so
    // the start-up search finds it like a plugged camera.
    if (const auto& vc = ravo::app::startOptions().virtualCamera;
        vc && ravo::media::VirtualCamera::plugged().empty()) {
        ravo::media::VirtualCameraSpec spec;
        if (vc->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) spec.headModel = *vc;
        ravo::media::VirtualCamera::plug(spec);
        if (const auto& control = ravo::app::startOptions().virtualCameraControl;
            control && !findChild<ravo::media::VirtualCameraControl*>())
            listenToVirtualCameraControl(*this, *control, spec);
    }
    if (DeviceNotify) return;
    DeviceNotify = new ravo::devices::DeviceMonitor(this);
    connect(DeviceNotify, &ravo::devices::DeviceMonitor::devicesChanged, this,
            [this] { WMDeviceChange(); });
}

bool TMainForm::ReSerachDevice() {
    const bool found = MainCameraView->SearchDevice();
    if (found) {
        NewMenuItem();
    } else {
        DevicesMenu->clear();
        qDeleteAll(DevicesMenu->findChildren<TTntMenuItem*>(Qt::FindDirectChildrenOnly));
    }
    DevicesEnum->setEnabled(found);
    return found;
}

void TMainForm::NewMenuItem() {
    std::array<QString, TVideoCameraDS::MaxDevices> names;
    std::array<std::int32_t, TVideoCameraDS::MaxDevices> slotTable{};
    MainCameraView->GetDeviceIndexName(names, slotTable);
    int count = 0;
    for (std::int32_t s : slotTable)
        if (s != -1) ++count;
    if (count == 0) return;

    // The set of cameras changed under a running connection: disconnect first.
    const int shown = int(DevicesMenu->actions().size());
    if (shown > 0 && shown != count && Globals.CameraConnected) Connect_BtnClick();

    // The device the view is bound to stays chosen when it is still listed.
    const QString boundPath = MainCameraView->DevicePath;
    DevicesMenu->clear();
    qDeleteAll(DevicesMenu->findChildren<TTntMenuItem*>(Qt::FindDirectChildrenOnly));
    int added = 0;
    TTntMenuItem* last = nullptr;
    TTntMenuItem* bound = nullptr;
    for (int k = 0; k < TVideoCameraDS::MaxDevices; ++k) {
        if (slotTable[k] == -1) continue;
        auto* item = new TTntMenuItem(DevicesMenu);
        item->setObjectName(QStringLiteral("DevicesEnumItem%1").arg(k));
        item->setText(names[k] + QStringLiteral(" # ") + QString::number(k));
        item->setData(k);                            // tag: the slot index
        item->setStatusTip(QString::number(added));  // hint: position in the menu
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { SubDevicesClick(item); });
        DevicesMenu->addAction(item);
        MainCameraView->SetDeviceIndex(k);
        if (!boundPath.isEmpty() &&
            MainCameraView->DevicePathList[k].compare(boundPath, Qt::CaseInsensitive) == 0)
            bound = item;
        last = item;
        ++added;
    }
    // The last supported device ends chosen, unless a connection runs on another one.
    TTntMenuItem* chosen = (Globals.CameraConnected && bound) ? bound : last;
    if (chosen) {
        chosen->setChecked(true);
        MainCameraView->SetDeviceIndex(chosen->data().toInt());
    }
}

void TMainForm::SubDevicesClick(QAction* item) {
    if (!item) return;
    MainCameraView->SetDeviceIndex(item->data().toInt());
    const QList<QAction*> items = DevicesMenu->actions();
    for (QAction* a : items) a->setChecked(false);
    const int position = item->statusTip().toInt();
    if (position >= 0 && position < items.size()) items[position]->setChecked(true);
    if (Globals.CameraConnected) Connect_BtnClick();  // disconnect
    Connect_BtnClick();                               // connect to the chosen device
}

void TMainForm::WMDeviceChange() {
    const bool found = ReSerachDevice();
    bool removed = false;
    if (found) {
        Globals.DevicePresent = true;
        DeviceInfo_Lab->setText(labelText("DeviceToFound_Lab", "Device found"));
    } else if (Globals.DevicePresent) {
        Globals.DevicePresent = false;
        DeviceInfo_Lab->setText(labelText("DeviceNotToFound_Lab", "Device not found"));
        removed = true;
    }
    // While the calibration window is at work the camera connected is its own view's.
    const bool calibrating = CurrentRulerScale.CalibrationMode && CalibrateWindow;
    const QString connectedPath = calibrating
                                      ? CalibrateWindow->CalibrationCameraView->DevicePath
                                      : MainCameraView->DevicePath;
    // The connected camera is gone (also when another supported camera is still there).
    if (!removed && Globals.CameraConnected && !ConnectBusy &&
        !ravo::media::findDevice(connectedPath))
        removed = true;
    if (removed && Globals.CameraConnected) {
        Connect_BtnClick();  // disconnects
        // The calibration window cannot go on without its camera.
        if (calibrating && CurrentRulerScale.CalibrationMode) CalibrateWindow->CloseWindow();
    }
}

void TMainForm::Connect_BtnClick() {
    if (ConnectBusy) return;
    ConnectBusy = true;
    if (Globals.CameraConnected || !Globals.DevicePresent) {
        // Disconnect.
        if (Globals.VideoRecording) StopRecordVideo();
        if (Head().QZ32_Timer_DevCtrlTB) Head().QZ32_Timer_DevCtrlTB->stop();
        if (Globals.QZ32RemoteMode) {
            if (Globals.DevicePresent) QZ32_DevCtrl_RemoteClick();  // the head leaves remote mode
            else QZ32_DevCtrl_ResetInterface();
        }
        DisconnectCom();
        Head().SetHeadKind(false, false);
    } else {
        // Connect.
        if (Globals.VideoPlaying) ExitMediaPlayer();
        Globals.CameraConnected = MainCameraView->DeviceConnect();
        if (Globals.CameraConnected) DrawRuler_CameraConnected();  // measuring layers
        if (!Globals.CameraConnected) ravo::log::append("Connect Error");
        if (Globals.CameraConnected) {
            // The bridge of the new camera, and the head model its product string names.
            BRLIB_Close();
            if (BRLIB_Open()) {
                ChangeModeTB_DeviceCtrl->setEnabled(true);
                const QString product = bridgeProductString();
                if (product.contains(QLatin1String("QZ31"))) {
                    // The QZ31 head is identified by its own status reads; its scales are
                    // reloaded unless this connect ends a semi-automatic calibration.
                    QZ31_DevCtrl_Identify();
                    if (SetRulerDlg && !SetRulerDlg->CalibrationReconnect) {
                        SetRulerDlg->LoadScaleFile();
                        DrawRuler_RefreshScale();
                    }
                } else if (product.contains(QLatin1String("QZ32"))) {
                    Head().SetHeadKind(true, Globals.QZ33Enabled);
                } else if (product.contains(QLatin1String("QZ33"))) {
                    Head().SetHeadKind(Globals.QZ32Enabled, true);
                }
            } else {
                BRLIB_Close();
                if (!BRLIB_Open()) {
                    // No bridge library serves this camera here, so its head cannot be
                    // controlled (rights have nothing to do with it). Live video works; the
                    // user is told once per session, the log says it at every connect.
                    ChangeModeTB_DeviceCtrl->setEnabled(false);
                    ravo::log::append("Device Control Not Available");
                    if (!DeviceCtrlNoticeShown) {
                        DeviceCtrlNoticeShown = true;
                        TMessageBoxDlg::ShowMessageDlg(
                            ravo::camera::languageText(
                                "DeviceCtrlNotAvailable_MsgBox",
                                "Device control is not available for this camera. Live video "
                                "works; the camera head cannot be controlled."),
                            messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
                    }
                }
            }
            // Head firmware and settings, sensor id and lens-correction table, for every camera.
            QZ32_DevCtrl_AfterConnect();
            SetButtonGlyph(Connect_Btn, "disconnect.bmp");
            Connect_Btn->setToolTip(hintText("DisConnect_Btn"));
            if (ChangeModeTB_Draw->isChecked()) ChangeModeTB_DrawClick();  // stays down
            LogoPanel->hide();
            MainCameraView->show();
            MainCameraView->update();
        } else {
            if (TMessageBoxDlg::ShowMessageDlg(messageText("ConnectFailed_MsgBox"),
                                               messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                               MsgIconError) == 1)
                ravo::log::append("Connect Failed");
        }
    }
    ConnectBusy = false;
}

void TMainForm::DisconnectCom() {
    // Overlap mode ends with the connection: its history belongs to this picture.
    if (DrawRulerTB_Overlap && DrawRulerTB_Overlap->isChecked()) {
        DrawRulerTB_Overlap->setChecked(false);
        DrawRulerTB_OverlapClick();
    }
    if (Globals.AppClosing) QZ32_DevCtrl_HandBack();  // the head leaves remote mode
    LogoPanel->show();
    LogoPanel->raise();
    ChangeModeTB_ChangeReset();
    Globals.CameraConnected = false;
    SetButtonGlyph(Connect_Btn, "connect.bmp");
    Connect_Btn->setToolTip(hintText("Connect_Btn"));
    DrawRuler_CameraDisconnected();  // back to live, figures cleared
    MainCameraView->DeviceDisConnect();
    TrimProcessMemory();
}
