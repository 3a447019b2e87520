// The head's confirmed register transactions over the bridge channel, the remote-mode
// handshake, lens types, focus modes, motor calibrations, zoom, step zoom, light and
// snapshot, and the remote keys' commands.
#include "devices/HeadController.h"

#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "devices/Bridge_com.h"
#include "devices/QZ32Glyphs.h"
#include "devices/RemoteControlDlg.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/vcl/ScriptedAnswers.h"

using namespace ravo::heads;
using ravo::heads::ui::setImage;

namespace {

// Tolerates a null widget, so callers can pass w_ entries that were never set.
void setHint(QWidget* w, const QString& text) {
    if (w) w->setToolTip(text);
}

// Checks item n and unchecks the other; an n outside 0..1 unchecks both items.
void checkOnly(const std::array<TTntMenuItem*, 2>& items, int n) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->setChecked(int(i) == n);
}

// Menu text without its '&' mnemonic markers, e.g. "Lens &A" becomes "Lens A"; a null item gives
// an empty caption.
QString itemCaption(TTntMenuItem* item) {
    return item ? item->text().remove(QLatin1Char('&')) : QString();
}

}  // namespace

// ResetState fills the state before the timer exists. The 160 ms timer is only created here:
// switching remote mode on starts it, and switching it off or CloseChannel stops it.
HeadController::HeadController(HeadSeams& seams) : seams_(seams) {
    ResetState();
    QZ32_Timer_DevCtrlTB = new QTimer(this);
    QZ32_Timer_DevCtrlTB->setObjectName(QStringLiteral("QZ32_Timer_DevCtrlTB"));
    QZ32_Timer_DevCtrlTB->setInterval(160);
    connect(QZ32_Timer_DevCtrlTB, &QTimer::timeout, this, [this] { QZ32_Timer_DevCtrlTBTimer(); });
}

HeadController::~HeadController() = default;

// Replaces any earlier channel. Constructing a Bridge_com reopens the bridge library and selects
// the head controller.
void HeadController::OpenChannel() {
    DeviceChannel = std::make_unique<Bridge_com>();
}

// Stops the poll timer before the channel goes. It leaves DeviceChannel null, which makes the
// confirmed transactions below return false or 0 without touching the bus.
void HeadController::CloseChannel() {
    QZ32_Timer_DevCtrlTB->stop();
    DeviceChannel.reset();
}

TRemoteControl_Dlg* HeadController::CreateRemoteDialog(QWidget* parent) {
    remoteDlg_ = new TRemoteControl_Dlg(*this, parent);
    return remoteDlg_;
}

// FovIndex starts at 14, the highest index for which SetLensType still refreshes the field of
// view. Switching remote mode on sets it to 15, past that range.
void HeadController::ResetState() {
    State = TQZ32_DevCtrlState{};
    State.FovIndex = 14;
    QZ31Status = TDeviceControlTB_Ctrl{};
    QZ32_PatternState = 0;
}

// Only the globals change; nothing is sent to the head.
void HeadController::SetHeadKind(bool qz32, bool qz33) {
    Globals.QZ32Enabled = qz32;
    Globals.QZ33Enabled = qz33;
}

// ---- Confirmed transactions ----

bool HeadController::QZ32_DevCtrl_I2C_ReadCheck(int reg, int& value) {
    // Without a channel nothing is read, and value keeps whatever it held.
    if (!DeviceChannel) return false;
    State.TransferBusy = 1;
    bool ok = false;
    // Up to three attempts, each reading the register twice. The first attempt whose two bytes
    // agree supplies value. E.g. reads 7,9 and then 8,8 give 8 on the second attempt. Three
    // mismatched pairs return false and leave value untouched.
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        const int a = DeviceChannel->I2C_Read(std::uint16_t(reg));
        const int b = DeviceChannel->I2C_Read(std::uint16_t(reg));
        if (a == b) {
            value = a;
            ok = true;
        }
    }
    State.TransferBusy = 0;
    return ok;
}

