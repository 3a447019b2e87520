// A close asked at any moment of start-up ends the program: the whole run (command line,
// windows, splash, event loop) is driven as the program runs it, with a damaged scale file
// whose message box opens while the windows are built, and `quit` sent through the virtual
// camera's control pipe.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <ostream>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/MessageBox.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/media/VirtualCamera.h"
#include "platform/vcl/ScriptedAnswers.h"

namespace {

// Watches every event of the program: counts the main window being shown, and hands each
// event to a check, so the test acts on the event itself rather than on a timer's poll.
class EventWatch : public QObject {
public:
    int shown = 0;
    std::function<void(QObject*, QEvent*)> onEvent;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("MainForm")) ++shown;
        if (onEvent) onEvent(o, e);
        return false;
    }
};

enum class When {
    MessageThenOk,      // quit while the start-up message is open, then the user presses OK
    MessageUnanswered,  // quit while the start-up message is open, and the user waits
    SplashShown,        // quit while the splash is shown, before the hand-over
};

struct Case {
    const char* name;
    When when;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class StartupCloseTest : public ::testing::TestWithParam<Case> {};

TEST_P(StartupCloseTest, AQuitDuringStartUpEndsTheProgramWithoutShowingTheWindow) {
    const Case c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    ravo::vcl::ScriptedAnswers::instance().enable(false);  // real boxes, answered by clicks
    if (c.when != When::SplashShown) {
        // A scale file too short to hold the built-in scales: its message opens while the
        // ruler dialog is created, inside the building of the windows.
        QDir().mkpath(home.filePath("Microscope/RAVO/DATA"));
        QFile scale(home.filePath("Microscope/RAVO/DATA/ScaleData_Temp.txt"));
        ASSERT_TRUE(scale.open(QIODevice::WriteOnly));
        scale.write("My scale\r\n1\r\n");
    }
    const QString pipe = home.filePath("control");

    EventWatch counter;
    bool quitSent = false, closedSeen = false, timedOut = false;
    int shownAtClose = -1;
    // Bounds a program that does not end; it is never reached when start-up honours the close.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(9);
    });
    watchdog.start(120000);
    auto sendQuit = [&] {
        QFile f(pipe);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        f.write("quit\n");
        quitSent = true;
        watchdog.start(15000);  // the program ends well within this after the close
    };
    // The quit goes out when the start-up message or the splash has been shown; the close is
    // seen at the first event after the main window's shut-down has run (its close handler
    // posts one of its own), so no moment between the two is missed however busy the
    // machine is.
    counter.onEvent = [&](QObject* o, QEvent* e) {
        if (!quitSent) {
            const bool ready =
                e->type() == QEvent::Show &&
                (c.when == When::SplashShown ? o == LogoForm
                                             : qobject_cast<TMessageBoxDlg*>(o) != nullptr);
            if (ready) sendQuit();
            return;
        }
        if (MainForm && MainForm->MainFormClosed && !closedSeen) {
            closedSeen = true;
            shownAtClose = counter.shown;
            auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
            if (c.when == When::MessageThenOk && box)
                QMetaObject::invokeMethod(box->OKBtn, &QAbstractButton::click,
                                          Qt::QueuedConnection);
        }
    };
    qApp->installEventFilter(&counter);

    const int status = ravo::app::runProgram(
        {QStringLiteral("ravo-viewer"), QStringLiteral("--virtual-camera-control=") + pipe});

    watchdog.stop();
    qApp->removeEventFilter(&counter);
    ravo::media::VirtualCamera::unplugAll();
    ravo::bridge::setBridgeLibrary(nullptr);
    qunsetenv("RAVO_VIRTUAL_CAMERA");
    ravo::app::applyCommandLine({QStringLiteral("ravo-viewer")});

    EXPECT_TRUE(quitSent);
    EXPECT_TRUE(closedSeen);
    EXPECT_FALSE(timedOut) << "the program did not end after the close";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(counter.shown, shownAtClose) << "the main window came up after it was closed";
    // The close ran the whole shut-down: the settings were written.
    EXPECT_TRUE(QFile::exists(home.filePath("Microscope/RAVO/UserSysInfo.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StartupCloseTest,
    ::testing::Values(Case{"QuitDuringTheStartUpMessageThenOk", When::MessageThenOk},
                      Case{"QuitDuringTheStartUpMessageLeftOpen", When::MessageUnanswered},
                      Case{"QuitWhileTheSplashIsShown", When::SplashShown}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
