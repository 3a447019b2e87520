// A per-user data folder that cannot be written (a read-only file system, a file where the
// folder belongs): the program starts, says once which folder and why, and refuses only
// what would be saved there.
#include <gtest/gtest.h>

#include <QFile>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "app/core/Globalvar.h"
#include "platform/media/VirtualCamera.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/TimingCapDlg.h"
#include "tests/support/GlobalsAccess.h"

namespace {

using ravo::media::VirtualCamera;

class UnwritableHomeTest : public ravo::test::WindowTest {
protected:
    UnwritableHomeTest() : WindowTest({.bridgeProduct = "none"}) {}
};

// A file named "Microscope" in the home folder: no folder of the data tree can be made.
// (A read-only mount gives the same start through its own reason; a file stands in for it
// because the tests run as root, which ignores permission bits.)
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
    setGlobal(Globals.AutoSaveEnabled, true);
    MainForm->CaptureImage_BtnClick();
    ASSERT_EQ(script().askedTexts().size(), 2)
        << script().askedTexts().join("\n---\n").toStdString();
    EXPECT_TRUE(script().askedTexts()[1].contains(home.filePath("Microscope")));

    // A timed capture has no folder to save in: it is not started.
    TimingCapDlg->TC_FileType_RG.setItemIndex(0);
    TimingCapDlg->TC_FileType_RGClick();
    EXPECT_FALSE(TimingCapDlg->TC_Execute_BtnClick());
    EXPECT_EQ(ravo::tools::TimingCapSettings.Running, 0);
    ASSERT_EQ(script().askedTexts().size(), 3);
    EXPECT_TRUE(script().askedTexts()[2].contains(home.filePath("Microscope")));

    // Leaving adds no message: the user knows the settings cannot be kept there.
    MainForm->close();
    EXPECT_EQ(script().askedTexts().size(), 3)
        << script().askedTexts().join("\n---\n").toStdString();
}

}  // namespace
