/*
 * Implements the bridge calls on in-memory state and appends each call to the trace. Register
 * accesses go through access(). It decodes the register number, refuses the access when unplugged,
 * counts a discipline fault unless the bridge is open and armed, and dispatches to the model
 * attached at the bus address. SetTransferMode(2, 0) arms the bridge for exactly one following
 * access, and that access uses up the arming whatever its outcome.
 */
#include "platform/bridge/SimulatedBridge.h"

#include <cstring>

namespace ravo::bridge {

std::uint8_t RegisterFileModel::readRegister(std::uint16_t reg) {
    auto it = registers.find(reg);
    return it == registers.end() ? 0 : it->second;
}

SimulatedBridge::SimulatedBridge(std::string headModel) {
    product = "RAVO USB Microscope";
    // Only these names are added to the product string; any other name leaves the plain product.
    if (headModel == "QZ32" || headModel == "QZ31" || headModel == "QZ33")
        product += " " + headModel;
}

void SimulatedBridge::setPlugged(bool plugged) {
    plugged_ = plugged;
    // Plugging back in does not reopen the bridge; the caller must call Open again.
    if (!plugged) {
        open_ = false;
        transferModeArmed_ = false;
    }
}

int SimulatedBridge::Open() {
    // Open returns 1 on success. A pending forced failure returns 0 even when plugged, and each
    // call uses up one.
    int result = plugged_ ? 1 : 0;
    if (failOpens_ > 0) {
        --failOpens_;
        result = 0;
    }
    open_ = result != 0;
    // Opening disarms, so an access straight after Open without SetTransferMode counts as a fault.
    transferModeArmed_ = false;
    trace_.push_back({"Open", 0, 0, result});
    return result;
}

int SimulatedBridge::Close() {
    open_ = false;
    transferModeArmed_ = false;
    trace_.push_back({"Close", 0, 0, 0});
    return 0;
}

int SimulatedBridge::SetTransferMode(int a, int b) {
    // Only (2, 0) arms; any other pair disarms.
    transferModeArmed_ = (a == 2 && b == 0);
    trace_.push_back({"SetTransferMode", a, b, 0});
    return 0;
}

int SimulatedBridge::access(bool write, int busAddress, int addressLength,
                            const std::uint8_t* addressBytes, std::uint32_t* buffer) {
    std::uint16_t reg = 0;
    // Two or more address bytes are read high byte first, for example {0x30, 0x0A} gives 0x300A.
    // No address bytes give register 0.
    if (addressBytes && addressLength >= 2)
        reg = std::uint16_t((addressBytes[0] << 8) | addressBytes[1]);
    else if (addressBytes && addressLength == 1)
        reg = addressBytes[0];
    trace_.push_back({write ? "I2CWrite" : "I2CRead", busAddress, reg, 0});
    // An unplugged access is counted separately and is not counted as a discipline fault.
    if (!plugged_) {
        ++unpluggedAccesses_;
        transferModeArmed_ = false;
        return 0;  // no device answers on a bus that is gone
    }
    if (!transferModeArmed_ || !open_) ++disciplineFaults_;
    transferModeArmed_ = false;
    // When the bridge is closed, the buffer is null or the address is unknown, the access reaches
    // no device, yet the result is 0 as on success.
    if (!open_ || !buffer) return 0;
    auto it = devices_.find(busAddress);
    if (it == devices_.end()) return 0;
    if (write)
        it->second->writeRegister(reg, std::uint8_t(*buffer & 0xFF));
    else
        *buffer = it->second->readRegister(reg);
    return 0;
}

int SimulatedBridge::I2CRead(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                             int, std::uint32_t* buffer) {
    return access(false, busAddress, addressLength, addressBytes, buffer);
}

int SimulatedBridge::I2CWrite(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                              int, std::uint32_t* buffer) {
    return access(true, busAddress, addressLength, addressBytes, buffer);
}

int SimulatedBridge::SetProperty(int propertyId, int, const std::uint32_t* value) {
    // A null value is stored and traced as 0.
    std::uint32_t v = value ? *value : 0;
    properties_[propertyId] = v;
    trace_.push_back({"SetProperty", propertyId, int(v), 0});
    return 0;
}

int SimulatedBridge::GetString(int index, char16_t* buffer) {
    const std::string* text = index == 1 ? &maker : index == 2 ? &product : nullptr;
    int result = (text && open_) ? 0 : -1;
    if (result == 0 && buffer) {
        // At most 127 characters plus the terminator are written, 256 bytes in all. Each byte is
        // widened on its own, with no UTF-8 decoding.
        std::size_t n = std::min<std::size_t>(text->size(), 127);
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = char16_t(static_cast<unsigned char>((*text)[i]));
        buffer[n] = 0;
    }
    trace_.push_back({"GetString", index, 0, result});
    return result;
}

std::shared_ptr<I2CDeviceModel> SimulatedBridge::device(int busAddress) const {
    auto it = devices_.find(busAddress);
    return it == devices_.end() ? nullptr : it->second;
}

std::uint32_t SimulatedBridge::property(int id) const {
    auto it = properties_.find(id);
    return it == properties_.end() ? 0 : it->second;
}

}  // namespace ravo::bridge
