// A recording cut off by force (the program killed, a crash, a power cut) leaves a clip
// whose header still holds the sizes the multiplexer wrote at its start. The next start
// finishes it in place, says once which clip it finished, and never touches a clip that
// is being recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/avi/AviRepair.h"
#include "platform/media/Media.h"
#include "stills/StillsController.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::waitFor;

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class KilledRecordingTest : public ravo::test::WindowTest {
protected:
    KilledRecordingTest() : WindowTest({.bridgeProduct = "none"}) {}
};

TEST_F(KilledRecordingTest, TheNextStartFinishesTheClipAndSaysWhich) {
    connectCamera();
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString folder = ListPath[2];
    const QStringList clips = QDir(folder).entryList({"*.avi"}, QDir::Files);
    ASSERT_EQ(clips.size(), 1);
    const QString recording = folder + "/" + clips[0];
    auto* graph = MainForm->MainCameraView->FilterGraph;
    ASSERT_TRUE(waitFor(
        [&] { return graph->recordedFrames() >= 20 && QFileInfo(recording).size() > 200000; }));

    // What the disk holds while the recording runs is what a killed recording leaves.
    const QByteArray killed = readBytes(recording);
    ASSERT_TRUE(
        ravo::avi::isUnfinishedRecording(reinterpret_cast<const std::uint8_t*>(killed.constData()),
                                         std::size_t(killed.size()), std::uint64_t(killed.size())));
    // A repair while it records leaves the clip being recorded alone.
    EXPECT_TRUE(ravo::avi::repairUnfinishedRecordings({folder}).empty());
    MainForm->RecordVideo_BtnClick();
    ASSERT_FALSE(Globals.VideoRecording);
    ravo::app::destroyWindows();

    const QString cut = folder + "/Avi_killed.avi";
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(killed);
    }
    const QByteArray finishedBefore = readBytes(recording);

    // The next start: the clip is finished in the background and the user told once.
    script().reset();
    script().enable(true);
    ravo::app::createWindows();
    LogoForm->LogoTimer->stop();
    ASSERT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }));
    MainForm->TntFormActivate();
    MainForm->TntFormActivate();
    const QStringList told = script().askedTexts();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(cut))) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QDir::toNativeSeparators(recording))) << told[0].toStdString();

    // A playable clip with a length, of every whole frame that was on the disk.
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(cut)) << det.errorText().toStdString();
    EXPECT_GE(det.frameCount(), 10);
    EXPECT_GT(det.lengthSeconds(), 0.0);
    const QByteArray repaired = readBytes(cut);
    EXPECT_LE(repaired.size(), killed.size() + 16 * det.frameCount() + 8);
    EXPECT_EQ(repaired.left(12).mid(8), QByteArray("AVI "));
    // The finished clip and the other files are as they were; no copy is left behind.
    EXPECT_EQ(readBytes(recording), finishedBefore);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();

    // Nothing is left to finish at the start after.
    ravo::app::destroyWindows();
    script().reset();
    script().enable(true);
    ravo::app::createWindows();
    LogoForm->LogoTimer->stop();
    ASSERT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }));
    MainForm->TntFormActivate();
    EXPECT_TRUE(script().askedTexts().isEmpty()) << script().askedTexts().join('\n').toStdString();
    EXPECT_EQ(readBytes(cut), repaired);
}

}  // namespace
