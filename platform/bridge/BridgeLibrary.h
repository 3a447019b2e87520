// The camera's USB bridge library: the seven operations through which the
// program reaches the I2C bus behind the video bridge (head controller, image
// sensor).
//
// The program calls the BRLIB_* functions below; they forward to the current
// implementation. On Linux there is no vendor library, so the default
// implementation reports "not open" and every other call is harmless. The
// simulated bridge (SimulatedBridge.h) stands in for hardware with the virtual
// camera.
#pragma once

#include <cstdint>
#include <memory>

namespace ravo::bridge {

class BridgeLibrary {
public:
    virtual ~BridgeLibrary() = default;
    // Nonzero: the bridge of the connected camera is open and its bus is reachable.
    virtual int Open() = 0;
    virtual int Close() = 0;
    virtual int SetTransferMode(int a, int b) = 0;
    // addressBytes points to 2 register-address bytes (high byte first); the byte
    // read is stored into *buffer (the caller zeroes it first).
    virtual int I2CRead(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                        int dataLength, std::uint32_t* buffer) = 0;
    // As I2CRead; the data byte is the buffer's low byte.
    virtual int I2CWrite(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                         int dataLength, std::uint32_t* buffer) = 0;
    virtual int SetProperty(int propertyId, int length, const std::uint32_t* value) = 0;
    // index 1 (maker) or 2 (product); buffer is a zeroed 256-byte area that receives a
    // zero-terminated UTF-16 text. Negative: no text.
    virtual int GetString(int index, char16_t* buffer256Bytes) = 0;
};

// The Linux implementation: no vendor library exists, so nothing ever opens.
class NoBridgeLibrary : public BridgeLibrary {
public:
    int Open() override { return 0; }
    int Close() override { return 0; }
    int SetTransferMode(int, int) override { return 0; }
    int I2CRead(int, int, const std::uint8_t*, int, std::uint32_t*) override { return 0; }
    int I2CWrite(int, int, const std::uint8_t*, int, std::uint32_t*) override { return 0; }
    int SetProperty(int, int, const std::uint32_t*) override { return 0; }
    int GetString(int, char16_t*) override { return -1; }
};

// Installs the implementation the BRLIB_* calls use (nullptr restores the Linux one).
void setBridgeLibrary(std::shared_ptr<BridgeLibrary> library);
BridgeLibrary& bridgeLibrary();

}  // namespace ravo::bridge

int BRLIB_Open();
int BRLIB_Close();
int BRLIB_SetTransferMode(int a, int b);
int BRLIB_I2CRead(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                  int dataLength, std::uint32_t* buffer);
int BRLIB_I2CWrite(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                   int dataLength, std::uint32_t* buffer);
int BRLIB_SetProperty(int propertyId, int length, const std::uint32_t* value);
int BRLIB_GetString(int index, char16_t* buffer256Bytes);
