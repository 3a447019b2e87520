// A test of the real main window with the virtual camera: a private home folder as the
// user's profile, fresh program globals, scripted answers in place of boxes and dialogs,
// and a simulated bridge. Every window the test made is destroyed and every camera
// unplugged afterwards, whatever the test did.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/bridge/SimulatedBridge.h"
#include "platform/vcl/ScriptedAnswers.h"

class TVideoCameraDS;

namespace ravo::test {

struct WindowTestSetup {
    const char* bridgeProduct = "QZ32";  // what the simulated bridge reports
    bool dataHome = false;               // XDG_DATA_HOME inside the home folder too
    bool measureRecords = false;         // the shared measurement records emptied before and after
    bool clearLog = true;                // the program log emptied before the test
};

class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(WindowTestSetup setup = {}) : setup_(setup) {}

    void SetUp() override;
    void TearDown() override;

    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    // The main window's camera view.
    static TVideoCameraDS* view();

    // Plugs the virtual camera, builds the windows and points the picture lists at
    // home/Bmp and home/Jpg.
    void openWindowsWithCamera();
    // Connects the plugged camera and waits until frames flow.
    void connectAndWaitForFrames();
    // openWindowsWithCamera, then connectAndWaitForFrames.
    void connectCamera();
    // One start of the program: the windows built (again), the start-up repair of clips
    // waited for and the window activated (where the user is told of it). Returns what the
    // user was told.
    QStringList startAndAwaitClipRepair();

    // A mouse event at (x, y) of the camera view; the button is held only on a press.
    static void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The pointer moves to (x, y) of the camera view, then the left button clicks there.
    static void click(int x, int y);

    QTemporaryDir home;
    std::shared_ptr<ravo::bridge::SimulatedBridge> bridge;

private:
    WindowTestSetup setup_;
};

}  // namespace ravo::test
