/*
 * Simulates the QZ32 head's register interface and the QZ31 head's status bytes, and attaches the
 * head and sensor models to a simulated bridge. Every QZ32 read or write first calls advance(),
 * which moves the simulated state forward by the milliseconds elapsed on the replaceable clock,
 * and only then serves the register. Writes to register 1 go to command(). Except for the remote
 * toggle, command() acts only in remote mode, and it starts one of these: a zoom towards an end, a
 * move to a fixed target, a timed calibration, a timed autofocus that ends in a move, or a
 * light-level ramp. exact_ keeps the fractional lens position and position is its integer view.
 */
#include "platform/bridge/SimHeadModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/bridge/SimSensorModel.h"

namespace ravo::bridge {

namespace {
// Monotonic milliseconds, used as the default clock so that wall-clock changes cannot make time
// run backwards.
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SimQZ32HeadModel::SimQZ32HeadModel() : clock(steadyMs) {
    // Starts exact_ equal to position, so the first advance() does not take position as having
    // been set from outside.
    exact_ = position;
}

void SimQZ32HeadModel::advance() {
    // With no clock, time stays 0, dt stays 0 and nothing ever moves.
    const std::int64_t now = clock ? clock() : 0;
    // The first reading (last_ still 0) and a clock that steps backwards both give dt 0. For
    // example, last_ 1000 and now 1030 give dt 30.
    const std::int64_t dt = last_ == 0 ? 0 : std::max<std::int64_t>(0, now - last_);
    last_ = now;
    // Because position is int(exact_) of a value that is never negative, a mismatch here can only
    // come from a test assigning position directly.
    if (double(position) != std::floor(exact_)) exact_ = position;  // set from outside

    // When the calibration time has run out, the lens lands at 0 and the route result is set. Only
    // a route calibration (93) also restores the route length.
    if (calibKind_ && now >= calibUntil_) {
        if (calibKind_ == 93) routeLength = 1935;
        exact_ = 0;
        routeResult = true;
        calibKind_ = 0;
        zoomDir_ = 0;
        moveTarget_ = -1;
    }
    if (afUntil_ && now >= afUntil_) {
        afUntil_ = 0;
        // Autofocus ends by starting a normal move at 2 steps per millisecond.
        startMove(700, 2);  // the sharpest position of the simulated specimen
    }
    if (zoomDir_) {
        exact_ += zoomDir_ * speed_ * double(dt);
        // A zoom stops at the end it runs towards; leaving the other end needs no time to
        // have passed yet (a zoom out from position 0 starts moving at the next reading).
        if ((zoomDir_ < 0 && exact_ <= 0) || (zoomDir_ > 0 && exact_ >= routeLength))
            zoomDir_ = 0;
    } else if (moveTarget_ >= 0) {
        // Example: exact_ 690, target 700, speed 2 and dt 10 give step 20, which is at least the
        // distance of 10, so the lens lands exactly on 700 and the move ends.
        const double step = speed_ * double(dt);
        if (std::abs(moveTarget_ - exact_) <= step) {
            exact_ = moveTarget_;
            moveTarget_ = -1;
        } else {
            exact_ += moveTarget_ > exact_ ? step : -step;
        }
    }
    // The clamp keeps position within 0..routeLength even after a move or zoom overshoots.
    exact_ = std::clamp(exact_, 0.0, double(routeLength));
    position = int(exact_);
    // The light level ramps by one level per 60 ms. While the light is off the ramp pauses but
    // levelDir_ is kept, so it resumes when the light comes back on.
    if (levelDir_ && !lightOff) {
        levelExact_ =
            std::clamp(levelExact_ + levelDir_ * double(dt) / 60.0, 0.0, double(maxLevel));
        lightLevel = int(levelExact_);
    }
}

// A fixed move cancels any zoom, and a target outside the route is clamped to it.
void SimQZ32HeadModel::startMove(int target, int speedPerMs) {
    zoomDir_ = 0;
    moveTarget_ = std::clamp(target, 0, routeLength);
    speed_ = speedPerMs;
}

std::uint8_t SimQZ32HeadModel::readRegister(std::uint16_t reg) {
    advance();
    ++reads;
    // The motor counts as busy during a zoom, a fixed move or a calibration. The status register
    // also reports autofocus as activity.
    const bool motorBusy = zoomDir_ != 0 || moveTarget_ >= 0 || calibKind_ != 0;
    std::uint8_t v = 0;
    switch (reg) {
        case 0:
            v = std::uint8_t((routeResult ? 1 : 0) | (lightOff ? 2 : 0) |
                             ((motorBusy || afUntil_) ? 4 : 0) | (remote ? 8 : 0));
            break;
        case 2:
            v = echo_;
            break;
        case 3:
            v = afUntil_ ? 1 : 0;
            break;
        case 4:
            v = motorBusy ? 1 : 0;
            break;
        case 5:
            v = std::uint8_t(maxLevel);
            break;
        case 6:
            v = std::uint8_t(lightLevel);
            break;
        case 9:
            // The position is split high byte first, for example 968 reads as 3 at register 9 and
            // 200 at register 10.
            v = std::uint8_t(position >> 8);
            break;
        case 10:
            v = std::uint8_t(position & 0xFF);
            break;
        case 11:
            // With the default 1935 this reads as 7 here and 143 at register 12.
            v = std::uint8_t(routeLength >> 8);
            break;
        case 12:
            v = std::uint8_t(routeLength & 0xFF);
            break;
        case 13:
            v = std::uint8_t(lensType);
            break;
        case 14:
            v = std::uint8_t(afArea);
            break;
        case 17:
            v = usbPattern;
            break;
        case 18:
            v = motorOffset;
            break;
        case 20:
            v = hdmiPattern;
            break;
        case 45:
            v = fwPatch;
            break;
        case 46:
            v = fwMinor;
            break;
        case 47:
            v = fwMajor;
            break;
        // Registers without a case read 0.
        default:
            break;
    }
    if (glitchReads_ > 0) {
        --glitchReads_;
        // glitchCount_ starts at 0, so the first glitched read is the one with bit 7 flipped.
        if (glitchCount_++ % 2 == 0) v ^= 0x80;
    }
    return v;
}

void SimQZ32HeadModel::writeRegister(std::uint16_t reg, std::uint8_t value) {
    // Time advances even for a dropped write, but a dropped command is neither echoed nor recorded
    // in commands.
    advance();
    if (dropWrites_ > 0) {
        --dropWrites_;
        return;
    }
    switch (reg) {
        case 0:
            routeResult = (value & 1) != 0;
            break;
        case 1:
            command(value);
            break;
        case 13:
            // Out-of-range lens types and autofocus areas are ignored, so the old value stays.
            if (value <= 2) lensType = value;
            break;
        case 14:
            if (value <= 16) afArea = value;
            break;
        default:
            break;
    }
}

void SimQZ32HeadModel::command(int code) {
    // Every code is recorded and echoed, even when the head is not in remote mode and ignores it.
    commands.push_back(code);
    echo_ = std::uint8_t(code);
    // Code 79 toggles remote mode whatever the current mode is.
    if (code == 79) {
        if (!ignoreRemoteToggle) remote = !remote;
        return;
    }
    if (!remote) return;  // the head obeys only in remote mode
    const std::int64_t now = clock ? clock() : 0;
    switch (code) {
        case 80:
        case 81:
            // Zoom commands are ignored during a calibration. 80/81 zoom at 1 step per ms and
            // 82/83 at 0.25.
            if (calibKind_) break;
            moveTarget_ = -1;
            zoomDir_ = code == 80 ? -1 : 1;
            speed_ = 1.0;
            break;
        case 82:
        case 83:
            if (calibKind_) break;
            moveTarget_ = -1;
            zoomDir_ = code == 82 ? -1 : 1;
            speed_ = 0.25;
            break;
        case 144:
        case 145:
        case 146:
        case 147:
            zoomDir_ = 0;
            break;
        case 84:
            afUntil_ = 0;
            break;
        case 85:
        case 86:
            // Autofocus stays active for 600 ms from now.
            afUntil_ = now + 600;
            break;
        case 89:
            lightOff = !lightOff;
            break;
        case 90:
        case 91:
            levelDir_ = code == 90 ? 1 : -1;
            // The ramp starts from the current lightLevel, so a level a test has set is respected.
            levelExact_ = lightLevel;
            break;
        case 154:
        case 155:
            levelDir_ = 0;
            break;
        case 93:
        case 95:
            // A calibration cancels any zoom, move or autofocus. It lasts 1200 ms for 93 and 600
            // ms for 95.
            zoomDir_ = 0;
            moveTarget_ = -1;
            afUntil_ = 0;
            calibKind_ = code;
            calibUntil_ = now + (code == 93 ? 1200 : 600);
            break;
        case 97:
            // Example: afArea 3 with route 1935 gives 3 * (1935 / 15) = 387. Area 15, the default,
            // starts no move.
            if (afArea <= 14) {
                const int target =
                    (lensType == 0 && afArea == 14) ? 1655 : afArea * (routeLength / 15);
                startMove(target, 2);
            }
            break;
        default:
            break;  // 74 snapshot, 88: nothing to model
    }
}

SimQZ31HeadModel::SimQZ31HeadModel() {
    // The two status bytes that the QZ31 model answers.
    registers[254] = 1;
    registers[255] = 0x23;
}

void attachSimulatedModels(SimulatedBridge& bridge, const std::string& headModel) {
    // A head name other than these attaches no head, but the sensor is attached in every case.
    if (headModel == "QZ32")
        bridge.attach(0x1C, std::make_shared<SimQZ32HeadModel>());
    else if (headModel == "QZ31")
        bridge.attach(0x1C, std::make_shared<SimQZ31HeadModel>());
    bridge.attach(0x78, std::make_shared<SimSensorModel>(0x5640));
}

}  // namespace ravo::bridge
