// Start-up, splash hand-over, Exit and shut-down of the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWindow>
#include <stdexcept>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/ParallelRows.h"
#include "devices/Bridge_com.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/Wait.h"

namespace {

using ravo::test::waitFor;

// Each test starts from a fresh temporary home, an emptied and enabled answer script, a simulated
// bridge reporting "QZ32", and newly created windows whose splash timer is stopped so the test
// alone decides how many ticks happen.
class StartupTest : public ::testing::Test {
protected:
    // The bridge library is installed before createWindows, so the windows are built against the
    // simulated bridge and not against no library at all.
    void SetUp() override {
        // Both home variables point into this folder, so it must exist; settings written on close,
        // such as UserSysInfo.ini, then land here and vanish with the fixture.
        ASSERT_TRUE(home.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        // The script is shared by every test, so it is reset both here and in TearDown; enable
        // makes message boxes take their answers from it and record each question asked.
        script().reset();
        script().enable(true);
        bridge = std::make_shared<ravo::bridge::SimulatedBridge>("QZ32");
        ravo::bridge::setBridgeLibrary(bridge);
        ravo::app::createWindows();
        // A running timer would add ticks of its own between the hand-driven calls and break the
        // exact tick counts the tests check.
        LogoForm->LogoTimer->stop();  // ticks are driven by hand
        LogoForm->show();
    }
    // Undoes SetUp in reverse order: the windows go before the bridge library is removed, and the
    // script is disabled before it is emptied.
    void TearDown() override {
        ravo::app::destroyWindows();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }

    QTemporaryDir home;
    // Kept after it is handed to the library so tests can clear and read its call trace.
    std::shared_ptr<ravo::bridge::SimulatedBridge> bridge;
};

// The splash counts ticks: ticks 1 to 3 leave it up with the main window hidden, tick 4 swaps
// them; after that a tick stops the timer only once MainFormClosed is set.
TEST_F(StartupTest, MainWindowAppearsOnTheFourthSplashTickAndTheProgramEndsAfterClose) {
    ASSERT_NE(MainForm, nullptr);
    EXPECT_EQ(MainForm->size(), QSize(806, 600));
    EXPECT_EQ(LogoForm->size(), QSize(300, 200));
    for (int tick = 1; tick <= 3; ++tick) {
        LogoForm->LogoTimerTimer();
        EXPECT_TRUE(LogoForm->isVisible()) << "tick " << tick;
        EXPECT_FALSE(MainForm->isVisible()) << "tick " << tick;
    }
    LogoForm->LogoTimerTimer();
    EXPECT_FALSE(LogoForm->isVisible());
    EXPECT_TRUE(MainForm->isVisible());

    // Later ticks do nothing until the main window has closed.
    LogoForm->LogoTimer->start();
    // The main window is still open, so this tick must leave the restarted timer running.
    LogoForm->LogoTimerTimer();
    EXPECT_TRUE(LogoForm->LogoTimer->isActive());
    MainForm->close();
    EXPECT_TRUE(MainForm->MainFormClosed);
    // Now that the main window has closed, the next tick stops the splash timer, which is how the
    // program ends.
    LogoForm->LogoTimerTimer();
    EXPECT_FALSE(LogoForm->LogoTimer->isActive());
}

// The worker threads of the picture passes end while the closed program waits for the
// splash timer, so the end itself need not wait for each of them in turn.
TEST_F(StartupTest, WorkerThreadsEndWhileTheClosedProgramWaitsForItsEnd) {
    // Counts this process's threads whose name under /proc/self/task/<id>/comm starts with "Thread
    // (pooled)"; a thread that ends between the listing and the read fails to open and is not
    // counted.
    auto pooledThreads = [] {
        int n = 0;
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)")) ++n;
        }
        return n;
    };
    for (int i = 0; i < 4; ++i) LogoForm->LogoTimerTimer();
    ASSERT_TRUE(MainForm->isVisible());
    // 4096 rows with an empty body is enough to start the pooled workers; the test only needs them
    // to exist.
    ravo::parallelRows(4096, [](int, int) {});  // a whole-picture pass starts the workers
    ASSERT_TRUE(waitFor([&] { return pooledThreads() > 0; }));

    MainForm->close();
    EXPECT_TRUE(MainForm->MainFormClosed);
    // After the close, the workers must be gone before the wait times out, without the test
    // joining any of them.
    EXPECT_TRUE(waitFor([&] { return pooledThreads() == 0; }));
}

