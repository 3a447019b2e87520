// The QZ32 head's 160 ms poll (autofocus, light level and switch, calibration
// result, motor position), the autofocus areas, the distance and field-of-view
// read-out, and the head steps after every camera connect: firmware, settings,
// sensor chip id and the sensor's lens-correction table.
#include <QMenu>
#include <QSlider>

#include "app/MainForm.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "camera/VideoCameraDS.h"
#include "core/Log.h"
#include "devices/Bridge_com.h"
#include "devices/QZ32Glyphs.h"
#include "devices/RemoteControlDlg.h"
#include "devices/core/QZ32Head.h"
#include "measure/SetRulerDlg.h"

using namespace ravo::heads;

namespace {
// Polls the QZ32 head over I2C on a timer and pushes what it reads into the toolbar widgets, the
// lens-position slider and the field-of-view read-out, with all state kept in one shared struct
// reached through S(). Separate watch flags switch on the autofocus, light-level, light-switch,
// calibration and motor sections, and each section clears its own flag after a few idle or
// unchanged reads. PollTickRunning stops ticks from overlapping, and TransferBusy makes a tick
// skip its work. After a connect, AfterConnect resets the pattern state and the chip id, and
// SensorPatternInit then writes the lens-correction table once, because SensorPatternFirst moves
// the state to 3.
TQZ32_DevCtrlState& S() {
    return QZ32_DevCtrlState;
}

void setHint(QWidget* w, const QString& text) {
    if (w) w->setToolTip(text);
}

QSlider* lensBar() {
    return (MainForm && MainForm->MainCameraView) ? MainForm->MainCameraView->dsLensPositionBar
                                                  : nullptr;
}
}  // namespace

