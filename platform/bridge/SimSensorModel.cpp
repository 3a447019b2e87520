/*
 * Serves the chip id high byte at 0x300A and low byte at 0x300B; other registers come from the
 * register file, and every write is logged in order before it is stored.
 */
#include "platform/bridge/SimSensorModel.h"

namespace ravo::bridge {

SimSensorModel::SimSensorModel(std::uint16_t id) : chipId(id) {}

std::uint8_t SimSensorModel::readRegister(std::uint16_t reg) {
    if (reg == 0x300A) return std::uint8_t(chipId >> 8);
    if (reg == 0x300B) return std::uint8_t(chipId & 0xFF);
    return RegisterFileModel::readRegister(reg);
}

void SimSensorModel::writeRegister(std::uint16_t reg, std::uint8_t value) {
    writes.emplace_back(reg, value);
    RegisterFileModel::writeRegister(reg, value);
}

}  // namespace ravo::bridge
