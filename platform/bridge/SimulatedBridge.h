// The simulated bridge that comes with the virtual camera.
//
// It keeps the open/close state, can be told to fail the next opens, holds
// properties 6 and 196, answers strings 1 (maker) and 2 (product, naming the
// head model) and routes register reads and writes by bus address to device
// models (the head controller and the image sensor plug in here). Every call is
// traced, and a register access that does not directly follow the transfer-mode
// call, or that reaches the bus while the bridge is closed, is counted as a
// discipline fault so tests can check the callers. It has a plug state: while its camera
// is unplugged the bridge cannot be opened and no register access reaches a device; such
// accesses are counted, so tests can see the callers stop when the camera goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/BridgeLibrary.h"

namespace ravo::bridge {

// A device on the bridge's I2C bus, addressed by 16-bit register numbers.
class I2CDeviceModel {
public:
    virtual ~I2CDeviceModel() = default;
    virtual std::uint8_t readRegister(std::uint16_t reg) = 0;
    virtual void writeRegister(std::uint16_t reg, std::uint8_t value) = 0;
};

// A plain register file: writes are stored, reads give the stored byte (0 when never written).
class RegisterFileModel : public I2CDeviceModel {
public:
    std::uint8_t readRegister(std::uint16_t reg) override;
    void writeRegister(std::uint16_t reg, std::uint8_t value) override { registers[reg] = value; }
    std::map<std::uint16_t, std::uint8_t> registers;
};

struct BridgeCall {
    std::string op;  // "Open", "Close", "SetTransferMode", "I2CRead", "I2CWrite", "SetProperty",
                     // "GetString"
    int a = 0;       // bus address, property id, string index or first argument
    int b = 0;       // register address, value or second argument
    int result = 0;
};

class SimulatedBridge : public BridgeLibrary {
public:
    // headModel: "QZ32", "QZ31" or anything else for a camera without a head.
    explicit SimulatedBridge(std::string headModel = "QZ32");

    int Open() override;
    int Close() override;
    int SetTransferMode(int a, int b) override;
    int I2CRead(int busAddress, int addressLength, const std::uint8_t* addressBytes, int dataLength,
                std::uint32_t* buffer) override;
    int I2CWrite(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                 int dataLength, std::uint32_t* buffer) override;
    int SetProperty(int propertyId, int length, const std::uint32_t* value) override;
    int GetString(int index, char16_t* buffer256Bytes) override;

    // Scripting and inspection.
    void failNextOpens(int count) { failOpens_ = count; }
    // Unplugging closes the bridge; the virtual camera sets this as its cameras come and go.
    void setPlugged(bool plugged);
    bool plugged() const { return plugged_; }
    // Register accesses asked for while unplugged.
    int unpluggedAccesses() const { return unpluggedAccesses_; }
    void attach(int busAddress, std::shared_ptr<I2CDeviceModel> model) {
        devices_[busAddress] = std::move(model);
    }
    std::shared_ptr<I2CDeviceModel> device(int busAddress) const;
    bool isOpen() const { return open_; }
    std::uint32_t property(int id) const;
    const std::vector<BridgeCall>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    int disciplineFaults() const { return disciplineFaults_; }
    std::string maker = "RAVO Optics";
    std::string product;

private:
    int access(bool write, int busAddress, int addressLength, const std::uint8_t* addressBytes,
               std::uint32_t* buffer);

    bool open_ = false;
    bool plugged_ = true;
    int unpluggedAccesses_ = 0;
    bool transferModeArmed_ = false;
    int failOpens_ = 0;
    int disciplineFaults_ = 0;
    std::map<int, std::uint32_t> properties_;
    std::map<int, std::shared_ptr<I2CDeviceModel>> devices_;
    std::vector<BridgeCall> trace_;
};

}  // namespace ravo::bridge
