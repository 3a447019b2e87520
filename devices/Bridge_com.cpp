#include "devices/Bridge_com.h"

#include "platform/bridge/BridgeLibrary.h"

Bridge_com::Bridge_com() {
    BRLIB_Close();
    BRLIB_Open();
}

Bridge_com::~Bridge_com() = default;