void TMainForm::QZ32_Timer_DevCtrlTBTimer() {
    // Only remote mode 1 polls the head.
    if (S().QZ32RemoteMode != 1) return;
    // Every exit after the flag is set must clear it again, as the busy-transfer exit and the
    // method's end do, or all later ticks return here.
    if (S().PollTickRunning) {
        ravo::log::append("wait Interrupt");
        return;
    }
    S().PollTickRunning = 1;
    if (S().TransferBusy) {
        ravo::log::append("wait processing");
        S().PollTickRunning = 0;
        return;
    }
    int v = 0;

    // Autofocus watch.
    if (S().AFWatch) {
        // A failed read keeps the previous AFBusy value.
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFBusy, v)) S().AFBusy = std::uint16_t(v);
        if (S().AFBusy) {
            int status = 0;
            if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
                // Bit 2 of the status register marks the motor as moving; setting MotorWatch lets
                // the motor section further down run on this same tick.
                S().MotorActive = std::uint16_t((status >> 2) & 1);
                if (status & 4) {
                    S().MotorIdle = 0;
                    S().MotorWatch = 1;
                }
            }
            S().AFIdle = 0;
        } else if (++S().AFIdle >= 3) {
            S().AFWatch = 0;
            S().AFBusy = 0;
            S().MotorActive = 0;
        }
    }

    // Light level watch.
    if (S().LevelWatch) QZ32_DevCtrl_LedIconUpdata();

    // Light switch watch.
    if (S().LightWatch) {
        int status = 0;
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            // Bit 1 of the status register is treated as the light-off flag.
            const std::uint8_t off = std::uint8_t((status >> 1) & 1);
            // Widgets are redrawn when the switch state changes or a refresh was requested, and
            // the watch ends either way.
            if (off != S().LightOff || S().LightRefresh) {
                S().LightOff = off;
                if (off) {
                    setHint(QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[4]);
                    ravo::heads::ui::setImage(QZ32_DevCtrl_LightOnOff, 11);
                    QZ32_DevCtrl_LightText->setText(QStringLiteral("0"));
                } else {
                    setHint(QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[5]);
                    ravo::heads::ui::setImage(QZ32_DevCtrl_LightOnOff, 10);
                    QZ32_DevCtrl_LightText->setText(QString::number(S().LightLevel));
                }
                QZ32_DevCtrl_LedIconUpdata();
                QZ32_DevCtrl_ToolBar->update();
                S().LightRefresh = 0;
                S().LightWatch = 0;
            } else if (S().LightIdle >= 4) {
                S().LightWatch = 0;
            } else {
                ++S().LightIdle;
            }
        }
    }

    // Calibration watch.
    if (S().CalibWatch) {
        int status = 0;
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            // Bit 0 of the status register signals a finished route calibration; RouteCheckPending
            // forces the route read even when the bit is clear.
            S().RouteResult = std::uint16_t(status & 1);
            if ((status & 1) || S().RouteCheckPending) {
                int high = 0, low = 0;
                if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_RouteHigh, high) &&
                    QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_RouteLow, low)) {
                    // The route length joins two byte registers, e.g. high 3 and low 32 give 800.
                    S().RouteLength = (high << 8) | low;
                    if (QSlider* bar = lensBar()) {
                        bar->setMaximum(S().RouteLength);
                        bar->update();
                    }
                    bool taken = false;
                    // Writing the status back with bit 0 cleared acknowledges the result; the step
                    // sizes are recomputed and the watch ends only if this write succeeds.
                    if (QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_Status, status & ~1)) {
                        // The route splits into 15 steps for areas 0 to 14, e.g. a route of 800
                        // gives AreaStep 53 and HalfStep 26 by integer division.
                        S().AreaStep = S().RouteLength / 15;
                        S().HalfStep = S().AreaStep / 2;
                        if (S().CalibWatch) QZ32_DevCtrl_BackToMF();
                        S().CalibWatch = 0;
                        taken = true;
                    }
                    // A pending check with a length outside kRouteMin..kRouteMax starts route
                    // calibration again, with ForceCmd set only around that call.
                    if (S().RouteCheckPending &&
                        (S().RouteLength > kRouteMax || S().RouteLength < kRouteMin)) {
                        S().ForceCmd = 1;
                        QZ32_DevCtrlPM_MotorRouteCalibClick();
                        S().ForceCmd = 0;
                    }
                    // A failed acknowledge keeps the check pending, so the next tick reads the
                    // route again.
                    if (taken) S().RouteCheckPending = 0;
                }
            }
        }
    }

    // Motor watch.
    if (S().MotorWatch && QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MotorBusy, v)) {
        S().MotorBusy = std::uint16_t(v);
        // Position and widgets update only while MotorIdle is below 3.
        if (S().MotorIdle < 3) {
            QZ32_DevCtrl_ReadMotorPosition();
            // A position beyond kRouteMax starts origin calibration.
            if (S().MotorPosition > kRouteMax) {
                S().ForceCmd = 1;
                QZ32_DevCtrlPM_MotorOriPosiCalibClick();
                S().ForceCmd = 0;
            }
            if (QSlider* bar = lensBar()) {
                // The slider runs inverted, e.g. with maximum 800, position 200 shows as 600.
                bar->setValue(bar->maximum() - S().MotorPosition);
                bar->update();
            }
            QZ32_DevCtrl_PositionText->setText(QString::number(S().MotorPosition));
            QZ32_DevCtrl_AreaFromPosition();
            // Zoom-in is disabled at position 0 and zoom-out at the end of the route.
            QZ32_DevCtrl_ZoomIn->setEnabled(S().MotorPosition != 0);
            QZ32_DevCtrl_StepZoomIn->setEnabled(S().MotorPosition != 0);
            QZ32_DevCtrl_ZoomOut->setEnabled(S().MotorPosition != S().RouteLength);
            QZ32_DevCtrl_StepZoomOut->setEnabled(S().MotorPosition != S().RouteLength);
        }
        if (S().MotorBusy) {
            S().MotorIdle = 0;
        } else if (++S().MotorIdle >= 3) {
            S().MotorIdle = 3;
            QZ32_DevCtrl_SensorPatternInit();
            S().MotorWatch = 0;
        }
    }

    S().PollTickRunning = 0;
}

