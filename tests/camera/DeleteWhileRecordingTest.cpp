// Delete File and Delete All on the clip tab while a clip is being recorded: the clip the
// recording goes on writing is not moved away (the user is told to stop the recording
// first); once the recording ended the same click deletes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "platform/media/Media.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::test::waitFor;

namespace {

class DeleteWhileRecordingTest : public ravo::test::WindowTest {
protected:
    int refusalsTold() const {
        int n = 0;
        for (const auto& q : script().asked())
            n += q.text.contains(QStringLiteral("is being recorded"));
        return n;
    }
};

TEST_F(DeleteWhileRecordingTest, TheClipBeingRecordedIsNotDeletedUntilTheRecordingEnds) {
    openWindowsWithCamera();
    const QString folder = home.filePath(QStringLiteral("Video"));
    ravo::stills::ui::setListFolder(CaptureAvi, folder);
    connectAndWaitForFrames();
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));

    // Delete File, then Delete All, on the clip tab: both answered "OK" if asked.
    MainForm->FileList(2);
    MainForm->ListImageContextPopup(2, 1);
    ASSERT_EQ(QFileInfo(ravo::stills::ui::listPopupPath()).absoluteFilePath(),
              QFileInfo(clip).absoluteFilePath());
    script().push(1);
    MainForm->DeleteFile1Click();
    EXPECT_EQ(refusalsTold(), 1);
    script().push(1);
    MainForm->ListImageContextPopup(2, 1);
    MainForm->DeleteAllFile1Click();
    ASSERT_TRUE(ravo::test::waitForJobs());
    EXPECT_EQ(refusalsTold(), 2);
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_TRUE(Globals.VideoRecording);
    const std::uint64_t before = view()->FilterGraph->recordedFrames();
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() > before + 3; }));

    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(
        waitFor([&] { return !Globals.VideoRecording && !MainForm->Camera().ClipFinishing(); }));
    MainForm->FileList(2);
    MainForm->ListImageContextPopup(2, 1);
    script().push(1);
    MainForm->DeleteFile1Click();
    EXPECT_EQ(refusalsTold(), 2);
    EXPECT_FALSE(QFileInfo::exists(clip));
}

}  // namespace
