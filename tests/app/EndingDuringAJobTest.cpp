// The real program during a long job the user started (Delete All over a folder of many
// pictures, driven through the virtual camera's control pipe): a signal or a quit stops the
// job and ends the program as usual, settings written; a Record that would need the save
// dialog while the job's window is up is refused instead of opening one over it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/profile/ProfileFile.h"
#include "tests/support/Wait.h"

namespace {

using ravo::test::isNamedPipe;
using ravo::test::waitFor;

// A sanitized build on a busy machine takes a while; the bounds only end a failing test.
constexpr int kProgramStepMs = 120000;
constexpr int kPictures = 20000;

class EndingDuringAJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        data = home.filePath(QStringLiteral("Microscope/RAVO"));
        pictures = data + QStringLiteral("/DATA/Image/Jpg");  // the JPEG tab's own folder
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QDir().mkpath(pictures));
        settings = data + QStringLiteral("/UserSysInfo.ini");
        for (int i = 0; i < kPictures; ++i) {
            QFile f(pictures + QString::asprintf("/p_%05d.jpg", i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("\xff\xd8\xff\xd9");
        }
    }
    void TearDown() override {
        if (viewer.state() != QProcess::NotRunning) viewer.kill(), viewer.waitForFinished();
    }
    // A settings file with a few keys only: whatever else is in it later was written by the
    // program at its end.
    void writeStub(bool autoSave) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=English\r\n"
                 "[Setting]\r\nDefData.AutoSave=" +
                 std::string(autoSave ? "1" : "0") + "\r\n")
                    .c_str());
    }
    void start() {
        pipe = home.filePath(QStringLiteral("control"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("USERPROFILE"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("xdg")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        viewer.setProcessEnvironment(env);
        viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        viewer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer"),
                     {QStringLiteral("--virtual-camera-control=") + pipe});
        ASSERT_TRUE(viewer.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return isNamedPipe(pipe); }, kProgramStepMs));
    }
    void send(const char* commands) {
        QFile control(pipe);
        ASSERT_TRUE(control.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        control.write(commands);
    }
    qsizetype picturesLeft() const { return QDir(pictures).entryList(QDir::Files).size(); }
    // Delete All answered OK, and the program frozen as soon as the job runs (its first
    // pictures went): the job is mid-way whatever the machine's speed, and stays so until
    // the program is let go on.
    void startDeleteAllAndFreeze() {
        send("delete-all-jpg\nok\n");
        ASSERT_TRUE(waitFor([&] { return picturesLeft() < kPictures; }, kProgramStepMs));
        ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGSTOP), 0);
        ASSERT_GT(picturesLeft(), 0) << "the job ended before the program was frozen";
    }
    void letGoOn() { ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGCONT), 0); }
    // The job stopped before it had deleted every picture.
    void expectJobStoppedEarly() {
        EXPECT_GT(picturesLeft(), 0) << "the job ran to its end instead of stopping";
    }
    void expectEndedWithSettingsWritten() {
        ASSERT_TRUE(viewer.waitForFinished(kProgramStepMs)) << "the program did not end";
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.exitCode(), 0);
        const ravo::profile::ProfileFile written(settings);
        EXPECT_FALSE(
            written.readString(QStringLiteral("ListPath"), QStringLiteral("DefData.AviPath"), {})
                .isEmpty())
            << "the settings were not written at the end";
    }

    QTemporaryDir home;
    QString data, pictures, settings, pipe;
    QProcess viewer;
};

TEST_F(EndingDuringAJobTest, OneSignalStopsTheJobAndEndsTheProgram) {
    writeStub(true);
    start();
    ASSERT_NO_FATAL_FAILURE(startDeleteAllAndFreeze());
    // The signal waits while the program is frozen and is taken as soon as it goes on.
    ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGTERM), 0);
    letGoOn();
    expectEndedWithSettingsWritten();
    expectJobStoppedEarly();
}

TEST_F(EndingDuringAJobTest, ARecordDuringTheJobOpensNoDialogAndAQuitEndsTheProgram) {
    writeStub(false);  // a Record asks for the clip's name
    start();
    send("connect\n");
    ASSERT_NO_FATAL_FAILURE(startDeleteAllAndFreeze());
    letGoOn();
    send("record\nquit\n");
    expectEndedWithSettingsWritten();
    expectJobStoppedEarly();
    EXPECT_TRUE(QDir(data + QStringLiteral("/DATA/Video"))
                    .entryList({QStringLiteral("*.avi")}, QDir::Files)
                    .isEmpty());
}

}  // namespace
