// Bridge_com: the device channel to the I2C bus behind the camera's USB bridge.
#pragma once

class Bridge_com {
public:
    // Reopens the bridge library (close, then open; the result is not needed here).
    Bridge_com();
    ~Bridge_com();
    Bridge_com(const Bridge_com&) = delete;
    Bridge_com& operator=(const Bridge_com&) = delete;
};
