// Record with automatic names while another program (a second instance of this one,
// pressing Record at the same moment) takes the same name: the recording takes the next
// free name, and the other program's file is left as it is.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "platform/avi/AviReader.h"
#include "platform/media/CapturePipeline.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::test::waitFor;

class RecordNameTakenTest : public ravo::test::WindowTest {
protected:
    void TearDown() override {
        CameraController::setClipNameWatcher(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(RecordNameTakenTest, AnAutomaticNameTakenMeanwhileGivesTheNextFreeName) {
    connectCamera();
    ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    MainForm->Stills().SetAutoSave(true);
    QStringList taken;
    CameraController::setClipNameWatcher([&](const QString& path) {
        if (!taken.isEmpty()) return;  // the other program records once
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        other.write("the other program's clip");
        taken << path;
    });
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording) << script().askedTexts().join('\n').toStdString();
    ASSERT_EQ(taken.size(), 1);
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    EXPECT_NE(clip, taken.front());
    EXPECT_EQ(QFileInfo(clip).absolutePath(), QFileInfo(taken.front()).absolutePath());
    EXPECT_TRUE(script().asked().empty()) << "no message: the recording runs";
    ASSERT_TRUE(waitFor([] { return view()->FilterGraph->recordedFrames() >= 3; }));
    MainForm->RecordVideo_BtnClick();
    ravo::avi::AviFrameIndex index;
    EXPECT_TRUE(index.open(clip.toStdString()));
    QFile other(taken.front());
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "the other program's clip");
}

}  // namespace
