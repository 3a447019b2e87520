/*
 * Sets up and tears down each main-window test around a temporary home folder, and holds the steps
 * the tests share: opening the windows with the virtual camera, connecting it, mouse input on the
 * camera view and a fresh program start. SetUp changes the environment, globals, scripted answers
 * and bridge before any window is built; TearDown undoes these largely in reverse order,
 * destroying the windows first. view(), and so mouse() and click(), read MainForm, so windows must
 * already exist.
 */
#include "tests/support/WindowTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "measure/core/MeasureRecords.h"
#include "platform/media/Media.h"
#include "stills/StillsSettings.h"
#include "tests/support/Wait.h"

namespace ravo::test {

void WindowTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    // Both profile variables point at the temporary folder, so a lookup by either convention lands
    // inside it.
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    if (setup_.dataHome) {
        QDir(home.path()).mkpath(QStringLiteral(".local/share"));
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    }
    resetGlobals();
    if (setup_.measureRecords) ravo::measure::sharedRecords() = MeasureRecords{};
    if (setup_.clearLog) ravo::log::clear();
    // Cleared before being switched on, so answers queued by an earlier test cannot be used by
    // this one.
    script().reset();
    script().enable(true);
    bridge = std::make_shared<ravo::bridge::SimulatedBridge>(setup_.bridgeProduct);
    ravo::bridge::setBridgeLibrary(bridge);
}

void WindowTest::TearDown() {
    if (MainForm) ravo::app::destroyWindows();
    ravo::media::VirtualCamera::unplugAll();
    ravo::bridge::setBridgeLibrary(nullptr);
    script().enable(false);
    script().reset();
    resetGlobals();
    if (setup_.measureRecords) ravo::measure::sharedRecords() = MeasureRecords{};
}

TVideoCameraDS* WindowTest::view() {
    return MainForm->MainCameraView;
}

void WindowTest::openWindowsWithCamera() {
    ravo::media::VirtualCamera::plug();
    ravo::app::createWindows();
    ravo::stills::ui::setListFolder(CaptureBmp, home.filePath(QStringLiteral("Bmp")));
    ravo::stills::ui::setListFolder(CaptureJpg, home.filePath(QStringLiteral("Jpg")));
}

void WindowTest::connectAndWaitForFrames() {
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    // Waits for at least two frames beyond the current one, so with first at 10 the frame number
    // must reach 12.
    const auto first = view()->FilterGraph->frameNumber();
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->frameNumber() > first + 1; }));
}

void WindowTest::connectCamera() {
    openWindowsWithCamera();
    connectAndWaitForFrames();
}

void WindowTest::mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods) {
    const QPointF local(x, y);
    // After a release or during a move no button is held; otherwise the given button counts as
    // held.
    QMouseEvent e(type, local, view()->mapToGlobal(local), button,
                  type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                      ? Qt::NoButton
                      : Qt::MouseButtons(button),
                  mods);
    QCoreApplication::sendEvent(view(), &e);
}

void WindowTest::click(int x, int y) {
    mouse(QEvent::MouseMove, x, y, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
}

QStringList WindowTest::startAndAwaitClipRepair() {
    // Destroys any windows already built so createWindows goes through a full start again.
    if (MainForm) ravo::app::destroyWindows();
    script().reset();
    script().enable(true);
    ravo::app::createWindows();
    LogoForm->LogoTimer->stop();
    EXPECT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }, 60000));
    MainForm->TntFormActivate();
    return script().askedTexts();
}

}  // namespace ravo::test
