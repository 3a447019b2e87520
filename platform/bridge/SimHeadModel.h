// Register-level models of the camera heads on the simulated bridge's bus
// (address 0x1C), and the helper that plugs the head and the image sensor into a
// simulated bridge.
//
// The QZ32 model follows the head's register set: a status register (bit 0 route
// result ready, bit 1 light off, bit 2 motor or autofocus active, bit 3 remote
// mode), a command register with its echo, autofocus and motor busy flags, light
// levels, the motor position and route length, lens type, autofocus area, head
// settings and firmware version. Motion runs on a millisecond clock that tests
// can replace, so a poll driven by hand sees the lens move deterministically.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/SimulatedBridge.h"

namespace ravo::bridge {

class SimQZ32HeadModel : public I2CDeviceModel {
public:
    SimQZ32HeadModel();

    std::uint8_t readRegister(std::uint16_t reg) override;
    void writeRegister(std::uint16_t reg, std::uint8_t value) override;

    // Milliseconds; defaults to a steady clock.
    std::function<std::int64_t()> clock;

    // Scripting.
    // The next n reads of any register alternate: the 1st, 3rd, ... come back with the
    // top bit flipped, so two back-to-back readings disagree.
    void glitchReads(int n) {
        glitchReads_ = n;
        glitchCount_ = 0;
    }
    // Writes that do not stick (a read-back sees the old value) for the next n writes.
    void dropWrites(int n) { dropWrites_ = n; }
    // Ignores command 79 (the head never enters or leaves remote mode).
    bool ignoreRemoteToggle = false;

    // State, readable and settable by tests.
    bool remote = false;
    bool lightOff = false;
    int lightLevel = 8;
    int maxLevel = 15;
    int position = 968;
    int routeLength = 1935;
    int lensType = 0;
    int afArea = 15;
    bool routeResult = false;
    std::uint8_t usbPattern = 2, hdmiPattern = 3, motorOffset = 20;
    std::uint8_t fwMajor = 1, fwMinor = 14, fwPatch = 3;
    std::vector<int> commands;  // every command byte written to register 1, in order
    int reads = 0;              // register reads served

private:
    void advance();
    void command(int code);
    void startMove(int target, int speedPerMs);

    std::int64_t last_ = 0;
    std::uint8_t echo_ = 0;
    int zoomDir_ = 0;      // -1 towards 0 (zoom in), +1 towards the route end
    int moveTarget_ = -1;  // a move to a fixed position, -1 when none
    double speed_ = 1.0;   // steps per millisecond of the current motion
    double exact_ = 0;     // position with its fraction
    std::int64_t afUntil_ = 0;
    std::int64_t calibUntil_ = 0;
    int calibKind_ = 0;  // 93 route, 95 origin, 0 none
    int levelDir_ = 0;
    double levelExact_ = 0;
    int glitchReads_ = 0;
    int glitchCount_ = 0;
    int dropWrites_ = 0;
};

// The QZ31 head as far as the program reads it: the status bytes at registers 254 and 255.
class SimQZ31HeadModel : public RegisterFileModel {
public:
    SimQZ31HeadModel();
};

// Plugs the head model named by headModel ("QZ32", "QZ31"; anything else: none) at
// 0x1C and the image sensor (chip id 0x5640) at 0x78.
void attachSimulatedModels(SimulatedBridge& bridge, const std::string& headModel);

}  // namespace ravo::bridge
