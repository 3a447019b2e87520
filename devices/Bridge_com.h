// Bridge_com: the device channel to the I2C bus behind the camera's USB bridge.
//
// It selects the bus target by device code, reads and writes single bytes at
// 16-bit register addresses (sent high byte first), switches the bridge's sensor
// access and reads the bridge's device strings. The bridge library reports
// nothing the channel examines: a failed read gives 0, a failed write is
// invisible; confirmation is the business of the callers (read-back, echo, two
// equal readings).
#pragma once

#include <cstdint>
#include <string>

// Device codes accepted by I2C_SelectDevice.
enum Bridge_DeviceCode : int {
    BridgeDevice_Head = 513,       // head controller at bus address 0x1C
    BridgeDevice_Sensor = 80,      // image sensor at 0x78 (chip id, 0x5640 tables)
    BridgeDevice_Sensor5642 = 81,  // image sensor at 0x78 (0x5642 tables)
};

class Bridge_com {
public:
    // Chip id 0, read framing off, head controller selected; then the bridge library is
    // reopened (close, open; the result is not needed here).
    Bridge_com();
    ~Bridge_com();
    Bridge_com(const Bridge_com&) = delete;
    Bridge_com& operator=(const Bridge_com&) = delete;

    // Sets the target bus address by device code; any other code leaves it unchanged.
    void I2C_SelectDevice(int deviceCode);
    // Transfer mode (2, 0), then the one-byte write; the library's result is not examined.
    void I2C_Write(std::uint16_t reg, std::uint8_t value);
    // Transfer mode (2, 0), then the one-byte read into a zeroed word; framed by
    // property 6 (6 before, 4 after) while Bridge_ReadFraming is on. Returns 0..255.
    int I2C_Read(std::uint16_t reg);
    // Property 196: 1 for on (bus to the head), 0 for off (sensor access).
    void SetBusSwitch(bool on);
    // Device string 1 (maker) or 2 (product and serial, naming the head model), as UTF-8;
    // empty for an index above 2 (library not called) or when the library has no text.
    std::string GetDeviceString(std::uint8_t index);

    int TargetAddress() const { return target_; }
    int SensorChipId = 0;  // cached image-sensor chip id; 0 = not read since the last connect
    bool Bridge_ReadFraming = false;

private:
    void setProperty(int id, std::uint32_t value);

    int target_ = 0x1C;
    // Transfer state of the current operation.
    std::uint32_t register_ = 0;
    std::uint32_t addressLength_ = 2;
    std::uint32_t data_ = 0;
    std::uint32_t dataLength_ = 1;
    std::uint32_t propertyId_ = 0;
    std::uint32_t propertyValue_ = 0;
    std::uint32_t propertyLength_ = 1;
};