bool HeadController::QZ32_DevCtrl_I2C_WriteDataCheck(int reg, int value) {
    if (!DeviceChannel) return false;
    State.TransferBusy = 1;
    DeviceChannel->I2C_Write(std::uint16_t(reg), std::uint8_t(value));
    // Confirmed by reading the same register back. Only the low byte is compared, so a value of
    // 0x1FF passes when the head holds 0xFF.
    const bool ok = DeviceChannel->I2C_Read(std::uint16_t(reg)) == (value & 0xFF);
    State.TransferBusy = 0;
    return ok;
}

bool HeadController::QZ32_DevCtrl_I2C_WriteCmdCheck(int reg, int command, bool force) {
    if (!DeviceChannel) return false;
    // Commands and poll ticks never interleave. Both run on this thread, so an unforced
    // command that finds a tick running is being called from inside it and could never
    // see it end: it is refused instead of waiting forever.
    if (State.PollTickRunning && !force) {
        ravo::log::append("wait WriteCmdCheck");
        return false;
    }
    State.TransferBusy = 1;
    DeviceChannel->I2C_Write(std::uint16_t(reg), std::uint8_t(command));
    // The head's answer to a command is checked in the echo register, not in the command register.
    // A mismatch is only reported: the callers in this file ignore the result and go on changing
    // their local state.
    const bool ok = DeviceChannel->I2C_Read(QZ32Reg_Echo) == (command & 0xFF);
    State.TransferBusy = 0;
    return ok;
}

bool HeadController::QZ32_DevCtrl_ReadMotorPosition() {
    if (!DeviceChannel) return false;
    const int h1 = DeviceChannel->I2C_Read(QZ32Reg_PositionHigh);
    const int l1 = DeviceChannel->I2C_Read(QZ32Reg_PositionLow);
    const int h2 = DeviceChannel->I2C_Read(QZ32Reg_PositionHigh);
    const int l2 = DeviceChannel->I2C_Read(QZ32Reg_PositionLow);
    const int first = (h1 << 8) | l1;
    const int second = (h2 << 8) | l2;
    // High and low bytes are read twice. If the two 16-bit positions differ by 64 or more, the
    // reading is rejected and MotorPosition keeps its old value. E.g. 0x0120 and 0x0150 differ by
    // 48, so 0x0120 is stored.
    if (std::abs(first - second) >= 64) return false;
    State.MotorPosition = first;
    return true;
}

int HeadController::QZ32_DevCtrl_ReadSensorID() {
    if (!DeviceChannel) return 0;
    // Switches the bus away from the head to reach the sensor at 0x78, then switches it back. The
    // channel stays pointed at the sensor address, so head transfers afterwards need
    // BridgeDevice_Head selected again, as RemoteClick and HandBack do.
    DeviceChannel->SetBusSwitch(false);
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Sensor);
    const int high = DeviceChannel->I2C_Read(0x300A);
    const int low = DeviceChannel->I2C_Read(0x300B);
    const int id = (high << 8) | low;
    DeviceChannel->SetBusSwitch(true);
    DeviceChannel->SensorChipId = id;
    return id;
}

// ---- Tool bar ----

void HeadController::QZ32_DevCtrl_ResetInterface() {
    // Clears remote mode locally only. Nothing is sent to the head, and the poll timer is left as
    // it is.
    State.QZ32RemoteMode = 0;
    Globals.QZ32RemoteMode = false;
    QZ32_DevCtrl_UI_Status(0);
}

