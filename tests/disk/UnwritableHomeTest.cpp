// A per-user data folder that cannot be written (a read-only file system, a file where the
// folder belongs): the program starts, says once which folder and why, and refuses only
// what would be saved there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/core/Globalvar.h"
#include "platform/media/VirtualCamera.h"
#include "stills/StillsController.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolsController.h"

namespace {

using ravo::media::VirtualCamera;

class UnwritableHomeTest : public ravo::test::WindowTest {
protected:
    UnwritableHomeTest() : WindowTest({.bridgeProduct = "none"}) {}
};

// A file named "Microscope" in the home folder: no folder of the data tree can be made.
// (A read-only mount gives the same start through its own reason: below.)
TEST_F(UnwritableHomeTest, TheProgramStartsSaysOnceWhyAndRefusesOnlyTheSaves) {
    {
        QFile blocker(home.filePath("Microscope"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    VirtualCamera::plug();
    ASSERT_NO_THROW(ravo::app::createWindows());
    ASSERT_NE(MainForm, nullptr);
    const QStringList told = script().askedTexts();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(told[0].contains(home.filePath("Microscope"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Not a directory")) << told[0].toStdString();

    // What writes nowhere works: the camera connects and shows frames.
    connectAndWaitForFrames();

    // A still to the data folder is refused with the file it could not write.
    MainForm->Stills().SetAutoSave(true);
    MainForm->CaptureImage_BtnClick();
    ASSERT_EQ(script().askedTexts().size(), 2)
        << script().askedTexts().join("\n---\n").toStdString();
    EXPECT_TRUE(script().askedTexts()[1].contains(home.filePath("Microscope")));

    // A timed capture has no folder to save in: it is not started.
    MainForm->Tools().TimingDialog()->TC_FileType_RG.setItemIndex(0);
    MainForm->Tools().TimingDialog()->TC_FileType_RGClick();
    EXPECT_FALSE(MainForm->Tools().TimingDialog()->TC_Execute_BtnClick());
    EXPECT_EQ(ravo::tools::TimingCapSettings.Running, 0);
    ASSERT_EQ(script().askedTexts().size(), 3);
    EXPECT_TRUE(script().askedTexts()[2].contains(home.filePath("Microscope")));

    // Leaving adds no message: the user knows the settings cannot be kept there.
    MainForm->close();
    EXPECT_EQ(script().askedTexts().size(), 3)
        << script().askedTexts().join("\n---\n").toStdString();
}

// A profile folder on a read-only file system: the message names that reason, the error of
// the folder that could not be made. The test runs itself again in a mount namespace of its
// own, where the profile folder is a read-only mount; that run starts the program.
TEST_F(UnwritableHomeTest, AReadOnlyProfileFolderIsToldWithItsOwnReason) {
    const QByteArray inner = qgetenv("RAVO_TEST_READONLY_PROFILE");
    if (!inner.isEmpty()) {
        qputenv("USERPROFILE", inner);
        ASSERT_NO_THROW(ravo::app::createWindows());
        const QStringList told = script().askedTexts();
        ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromUtf8(inner) + "/Microscope"))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromLocal8Bit(std::strerror(EROFS))))
            << told[0].toStdString();
        return;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "no unshare";
    const QString profile = home.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(profile));
    const QString mount = QStringLiteral("mount -t tmpfs -o ro none \"$0\"");
    QProcess probe;
    probe.start(unshare, {"-rm", "sh", "-c", mount, profile});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        GTEST_SKIP() << "no read-only mount can be made here: "
                     << probe.readAllStandardError().toStdString();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVO_TEST_READONLY_PROFILE"), profile);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    run.start(unshare,
              {"-rm", "sh", "-c", mount + QStringLiteral(" && exec \"$@\""), profile, self,
               QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