void TMainForm::QZ32_DevCtrl_LedIconUpdata() {
    int v = 0;
    // On a failed read all level state stays as it was, including the idle count.
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_LightLevel, v)) return;
    S().LightLevel = std::uint16_t(v);
    if (S().LightLevel != S().LastLevel || S().LevelRefresh) {
        // While the light is off the text keeps showing 0.
        if (S().LightOff == 0) QZ32_DevCtrl_LightText->setText(QString::number(S().LightLevel));
        // Level 0 disables decrement and the on/off button; decrement comes back further down once
        // the level is nonzero.
        if (S().LightLevel == 0) {
            QZ32_DevCtrl_LightDec->setEnabled(false);
            QZ32_DevCtrl_LightOnOff->setEnabled(false);
        } else {
            QZ32_DevCtrl_LightOnOff->setEnabled(true);
        }
        // Increment is disabled only when the level equals MaxLevel.
        if (S().LightLevel == S().MaxLevel)
            QZ32_DevCtrl_LightInc->setEnabled(false);
        else if (!QZ32_DevCtrl_LightInc->isEnabled())
            QZ32_DevCtrl_LightInc->setEnabled(true);
        if (!QZ32_DevCtrl_LightDec->isEnabled() && S().LightLevel != 0)
            QZ32_DevCtrl_LightDec->setEnabled(true);
        S().LastLevel = S().LightLevel;
        S().LevelRefresh = 0;
        S().LevelIdle = 0;
    } else if (S().LevelIdle >= 4) {
        S().LevelWatch = 0;
    } else {
        ++S().LevelIdle;
    }
}

// ---- Autofocus areas ----

void TMainForm::QZ32_DevCtrl_SelectAFArea(int index, const QString& caption) {
    // If the head already holds this area, the motor is sent there instead of the area being
    // rewritten.
    int inHead = 0;
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFArea, inHead)) return;
    if (inHead == index && index >= 0 && index <= 14) {
        // Area 14 on lens type 0 uses a fixed position; otherwise, e.g. with AreaStep 53, area 5
        // targets 265.
        const int target =
            (S().LensType == 0 && index == 14) ? kLastArea4XPosition : index * S().AreaStep;
        // The command is sent only when the motor is not already at the target, and the motor
        // watch is re-armed so the poll follows the move.
        if (S().MotorPosition != target) {
            S().MotorIdle = 0;
            S().MotorWatch = 1;
            QZ32_DevCtrl_BackToMF();
            QZ32_DevCtrl_CheckFocusItem(0);
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_MoveToArea, S().ForceCmd);
        }
        return;
    }
    // If the write fails, nothing local changes.
    if (!QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_AFArea, index)) return;
    S().AFArea = std::uint16_t(index);
    if (QZ32_DevCtrl_AF_Range) QZ32_DevCtrl_AF_Range->setToolTip(caption);
    QZ32_DevCtrl_RepeatFocusMode();
    QZ32_DevCtrl_CheckAFAreaItem(index);
    // The read-out refreshes only when this area is the one already shown.
    if (S().FovIndex == index) QZ32_DevCtrl_FovDistUpdate(0, index);
}

// Only the item matching index stays checked; image ids start at 19 for area 0.
void TMainForm::QZ32_DevCtrl_CheckAFAreaItem(int index) {
    for (std::size_t i = 0; i < QZ32_AreaItems.size(); ++i)
        if (QZ32_AreaItems[i]) QZ32_AreaItems[i]->setChecked(int(i) == index);
    ravo::heads::ui::setImage(QZ32_DevCtrl_AF_Range, 19 + index);
}