void HeadController::QZ32_DevCtrl_UI_Status(int on) {
    // Without the remote button nothing happens at all; the other controls are not even disabled.
    if (!w_.QZ32_DevCtrl_Remote) return;
    QWidget* controls[] = {
        w_.QZ32_DevCtrl_Snapshot,   w_.QZ32_DevCtrl_LensType,     w_.QZ32_DevCtrl_Focus_Calibrate,
        w_.QZ32_DevCtrl_AF_Range,   w_.QZ32_DevCtrl_PositionText, w_.QZ32_DevCtrl_ZoomOut,
        w_.QZ32_DevCtrl_ZoomIn,     w_.QZ32_DevCtrl_StepZoomOut,  w_.QZ32_DevCtrl_StepZoomIn,
        w_.QZ32_DevCtrl_LightOnOff, w_.QZ32_DevCtrl_LightDec,     w_.QZ32_DevCtrl_LightText,
        w_.QZ32_DevCtrl_LightInc};
    for (QWidget* w : controls)
        if (w) w->setEnabled(on == 1);
    // Entering remote mode also sets the focus mode to manual and shows the manual image (3) on
    // the focus button.
    if (on == 1) {
        setImage(w_.QZ32_DevCtrl_Remote, 1);
        State.FocusMode = QZ32Focus_Manual;
        setImage(w_.QZ32_DevCtrl_Focus_Calibrate, 3);
        if (w_.mmFovDistInfo) w_.mmFovDistInfo->setVisible(true);
    } else {
        setImage(w_.QZ32_DevCtrl_Remote, 0);
        if (w_.mmFovDistInfo) w_.mmFovDistInfo->setVisible(false);
    }
    QZ32_DevCtrlTB_InfoSet();
    w_.QZ32_DevCtrl_ToolBar->update();
}

void HeadController::QZ32_DevCtrlTB_InfoSet() {
    setHint(w_.QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[0]);
    setHint(w_.QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[5]);
}

void HeadController::QZ32_DevCtrlTB_AF_Range_InfoSet() {
    const int lens = State.LensType;
    // Only the motorised lens types 0 and 1 get captions. For a fixed lens or an unknown type,
    // items 0..14 keep their text.
    if (lens != 0 && lens != 1) return;
    for (int i = 0; i < 15; ++i)
        if (TTntMenuItem* item = w_.QZ32_AreaItems[std::size_t(i)])
            item->setText(
                areaItemCaption(lens, i, QZ32_DeviceControlTBText[3], QZ32_DeviceControlTBText[2]));
}

// ---- Remote mode ----

