// The QZ32 head's vocabulary and arithmetic, free of widgets: registers and
// commands, the control state record, the distance and field-of-view table, the
// autofocus area of a motor position, the read-out caption and lens preset, and
// the image sensor's lens-correction tables.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ravo::heads {

// Registers of the head controller.
enum QZ32_Register : int {
    QZ32Reg_Status = 0,  // bit 0 route result, 1 light off, 2 motor/AF active, 3 remote
    QZ32Reg_Command = 1,
    QZ32Reg_Echo = 2,
    QZ32Reg_AFBusy = 3,
    QZ32Reg_MotorBusy = 4,
    QZ32Reg_MaxLevel = 5,
    QZ32Reg_LightLevel = 6,
    QZ32Reg_PositionHigh = 9,
    QZ32Reg_PositionLow = 10,
    QZ32Reg_RouteHigh = 11,
    QZ32Reg_RouteLow = 12,
    QZ32Reg_LensType = 13,
    QZ32Reg_AFArea = 14,
    QZ32Reg_UsbPattern = 17,
    QZ32Reg_MotorOffset = 18,
    QZ32Reg_HdmiPattern = 20,
    QZ32Reg_FWPatch = 45,
    QZ32Reg_FWMinor = 46,
    QZ32Reg_FWMajor = 47,
};

// Commands written to register 1; a press-and-hold command stops with its code + 64.
enum QZ32_Command : int {
    QZ32Cmd_Snapshot = 74,
    QZ32Cmd_RemoteToggle = 79,
    QZ32Cmd_ZoomIn = 80,
    QZ32Cmd_ZoomOut = 81,
    QZ32Cmd_StepZoomIn = 82,
    QZ32Cmd_StepZoomOut = 83,
    QZ32Cmd_ManualFocus = 84,
    QZ32Cmd_AFSingle = 85,
    QZ32Cmd_AFContinuous = 86,
    QZ32Cmd_PreSnapshot = 88,
    QZ32Cmd_LightToggle = 89,
    QZ32Cmd_LightUp = 90,
    QZ32Cmd_LightDown = 91,
    QZ32Cmd_RouteCalibration = 93,
    QZ32Cmd_OriginCalibration = 95,
    QZ32Cmd_MoveToArea = 97,
    QZ32Cmd_StopOffset = 64,
};

// Focus modes kept in FocusMode.
enum QZ32_FocusMode : int {
    QZ32Focus_Manual = 20,
    QZ32Focus_AFSingle = 21,
    QZ32Focus_AFContinuous = 22,
    QZ32Focus_RouteCalibration = 29,
    QZ32Focus_OriginCalibration = 31,
};

// Fixed positions on the motor route (motor steps).
constexpr int kRouteMin = 1808;
constexpr int kRouteMax = 1936;        // a position above this is out of range
constexpr int kLastArea4XFrom = 1645;  // 4X objective: from here on the last area
constexpr int kLastArea4XPosition = 1655;

// The control state of the QZ32 head.
struct TQZ32_DevCtrlState {
    std::uint8_t AFWatch = 0, MotorWatch = 0, LevelWatch = 0, LightWatch = 0, CalibWatch = 0;
    std::uint8_t TransferBusy = 0, PollTickRunning = 0, ForceCmd = 0;
    std::uint8_t QZ32RemoteMode = 0, RouteCheckPending = 0;
    std::uint8_t LightOff = 0, LightRefresh = 0, LevelRefresh = 0;
    std::uint16_t AFBusy = 0, MotorActive = 0, MotorBusy = 0, RouteResult = 0;
    std::uint16_t MaxLevel = 0, LightLevel = 0, LastLevel = 0;
    std::int32_t MotorPosition = 0, RouteLength = 0;
    std::uint16_t MotorIdle = 0, LevelIdle = 0, LightIdle = 0, AFIdle = 0;
    std::uint16_t LensType = 0, FocusMode = 0, AFArea = 0;
    std::int32_t AreaStep = 0, HalfStep = 0;
    std::uint16_t FovIndex = 0;
    std::int32_t MotorOffset = 0;
    std::uint16_t UsbPattern = 0, HdmiPattern = 0;
};

// One row of the distance and field-of-view table (index = autofocus area 0..14).
struct FovDistRow {
    float fov4X;    // mm
    float fov10X;   // mm
    float dist4X;   // cm
    float dist10X;  // mm
};
extern const std::array<FovDistRow, 15> kFovDistTable;

// The autofocus area (0..14) of a motor position.
int areaFromPosition(int lensType, int motorPosition, int routeLength, int halfStep, int areaStep);

// The read-out of area `index` for a lens type: caption of the distance and field-of-view
// item, and the lens preset's size in hundredths of a millimetre.
struct FovDist {
    bool valid = false;  // false for lens types other than 0 and 1 (caption empty)
    QString caption;
    int width = 0;
    int height = 0;
    float dist = 0;
};
FovDist fovDist(int lensType, int index, bool wideVideo);

// Caption of area item i (0..14): distance word + " %2.2f%s " + FOV word + " %2.2f%s ".
// Empty for lens types other than 0 and 1.
QString areaItemCaption(int lensType, int i, const QString& distanceWord, const QString& fovWord);

// Press filter of the press-and-hold buttons: a press is ignored when the right button
// is held and the pressed button is not the left one.
bool pressAccepted(int pressedButton, int heldButtons, int leftButton = 1, int rightButton = 2);

// The lens-correction table `index` of the sensor with chip id `chipId` (0x5640: 10
// tables of 62 entries; 0x5642: 22 tables of 136 entries); nullptr when there is none.
const std::vector<std::uint8_t>* lensCorrectionTable(int chipId, int index);

// The ruler-scale side of the lens presets. Empty functions mean the head controller's
// seams (the ruler scales themselves); tests put their own here.
struct LensPresetLink {
    // Rewrites the lens preset (keepSelection, lensType, width, height, dist).
    std::function<void(bool, int, int, int, float)> setLensPresetScale;
    // Selects scale record `index` in the scale list and applies it.
    std::function<void(int)> selectScaleRecord;
};
LensPresetLink& lensPresetLink();

}  // namespace ravo::heads

namespace ravo::heads {

// The QZ31 head's control record, as far as its identification uses it.
struct TDeviceControlTB_Ctrl {
    std::int32_t PendingAction = 0;  // 254 or 255 during identification, 0 when done
    std::int32_t StatusA = 0;        // register 254
    std::int32_t StatusB = 0;        // register 255
};

}  // namespace ravo::heads
