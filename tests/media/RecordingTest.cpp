// AVI recording through the tee branch, read back by the media detector; compressors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "MediaTestSupport.h"
#include "tests/support/FileSizeLimit.h"

namespace ravo::media::test {
namespace {

class RecordingTest : public MediaTest {
protected:
    // Opens the virtual camera and records until at least frames frames went in.
    void record(CapturePipeline& pipe, const QString& path, int frames, bool mjpg = false,
                int compressor = 0) {
        PreviewOptions o;
        o.mjpg1600 = mjpg;
        ASSERT_TRUE(pipe.open(cam.devicePath(), o)) << pipe.lastErrorText().toStdString();
        ASSERT_TRUE(pipe.startRecording(path, compressor)) << pipe.lastErrorText().toStdString();
        EXPECT_EQ(pipe.recordState(), RecordState::Recording);
        ASSERT_TRUE(waitFor([&] { return pipe.recordedFrames() >= std::uint64_t(frames); }));
    }
    void SetUp() override {
        MediaTest::SetUp();
        cam = VirtualCamera::plug();
    }
    VirtualCamera cam;
};

TEST_F(RecordingTest, RawRecordingIsFinalisedAndReadBackWithEveryFrame) {
    CapturePipeline pipe;
    std::vector<bool> finished;
    QObject::connect(&pipe, &CapturePipeline::recordingFinished,
                     [&](quint64, bool ok, const QString&, const QString&) { finished.push_back(ok); });
    const QString path = file("raw.avi");
    record(pipe, path, 12);
    ASSERT_TRUE(pipe.stopRecording()) << pipe.lastErrorText().toStdString();
    EXPECT_EQ(pipe.recordState(), RecordState::Idle);
    EXPECT_EQ(finished, std::vector<bool>{true});
    const int recorded = int(pipe.recordedFrames());
    // The preview kept running through the recording and after it.
    const std::uint64_t mark = pipe.frameNumber();
    EXPECT_TRUE(waitFor([&] { return pipe.frameNumber() > mark; }));

    MediaDetector det;
    ASSERT_TRUE(det.open(path)) << det.errorText().toStdString();
    EXPECT_EQ(det.width(), 640);
    EXPECT_EQ(det.height(), 480);
    EXPECT_NEAR(det.frameRate(), 30.0, 0.01);
    EXPECT_EQ(det.frameCount(), recorded);

    Image24 first, later, last, past;
    ASSERT_TRUE(det.frameNumbered(0, first));
    ASSERT_TRUE(det.frameNumbered(5, later));
    const int n0 = readFrameNumber(first);
    ASSERT_GE(n0, 0);
    // Accurate seek lands on a later frame. A loaded machine may make the live source skip
    // camera numbers, so only the order is certain, not the exact distance.
    EXPECT_GE(readFrameNumber(later), n0 + 5);
    // At or past the end: the last frame.
    Image24 lastByIndex;
    ASSERT_TRUE(det.frameNumbered(recorded - 1, lastByIndex));
    ASSERT_TRUE(det.frameNumbered(recorded, last));
    ASSERT_TRUE(det.frameAt(1e6, past));
    const int nLast = readFrameNumber(lastByIndex);
    EXPECT_GE(nLast, n0 + recorded - 1);
    EXPECT_EQ(readFrameNumber(last), nLast);
    EXPECT_EQ(readFrameNumber(past), nLast);
    EXPECT_EQ(colourRed(last.pixel(10, 10)) > 200, true);  // red stays red: no BGR/RGB swap
}

TEST_F(RecordingTest, MjpgPassesThroughAtFullSize) {
    CapturePipeline pipe;
    const QString path = file("mjpg.avi");
    record(pipe, path, 6, true);
    ASSERT_TRUE(pipe.stopRecording());
    MediaDetector det;
    ASSERT_TRUE(det.open(path)) << det.errorText().toStdString();
    EXPECT_EQ(det.width(), 1600);
    EXPECT_EQ(det.height(), 1200);
    EXPECT_EQ(det.frameCount(), int(pipe.recordedFrames()));
    Image24 img;
    ASSERT_TRUE(det.frameNumbered(2, img));
    EXPECT_GE(readFrameNumber(img), 0);
}

TEST_F(RecordingTest, RecordingThroughACompressor) {
    const std::vector<CompressorInfo> all = allCompressors();
    auto it = std::find_if(all.begin(), all.end(), [](auto& c) { return c.element == "jpegenc"; });
    ASSERT_NE(it, all.end());
    const int index = int(it - all.begin()) + 1;
    ASSERT_TRUE(setEncoderProperty("jpegenc", "quality", 50));
    CapturePipeline pipe;
    const QString path = file("jpegenc.avi");
    record(pipe, path, 6, false, index);
    ASSERT_TRUE(pipe.stopRecording()) << pipe.lastErrorText().toStdString();
    resetEncoderProperties("jpegenc");
    MediaDetector det;
    ASSERT_TRUE(det.open(path)) << det.errorText().toStdString();
    EXPECT_EQ(det.width(), 640);
    EXPECT_EQ(det.frameCount(), int(pipe.recordedFrames()));

    // A compressor number past the list fails cleanly and leaves recording possible.
    EXPECT_FALSE(pipe.startRecording(file("x.avi"), int(all.size()) + 1));
    EXPECT_EQ(pipe.lastError(), MediaError::Compressor);
    EXPECT_FALSE(pipe.isRecording());
}

TEST_F(RecordingTest, UnplugWhileRecordingLeavesAFinalisedFile) {
    CapturePipeline pipe;
    bool lost = false;
    std::vector<bool> finished;
    QObject::connect(&pipe, &CapturePipeline::deviceLost, [&] { lost = true; });
    QObject::connect(&pipe, &CapturePipeline::recordingFinished,
                     [&](quint64, bool ok, const QString&, const QString&) { finished.push_back(ok); });
    const QString path = file("unplug.avi");
    record(pipe, path, 8);
    cam.unplug();
    ASSERT_TRUE(waitFor([&] { return lost; }));
    // The recording ended (and was finalised) before the loss was announced.
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_FALSE(pipe.isRecording());
    MediaDetector det;
    ASSERT_TRUE(det.open(path)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), int(pipe.recordedFrames()));
}

TEST_F(RecordingTest, CloseAndDestructionFinaliseARunningRecording) {
    const QString closed = file("closed.avi"), destroyed = file("destroyed.avi");
    {
        CapturePipeline pipe;
        record(pipe, closed, 4);
        pipe.close();
        EXPECT_FALSE(pipe.isRecording());
        record(pipe, destroyed, 4);
    }
    for (const QString& p : {closed, destroyed}) {
        MediaDetector det;
        EXPECT_TRUE(det.open(p)) << det.errorText().toStdString();
        EXPECT_GE(det.frameCount(), 4);
    }
}

TEST_F(RecordingTest, UnwritableFileFailsAndLeavesPreviewAndRecordingUsable) {
    CapturePipeline pipe;
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    EXPECT_FALSE(pipe.startRecording(file("no-such-folder/clip.avi")));
    EXPECT_EQ(pipe.lastError(), MediaError::Write);
    EXPECT_FALSE(pipe.isRecording());
    const std::uint64_t mark = pipe.frameNumber();
    EXPECT_TRUE(waitFor([&] { return pipe.frameNumber() > mark; }));
    EXPECT_FALSE(pipe.startRecording(file("a.avi")) && pipe.startRecording(file("b.avi")));
    EXPECT_EQ(pipe.lastError(), MediaError::Busy);
    EXPECT_TRUE(pipe.stopRecording());
    EXPECT_FALSE(pipe.startRecording(file("c.avi")) == false);
    EXPECT_TRUE(pipe.stopRecording());
}

// The disk fills up while recording (a lowered file-size limit, which fails the write the
// way a full disk does).
TEST_F(RecordingTest, WriteErrorEndsTheRecordingWithAReportAndKeepsThePreview) {
    CapturePipeline pipe;
    std::vector<std::pair<bool, QString>> finished;
    QObject::connect(
        &pipe, &CapturePipeline::recordingFinished,
        [&](quint64, bool ok, const QString&, const QString& e) { finished.emplace_back(ok, e); });
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    {
        ravo::test::FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(pipe.startRecording(file("full.avi")));
        ASSERT_TRUE(waitFor([&] { return !finished.empty(); }));
    }
    EXPECT_FALSE(finished.front().first);
    EXPECT_FALSE(finished.front().second.isEmpty());
    EXPECT_FALSE(pipe.isRecording());
    EXPECT_EQ(pipe.lastError(), MediaError::DiskFull);
    const std::uint64_t mark = pipe.frameNumber();
    EXPECT_TRUE(waitFor([&] { return pipe.frameNumber() > mark + 2; }));
    // Recording works again afterwards.
    ASSERT_TRUE(pipe.startRecording(file("after.avi")));
    ASSERT_TRUE(waitFor([&] { return pipe.recordedFrames() >= 3; }));
    EXPECT_TRUE(pipe.stopRecording());
}

// A recording cut short by a write error finishes its clip in place; until that is done
// the clip stays locked against the repair another instance of the program runs at its
// start, so the two never work on the same file.
TEST_F(RecordingTest, AFailedRecordingHoldsItsClipUntilItsOwnFinishIsDone) {
    CapturePipeline pipe;
    bool finished = false;
    QObject::connect(&pipe, &CapturePipeline::recordingFinished,
                     [&](quint64, bool, const QString&, const QString&) { finished = true; });
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    const QString path = file("cut.avi");
    // Whether a repair could take the clip when the recorder says it finished it.
    std::optional<bool> freeAtFinish;
    const log::Sink previous = log::setSink([&](const std::string& line) {
        if (line.rfind("Record finalise", 0) != 0) return;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        freeAtFinish = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
        if (fd >= 0) ::close(fd);
    });
    {
        ravo::test::FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(pipe.startRecording(path));
        ASSERT_TRUE(waitFor([&] { return finished; }));
    }
    log::setSink(previous);
    ASSERT_TRUE(freeAtFinish.has_value()) << "the clip was finished by its recorder";
    EXPECT_FALSE(*freeAtFinish);
}

// The recording makes its file new: a file already at the path is never opened, so never
// cut short (a name taken after the free-name check fails the start). When the user chose
// to replace a file, the old one gives way only once the new recording runs, and the new
// clip has the mode of any new file (not the old file's private one).
TEST_F(RecordingTest, AnExistingFileIsReplacedOnlyWhenAskedAndNeverTruncated) {
    CapturePipeline pipe;
    ASSERT_TRUE(pipe.open(cam.devicePath()));
    const QByteArray old("a file of the user's");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        const QString path = file(replace ? "replaced.avi" : "kept.avi");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QFile held(path);  // a reader of the old file keeps what it read
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        EXPECT_EQ(pipe.startRecording(path, 0, replace), replace);
        if (replace) {
            ASSERT_TRUE(waitFor([&] { return pipe.recordedFrames() >= 3; }));
            ASSERT_TRUE(pipe.stopRecording());
            MediaDetector det;
            ASSERT_TRUE(det.open(path)) << det.errorText().toStdString();
            EXPECT_GE(det.frameCount(), 3);
            const mode_t mask = ::umask(0);
            ::umask(mask);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
        } else {
            EXPECT_EQ(pipe.lastError(), MediaError::Write);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
        }
        EXPECT_EQ(held.readAll(), old);
        // Nothing else is left in the folder: no hidden file of a replacement.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".new-"),
                  QStringList());
    }
}

