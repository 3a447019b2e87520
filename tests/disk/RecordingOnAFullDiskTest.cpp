// A recording that runs into a full disk: what was recorded stays a finished clip that
// the program plays, and the user is told that the disk is full.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "platform/avi/AviFinalise.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::waitFor;

class RecordingOnAFullDiskTest : public ravo::test::WindowTest {
protected:
    RecordingOnAFullDiskTest() : WindowTest({.clearLog = false}) {}
};

TEST_F(RecordingOnAFullDiskTest, TheClipIsFinishedAndTheMessageSaysTheDiskIsFull) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_Btn->click();
    ASSERT_TRUE(Globals.CameraConnected);

    const QString clip = home.filePath(QStringLiteral("clip.avi"));
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    auto* graph = MainForm->MainCameraView->FilterGraph;
    ASSERT_TRUE(waitFor([&] { return graph->recordedFrames() >= 5; }));
    {
        // The disk fills up a few frames later.
        ravo::test::FileSizeLimit full(QFileInfo(clip).size() + 1500 * 1000);
        ASSERT_TRUE(waitFor([&] { return !Globals.VideoRecording; }, 20000));
    }
    EXPECT_TRUE(Globals.CameraConnected);
    ASSERT_EQ(script().asked().size(), 2u) << script().askedTexts().join('\n').toStdString();
    const QString message = script().asked()[1].text;
    EXPECT_TRUE(message.contains(QStringLiteral("disk is full"))) << message.toStdString();
    EXPECT_TRUE(message.contains(clip)) << message.toStdString();

    // A finished clip: an index, a length, and every frame in it readable.
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_GE(det.frameCount(), 5);
    EXPECT_GT(det.lengthSeconds(), 0.0);
    const ravo::avi::FinaliseResult again = ravo::avi::finaliseInterruptedAvi(clip);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.frames, det.frameCount());
}

}  // namespace
