// The QZ32 head's 160 ms poll (autofocus, light level and switch, calibration
// result, motor position), the autofocus areas, the distance and field-of-view
// read-out, the ruler-scale side of the lens presets, the head steps after every
// camera connect (firmware, settings, sensor chip id and the sensor's lens-correction
// table) and the QZ31 identification.
#include <QMenu>
#include <QSlider>

#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "devices/Bridge_com.h"
#include "devices/HeadController.h"
#include "devices/QZ32Glyphs.h"
#include "devices/RemoteControlDlg.h"

using namespace ravo::heads;

namespace {
// Sets the tool tip only when the widget exists, so a hint aimed at a button the window did not
// hand over is skipped instead of dereferencing null.
void setHint(QWidget* w, const QString& text) {
    if (w) w->setToolTip(text);
}
}  // namespace

// One tick of the poll. It does nothing outside remote mode. Each watch block (autofocus, light
// level, light switch, calibration, motor) runs only while its flag is set: the click handlers set
// the flags, and each block clears its own flag once the head reports it has settled.
// PollTickRunning marks a tick in progress, so ticks never nest. A tick that finds a confirmed
// transaction under way (TransferBusy) skips its turn.
void HeadController::QZ32_Timer_DevCtrlTBTimer() {
    if (State.QZ32RemoteMode != 1) return;
    // A tick that arrives while an earlier one is still inside this function leaves without
    // touching the bus.
    if (State.PollTickRunning) {
        ravo::log::append("wait Interrupt");
        return;
    }
    // Set before the busy check so that an unforced command issued from inside this tick is
    // refused by WriteCmdCheck. Both exits below clear it again.
    State.PollTickRunning = 1;
    if (State.TransferBusy) {
        ravo::log::append("wait processing");
        State.PollTickRunning = 0;
        return;
    }
    int v = 0;

    // Autofocus watch.
    if (State.AFWatch) {
        // A failed confirmed read keeps the previous AFBusy, so one unreadable tick neither ends
        // nor extends the watch.
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFBusy, v)) State.AFBusy = std::uint16_t(v);
        if (State.AFBusy) {
            int status = 0;
            if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
                // Bit 2 of the status register goes to MotorActive. When it is set, the motor
                // watch is re-armed with MotorIdle at 0 so the lens bar follows the autofocus
                // movement.
                State.MotorActive = std::uint16_t((status >> 2) & 1);
                if (status & 4) {
                    State.MotorIdle = 0;
                    State.MotorWatch = 1;
                }
            }
            State.AFIdle = 0;
        } else if (++State.AFIdle >= 3) {
            State.AFWatch = 0;
            State.AFBusy = 0;
            State.MotorActive = 0;
        }
    }

    // Light level watch.
    if (State.LevelWatch) QZ32_DevCtrl_LedIconUpdata();

    // Light switch watch.
    if (State.LightWatch) {
        int status = 0;
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            // Bit 1 of the status register is the light's off flag.
            const std::uint8_t off = std::uint8_t((status >> 1) & 1);
            // The widgets are redrawn when the switch changed, or once after LightRefresh was set
            // (remote mode switching on). After that redraw the watch stops.
            if (off != State.LightOff || State.LightRefresh) {
                State.LightOff = off;
                if (off) {
                    setHint(w_.QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[4]);
                    ravo::heads::ui::setImage(w_.QZ32_DevCtrl_LightOnOff, 11);
                    // While the light is off the read-out shows 0, not the stored level.
                    w_.QZ32_DevCtrl_LightText->setText(QStringLiteral("0"));
                } else {
                    setHint(w_.QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[5]);
                    ravo::heads::ui::setImage(w_.QZ32_DevCtrl_LightOnOff, 10);
                    w_.QZ32_DevCtrl_LightText->setText(QString::number(State.LightLevel));
                }
                // The level is read again so the enabled state of the brighter, darker and switch
                // buttons matches the new switch state.
                QZ32_DevCtrl_LedIconUpdata();
                w_.QZ32_DevCtrl_ToolBar->update();
                State.LightRefresh = 0;
                State.LightWatch = 0;
            } else if (State.LightIdle >= 4) {
                State.LightWatch = 0;
            } else {
                ++State.LightIdle;
            }
        }
    }

    // Calibration watch.
    if (State.CalibWatch) {
        int status = 0;
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            // Bit 0 of the status register flags a finished route calibration.
            State.RouteResult = std::uint16_t(status & 1);
            // RouteCheckPending is set when remote mode switches on. It makes the first tick read
            // and check the stored route even when no new calibration result is flagged.
            if ((status & 1) || State.RouteCheckPending) {
                int high = 0, low = 0;
                if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_RouteHigh, high) &&
                    QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_RouteLow, low)) {
                    // Example: high 0x03 and low 0x84 give a route of 900. AreaStep is then 60 and
                    // HalfStep 30.
                    State.RouteLength = (high << 8) | low;
                    if (QSlider* bar = w_.lensBar) {
                        // The lens bar spans the whole route. The motor watch sets its value
                        // inverted.
                        bar->setMaximum(State.RouteLength);
                        bar->update();
                    }
                    bool taken = false;
                    // Writing bit 0 back as clear acknowledges the result. Only when the head
                    // confirms that write are the area steps set, the focus mode returned to
                    // manual and the calibration watch ended. Otherwise the next tick finds bit 0
                    // again and repeats the read.
                    if (QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_Status, status & ~1)) {
                        State.AreaStep = State.RouteLength / 15;
                        State.HalfStep = State.AreaStep / 2;
                        if (State.CalibWatch) QZ32_DevCtrl_BackToMF();
                        State.CalibWatch = 0;
                        taken = true;
                    }
                    // A stored route outside kRouteMin..kRouteMax found by the connect check
                    // starts a new route calibration. ForceCmd lets its command through although
                    // this tick is running.
                    if (State.RouteCheckPending &&
                        (State.RouteLength > kRouteMax || State.RouteLength < kRouteMin)) {
                        State.ForceCmd = 1;
                        QZ32_DevCtrlPM_MotorRouteCalibClick();
                        State.ForceCmd = 0;
                    }
                    // If the acknowledgement failed, the check stays pending and runs again on the
                    // next tick.
                    if (taken) State.RouteCheckPending = 0;
                }
            }
        }
    }

    // Motor watch.
    if (State.MotorWatch && QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MotorBusy, v)) {
        State.MotorBusy = std::uint16_t(v);
        // The position is read and shown while MotorIdle is below 3. That covers every busy tick
        // and the idle ticks up to and including the one that ends the watch.
        if (State.MotorIdle < 3) {
            QZ32_DevCtrl_ReadMotorPosition();
            // A position beyond kRouteMax starts an origin calibration, forced past the running
            // tick like the route calibration above.
            if (State.MotorPosition > kRouteMax) {
                State.ForceCmd = 1;
                QZ32_DevCtrlPM_MotorOriPosiCalibClick();
                State.ForceCmd = 0;
            }
            if (QSlider* bar = w_.lensBar) {
                // The bar is inverted, so position 0 shows as the bar's maximum. Example: maximum
                // 900 and position 300 give the value 600.
                bar->setValue(bar->maximum() - State.MotorPosition);
                bar->update();
            }
            w_.QZ32_DevCtrl_PositionText->setText(QString::number(State.MotorPosition));
            // A move into another area rewrites the field-of-view read-out and the ruler scale.
            QZ32_DevCtrl_AreaFromPosition();
            // Zoom in is disabled at position 0 and zoom out at the route length, the two ends of
            // the motor's travel.
            w_.QZ32_DevCtrl_ZoomIn->setEnabled(State.MotorPosition != 0);
            w_.QZ32_DevCtrl_StepZoomIn->setEnabled(State.MotorPosition != 0);
            w_.QZ32_DevCtrl_ZoomOut->setEnabled(State.MotorPosition != State.RouteLength);
            w_.QZ32_DevCtrl_StepZoomOut->setEnabled(State.MotorPosition != State.RouteLength);
        }
        if (State.MotorBusy) {
            State.MotorIdle = 0;
        } else if (++State.MotorIdle >= 3) {
            State.MotorIdle = 3;
            QZ32_DevCtrl_SensorPatternInit();
            State.MotorWatch = 0;
        }
    }

    // Cleared at the end so the next tick and unforced commands can run again.
    State.PollTickRunning = 0;
}

