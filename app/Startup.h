// Start-up of the program: command line, creation of every window in its fixed
// order, and their release at the end.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ravo::app {

struct StartOptions {
    // Set when the virtual camera was asked for: "QZ32", "QZ31", "none" (or empty for the default).
    std::optional<QString> virtualCamera;
    // --virtual-camera-control=PATH: the named pipe through which the virtual camera is
    // plugged, unplugged and its still button pressed from outside (implies the camera).
    std::optional<QString> virtualCameraControl;
};

// Reads --virtual-camera[=SPEC] and RAVO_VIRTUAL_CAMERA; installs the simulated bridge with
// the virtual camera. Throws std::invalid_argument for an unknown option or model.
StartOptions applyCommandLine(const QStringList& arguments);
const StartOptions& startOptions();

// Creates the windows: splash, main window, then every dialog, in this order.
void createWindows();
void showSplash();
// True when the program was closed while its windows were being built.
bool startupClosed();
void destroyWindows();

// The whole run: command line, windows, event loop, release. Returns the exit status:
// 0 after a normal end, 1 when the start failed (the error was shown first).
int runProgram(const QStringList& arguments);

}  // namespace ravo::app
