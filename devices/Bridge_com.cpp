/*
 * Wraps the bridge library's I2C and property calls in one object. Each transfer first stores its
 * register, data or property word in the object's own fields and hands the library their addresses
 * with fixed lengths. Selecting a device only changes the bus address that later reads and writes
 * use. The bus switch and the read framing both go out as properties through setProperty.
 */
#include "devices/Bridge_com.h"

#include <QString>

#include "platform/bridge/BridgeLibrary.h"

Bridge_com::Bridge_com() {
    I2C_SelectDevice(BridgeDevice_Head);
    BRLIB_Close();
    BRLIB_Open();
}

Bridge_com::~Bridge_com() = default;

void Bridge_com::I2C_SelectDevice(int deviceCode) {
    switch (deviceCode) {
        case BridgeDevice_Head:
            target_ = 0x1C;
            break;
        case BridgeDevice_Sensor:
        case BridgeDevice_Sensor5642:
            target_ = 0x78;
            break;
        default:
            break;
    }
}

void Bridge_com::I2C_Write(std::uint16_t reg, std::uint8_t value) {
    register_ = reg;
    data_ = value;
    const std::uint8_t address[2] = {std::uint8_t(reg >> 8), std::uint8_t(reg & 0xFF)};
    BRLIB_SetTransferMode(2, 0);
    BRLIB_I2CWrite(target_, int(addressLength_), address, int(dataLength_), &data_);
}

int Bridge_com::I2C_Read(std::uint16_t reg) {
    register_ = reg;
    data_ = 0;
    const std::uint8_t address[2] = {std::uint8_t(reg >> 8), std::uint8_t(reg & 0xFF)};
    if (Bridge_ReadFraming) setProperty(6, 6);
    BRLIB_SetTransferMode(2, 0);
    BRLIB_I2CRead(target_, int(addressLength_), address, int(dataLength_), &data_);
    if (Bridge_ReadFraming) setProperty(6, 4);
    // Only the low byte is returned: the word was zeroed before the read and the data length is 1.
    return int(data_ & 0xFF);
}

void Bridge_com::SetBusSwitch(bool on) {
    setProperty(196, on ? 1 : 0);
}

std::string Bridge_com::GetDeviceString(std::uint8_t index) {
    if (index > 2) return {};
    char16_t buffer[128] = {};  // 256 bytes
    if (BRLIB_GetString(index, buffer) < 0) return {};
    // Forces a terminator into the last slot, so fromUtf16 stops inside the buffer even when the
    // library filled all 128 units.
    buffer[127] = 0;
    return QString::fromUtf16(buffer).toStdString();
}

void Bridge_com::setProperty(int id, std::uint32_t value) {
    propertyId_ = std::uint32_t(id);
    propertyValue_ = value;
    BRLIB_SetProperty(id, int(propertyLength_), &propertyValue_);
}