// Reads the light level and updates the read-out and the light buttons only on a change, or once
// when LevelRefresh is set. Unchanged reads count LevelIdle, and the level watch stops on the
// fifth unchanged read. A failed read changes nothing and does not count.
void HeadController::QZ32_DevCtrl_LedIconUpdata() {
    int v = 0;
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_LightLevel, v)) return;
    State.LightLevel = std::uint16_t(v);
    if (State.LightLevel != State.LastLevel || State.LevelRefresh) {
        // While the light is off, the read-out keeps the 0 written by the switch watch.
        if (State.LightOff == 0)
            w_.QZ32_DevCtrl_LightText->setText(QString::number(State.LightLevel));
        // At level 0 the darker and switch buttons are disabled, and at MaxLevel (read when remote
        // mode switches on) the brighter one is. Each is enabled again once the level moves away
        // from that end.
        if (State.LightLevel == 0) {
            w_.QZ32_DevCtrl_LightDec->setEnabled(false);
            w_.QZ32_DevCtrl_LightOnOff->setEnabled(false);
        } else {
            w_.QZ32_DevCtrl_LightOnOff->setEnabled(true);
        }
        if (State.LightLevel == State.MaxLevel)
            w_.QZ32_DevCtrl_LightInc->setEnabled(false);
        else if (!w_.QZ32_DevCtrl_LightInc->isEnabled())
            w_.QZ32_DevCtrl_LightInc->setEnabled(true);
        if (!w_.QZ32_DevCtrl_LightDec->isEnabled() && State.LightLevel != 0)
            w_.QZ32_DevCtrl_LightDec->setEnabled(true);
        State.LastLevel = State.LightLevel;
        State.LevelRefresh = 0;
        State.LevelIdle = 0;
    } else if (State.LevelIdle >= 4) {
        State.LevelWatch = 0;
    } else {
        ++State.LevelIdle;
    }
}

