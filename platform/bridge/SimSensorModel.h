// Register-level model of the camera's image sensor on the simulated bridge's bus
// (address 0x78): the chip id at 0x300A/0x300B and a register file that keeps
// every write, so tests can read the lens-correction table back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/bridge/SimulatedBridge.h"

namespace ravo::bridge {

class SimSensorModel : public RegisterFileModel {
public:
    explicit SimSensorModel(std::uint16_t chipId = 0x5640);
    std::uint8_t readRegister(std::uint16_t reg) override;
    void writeRegister(std::uint16_t reg, std::uint8_t value) override;

    std::uint16_t chipId;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;  // in order
};

}  // namespace ravo::bridge
