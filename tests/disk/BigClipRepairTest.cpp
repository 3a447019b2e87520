// A recording killed after it grew past 4 GB, as the multiplexer leaves it: RIFF segments of
// about 1 GiB, each but the last closed with its standard index (the first also with its
// "idx1"), the last one's sizes still the placeholders of its start and its last frame cut
// short. Finished, it plays to its last whole frame, in GStreamer and in the program's own
// frame reader, and counts as finished. The file is sparse: only the headers of its chunks
// are written, so the test writes megabytes, not gigabytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Image24.h"
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviReader.h"
#include "platform/media/Media.h"
#include "tests/support/KilledClips.h"

namespace {

using namespace ravo::test;

QByteArray le32(quint32 v) {
    QByteArray b(4, 0);
    putLe32(b, 0, v);
    return b;
}
QByteArray le64(quint64 v) {
    return le32(quint32(v)) + le32(quint32(v >> 32));
}

struct BigClip {
    QString path;
    std::vector<qint64> frames;  // where each frame's data lies
    int whole = 0;               // the whole frames a repair keeps
    int width = 0;
};

// Makes the killed clip in `dir`; `firstIdx1`: the first segment closes with an "idx1" as
// well as its standard index.
void makeKilledBigClip(const QTemporaryDir& dir, bool firstIdx1, BigClip& out) {
    const int width = 3840, height = 2160;
    const quint32 frameBytes = quint32(width * height * 2);
    // The header the multiplexer writes for this format, as it stands while it records: no
    // counts yet, and the room for the super index still padding (as in a clip that never
    // needed one).
    const QString one = dir.filePath("one.avi");
    ASSERT_TRUE(launchToFile({"videotestsrc", "num-buffers=1", "pattern=black", "!",
                              QString("video/x-raw,format=YUY2,width=%1,height=%2,framerate=10/1")
                                  .arg(width)
                                  .arg(height),
                              "!", "avimux"},
                             one));
    const QByteArray finished = fileBytes(one);
    const qsizetype movi = moviListAt(finished);
    ASSERT_GT(movi, 0);
    const QByteArray id = finished.mid(movi + 12, 4);  // the video stream's chunk id
    QByteArray head = killedAt(finished.left(movi + 12), movi + 12);
    ASSERT_EQ(head.indexOf("indx"), -1) << "the room for the super index is padding";
    ASSERT_GT(head.indexOf("JUNK"), 0);

    const QString clip = dir.filePath("big.avi");
    out.path = clip;
    out.width = width;
    const int fd = ::open(QFile::encodeName(clip).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    auto put = [&](qint64 at, const QByteArray& bytes) {
        ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), at), bytes.size());
    };
    put(0, head);
    // Four closed segments of 64 frames, then one of 20 frames, the last cut in its middle.
    const int perSegment = 64, segments = 5, lastFrames = 20;
    std::vector<qint64> frames;  // where each frame's data lies
    qint64 at = movi + 12;
    for (int s = 0; s < segments; ++s) {
        const qint64 riff = s == 0 ? 0 : at;
        if (s > 0) at += 24;  // "RIFF" size "AVIX" "LIST" size "movi"
        const qint64 moviData = at;
        const int n = s + 1 < segments ? perSegment : lastFrames;
        std::vector<qint64> mine;
        for (int k = 0; k < n; ++k) {
            put(at, id + le32(frameBytes));
            mine.push_back(at + 8);
            at += 8 + frameBytes;
        }
        frames.insert(frames.end(), mine.begin(), mine.end());
        if (s + 1 == segments) {
            put(riff, "RIFF" + le32(12) + "AVIX" + "LIST" + le32(0) + "movi");
            ASSERT_EQ(::ftruncate(fd, at - frameBytes / 2), 0);
            break;
        }
        // The segment's standard index, and for the first its "idx1".
        QByteArray ix = "ix00" + le32(24 + 8 * n) + le32(0x01000002) + le32(n) + id +
                        le64(quint64(mine[0] - 8)) + le32(0);
        for (qint64 f : mine) ix += le32(quint32(f - (mine[0] - 8))) + le32(frameBytes);
        put(at, ix);
        at += ix.size();
        const qint64 moviEnd = at;
        if (s == 0 && firstIdx1) {
            QByteArray idx1 = "idx1" + le32(16 * n);
            for (qint64 f : mine)
                idx1 += id + le32(0x10) + le32(quint32(f - 8 - moviData + 4)) + le32(frameBytes);
            put(at, idx1);
            at += idx1.size();
        } else if (s > 0) {
            put(riff, "RIFF" + le32(quint32(at - riff - 8)) + "AVIX" + "LIST" +
                          le32(quint32(moviEnd - riff - 20)) + "movi");
        }
    }
    ::close(fd);
    const int whole = perSegment * (segments - 1) + lastFrames - 1;
    ASSERT_GT(frames[whole - 1], qint64(0x100000000)) << "the frames reach past 4 GB";
    out.frames = frames;
    out.whole = whole;
}