void HeadController::QZ32_DevCtrl_RemoteClick() {
    if (!DeviceChannel) return;
    int status = 0;
    // Switching on: reopen the library, select the head and read its status. Bit 3 set means the
    // head is already in remote mode. Otherwise one toggle is sent and the status is polled up to
    // three times for bit 3. Any failed step returns with remote mode still off and the timer not
    // started.
    if (State.QZ32RemoteMode == 0) {
        // 1. Switching on.
        BRLIB_Close();
        if (!BRLIB_Open()) return;
        DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
        if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) return;
        if (!(status & 8)) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, State.ForceCmd);
            // A 2 ms pause before the first status poll.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bool remote = false;
            for (int i = 0; i < 3 && !remote; ++i)
                remote = QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) && (status & 8);
            if (!remote) return;
        }
        // 15 lies past the lens positions 0..14, so SetLensType skips its field-of-view refresh
        // while this index stands.
        State.FovIndex = 15;
        State.RouteCheckPending = 1;
        State.LevelRefresh = 1;
        State.LightRefresh = 1;
        int v = 0;
        // MaxLevel, LensType and AFArea are stored only when their reads confirm. A failed read
        // leaves the earlier value, and the handshake still completes.
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MaxLevel, v)) State.MaxLevel = std::uint16_t(v);
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_LensType, v)) {
            State.LensType = std::uint16_t(v);
            // A type outside 0..2 is stored but changes no visibility.
            if (v == 0 || v == 1 || v == 2) {
                // Lens types 0 and 1 have motor control and a light; 2 is a fixed lens.
                const bool motor = v != 2;
                for (QWidget* w : {static_cast<QWidget*>(w_.QZ32_DevCtrl_LensType),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_AF_Range),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_LightOnOff),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_LightDec),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_LightText),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_LightInc),
                                   static_cast<QWidget*>(w_.QZ32_DevCtrl_TabDiv)})
                    w->setVisible(motor);
                for (int i = 0; i < 3; ++i) w_.QZ32_FocusItems[std::size_t(i)]->setVisible(motor);
                // Area item 14 is shown only for lens type 0.
                w_.QZ32_AreaItems[14]->setVisible(v == 0);
            }
            if (v == 2) {
                // A lens without motor control: the fixed-lens ruler scale.
                selectScaleRecord(4);
                seams_.refreshRulerScale();
            }
        }
        if (remoteDlg_) remoteDlg_->RCD_ReadHeadSettings();
        QZ32_DevCtrlTB_AF_Range_InfoSet();
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFArea, v)) {
            State.AFArea = std::uint16_t(v);
            QZ32_DevCtrl_CheckAFAreaItem(v);
        }
        // Remote mode is recorded only once the handshake has succeeded, so an earlier return
        // leaves the controls disabled.
        State.QZ32RemoteMode = 1;
        Globals.QZ32RemoteMode = true;
        QZ32_DevCtrl_UI_Status(1);
        // The watch flags are raised and the idle counters cleared, so the poll tick started below
        // has the motor, level, light and calibration to follow.
        State.MotorWatch = 1;
        State.LevelIdle = 0;
        State.LevelWatch = 1;
        State.LightIdle = 0;
        State.LightWatch = 1;
        State.CalibWatch = 1;
        State.MotorIdle = 0;
        if (QZ32_Timer_DevCtrlTB) QZ32_Timer_DevCtrlTB->start();
        setHint(w_.QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[1]);
        w_.QZ32_DevCtrl_ToolBar->update();
        // The focus menu shows manual, matching the FocusMode that UI_Status(1) has just set.
        QZ32_DevCtrl_CheckFocusItem(0);
        return;
    }
    // 2. Switching off.
    BRLIB_Close();
    // Switching off: if the library cannot be reopened, remote mode is cleared locally without a
    // handshake. Otherwise a head in remote mode must show bit 3 cleared within three polls, or
    // the method returns with remote mode still on. Unlike switching on, there is no pause before
    // polling.
    if (BRLIB_Open()) {
        DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
        if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) return;
        if (status & 8) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, State.ForceCmd);
            bool released = false;
            for (int i = 0; i < 3 && !released; ++i)
                released = QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) && !(status & 8);
            if (!released) return;
        }
    }
    State.QZ32RemoteMode = 0;
    Globals.QZ32RemoteMode = false;
    QZ32_DevCtrl_UI_Status(0);
    if (QZ32_Timer_DevCtrlTB) QZ32_Timer_DevCtrlTB->stop();
    setHint(w_.QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[0]);
}

void HeadController::QZ32_DevCtrl_HandBack() {
    // Hands control back to the head without touching the UI, the remote flags or the timer. It
    // does nothing unless remote mode is on here and the head reports bit 3.
    if (!DeviceChannel || State.QZ32RemoteMode != 1) return;
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    int status = 0;
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) || !(status & 8)) return;
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, State.ForceCmd);
    // Wait for bit 3 to clear. After the sixth failed read the toggle goes out once more
    // and the wait ends; a head that answers but stays in remote mode ends the wait after
    // a bounded number of reads.
    int failed = 0;
    // failed counts every failed read, not only consecutive ones. E.g. three failures, some reads
    // still showing bit 3, then three more failures send the second toggle.
    for (int reads = 0; reads < 64; ++reads) {
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            if (!(status & 8)) return;
        } else if (++failed >= 6) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, State.ForceCmd);
            return;
        }
    }
}

// ---- Snapshot and lens type ----

void HeadController::QZ32_DevCtrl_SnapshotClick() {
    // Ignored during a calibration. While MotorWatch is set, the pre-snapshot command goes out
    // first, and the snapshot follows whatever its result.
    if (State.CalibWatch) return;
    if (State.MotorWatch)
        QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_PreSnapshot, State.ForceCmd);
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_Snapshot, State.ForceCmd);
}

