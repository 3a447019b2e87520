// Writers killed in the middle of a clip, for real: the program ended by SIGKILL while it
// records into a folder that is no longer the clip folder at the next start (a timed
// clip's folder, a folder chosen in the save dialog), and while it converts pictures to
// a video. The next start finds each clip wherever it lies, finishes it and says so once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "platform/media/Compressors.h"
#include "platform/media/Media.h"
#include "platform/system/UserEnvironment.h"
#include "stills/StillsController.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/KilledClips.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/Img2VidDlg.h"
#include "tools/ToolsController.h"

namespace {

using namespace ravo::test;

// The program runs in its own process: these bounds only end a failing test.
constexpr int kProgramStepMs = 120000;

class KilledWriterTest : public WindowTest {
protected:
    KilledWriterTest() : WindowTest({.bridgeProduct = "none"}) {}

    QStringList start() { return startAndAwaitClipRepair(); }
    QString data() const { return home.filePath("Microscope/RAVO"); }
    void writeSettings(const QByteArray& extra) {
        QDir().mkpath(data());
        writeBytes(data() + "/UserSysInfo.ini",
                   "[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=English\r\n"
                   "[Setting]\r\nDefData.AutoSave=1\r\n[User]\r\nDefData.User=" +
                       ravo::sys::profileFolder().toUtf8() + "\r\n" + extra);
    }
    // After the start that finished `clip`: it plays, it is told under `heading` (the words
    // for what the clip was), and the start after says nothing.
    void expectFinishedOnce(const QString& clip, int minFrames, int maxFrames,
                            const char* heading = "ClipsRepaired_MsgBox") {
        const QStringList told = start();
        ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
        const QString playable = ravo::lang::languageText(heading, "-");
        EXPECT_TRUE(told[0].startsWith(playable)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(clip))) << told[0].toStdString();
        ravo::media::MediaDetector det;
        ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
        EXPECT_GE(det.frameCount(), minFrames);
        EXPECT_LE(det.frameCount(), maxFrames);
        EXPECT_GT(det.lengthSeconds(), 0.0);
        EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
    }
};

QFileInfoList clipsIn(const QString& folder) {
    return QDir(folder).entryInfoList({"*.avi"}, QDir::Files);
}

// The real program records into the clip folder of its settings and is killed; before the
// next start that folder stops being the clip folder.
TEST_F(KilledWriterTest, ARecordingOutsideTheClipFolderIsFinishedAtTheNextStart) {
    const QString timed = home.filePath("Clips/TCavi_20260304-050607");
    ASSERT_TRUE(QDir().mkpath(timed));
    writeSettings("[ListPath]\r\nDefData.AviPath=" + timed.toUtf8() + "\r\n");
    const QString pipe = home.filePath("control");

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("USERPROFILE", home.path());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QCoreApplication::applicationDirPath() + "/ravo-viewer",
                 {"--virtual-camera-control=" + pipe});
    ASSERT_TRUE(viewer.waitForStarted());
    struct Stop {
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
    ASSERT_TRUE(waitFor(
        [&] {
            const QFileInfoList avi = clipsIn(timed);
            return !avi.isEmpty() && QFileInfo(avi[0].filePath()).size() > 3000000;
        },
        kProgramStepMs));
    ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGKILL), 0);
    ASSERT_TRUE(viewer.waitForFinished(kProgramStepMs));
    const QString clip = clipsIn(timed)[0].filePath();

    writeSettings({});  // the clip folder is the default one again
    expectFinishedOnce(clip, 3, 100000);
}

// The child's part of the next tests: the real dialog converts pictures to a video, one
// frame per tick, and the program is killed after four frames (or as many as asked).
TEST_F(KilledWriterTest, DISABLED_ConvertsPicturesUntilKilled) {
    const QByteArray childHome = qgetenv("RAVO_KILLED_WRITER_HOME");
    ASSERT_FALSE(childHome.isEmpty());
    qputenv("USERPROFILE", childHome);
    qputenv("HOME", childHome);
    ravo::app::createWindows();
    ASSERT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }, 60000));
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(QString::fromUtf8(childHome) + "/pics");
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    MainForm->Tools().PicturesToVideo().TickTimer->stop();
    const int frames = qEnvironmentVariableIsSet("RAVO_KILLED_WRITER_FRAMES")
                           ? qEnvironmentVariableIntValue("RAVO_KILLED_WRITER_FRAMES")
                           : 4;
    for (int i = 0; i < frames; ++i) MainForm->Tools().PicturesToVideo().Step();
    ::raise(SIGKILL);
}

