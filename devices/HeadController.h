// HeadController: the camera heads behind the camera's USB bridge. It owns the bridge
// device channel, the QZ32 head's control state and poll timer, the QZ31 identification
// record and the remote-control reader, and does the head's work: the confirmed register
// transactions, remote mode, lens types, focus modes, calibrations, zoom, light, the
// autofocus areas, the field-of-view read-out, the sensor's lens-correction table and
// the remote keys' commands. It writes the program-wide values QZ32Enabled, QZ33Enabled
// and QZ32RemoteMode.
//
// The window builds the head's tool bar and hands its widgets over (HeadWidgets); the
// calls the head makes into the ruler scales go through HeadSeams.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "devices/core/QZ32Head.h"
#include "platform/vcl/Components.h"

class Bridge_com;
class QSlider;
class QTimer;
class TRemoteControl_Dlg;

// The widgets the head updates: its tool bar with buttons, read-outs and menu items, the
// window's distance and field-of-view item and the camera view's lens position bar.
struct HeadWidgets {
    TToolBar* QZ32_DevCtrl_ToolBar = nullptr;
    TTntToolButton *QZ32_DevCtrl_Remote = nullptr, *QZ32_DevCtrl_Snapshot = nullptr,
                   *QZ32_DevCtrl_LensType = nullptr, *QZ32_DevCtrl_Focus_Calibrate = nullptr,
                   *QZ32_DevCtrl_AF_Range = nullptr, *QZ32_DevCtrl_ZoomOut = nullptr,
                   *QZ32_DevCtrl_ZoomIn = nullptr, *QZ32_DevCtrl_StepZoomOut = nullptr,
                   *QZ32_DevCtrl_StepZoomIn = nullptr, *QZ32_DevCtrl_LightOnOff = nullptr,
                   *QZ32_DevCtrl_LightDec = nullptr, *QZ32_DevCtrl_LightInc = nullptr;
    TTntStaticText *QZ32_DevCtrl_PositionText = nullptr, *QZ32_DevCtrl_LightText = nullptr;
    QFrame* QZ32_DevCtrl_TabDiv = nullptr;
    std::array<TTntMenuItem*, 2> QZ32_LensItems{};   // 4X, 10X
    std::array<TTntMenuItem*, 5> QZ32_FocusItems{};  // MF, AFS, AFC, route, origin calib.
    std::array<TTntMenuItem*, 17> QZ32_AreaItems{};  // Area1 .. Area15, AllArea, LocalArea
    TTntMenuItem* mmFovDistInfo = nullptr;           // the distance and field-of-view item
    QSlider* lensBar = nullptr;                      // the camera view's lens position bar
    QWidget* window = nullptr;                       // parent of the head's messages
};

// The calls the head makes into the ruler scales.
struct HeadSeams {
    virtual ~HeadSeams() = default;
    // Rewrites the lens preset scale (keepSelection, lensType, width, height, dist).
    virtual void setLensPresetScale(bool keep, int lensType, int width, int height, float dist) = 0;
    // Selects scale record `index` in the scale list and applies it.
    virtual void selectScaleRecord(int index) = 0;
    // The ruler takes the current scale again.
    virtual void refreshRulerScale() = 0;
};

class HeadController : public QObject {
    Q_OBJECT
public:
    explicit HeadController(HeadSeams& seams);
    ~HeadController() override;

    // ---- Bridge channel ----
    void OpenChannel();   // a new channel (chip id 0, head selected, library reopened)
    void CloseChannel();  // the poll stops, then the channel goes
    Bridge_com* Channel() const { return DeviceChannel.get(); }

    // The widgets the head updates (the window builds them).
    void SetWidgets(const HeadWidgets& widgets) { w_ = widgets; }
    // The remote-control reader of the head's firmware, settings and sensor id.
    TRemoteControl_Dlg* CreateRemoteDialog(QWidget* parent);

    // ---- The head found at connect ----
    void SetHeadKind(bool qz32, bool qz33);

    // ---- Confirmed transactions of the head controller (the caller has selected it) ----
    bool QZ32_DevCtrl_I2C_ReadCheck(int reg, int& value);      // two equal readings, 3 attempts
    bool QZ32_DevCtrl_I2C_WriteDataCheck(int reg, int value);  // write, read back
    bool QZ32_DevCtrl_I2C_WriteCmdCheck(int reg, int command, bool force);  // echo in reg. 2
    bool QZ32_DevCtrl_ReadMotorPosition();
    int QZ32_DevCtrl_ReadSensorID();  // leaves the sensor selected