TEST_F(StartupTest, ExitWithCancelKeepsRunningAndWithOkShutsDownInOrder) {
    for (int i = 0; i < 4; ++i) LogoForm->LogoTimerTimer();
    ASSERT_TRUE(MainForm->isVisible());
    // Emptied so that the last trace entry checked at the end comes from the exit and not from
    // start-up.
    bridge->clearTrace();

    script().push(2);  // Cancel at the exit question
    MainForm->Exit_BtnClick();
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(MainForm->MainFormClosed);
    EXPECT_FALSE(Globals.AppClosing);
    // Cancel leaves the head's channel open and the list timer running.
    EXPECT_NE(MainForm->Head().Channel(), nullptr);
    EXPECT_TRUE(MainForm->ListImage_Timer->isActive());
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].buttons, 1);

    script().push(1);  // OK
    MainForm->Exit_BtnClick();
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_TRUE(Globals.AppClosing);
    EXPECT_TRUE(MainForm->MainFormClosed);
    EXPECT_EQ(MainForm->Head().Channel(), nullptr);
    // OK must stop every QTimer owned by the main window; the object name in the message tells
    // which one is still running.
    for (QTimer* t : MainForm->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    ASSERT_FALSE(bridge->trace().empty());
    EXPECT_EQ(bridge->trace().back().op, "Close");  // the lone close at the end
}

// A shown pixmap together with a nonzero undo count marks the still as modified. Two answers are
// queued in the order the questions come: Don't Save for the save question, then 2 so the exit
// question keeps the program running.
TEST_F(StartupTest, ExitWithModifiedStillAsksToSaveFirst) {
    for (int i = 0; i < 4; ++i) LogoForm->LogoTimerTimer();
    QPixmap still(40, 30);
    still.fill(Qt::red);
    MainForm->ViewImage_RW->setPixmap(still);
    setGlobal(Globals.UndoStepCount, 2);
    script().push(MsgBoxDontSave);  // do not save
    script().push(2);               // do not exit
    MainForm->Exit_BtnClick();
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[0].icon, 0);  // the save question
    EXPECT_EQ(script().asked()[1].icon, 1);  // then the exit question
    EXPECT_TRUE(MainForm->isVisible());
}

// Closing by the title bar with a modified still in the still view asks the save question
// as Exit does; Don't Save saves no picture, writes the settings file and ends the program
// at the next splash tick.
TEST_F(StartupTest, ClosingByTheTitleBarWithAModifiedStillAsksAndWritesTheSettings) {
    for (int i = 0; i < 4; ++i) LogoForm->LogoTimerTimer();
    QPixmap still(40, 30);
    still.fill(Qt::red);
    MainForm->ViewImage_RW->setPixmap(still);
    setGlobal(Globals.UndoStepCount, 3);
    ASSERT_TRUE(MainForm->StillImageModified());
    // HOME points at the temporary folder, so the settings file path is known; removing it first
    // proves that this close wrote it.
    const QString settings = home.filePath("Microscope/RAVO/UserSysInfo.ini");
    QFile::remove(settings);
    // Lists every .bmp and .jpg under home, recursively; the list taken before the close must
    // equal the one taken after, proving Don't Save stored no still.
    auto stillFiles = [&] {
        QStringList found;
        QDirIterator it(home.path(), {"*.bmp", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        return found;
    };
    const QStringList before = stillFiles();

    script().push(MsgBoxDontSave);
    QCloseEvent e;  // what the window system sends for the title bar's close box
    // The close event goes to the QWindow and not to the widget, as a close from the window system
    // would.
    QApplication::sendEvent(MainForm->windowHandle(), &e);
    // The question comes once the window system's close has returned.
    QCoreApplication::sendPostedEvents(MainForm, QEvent::MetaCall);
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].buttons, MsgBoxSaveDontSave);
    EXPECT_TRUE(MainForm->MainFormClosed);
    EXPECT_TRUE(Globals.AppClosing);
    EXPECT_TRUE(QFile::exists(settings));
    EXPECT_EQ(stillFiles(), before);
    // The timer is restarted only so that the next tick can show it stops at once for a closed
    // program.
    LogoForm->LogoTimer->start();
    LogoForm->LogoTimerTimer();
    EXPECT_FALSE(LogoForm->LogoTimer->isActive());
}