TEST_F(KilledWriterTest, APicturesToVideoConversionIsFinishedAtTheNextStart) {
    // A few small pictures; then big ones whose video passes the 1 GiB of its first RIFF
    // segment before the kill: the frames of the later segment are kept as well.
    const struct {
        int width, height, pictures, killedAfter, minFrames, maxFrames;
    } cases[] = {{320, 240, 8, 4, 2, 4}, {1600, 1200, 192, 192, 190, 192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const QString pics = home.filePath("pics");
        QDir(pics).removeRecursively();
        QDir(data() + "/DATA/Video/I2Vvid").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics));
        for (int k = 0; k < c.pictures; ++k) {
            const QString name = QString("%1/p%2.jpg").arg(pics).arg(k, 3, 10, QChar('0'));
            if (k >= 8) {  // the same picture again, as a second name of the file
                ASSERT_EQ(::link(QFile::encodeName(pics + "/p000.jpg").constData(),
                                 QFile::encodeName(name).constData()),
                          0);
                continue;
            }
            ravo::Image24 picture(c.width, c.height);
            picture.fill(ravo::makeColour(std::uint8_t(k * 30), 100, 200));
            ASSERT_TRUE(ravo::writeJpegFile(name.toStdString(), picture, 90));
        }
        writeSettings({});
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RAVO_KILLED_WRITER_HOME", home.path());
        env.insert("RAVO_KILLED_WRITER_FRAMES", QString::number(c.killedAfter));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KilledWriterTest.DISABLED_ConvertsPicturesUntilKilled",
                     "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForFinished(kProgramStepMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was killed";
        const QString output = data() + "/DATA/Video/I2Vvid";
        ASSERT_EQ(clipsIn(output).size(), 1);
        const QString clip = clipsIn(output)[0].filePath();

        // Told as a video made from pictures, not as a recording.
        expectFinishedOnce(clip, c.minFrames, c.maxFrames, "VideosRepaired_MsgBox");
        QFile::remove(clip);
    }
}

// The child's part of the next test: a start whose repair has run, killed before its
// window showed the message.
TEST_F(KilledWriterTest, DISABLED_StartsAndIsKilledAfterItsRepair) {
    const QByteArray childHome = qgetenv("RAVO_KILLED_WRITER_HOME");
    ASSERT_FALSE(childHome.isEmpty());
    qputenv("USERPROFILE", childHome);
    qputenv("HOME", childHome);
    ravo::app::createWindows();
    LogoForm->LogoTimer->stop();
    ASSERT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }, 60000));
    ASSERT_TRUE(script().askedTexts().isEmpty());
    ::raise(SIGKILL);
}

// A start killed after it repaired two clips (one finished, one beyond repair) but before it
// told of them: the next start tells both, once.
TEST_F(KilledWriterTest, AStartKilledAfterItsRepairHasItToldByTheNext) {
    const QString video = data() + "/DATA/Video";
    ASSERT_TRUE(QDir().mkpath(video));
    writeSettings({});
    const QByteArray whole = finishedClip(home.filePath("made.avi"), {"jpegenc"}, 20, 64, 48);
    ASSERT_FALSE(whole.isEmpty());
    const std::vector<MoviChunk> chunks = indexedChunks(whole);
    const QString clip = video + "/Avi_20260304_00002.avi";
    ASSERT_TRUE(writeBytes(clip, killedAt(whole, chunks[15].at + 8 + chunks[15].size / 2)));
    const QString empty = video + "/Avi_20260304_00003.avi";
    ASSERT_TRUE(writeBytes(empty, killedAt(whole, chunks[0].at + 8 + chunks[0].size / 2)));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RAVO_KILLED_WRITER_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KilledWriterTest.DISABLED_StartsAndIsKilledAfterItsRepair",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(kProgramStepMs));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was killed";
    const QByteArray repaired = fileBytes(clip);
    ASSERT_NE(repaired, killedAt(whole, chunks[15].at + 8 + chunks[15].size / 2))
        << "the killed start finished the clip";

    const QStringList told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    const QString finished = ravo::lang::languageText("ClipsRepaired_MsgBox", "-");
    const QString failed = ravo::lang::languageText("ClipsNotRepaired_MsgBox", "-");
    EXPECT_TRUE(told[0].startsWith(finished + "\n" + QDir::toNativeSeparators(clip) + "\n\n" +
                                   failed + "\n" + QDir::toNativeSeparators(empty) + ": "))
        << told[0].toStdString();
    EXPECT_EQ(fileBytes(clip), repaired) << "repaired once";
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 15);
    EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
}