    // ---- Tool bar state and actions ----
    void ResetState();  // the control state, QZ31 record and table state start afresh
    void QZ32_DevCtrl_ResetInterface();
    void QZ32_DevCtrl_RemoteClick();
    void QZ32_DevCtrl_UI_Status(int on);
    void QZ32_DevCtrlTB_InfoSet();
    void QZ32_DevCtrlTB_AF_Range_InfoSet();
    void QZ32_DevCtrl_SnapshotClick();
    void QZ32_DevCtrlPM_LensType_4XClick();
    void QZ32_DevCtrlPM_LensType_10XClick();
    void QZ32_DevCtrl_LensTypeClick();
    void QZ32_DevCtrl_SetLensType(int type, const QString& caption);
    void QZ32_DevCtrl_CheckLensItem(int type);
    void QZ32_DevCtrlPM_MFClick();
    void QZ32_DevCtrlPM_AFSClick();
    void QZ32_DevCtrlPM_AFCClick();
    void QZ32_DevCtrlPM_MotorRouteCalibClick();
    void QZ32_DevCtrlPM_MotorOriPosiCalibClick();
    void QZ32_DevCtrl_Focus_CalibrateClick();
    void QZ32_DevCtrl_BackToMF();
    void QZ32_DevCtrl_RepeatFocusMode();
    void QZ32_DevCtrl_CheckFocusItem(int n);
    void QZ32_DevCtrlPM_AreaClick(int index);  // Area 1 .. Area 15 (index 0..14)
    void QZ32_DevCtrlPM_AllAreaClick();
    void QZ32_DevCtrlPM_LocalAreaClick();
    void QZ32_DevCtrl_AF_RangeClick();
    // Press and release of the press-and-hold buttons (the key commands press with the
    // defaults, a left-button press).
    void QZ32_DevCtrl_ZoomInMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                      Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_ZoomOutMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                       Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_StepZoomInMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                          Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_StepZoomOutMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                           Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_ZoomInMouseUp();
    void QZ32_DevCtrl_ZoomOutMouseUp();
    void QZ32_DevCtrl_StepZoomInMouseUp();
    void QZ32_DevCtrl_StepZoomOutMouseUp();
    void QZ32_DevCtrl_LightOnOffClick();
    void QZ32_DevCtrl_LightIncMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                        Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_LightDecMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                        Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_LightIncMouseUp();
    void QZ32_DevCtrl_LightDecMouseUp();
    void QZ32_DevCtrl_HandBack();  // at shut-down: the head leaves remote mode

    // ---- Poll, autofocus areas and field of view ----
    void QZ32_Timer_DevCtrlTBTimer();
    void QZ32_DevCtrl_LedIconUpdata();
    void QZ32_DevCtrl_SelectAFArea(int index, const QString& caption);
    void QZ32_DevCtrl_CheckAFAreaItem(int index);
    void QZ32_DevCtrl_AreaFromPosition();
    void QZ32_DevCtrl_FovDistUpdate(int reload, int index);
    int QZ32_CurrentFovIndex() const { return State.FovIndex; }

    // ---- Sensor lens-correction table and the head steps after a connect ----
    bool QZ32_DevCtrl_SensorPatternFirst();
    void QZ32_DevCtrl_SensorPatternInit();
    bool QZ32_DevCtrl_LoadSensorPattern();
    // Firmware, head settings, sensor id, table (once per connection).
    void QZ32_DevCtrl_AfterConnect();

    // ---- QZ31 identification (a connect with a QZ31 product string) ----
    void QZ31_DevCtrl_Identify();
    void QZ31_DevCtrl_I2C_SendAction();
    bool QZ31_DevCtrl_I2C_ReceiverAction();

    // ---- Remote keys ----
    // The head's commands that the hot keys reach; pressed is false for the release of a
    // press-and-hold key (zoom, step zoom, light).
    enum class HotKey {
        RemoteToggle,
        LensType4X,
        LensType10X,
        ManualFocus,
        SingleAutoFocus,
        MotorRouteCalib,
        MotorOriPosiCalib,
        Snapshot,
        ZoomIn,
        ZoomOut,
        StepZoomIn,
        StepZoomOut,
        LightInc,
        LightDec
    };
    // Runs the tool-bar handler of a key, or hands the key to HotKeyHook when one is
    // installed (tests watch the keys that way).
    void RunHotKey(HotKey key, bool pressed);
    std::function<void(HotKey, bool pressed)> HotKeyHook;
    // F12: the head controller's firmware version and the bridge's device strings; true
    // when the information was shown.
    bool ShowDeviceInformation(const QString& title);

    // ---- State ----
    ravo::heads::TQZ32_DevCtrlState State;          // the QZ32 head's control state
    ravo::heads::TDeviceControlTB_Ctrl QZ31Status;  // the QZ31 identification record
    std::uint8_t QZ32_PatternState = 0;             // 3 once this connection's table load started
    QTimer* QZ32_Timer_DevCtrlTB = nullptr;         // the 160 ms poll

private:
    void runAutofocus(int command, int image, int mode, int item);
    void runCalibration(int command, int image, int mode, int item);
    bool zoomPress(Qt::MouseButton button, Qt::MouseButtons held, int command);
    void zoomRelease(int command);
    void lightPress(Qt::MouseButton button, Qt::MouseButtons held, int command);
    void setLensPresetScale(bool keep, int lensType, int width, int height, float dist);
    void selectScaleRecord(int index);

    HeadSeams& seams_;
    HeadWidgets w_;
    std::unique_ptr<Bridge_com> DeviceChannel;
    QPointer<TRemoteControl_Dlg> remoteDlg_;
};