void TMainForm::QZ32_DevCtrl_AreaFromPosition() {
    // The area comes from the current position and the step sizes set by calibration, and the
    // read-out redraws only when the area changes.
    const int area = areaFromPosition(S().LensType, S().MotorPosition, S().RouteLength,
                                      S().HalfStep, S().AreaStep);
    if (area != S().FovIndex) QZ32_DevCtrl_FovDistUpdate(0, area);
}

void TMainForm::QZ32_DevCtrl_FovDistUpdate(int reload, int index) {
    // Only areas 0 to 14 exist.
    if (index > 14 || index < 0) return;
    // Lens types other than 0 and 1 have no read-out and no lens preset.
    const FovDist fd = fovDist(S().LensType, index, Globals.WideVideo);
    if (!fd.valid) {
        if (mmFovDistInfo) mmFovDistInfo->setText(QString());
        return;
    }
    if (mmFovDistInfo) mmFovDistInfo->setText(fd.caption);
    // FovIndex is set only when the lens type has data, so AreaFromPosition tries again on later
    // moves.
    S().FovIndex = std::uint16_t(index);
    // A linked preset handler takes priority over the ruler dialog.
    if (auto& preset = lensPresetLink().setLensPresetScale)
        preset(reload != 0, S().LensType, fd.width, fd.height, fd.dist);
    else if (SetRulerDlg)
        SetRulerDlg->SetLensPresetScale(reload != 0, S().LensType, fd.width, fd.height, fd.dist);
    DrawRuler_RefreshScale();
}

// ---- Head steps after a connect and the sensor's lens-correction table ----

void TMainForm::QZ32_DevCtrl_AfterConnect() {
    // Resetting both makes the next load pass the once-per-connect gate and read the chip id again
    // if it is still 0.
    QZ32_PatternState = 0;
    if (DeviceChannel) DeviceChannel->SensorChipId = 0;
    if (RemoteControl_Dlg) {
        RemoteControl_Dlg->RCD_ShowFWVersion();
        RemoteControl_Dlg->RCD_ReadHeadSettings();
        RemoteControl_Dlg->RCD_ShowSensorID();
    }
    QZ32_DevCtrl_SensorPatternInit();
}

bool TMainForm::QZ32_DevCtrl_SensorPatternFirst() {
    // State 3 marks the table as loaded; only the first call after a reset returns true.
    if (QZ32_PatternState == 3) return false;
    QZ32_PatternState = 3;
    return true;
}

void TMainForm::QZ32_DevCtrl_SensorPatternInit() {
    if (QZ32_DevCtrl_SensorPatternFirst()) QZ32_DevCtrl_LoadSensorPattern();
}

bool TMainForm::QZ32_DevCtrl_LoadSensorPattern() {
    // With no channel nothing is written; every path returns true.
    if (!DeviceChannel) return true;
    if (DeviceChannel->SensorChipId == 0) QZ32_DevCtrl_ReadSensorID();
    // The bus switch stays off while the sensor is addressed, and is turned back on with the head
    // reselected at the end.
    DeviceChannel->SetBusSwitch(false);
    const int chip = DeviceChannel->SensorChipId;
    const std::vector<std::uint8_t>* table = nullptr;
    // Only chips 0x5640 and 0x5642 get a table; any other chip just has the bus toggled and the
    // head reselected.
    if (QZ32_PatternState == 3 && (chip == 0x5640 || chip == 0x5642)) {
        table = lensCorrectionTable(chip, S().UsbPattern);
        DeviceChannel->I2C_SelectDevice(chip == 0x5640 ? BridgeDevice_Sensor
                                                       : BridgeDevice_Sensor5642);
    }
    if (table)
        for (std::size_t i = 0; i < table->size(); ++i)
            DeviceChannel->I2C_Write(std::uint16_t(0x5800 + i), (*table)[i]);
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    DeviceChannel->SetBusSwitch(true);
    return true;
}