TEST(BigClipRepairTest, AClipKilledPastFourGigabytesPlaysToItsLastFrame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BigClip big;
    ASSERT_NO_FATAL_FAILURE(makeKilledBigClip(dir, true, big));
    const QString clip = big.path;
    const int whole = big.whole, width = big.width;
    const std::vector<qint64>& frames = big.frames;

    const ravo::avi::FinaliseResult r = ravo::avi::finaliseInterruptedAvi(clip);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.frames, whole);

    ravo::avi::AviFrameIndex reader;
    ASSERT_TRUE(reader.open(clip.toStdString()));
    ravo::avi::ChunkEntry last;
    ASSERT_TRUE(reader.frame(whole - 1, last));
    EXPECT_EQ(qint64(last.dataOffset), frames[whole - 1]);
    EXPECT_FALSE(reader.frame(whole, last));

    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), whole);
    ravo::Image24 picture;
    EXPECT_TRUE(det.frameAt((whole - 1) / 10.0, picture));
    EXPECT_EQ(picture.width(), width);

    const int again = ::open(QFile::encodeName(clip).constData(), O_RDONLY);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(ravo::avi::surveyAvi(again).finished);
    ::close(again);
}

// A clip repaired past 4 GB, looked at again (a later start, or a repair run again after a
// kill between finishing the file and noting it): finished, with the frames of every
// segment, and left as it is. Its first segment may close with or without an "idx1".
TEST(BigClipRepairTest, ARepairedBigClipCountsEverySegmentWhenLookedAtAgain) {
    for (const bool firstIdx1 : {true, false}) {
        SCOPED_TRACE(firstIdx1 ? "first segment with idx1" : "first segment without idx1");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        BigClip big;
        ASSERT_NO_FATAL_FAILURE(makeKilledBigClip(dir, firstIdx1, big));
        const ravo::avi::FinaliseResult first = ravo::avi::finaliseInterruptedAvi(big.path);
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        ASSERT_EQ(first.frames, big.whole);
        const QByteArray name = QFile::encodeName(big.path);
        const qint64 size = QFileInfo(big.path).size();

        const int fd = ::open(name.constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const ravo::avi::AviSurvey survey = ravo::avi::surveyAvi(fd);
        ::close(fd);
        EXPECT_TRUE(survey.finished);
        EXPECT_EQ(survey.frames, big.whole);

        const ravo::avi::FinaliseResult second = ravo::avi::finaliseInterruptedAvi(big.path);
        EXPECT_TRUE(second.ok) << second.error.toStdString();
        EXPECT_EQ(second.frames, big.whole);
        EXPECT_EQ(QFileInfo(big.path).size(), size);

        ravo::avi::AviFrameIndex reader;
        ASSERT_TRUE(reader.open(big.path.toStdString()));
        ravo::avi::ChunkEntry last;
        ASSERT_TRUE(reader.frame(big.whole - 1, last));
        EXPECT_EQ(qint64(last.dataOffset), big.frames[big.whole - 1]);
    }
}

}  // namespace