// An MPEG-4 recording of the program, as the disk holds it while the recording runs (what a
// kill leaves): the next start finishes it with the encoder's key frames flagged as the
// multiplexer flags them in the same recording finished normally, and a seek to 1 s shows
// the picture the finished recording shows there.
TEST_F(KilledWriterTest, AnMpeg4RecordingIsFinishedWithItsOwnKeyFrames) {
    const ravo::media::ListedCompressor* mpeg4 = nullptr;
    const auto listed = ravo::media::listedCompressors();
    for (const auto& c : listed)
        if (c.info.element == QLatin1String("avenc_mpeg4")) mpeg4 = &c;
    if (!mpeg4) GTEST_SKIP() << "the MPEG-4 encoder is not installed";
    connectCamera();
    script().pushText(mpeg4->info.friendlyName);
    MainForm->VideoCompressClick();
    MainForm->Stills().SetAutoSave(true);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(Globals.VideoRecording);
    const QString recording = MainForm->Camera().SaveDialog1FileName;
    auto* graph = view()->FilterGraph;
    // Enough on the disk for more than a second of frames.
    ASSERT_TRUE(waitFor(
        [&] { return graph->recordedFrames() >= 70 && QFileInfo(recording).size() > 150000; },
        60000));
    const QByteArray killed = fileBytes(recording);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 60000));
    setGlobal(SelectedCompressorIndex, 0);
    const QByteArray finished = fileBytes(recording);
    const QString clip = QFileInfo(recording).path() + "/Avi_killed.avi";
    ASSERT_TRUE(writeBytes(clip, killed));
    ravo::app::destroyWindows();

    const QStringList told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    const std::vector<MoviChunk> truth = indexedChunks(finished);
    const std::vector<MoviChunk> index = indexedChunks(fileBytes(clip));
    ASSERT_GE(index.size(), 35u);
    ASSERT_LE(index.size(), truth.size());
    int keys = 0;
    for (std::size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].flags & 0x10, truth[i].flags & 0x10) << "frame " << i;
        keys += (index[i].flags & 0x10) ? 1 : 0;
    }
    EXPECT_LT(keys, int(index.size()) / 2) << "MPEG-4 has pictures between its key frames";
    ravo::media::MediaDetector cut, whole;
    ASSERT_TRUE(cut.open(clip)) << cut.errorText().toStdString();
    ASSERT_TRUE(whole.open(recording)) << whole.errorText().toStdString();
    ravo::Image24 want, got;
    ASSERT_TRUE(whole.frameAt(1.0, want));
    ASSERT_TRUE(cut.frameAt(1.0, got));
    ASSERT_EQ(got.width(), want.width());
    long long diff = 0, samples = 0;
    for (int y = 0; y < want.height(); y += 4)
        for (int x = 0; x < want.width(); x += 4, samples += 3) {
            const auto a = want.pixel(x, y), b = got.pixel(x, y);
            for (int k = 0; k < 3; ++k)
                diff += std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF));
        }
    EXPECT_LT(diff / samples, 4) << "the picture at 1 s differs from the finished recording's";
}

// The real program killed while it repairs a clip at its start (its hidden copy of the clip
// half written): the start after removes that copy, finishes the clip and says so once.
TEST_F(KilledWriterTest, AStartKilledDuringTheRepairLeavesNoCopyAfterTheNextStart) {
    const QString video = data() + "/DATA/Video";
    ASSERT_TRUE(QDir().mkpath(video));
    writeSettings({});
    // Large enough that copying it takes a while.
    const QByteArray whole = finishedClip(home.filePath("made.avi"),
                                          {"videoconvert", "!", "video/x-raw,format=BGR"}, 300);
    ASSERT_FALSE(whole.isEmpty());
    QFile::remove(home.filePath("made.avi"));
    const std::vector<MoviChunk> chunks = indexedChunks(whole);
    const QString clip = video + "/Avi_20260304_00001.avi";
    ASSERT_TRUE(writeBytes(clip, killedAt(whole, chunks[280].at + 100)));

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(video).constData(), IN_CREATE), 0);
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("USERPROFILE", home.path());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QCoreApplication::applicationDirPath() + "/ravo-viewer", {});
    ASSERT_TRUE(viewer.waitForStarted());
    struct Stop {
        QProcess& p;
        int fd;
        ~Stop() {
            ::close(fd);
            if (p.state() != QProcess::NotRunning) p.kill(), p.waitForFinished();
        }
    } stop{viewer, watch};
    // Killed the moment the repair's copy appears.
    bool copying = false;
    while (!copying) {
        pollfd p{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, kProgramStepMs), 1) << "no repair started";
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && QByteArray(e->name).contains(".repair-")) copying = true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGKILL), 0);
    ASSERT_TRUE(viewer.waitForFinished(kProgramStepMs));
    const QStringList hidden = QDir(video).entryList({".*.repair-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(hidden.size(), 1) << "the kill came while the copy was being made";

    expectFinishedOnce(clip, 280, 280);
    EXPECT_TRUE(QDir(video).entryList({".*.repair-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