// ---- Autofocus areas ----

void HeadController::QZ32_DevCtrl_SelectAFArea(int index, const QString& caption) {
    int inHead = 0;
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFArea, inHead)) return;
    // Choosing the area the head already holds means moving the lens there. The target is index
    // times AreaStep, except the fifteenth area with lens type 0, which uses kLastArea4XPosition.
    // Example: AreaStep 60 and index 5 give 300. All Area (15) and Local Area (16) never move the
    // lens.
    if (inHead == index && index >= 0 && index <= 14) {
        const int target =
            (State.LensType == 0 && index == 14) ? kLastArea4XPosition : index * State.AreaStep;
        if (State.MotorPosition != target) {
            // The motor watch is armed before the command so the following ticks track the move.
            // Nothing is sent when the lens is already at the target.
            State.MotorIdle = 0;
            State.MotorWatch = 1;
            QZ32_DevCtrl_BackToMF();
            QZ32_DevCtrl_CheckFocusItem(0);
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_MoveToArea, State.ForceCmd);
        }
        return;
    }
    // A different area must be written and confirmed first. Only then do the stored area, tool
    // tip, focus mode and menu check follow; a failed write leaves all of them unchanged.
    if (!QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_AFArea, index)) return;
    State.AFArea = std::uint16_t(index);
    if (w_.QZ32_DevCtrl_AF_Range) w_.QZ32_DevCtrl_AF_Range->setToolTip(caption);
    // The current focus mode runs again after the head has taken the new area.
    QZ32_DevCtrl_RepeatFocusMode();
    QZ32_DevCtrl_CheckAFAreaItem(index);
    // The read-out is refreshed only when it already shows the selected area.
    if (State.FovIndex == index) QZ32_DevCtrl_FovDistUpdate(0, index);
}