TEST_F(RecordingTest, DetectorFailsCleanlyOnMissingCorruptAndTruncatedFiles) {
    MediaDetector det;
    EXPECT_FALSE(det.open(file("missing.avi")));
    EXPECT_EQ(det.error(), MediaError::File);
    EXPECT_FALSE(det.errorText().isEmpty());

    QFile junk(file("junk.avi"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("RIFF\x10\x00\x00\x00"
                          "AVI LIST",
                          16) +
               QByteArray(4000, '\x5a'));
    junk.close();
    EXPECT_FALSE(det.open(junk.fileName()));
    EXPECT_FALSE(det.errorText().isEmpty());
    Image24 img;
    EXPECT_FALSE(det.frameAt(0, img));

    // A recording cut in half: either readable or a clear failure, never a crash.
    CapturePipeline pipe;
    const QString path = file("whole.avi");
    record(pipe, path, 10);
    ASSERT_TRUE(pipe.stopRecording());
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(file("cut.avi"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    if (det.open(cut.fileName())) {
        for (double t : {0.0, 1e6}) {
            if (!det.frameAt(t, img)) {
                EXPECT_FALSE(det.errorText().isEmpty());
            }
        }
    } else {
        EXPECT_FALSE(det.errorText().isEmpty());
    }
}

TEST(CompressorTest, ListHoldsAviEncodersInStableOrder) {
    const std::vector<CompressorInfo> a = allCompressors(), b = allCompressors();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].element, b[i].element);
        if (i) {
            EXPECT_LT(a[i - 1].element, a[i].element);
        }
    }
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](auto& c) { return c.element == "jpegenc"; }));
    // Audio encoders are not there.
    EXPECT_FALSE(std::any_of(a.begin(), a.end(), [](auto& c) { return c.element == "vorbisenc"; }));
    for (const ListedCompressor& l : listedCompressors())
        EXPECT_EQ(a[l.index - 1].element, l.info.element);
}