void HeadController::QZ32_DevCtrlPM_LensType_4XClick() {
    QZ32_DevCtrl_SetLensType(0, itemCaption(w_.QZ32_LensItems[0]));
}

void HeadController::QZ32_DevCtrlPM_LensType_10XClick() {
    QZ32_DevCtrl_SetLensType(1, itemCaption(w_.QZ32_LensItems[1]));
}

// Re-sends the current lens type, which also re-applies the AF area and the field of view. Types
// other than 0 and 1 do nothing.
void HeadController::QZ32_DevCtrl_LensTypeClick() {
    if (State.LensType == 0)
        QZ32_DevCtrlPM_LensType_4XClick();
    else if (State.LensType == 1)
        QZ32_DevCtrlPM_LensType_10XClick();
}

void HeadController::QZ32_DevCtrl_SetLensType(int type, const QString& caption) {
    // If the head does not confirm the type, nothing local changes. Otherwise the area captions,
    // the area itself (re-sent through AF_RangeClick) and the lens menu follow the new type.
    if (!QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_LensType, type)) return;
    State.LensType = std::uint16_t(type);
    setHint(w_.QZ32_DevCtrl_LensType, caption);
    QZ32_DevCtrlTB_AF_Range_InfoSet();
    QZ32_DevCtrl_AF_RangeClick();
    QZ32_DevCtrl_CheckLensItem(type);
    // The field of view of the lens position belongs to the objective: the read-out,
    // the lens preset and the ruler follow the new one at once, not at the next area.
    if (State.FovIndex <= 14) QZ32_DevCtrl_FovDistUpdate(0, State.FovIndex);
}

void HeadController::QZ32_DevCtrl_CheckLensItem(int type) {
    checkOnly(w_.QZ32_LensItems, type);
    // Lens images start at 14: type 0 shows image 14 and type 1 shows image 15.
    setImage(w_.QZ32_DevCtrl_LensType, 14 + type);
}

// ---- Focus modes and calibrations ----

void HeadController::QZ32_DevCtrl_CheckFocusItem(int n) {
    // Focus item indexes used in this file: 0 manual, 1 single AF, 2 continuous AF, 3 route
    // calibration and 4 origin calibration.
    for (std::size_t i = 0; i < w_.QZ32_FocusItems.size(); ++i)
        if (w_.QZ32_FocusItems[i]) w_.QZ32_FocusItems[i]->setChecked(int(i) == n);
}

void HeadController::QZ32_DevCtrlPM_MFClick() {
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_ManualFocus, State.ForceCmd);
    State.MotorIdle = 0;
    State.MotorWatch = 1;
    // BackToMF changes the image and the AF flags only when another mode was active. The menu
    // check is set either way.
    QZ32_DevCtrl_BackToMF();
    QZ32_DevCtrl_CheckFocusItem(0);
}

// Unlike runCalibration, this is not refused during a calibration. It raises AFWatch and clears
// AFIdle, whereas a calibration sets AFIdle to 3 and leaves AFWatch alone.
void HeadController::runAutofocus(int command, int image, int mode, int item) {
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, State.ForceCmd);
    State.MotorIdle = 0;
    State.MotorWatch = 1;
    State.AFIdle = 0;
    State.AFWatch = 1;
    setImage(w_.QZ32_DevCtrl_Focus_Calibrate, image);
    setHint(w_.QZ32_DevCtrl_Focus_Calibrate, itemCaption(w_.QZ32_FocusItems[std::size_t(item)]));
    State.FocusMode = std::uint16_t(mode);
    QZ32_DevCtrl_CheckFocusItem(item);
}