void HeadController::QZ32_DevCtrl_CheckAFAreaItem(int index) {
    // Only the item at index (0..16) is checked, and the button shows glyph 19 plus index.
    // Example: All Area (15) shows glyph 34.
    for (std::size_t i = 0; i < w_.QZ32_AreaItems.size(); ++i)
        if (w_.QZ32_AreaItems[i]) w_.QZ32_AreaItems[i]->setChecked(int(i) == index);
    ravo::heads::ui::setImage(w_.QZ32_DevCtrl_AF_Range, 19 + index);
}

void HeadController::QZ32_DevCtrl_AreaFromPosition() {
    // The area under the motor position is recomputed on every motor tick. The read-out and ruler
    // scale are rewritten only when it changes, not on every tick.
    const int area = areaFromPosition(State.LensType, State.MotorPosition, State.RouteLength,
                                      State.HalfStep, State.AreaStep);
    if (area != State.FovIndex) QZ32_DevCtrl_FovDistUpdate(0, area);
}

void HeadController::QZ32_DevCtrl_FovDistUpdate(int reload, int index) {
    // All Area, Local Area and the value 15 set when remote mode switches on fall outside 0..14,
    // so they leave the read-out and FovIndex unchanged.
    if (index > 14 || index < 0) return;
    // Lens types other than 0 and 1 have no read-out and no lens preset.
    const FovDist fd = fovDist(State.LensType, index, Globals.WideVideo);
    // An entry with no data clears the text but keeps FovIndex and the ruler scale as they were.
    if (!fd.valid) {
        if (w_.mmFovDistInfo) w_.mmFovDistInfo->setText(QString());
        return;
    }
    if (w_.mmFovDistInfo) w_.mmFovDistInfo->setText(fd.caption);
    State.FovIndex = std::uint16_t(index);
    // A non-zero reload becomes the keep flag of the lens preset scale.
    setLensPresetScale(reload != 0, State.LensType, fd.width, fd.height, fd.dist);
    seams_.refreshRulerScale();
}

// ---- Head steps after a connect and the sensor's lens-correction table ----

void HeadController::QZ32_DevCtrl_AfterConnect() {
    // The table state and the cached chip id are reset, so the load below reads the newly
    // connected sensor's id and writes its table once for this connection. The reader dialog's
    // steps run only while that dialog still exists.
    QZ32_PatternState = 0;
    if (DeviceChannel) DeviceChannel->SensorChipId = 0;
    if (remoteDlg_) {
        remoteDlg_->RCD_ShowFWVersion();
        remoteDlg_->RCD_ReadHeadSettings();
        remoteDlg_->RCD_ShowSensorID();
    }
    QZ32_DevCtrl_SensorPatternInit();
}

bool HeadController::QZ32_DevCtrl_SensorPatternFirst() {
    // Returns true only on the first call after QZ32_PatternState was reset, and marks the load as
    // started. Every later call returns false until the next reset.
    if (QZ32_PatternState == 3) return false;
    QZ32_PatternState = 3;
    return true;
}

void HeadController::QZ32_DevCtrl_SensorPatternInit() {
    if (QZ32_DevCtrl_SensorPatternFirst()) QZ32_DevCtrl_LoadSensorPattern();
}