TEST(CompressorTest, EncoderPropertiesDescribeAndRememberValues) {
    const std::vector<EncoderProperty> props = encoderProperties("jpegenc");
    auto it = std::find_if(props.begin(), props.end(), [](auto& p) { return p.name == "quality"; });
    ASSERT_NE(it, props.end());
    EXPECT_EQ(it->type, EncoderProperty::Type::Int);
    EXPECT_EQ(it->minimum.toInt(), 0);
    EXPECT_EQ(it->maximum.toInt(), 100);
    EXPECT_FALSE(setEncoderProperty("jpegenc", "quality", 101));
    EXPECT_FALSE(setEncoderProperty("jpegenc", "no-such-property", 1));
    EXPECT_FALSE(setEncoderProperty("no-such-encoder", "quality", 1));
    ASSERT_TRUE(setEncoderProperty("jpegenc", "quality", 42));
    const std::vector<EncoderProperty> after = encoderProperties("jpegenc");
    auto q = std::find_if(after.begin(), after.end(), [](auto& p) { return p.name == "quality"; });
    EXPECT_EQ(q->value.toInt(), 42);
    resetEncoderProperties("jpegenc");
    EXPECT_TRUE(encoderProperties("no-such-encoder").empty());
}

}  // namespace
}  // namespace ravo::media::test
