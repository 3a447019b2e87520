// The real program ended by the signals a desktop session or a terminal sends: each ends
// it as closing the main window does, so a recording is finished and the settings are
// written before it exits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/media/MediaDetector.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/Wait.h"

namespace {

using ravo::test::isNamedPipe;
using ravo::test::waitFor;

struct SignalCase {
    int number;
    const char* name;
};
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class EndingBySignalTest : public ::testing::TestWithParam<SignalCase> {};

// The program starts, connects and records in its own process: a sanitized build on a
// busy machine takes a while, and these bounds only end a failing test.
constexpr int kProgramStepMs = 120000;

TEST_P(EndingBySignalTest, FinishesTheRecordingAndWritesTheSettings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("Microscope/RAVO"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString settings = data + QStringLiteral("/UserSysInfo.ini");
    auto writeStub = [&] {  // a settings file with a few keys only
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=English\r\n"
            "[Setting]\r\nDefData.AutoSave=1\r\n");
    };
    writeStub();
    const QString pipe = home.filePath(QStringLiteral("control"));

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USERPROFILE"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer"),
                 {QStringLiteral("--virtual-camera-control=") + pipe});
    ASSERT_TRUE(viewer.waitForStarted());
    struct Stop {  // the program never outlives a failed test
        QProcess& p;
        ~Stop() {
            if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
        }
    } stop{viewer};
    ASSERT_TRUE(waitFor([&] { return isNamedPipe(pipe); }, kProgramStepMs));
    {
        QFile control(pipe);
        ASSERT_TRUE(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        control.write("connect\nrecord\n");
    }
    const QDir video(data + QStringLiteral("/DATA/Video"));
    auto clip = [&] {
        const QFileInfoList avi = video.entryInfoList({QStringLiteral("*.avi")}, QDir::Files);
        return avi.isEmpty() ? QFileInfo() : avi.front();
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const QFileInfo f = clip();
            return f.exists() && QFileInfo(f.filePath()).size() > 1000000;
        },
        kProgramStepMs));
    writeStub();  // whatever is in the settings file now was not written at the end

    ASSERT_EQ(::kill(pid_t(viewer.processId()), GetParam().number), 0);
    ASSERT_TRUE(viewer.waitForFinished(kProgramStepMs));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);

    const ravo::profile::ProfileFile written(settings);
    EXPECT_EQ(written.readString(QStringLiteral("ListPath"), QStringLiteral("DefData.AviPath"), {}),
              video.path());
    EXPECT_EQ(
        written.readInteger(QStringLiteral("PhotoNumber"), QStringLiteral("DefData.AviNumber"), 0),
        1);
    ravo::media::MediaDetector info;
    ASSERT_TRUE(info.open(clip().filePath())) << info.errorText().toStdString();
    EXPECT_GT(info.frameCount(), 0);
    EXPECT_GT(info.lengthSeconds(), 0.0);
}

// A second request while the program shuts down (its windows destroyed, its threads
// joined: a clip being finished, the compressors being tried) waits for that end instead
// of cutting it short.
TEST(EndingBySignalDuringShutDownTest, ASecondSignalWaitsForTheEndUnderWay) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString pipe = home.filePath(QStringLiteral("control"));
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USERPROFILE"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer"),
                 {QStringLiteral("--virtual-camera-control=") + pipe});
    ASSERT_TRUE(viewer.waitForStarted());
    struct Stop {
        QProcess& p;
        ~Stop() {
            if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
        }
    } stop{viewer};
    ASSERT_TRUE(waitFor([&] { return isNamedPipe(pipe); }, kProgramStepMs));
    const pid_t pid = pid_t(viewer.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Further requests, every few milliseconds, for as long as the program takes to end.
    while (!viewer.waitForFinished(5)) ::kill(pid, SIGTERM);
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingBySignalTest,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A way out taken while the close box's question about the changed picture is open (a
// signal, or the control pipe's quit): the program ends, no question is left on the screen,
// and the settings are written.
struct WayOutCase {
    const char* name;
    int signalNumber;  // 0: the control pipe's quit
};
void PrintTo(const WayOutCase& c, std::ostream* os) {
    *os << c.name;
}
class EndingDuringTheCloseQuestionTest : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(EndingDuringTheCloseQuestionTest, WritesTheSettings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("Microscope/RAVO"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString settings = data + QStringLiteral("/UserSysInfo.ini");
    auto writeStub = [&] {  // a settings file with a few keys only; automatic save off
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=English\r\n"
            "[Setting]\r\nDefData.AutoSave=0\r\n");
    };
    writeStub();
    const QString pipe = home.filePath(QStringLiteral("control"));

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USERPROFILE"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("RAVO_LOG_STDERR"), QStringLiteral("1"));
    viewer.setProcessEnvironment(env);
    viewer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer"),
                 {QStringLiteral("--virtual-camera-control=") + pipe});
    ASSERT_TRUE(viewer.waitForStarted());
    struct Stop {
        QProcess& p;
        ~Stop() {
            if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
        }
    } stop{viewer};
    QByteArray log;
    auto logged = [&](const char* line) {
        return waitFor(
            [&] {
                log += viewer.readAllStandardError();
                return log.contains(line);
            },
            kProgramStepMs);
    };
    auto command = [&](const char* line) {
        QFile control(pipe);
        ASSERT_TRUE(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        control.write(line);
    };
    ASSERT_TRUE(waitFor([&] { return isNamedPipe(pipe); }, kProgramStepMs));
    command("connect\nstill\n");
    // The still button's picture is on the still, in no file: a changed picture.
    ASSERT_TRUE(logged("Still not in a file")) << log.toStdString();
    ASSERT_TRUE(logged("Main window shown")) << log.toStdString();
    command("close-box\n");
    ASSERT_TRUE(logged("Closing: the changed picture's question")) << log.toStdString();
    writeStub();  // whatever is in the settings file now was not written at the end

    if (GetParam().signalNumber != 0)
        ASSERT_EQ(::kill(pid_t(viewer.processId()), GetParam().signalNumber), 0);
    else
        command("quit\n");
    ASSERT_TRUE(viewer.waitForFinished(kProgramStepMs)) << "no question was left open";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    const ravo::profile::ProfileFile written(settings);
    EXPECT_EQ(written.readString(QStringLiteral("ListPath"), QStringLiteral("DefData.AviPath"), {}),
              data + QStringLiteral("/DATA/Video"));
    EXPECT_EQ(written.readInteger(QStringLiteral("Setting"), QStringLiteral("DefData.AutoSave"), 1),
              0);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, EndingDuringTheCloseQuestionTest,
                         ::testing::Values(WayOutCase{"SIGTERM", SIGTERM},
                                           WayOutCase{"SIGINT", SIGINT}, WayOutCase{"quit", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