bool HeadController::QZ32_DevCtrl_LoadSensorPattern() {
    // The chip id is read only when none is cached. The bus switch is off while the sensor is
    // addressed and on again at the end. Only chips 0x5640 and 0x5642 get a table, written byte by
    // byte to consecutive registers from 0x5800; entry 3, for example, goes to 0x5803.
    if (!DeviceChannel) return true;
    if (DeviceChannel->SensorChipId == 0) QZ32_DevCtrl_ReadSensorID();
    DeviceChannel->SetBusSwitch(false);
    const int chip = DeviceChannel->SensorChipId;
    const std::vector<std::uint8_t>* table = nullptr;
    if (QZ32_PatternState == 3 && (chip == 0x5640 || chip == 0x5642)) {
        table = lensCorrectionTable(chip, State.UsbPattern);
        DeviceChannel->I2C_SelectDevice(chip == 0x5640 ? BridgeDevice_Sensor
                                                       : BridgeDevice_Sensor5642);
    }
    // A null table writes nothing, but the head is still selected again so the head transactions
    // that follow reach the right device.
    if (table)
        for (std::size_t i = 0; i < table->size(); ++i)
            DeviceChannel->I2C_Write(std::uint16_t(0x5800 + i), (*table)[i]);
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    DeviceChannel->SetBusSwitch(true);
    return true;
}

// ---- The ruler-scale side of the lens presets: the link's functions when set (tests),
// the ruler scales otherwise ----

void HeadController::setLensPresetScale(bool keep, int lensType, int width, int height,
                                        float dist) {
    // The preset link's function is used when one is installed; otherwise the call goes to the
    // ruler seams.
    if (auto& preset = lensPresetLink().setLensPresetScale)
        preset(keep, lensType, width, height, dist);
    else
        seams_.setLensPresetScale(keep, lensType, width, height, dist);
}

void HeadController::selectScaleRecord(int index) {
    // Same choice as above: the link's select function when installed, the ruler seams otherwise.
    if (auto& select = lensPresetLink().selectScaleRecord)
        select(index);
    else
        seams_.selectScaleRecord(index);
}

// ---- QZ31 identification: its two status bytes at registers 254 and 255, read with
// the channel's read framing on for these reads only ----

void HeadController::QZ31_DevCtrl_Identify() {
    // Status byte A (register 254) is read first, and byte B (255) only when A is at least 1.
    // Without a channel neither byte is touched.
    if (!DeviceChannel) return;
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    DeviceChannel->Bridge_ReadFraming = true;
    QZ31Status.PendingAction = 254;
    QZ31_DevCtrl_I2C_SendAction();
    if (QZ31Status.StatusA >= 1) {
        QZ31Status.PendingAction = 255;
        QZ31_DevCtrl_I2C_SendAction();
    }
    // Read framing is switched off again once the status reads are done.
    DeviceChannel->Bridge_ReadFraming = false;
}

void HeadController::QZ31_DevCtrl_I2C_SendAction() {
    // The status actions write nothing: their byte is cleared and the receiver reads it.
    const int action = QZ31Status.PendingAction;
    // Only actions 254 and 255 are handled: the matching byte is cleared, then read by the
    // receiver. Any other pending action does nothing.
    if (action == 254)
        QZ31Status.StatusA = 0;
    else if (action == 255)
        QZ31Status.StatusB = 0;
    else
        return;
    QZ31_DevCtrl_I2C_ReceiverAction();
}

bool HeadController::QZ31_DevCtrl_I2C_ReceiverAction() {
    if (!DeviceChannel) return false;
    const int action = QZ31Status.PendingAction;
    // The pending action number is used directly as the register read.
    const int value = DeviceChannel->I2C_Read(std::uint16_t(action));
    if (action == 254)
        QZ31Status.StatusA = value;
    else if (action == 255)
        QZ31Status.StatusB = value;
    else
        return false;
    // PendingAction returns to 0 only after a status byte was stored. An unknown action returns
    // false and leaves it set.
    QZ31Status.PendingAction = 0;
    return true;
}
