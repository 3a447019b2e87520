/*
 * Forwards the C-style BRLIB_* calls to one process-wide implementation, looked up anew on every
 * call. setBridgeLibrary swaps that implementation, and the next call uses the new one.
 */
#include "platform/bridge/BridgeLibrary.h"

namespace ravo::bridge {
namespace {
// A function-local static, so the default NoBridgeLibrary exists from the first call on, whatever
// the order of static initialisation.
std::shared_ptr<BridgeLibrary>& current() {
    static std::shared_ptr<BridgeLibrary> library = std::make_shared<NoBridgeLibrary>();
    return library;
}
}  // namespace

void setBridgeLibrary(std::shared_ptr<BridgeLibrary> library) {
    // A null argument installs a fresh NoBridgeLibrary, so current() never holds null.
    current() = library ? std::move(library) : std::make_shared<NoBridgeLibrary>();
}

// The reference stays valid only while that implementation remains installed or is held elsewhere.
// Replacing it can destroy the object.
BridgeLibrary& bridgeLibrary() { return *current(); }

}  // namespace ravo::bridge

using ravo::bridge::bridgeLibrary;

int BRLIB_Open() { return bridgeLibrary().Open(); }
int BRLIB_Close() { return bridgeLibrary().Close(); }
int BRLIB_SetTransferMode(int a, int b) { return bridgeLibrary().SetTransferMode(a, b); }
int BRLIB_I2CRead(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                  int dataLength, std::uint32_t* buffer) {
    return bridgeLibrary().I2CRead(busAddress, addressLength, addressBytes, dataLength, buffer);
}
int BRLIB_I2CWrite(int busAddress, int addressLength, const std::uint8_t* addressBytes,
                   int dataLength, std::uint32_t* buffer) {
    return bridgeLibrary().I2CWrite(busAddress, addressLength, addressBytes, dataLength, buffer);
}
int BRLIB_SetProperty(int propertyId, int length, const std::uint32_t* value) {
    return bridgeLibrary().SetProperty(propertyId, length, value);
}
int BRLIB_GetString(int index, char16_t* buffer) { return bridgeLibrary().GetString(index, buffer); }