void HeadController::runCalibration(int command, int image, int mode, int item) {
    // Refused while CalibWatch is set, so a second calibration cannot start until that flag is
    // cleared.
    if (State.CalibWatch) return;
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, State.ForceCmd);
    State.CalibWatch = 1;
    State.MotorIdle = 0;
    State.MotorWatch = 1;
    setImage(w_.QZ32_DevCtrl_Focus_Calibrate, image);
    setHint(w_.QZ32_DevCtrl_Focus_Calibrate, itemCaption(w_.QZ32_FocusItems[std::size_t(item)]));
    State.FocusMode = std::uint16_t(mode);
    State.AFIdle = 3;
    QZ32_DevCtrl_CheckFocusItem(item);
}

void HeadController::QZ32_DevCtrlPM_AFSClick() {
    runAutofocus(QZ32Cmd_AFSingle, 4, QZ32Focus_AFSingle, 1);
}

void HeadController::QZ32_DevCtrlPM_AFCClick() {
    runAutofocus(QZ32Cmd_AFContinuous, 5, QZ32Focus_AFContinuous, 2);
}

void HeadController::QZ32_DevCtrlPM_MotorRouteCalibClick() {
    runCalibration(QZ32Cmd_RouteCalibration, 16, QZ32Focus_RouteCalibration, 3);
}

void HeadController::QZ32_DevCtrlPM_MotorOriPosiCalibClick() {
    runCalibration(QZ32Cmd_OriginCalibration, 17, QZ32Focus_OriginCalibration, 4);
}

// The button runs the chosen focus mode again, a calibration included.
void HeadController::QZ32_DevCtrl_Focus_CalibrateClick() {
    switch (State.FocusMode) {
        case QZ32Focus_RouteCalibration:
            QZ32_DevCtrlPM_MotorRouteCalibClick();
            break;
        case QZ32Focus_OriginCalibration:
            QZ32_DevCtrlPM_MotorOriPosiCalibClick();
            break;
        default:
            // Manual and AF modes go through RepeatFocusMode, which sends their command again.
            QZ32_DevCtrl_RepeatFocusMode();
            break;
    }
}

void HeadController::QZ32_DevCtrl_BackToMF() {
    // In manual mode nothing changes, so zoom presses and releases then leave the image and AF
    // flags alone. Otherwise AFWatch is cleared and AFIdle is set to 3.
    if (State.FocusMode == QZ32Focus_Manual) return;
    setImage(w_.QZ32_DevCtrl_Focus_Calibrate, 3);
    setHint(w_.QZ32_DevCtrl_Focus_Calibrate, itemCaption(w_.QZ32_FocusItems[0]));
    State.FocusMode = QZ32Focus_Manual;
    State.AFIdle = 3;
    State.AFWatch = 0;
    QZ32_DevCtrl_CheckFocusItem(0);
}

void HeadController::QZ32_DevCtrl_RepeatFocusMode() {
    switch (State.FocusMode) {
        case QZ32Focus_Manual:
            QZ32_DevCtrlPM_MFClick();
            break;
        case QZ32Focus_AFSingle:
            QZ32_DevCtrlPM_AFSClick();
            break;
        case QZ32Focus_AFContinuous:
            QZ32_DevCtrlPM_AFCClick();
            break;
        default:
            break;
    }
}

// ---- Autofocus area items ----

void HeadController::QZ32_DevCtrlPM_AreaClick(int index) {
    // Only indexes 0..14 are handled here; areas 15 and 16 have their own handlers.
    if (index < 0 || index > 14) return;
    QZ32_DevCtrl_SelectAFArea(index, itemCaption(w_.QZ32_AreaItems[std::size_t(index)]));
}

void HeadController::QZ32_DevCtrlPM_AllAreaClick() {
    QZ32_DevCtrl_SelectAFArea(15, itemCaption(w_.QZ32_AreaItems[15]));
}

void HeadController::QZ32_DevCtrlPM_LocalAreaClick() {
    QZ32_DevCtrl_SelectAFArea(16, itemCaption(w_.QZ32_AreaItems[16]));
}