// Throws from inside event dispatch for any QEvent::User event and passes every other event on
// unchanged.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

// The exception thrown inside sendEvent is reported as one "exception" question carrying the
// exception's text, and the windows are still there afterwards.
TEST_F(StartupTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    Thrower t;
    QEvent ev(QEvent::User);
    QCoreApplication::sendEvent(&t, &ev);
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].kind, "exception");
    EXPECT_EQ(script().asked()[0].text, "handler failed");
    EXPECT_TRUE(MainForm != nullptr);
}

// No fixture here: the test installs its own bridge and removes it at the end. Each Bridge_com
// adds a Close then an Open to the trace, so two channels give four entries; the first Open fails
// (result 0) because of failNextOpens(1), and the second succeeds (result 1).
TEST(BridgeContract, ChannelReopensAndTheTraceKeepsTheTransferDiscipline) {
    auto bridge = std::make_shared<ravo::bridge::SimulatedBridge>("QZ31");
    ravo::bridge::setBridgeLibrary(bridge);
    bridge->failNextOpens(1);
    {
        Bridge_com first;  // reopen that fails
        EXPECT_FALSE(bridge->isOpen());
    }
    Bridge_com channel;
    ASSERT_EQ(bridge->trace().size(), 4u);
    EXPECT_EQ(bridge->trace()[0].op, "Close");
    EXPECT_EQ(bridge->trace()[1].op, "Open");
    EXPECT_EQ(bridge->trace()[1].result, 0);
    EXPECT_EQ(bridge->trace()[2].op, "Close");
    EXPECT_EQ(bridge->trace()[3].result, 1);

    // The zeroed 128-unit buffer keeps the returned string terminated; it must contain the product
    // name the bridge was made with.
    char16_t text[128] = {};
    EXPECT_GE(BRLIB_GetString(2, text), 0);
    EXPECT_NE(std::u16string(text).find(u"QZ31"), std::u16string::npos);

    // A register model attached at device address 0x78 stores what is written, so the value 0x5A
    // written there must read back unchanged.
    auto sensor = std::make_shared<ravo::bridge::RegisterFileModel>();
    bridge->attach(0x78, sensor);
    const std::uint8_t reg[2] = {0x58, 0x01};
    std::uint32_t value = 0x5A;
    BRLIB_SetTransferMode(2, 0);
    BRLIB_I2CWrite(0x78, 2, reg, 1, &value);
    value = 0;
    BRLIB_SetTransferMode(2, 0);
    BRLIB_I2CRead(0x78, 2, reg, 1, &value);
    EXPECT_EQ(value, 0x5Au);
    EXPECT_EQ(bridge->disciplineFaults(), 0);
    // This transfer has no SetTransferMode call before it, so the discipline fault count goes from
    // 0 to 1.
    BRLIB_I2CRead(0x78, 2, reg, 1, &value);  // without the transfer-mode call
    EXPECT_EQ(bridge->disciplineFaults(), 1);
    ravo::bridge::setBridgeLibrary(nullptr);
    EXPECT_EQ(BRLIB_Open(), 0);  // the Linux library never opens
}

// The environment variable is cleared so only the command line chooses the camera. A known model
// installs a bridge whose open succeeds; an unknown model or an unknown option throws
// invalid_argument.
TEST(CommandLine, VirtualCameraChoosesTheSimulatedHead) {
    qunsetenv("RAVO_VIRTUAL_CAMERA");
    auto opts = ravo::app::applyCommandLine({"ravo-viewer", "--virtual-camera=QZ31"});
    ASSERT_TRUE(opts.virtualCamera.has_value());
    EXPECT_EQ(*opts.virtualCamera, "QZ31");
    EXPECT_EQ(BRLIB_Open(), 1);
    EXPECT_THROW(ravo::app::applyCommandLine({"ravo-viewer", "--virtual-camera=QZ99"}),
                 std::invalid_argument);
    EXPECT_THROW(ravo::app::applyCommandLine({"ravo-viewer", "--bogus"}), std::invalid_argument);
    // Cleared again so the run with no options is checked with the variable unset.
    qunsetenv("RAVO_VIRTUAL_CAMERA");
    opts = ravo::app::applyCommandLine({"ravo-viewer"});
    EXPECT_FALSE(opts.virtualCamera.has_value());
    // Removes the bridge this test left behind so later tests start with no library.
    ravo::bridge::setBridgeLibrary(nullptr);
}

}  // namespace
