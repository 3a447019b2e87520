// A recording through a compressor that makes few bytes a second (VP8, MPEG-4) is killed
// a few seconds in: what was encoded is on the disk already, and the next start makes a
// clip of it that plays for about as long as the recording ran.
//
// The recording runs in a second process, this test program started again on its
// recording case, which picks the compressor in the real dialog and presses Record the
// way a person does; this process kills it with SIGKILL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "platform/avi/AviFinalise.h"
#include "platform/media/Compressors.h"
#include "platform/media/Media.h"
#include "platform/media/VirtualCamera.h"
#include "stills/StillsController.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::test::waitFor;

constexpr char kChildEncoder[] = "RAVO_TEST_RECORD_THROUGH";
constexpr int kSecondsBeforeKill = 4;

class KilledEncodedRecordingTest : public ravo::test::WindowTest {
protected:
    KilledEncodedRecordingTest() : WindowTest({.bridgeProduct = "none"}) {}
    static const ravo::media::ListedCompressor* listed(const QString& element) {
        static const auto all = ravo::media::listedCompressors();
        for (const auto& c : all)
            if (c.info.element == element) return &c;
        return nullptr;
    }
};

// The recording process: the compressor is chosen in its dialog, Record pressed with
// auto-save on, and the clip's path told once frames go in. It records until killed.
TEST_F(KilledEncodedRecordingTest, RecordingProcess) {
    const QString element = qEnvironmentVariable(kChildEncoder);
    if (element.isEmpty()) GTEST_SKIP() << "run by KilledWhileRecordingThroughACompressor";
    const auto* compressor = listed(element);
    ASSERT_TRUE(compressor);
    connectCamera();
    script().pushText(compressor->info.friendlyName);
    MainForm->VideoCompressClick();
    ASSERT_EQ(view()->CompressorIndex, compressor->index);
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([] { return view()->FilterGraph->recordedFrames() >= 1; }));
    std::printf("CLIP %s\n", qPrintable(MainForm->Camera().SaveDialog1FileName));
    std::fflush(stdout);
    waitFor([] { return false; }, 120000);
}

TEST_F(KilledEncodedRecordingTest, KilledWhileRecordingThroughACompressor) {
    openWindowsWithCamera();
    int tried = 0;
    for (const char* element : {"vp8enc", "avenc_mpeg4"}) {
        SCOPED_TRACE(element);
        if (!listed(QString::fromLatin1(element))) continue;
        ++tried;
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildEncoder), QString::fromLatin1(element));
        recorder.setProcessEnvironment(env);
        recorder.setProcessChannelMode(QProcess::SeparateChannels);
        recorder.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=KilledEncodedRecordingTest.RecordingProcess")});
        ASSERT_TRUE(recorder.waitForStarted());
        struct Stop {  // the recording process never outlives a failed test
            QProcess& p;
            ~Stop() {
                if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
            }
        } stop{recorder};
        QString clip;
        QByteArray said;
        ASSERT_TRUE(waitFor(
            [&] {
                recorder.waitForReadyRead(10);
                said += recorder.readAllStandardOutput();
                const int at = said.indexOf("CLIP ");
                const int end = said.indexOf('\n', at);
                if (at < 0 || end < 0) return recorder.state() == QProcess::NotRunning;
                clip = QString::fromLocal8Bit(said.mid(at + 5, end - at - 5));
                return true;
            },
            120000));
        ASSERT_FALSE(clip.isEmpty()) << said.toStdString();
        // The kill comes once the clip holds that many seconds of the camera's frames on the
        // disk, however long the recording process took to get there.
        const int framesBeforeKill = kSecondsBeforeKill * ravo::media::VirtualCamera::frameRate;
        EXPECT_TRUE(waitFor(
            [&] {
                const int fd = ::open(QFile::encodeName(clip).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) return false;
                const int frames = ravo::avi::surveyAvi(fd).frames;
                ::close(fd);
                return frames >= framesBeforeKill || recorder.state() == QProcess::NotRunning;
            },
            120000));
        ASSERT_EQ(::kill(pid_t(recorder.processId()), SIGKILL), 0);
        ASSERT_TRUE(recorder.waitForFinished(30000));
        // The recording process's own folders are left behind by the kill.
        const int profile = clip.indexOf(QStringLiteral("/Microscope/"));
        struct Remove {
            QString folder;
            ~Remove() {
                if (folder.startsWith(QDir::tempPath() + QLatin1Char('/')))
                    QDir(folder).removeRecursively();
            }
        } remove{profile > 0 ? clip.left(profile) : QString()};
        ASSERT_GT(QFileInfo(clip).size(), 0) << "the encoded frames are on the disk";

        // The next start finishes the clip; it plays for most of the time it recorded.
        const QString kept = QDir(ListPath[2]).filePath(QFileInfo(clip).fileName());
        QDir().mkpath(ListPath[2]);
        ASSERT_TRUE(QFile::copy(clip, kept));
        ravo::app::destroyWindows();
        script().reset();
        script().enable(true);
        ravo::app::createWindows();
        LogoForm->LogoTimer->stop();
        ASSERT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }));
        ravo::media::MediaDetector det;
        ASSERT_TRUE(det.open(kept)) << det.errorText().toStdString();
        EXPECT_GE(det.lengthSeconds(), kSecondsBeforeKill - 1.5);
        EXPECT_GT(det.frameCount(), 10);
        QFile::remove(kept);
    }
    if (tried == 0) GTEST_SKIP() << "neither encoder is installed";
}

}  // namespace