void HeadController::QZ32_DevCtrl_AF_RangeClick() {
    const int area = State.AFArea;
    // Re-sends the stored area through its menu handler. An area above 16 is not re-sent.
    if (area <= 14)
        QZ32_DevCtrlPM_AreaClick(area);
    else if (area == 15)
        QZ32_DevCtrlPM_AllAreaClick();
    else if (area == 16)
        QZ32_DevCtrlPM_LocalAreaClick();
}

// ---- Zoom, step zoom and light ----
bool HeadController::zoomPress(Qt::MouseButton button, Qt::MouseButtons held, int command) {
    // pressAccepted decides from the pressed and held buttons whether this press counts. A refused
    // press, or one during a calibration, sends nothing and returns false.
    if (!pressAccepted(int(button), int(held), int(Qt::LeftButton), int(Qt::RightButton)))
        return false;
    if (State.CalibWatch) return false;
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, State.ForceCmd);
    State.MotorIdle = 0;
    State.MotorWatch = 1;
    QZ32_DevCtrl_BackToMF();
    return true;
}

void HeadController::zoomRelease(int command) {
    if (State.CalibWatch) return;
    // A release sends the press command plus QZ32Cmd_StopOffset. It clears MotorIdle but does not
    // raise MotorWatch again.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command + QZ32Cmd_StopOffset, State.ForceCmd);
    State.MotorIdle = 0;
    QZ32_DevCtrl_BackToMF();
}

void HeadController::lightPress(Qt::MouseButton button, Qt::MouseButtons held, int command) {
    // Unlike zoom, light presses are not blocked during a calibration and fall back to manual
    // focus nowhere.
    if (!pressAccepted(int(button), int(held), int(Qt::LeftButton), int(Qt::RightButton))) return;
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, State.ForceCmd);
    State.LevelIdle = 0;
    State.LevelWatch = 1;
    State.LightIdle = 0;
    State.LightWatch = 1;
}

void HeadController::QZ32_DevCtrl_ZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(b, h, QZ32Cmd_ZoomIn);
}
void HeadController::QZ32_DevCtrl_ZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(b, h, QZ32Cmd_ZoomOut);
}
void HeadController::QZ32_DevCtrl_StepZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(b, h, QZ32Cmd_StepZoomIn);
}
void HeadController::QZ32_DevCtrl_StepZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(b, h, QZ32Cmd_StepZoomOut);
}
void HeadController::QZ32_DevCtrl_ZoomInMouseUp() {
    zoomRelease(QZ32Cmd_ZoomIn);
}
void HeadController::QZ32_DevCtrl_ZoomOutMouseUp() {
    zoomRelease(QZ32Cmd_ZoomOut);
}
void HeadController::QZ32_DevCtrl_StepZoomInMouseUp() {
    zoomRelease(QZ32Cmd_StepZoomIn);
}
void HeadController::QZ32_DevCtrl_StepZoomOutMouseUp() {
    zoomRelease(QZ32Cmd_StepZoomOut);
}

// The light toggle has no button check and is not blocked during a calibration.
void HeadController::QZ32_DevCtrl_LightOnOffClick() {
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightToggle, State.ForceCmd);
    State.LightIdle = 0;
    State.LightWatch = 1;
}

void HeadController::QZ32_DevCtrl_LightIncMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    lightPress(b, h, QZ32Cmd_LightUp);
}
void HeadController::QZ32_DevCtrl_LightDecMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    lightPress(b, h, QZ32Cmd_LightDown);
}
void HeadController::QZ32_DevCtrl_LightIncMouseUp() {
    // The release sends the offset command only; the watch flags raised by the press stay as they
    // are.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightUp + QZ32Cmd_StopOffset,
                                   State.ForceCmd);
}
void HeadController::QZ32_DevCtrl_LightDecMouseUp() {
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightDown + QZ32Cmd_StopOffset,
                                   State.ForceCmd);
}

// ---- Remote keys ----

// The press handlers act as if the left mouse button went down on their tool button.
void HeadController::RunHotKey(HotKey key, bool pressed) {
    // An installed hook takes every key in place of the built-in handling below.
    if (HotKeyHook) {
        HotKeyHook(key, pressed);
        return;
    }
    // Keys without a press/release pair act on both edges, since pressed is not tested for them. A
    // remote-toggle key pressed and released therefore runs RemoteClick twice.
    switch (key) {
        case HotKey::RemoteToggle:
            QZ32_DevCtrl_RemoteClick();
            break;
        case HotKey::LensType4X:
            QZ32_DevCtrlPM_LensType_4XClick();
            break;
        case HotKey::LensType10X:
            QZ32_DevCtrlPM_LensType_10XClick();
            break;
        case HotKey::ManualFocus:
            QZ32_DevCtrlPM_MFClick();
            break;
        case HotKey::SingleAutoFocus:
            QZ32_DevCtrlPM_AFSClick();
            break;
        case HotKey::MotorRouteCalib:
            QZ32_DevCtrlPM_MotorRouteCalibClick();
            break;
        case HotKey::MotorOriPosiCalib:
            QZ32_DevCtrlPM_MotorOriPosiCalibClick();
            break;
        case HotKey::Snapshot:
            QZ32_DevCtrl_SnapshotClick();
            break;
        case HotKey::ZoomIn:
            pressed ? QZ32_DevCtrl_ZoomInMouseDown() : QZ32_DevCtrl_ZoomInMouseUp();
            break;
        case HotKey::ZoomOut:
            pressed ? QZ32_DevCtrl_ZoomOutMouseDown() : QZ32_DevCtrl_ZoomOutMouseUp();
            break;
        case HotKey::StepZoomIn:
            pressed ? QZ32_DevCtrl_StepZoomInMouseDown() : QZ32_DevCtrl_StepZoomInMouseUp();
            break;
        case HotKey::StepZoomOut:
            pressed ? QZ32_DevCtrl_StepZoomOutMouseDown() : QZ32_DevCtrl_StepZoomOutMouseUp();
            break;
        case HotKey::LightInc:
            pressed ? QZ32_DevCtrl_LightIncMouseDown() : QZ32_DevCtrl_LightIncMouseUp();
            break;
        case HotKey::LightDec:
            pressed ? QZ32_DevCtrl_LightDecMouseDown() : QZ32_DevCtrl_LightDecMouseUp();
            break;
    }
}

bool HeadController::ShowDeviceInformation(const QString& title) {
    BRLIB_Close();
    // Reopens the library first. If that fails, or there is no channel, no message appears and
    // false is returned.
    if (!BRLIB_Open()) return false;
    if (!DeviceChannel) return false;
    // The version bytes are read unconfirmed from registers 47, 46 and 45 on whichever device the
    // channel selected last.
    const int major = DeviceChannel->I2C_Read(47);
    const int minor = DeviceChannel->I2C_Read(46);
    const int build = DeviceChannel->I2C_Read(45);
    const QString maker = QString::fromStdString(DeviceChannel->GetDeviceString(1));
    const QString serial = QString::fromStdString(DeviceChannel->GetDeviceString(2));
    // Minor and build are padded to two digits: reads of 1, 5 and 3 show as 1.05.03.
    const QString text = QStringLiteral("QZ32") + QStringLiteral(" Firmware Version  : ") +
                         QString::asprintf("%d.", major) + QString::asprintf("%.2d.", minor) +
                         QString::asprintf("%.2d", build) +
                         QStringLiteral("\nManufacturer : %1").arg(maker) +
                         QStringLiteral("\nSerial Number : %1").arg(serial);
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // With scripted answers on, the message is recorded and one scripted answer is consumed
    // instead of a box being shown.
    if (script.enabled()) {
        script.record({QStringLiteral("ShowMessage"), text, title, 0, 3});
        script.take(1);
    } else {
        QMessageBox::information(w_.window, title, text);
    }
    return true;
}
