// What the start-up repair writes into a clip a killed writer left: only real key frames
// flagged, only the video stream's frames counted, a clip without a picture told of once
// and kept as it is, a clip finished in place when the disk has no room for a copy, and
// the leftovers of writes cut off by a kill removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/LanguageText.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/Image24.h"
#include "core/Log.h"
#include "platform/avi/AviRepair.h"
#include "platform/avi/ClipNotes.h"
#include "platform/media/Media.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KilledClips.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using namespace ravo::test;

constexpr quint32 kKeyFrame = 0x10;

bool isVideoFrame(const MoviChunk& c) {
    return c.id == "00dc" || c.id == "00db";
}

class ClipRepairTest : public WindowTest {
protected:
    ClipRepairTest() : WindowTest({.bridgeProduct = "none"}) {}

    // One start of the program: the windows built, the repair waited for, the window
    // activated (where the user is told). Returns what the user was told.
    QStringList start() { return startAndAwaitClipRepair(); }
    QString videoFolder() const { return home.filePath("Microscope/RAVO/DATA/Video"); }
    QString scratch() const { return home.filePath("made.avi"); }
};

QString playable() {
    return ravo::lang::languageText("ClipsRepaired_MsgBox", "-");
}
QString notFinished() {
    return ravo::lang::languageText("ClipsNotRepaired_MsgBox", "-");
}
// The part of a message that lists the clips of one kind.
QString section(const QString& told, const QString& heading) {
    const qsizetype at = told.indexOf(heading);
    if (at < 0) return {};
    const qsizetype end = told.indexOf("\n\n", at);
    return told.mid(at, end < 0 ? -1 : end - at);
}

struct KeyFrameCase {
    const char* name;
    QStringList encoder;
    int width, height;
};
void PrintTo(const KeyFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyFrameTest : public ClipRepairTest, public ::testing::WithParamInterface<KeyFrameCase> {};

// A clip cut in its last third: the repaired index flags exactly the frames the encoder
// made as key frames (the multiplexer's own index of the whole clip says which), and a
// seek to 1 s shows the picture the whole clip shows there.
TEST_P(KeyFrameTest, OnlyTheEncodersKeyFramesAreFlagged) {
    const KeyFrameCase& c = GetParam();
    const QByteArray whole = finishedClip(scratch(), c.encoder, 60, c.width, c.height);
    if (whole.isEmpty()) GTEST_SKIP() << c.name << " cannot be made here";
    const std::vector<MoviChunk> truth = indexedChunks(whole);
    ASSERT_EQ(truth.size(), 60u);
    int keys = 0;
    for (const MoviChunk& m : truth) keys += (m.flags & kKeyFrame) ? 1 : 0;
    // Cut inside frame 50: 50 whole frames remain.
    const MoviChunk& cutIn = truth[50];
    ASSERT_TRUE(QDir().mkpath(videoFolder()));
    const QString clip = videoFolder() + "/Avi_" + c.name + ".avi";
    ASSERT_TRUE(writeBytes(clip, killedAt(whole, cutIn.at + 8 + cutIn.size / 2)));

    const std::vector<ravo::avi::ClipRepair> repaired =
        ravo::avi::repairUnfinishedRecordings({videoFolder()});
    ASSERT_EQ(repaired.size(), 1u);
    ASSERT_TRUE(repaired[0].ok) << repaired[0].error.toStdString();
    EXPECT_EQ(repaired[0].frames, 50);
    const std::vector<MoviChunk> index = indexedChunks(fileBytes(clip));
    ASSERT_EQ(index.size(), 50u);
    for (std::size_t i = 0; i < index.size(); ++i)
        EXPECT_EQ(index[i].flags & kKeyFrame, truth[i].flags & kKeyFrame) << "frame " << i;
    if (keys == 60) return;  // every frame a picture of its own: nothing more to see

    ravo::media::MediaDetector cut, full;
    if (!full.open(scratch())) return;  // no decoder of this code here: the flags are checked
    ASSERT_TRUE(cut.open(clip)) << cut.errorText().toStdString();
    EXPECT_EQ(cut.frameCount(), 50);
    ravo::Image24 want, got;
    ASSERT_TRUE(full.frameAt(1.0, want));
    ASSERT_TRUE(cut.frameAt(1.0, got));
    ASSERT_EQ(got.width(), want.width());
    long long diff = 0;
    for (int y = 0; y < want.height(); y += 4)
        for (int x = 0; x < want.width(); x += 4) {
            const auto a = want.pixel(x, y), b = got.pixel(x, y);
            for (int k = 0; k < 3; ++k)
                diff += std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF));
        }
    const long long samples = (want.width() / 4) * (want.height() / 4) * 3;
    EXPECT_LT(diff / samples, 4) << "the picture at 1 s differs from the whole clip's";
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, KeyFrameTest,
    ::testing::Values(
        KeyFrameCase{"mpeg4", {"avenc_mpeg4", "gop-size=12"}, 320, 240},
        KeyFrameCase{"vp8", {"vp8enc", "keyframe-max-dist=12", "deadline=1"}, 320, 240},
        KeyFrameCase{"mjpg", {"jpegenc"}, 320, 240},
        KeyFrameCase{"raw", {"videoconvert", "!", "video/x-raw,format=BGR"}, 64, 48},
        KeyFrameCase{"h263", {"avenc_h263", "gop-size=12"}, 352, 288},
        KeyFrameCase{"msmpeg4", {"avenc_msmpeg4", "gop-size=12"}, 320, 240},
        KeyFrameCase{"wmv2", {"avenc_wmv2", "gop-size=12"}, 320, 240},
        KeyFrameCase{"wmv1", {"avenc_wmv1", "gop-size=12"}, 320, 240},
        KeyFrameCase{"h264",
                     {"x264enc", "key-int-max=12", "!", "video/x-h264,stream-format=byte-stream"},
                     320,
                     240}),
    [](const auto& info) { return std::string(info.param.name); });

// Three clips a kill cut short, over two starts: one with a sound stream, cut in its eighth
// frame, is finished with its 7 frames (a sound chunk is no frame); one cut inside its first
// frame and one whose header lost its video format hold no picture: they are told of once,
// as clips that could not be finished, never as playable, and are left as they are.
TEST_F(ClipRepairTest, OnlyWhatPlaysIsCountedAndAClipWithoutAPictureIsToldOnce) {
    ASSERT_TRUE(QDir().mkpath(videoFolder()));
    const QByteArray withSound = finishedClip(scratch(), {"jpegenc"}, 40, 64, 48, true);
    const QByteArray plain = finishedClip(scratch(), {"jpegenc"}, 20, 64, 48);
    ASSERT_FALSE(withSound.isEmpty());
    ASSERT_FALSE(plain.isEmpty());

    // Cut in the eighth video frame, with sound chunks before it.
    const std::vector<MoviChunk> chunks = indexedChunks(withSound);
    int videoSeen = 0, soundSeen = 0;
    qsizetype cut = -1;
    for (const MoviChunk& c : chunks) {
        if (isVideoFrame(c) && ++videoSeen == 8) {
            cut = c.at + 8 + c.size / 2;
            break;
        }
        if (!isVideoFrame(c)) ++soundSeen;
    }
    ASSERT_GT(cut, 0);
    ASSERT_GT(soundSeen, 0) << "the sound stream has chunks among the first frames";
    const QString sound = videoFolder() + "/Avi_sound.avi";
    ASSERT_TRUE(writeBytes(sound, killedAt(withSound, cut)));

    const MoviChunk first = indexedChunks(plain).front();
    const QString firstCut = videoFolder() + "/Avi_first.avi";
    const QByteArray firstBytes = killedAt(plain, first.at + 8 + first.size / 2);
    ASSERT_TRUE(writeBytes(firstCut, firstBytes));

    // The video stream's format entry made padding, as a damaged header has it.
    QByteArray noFormat = killedAt(plain, indexedChunks(plain)[10].at + 20);
    const qsizetype strf = noFormat.indexOf("strf");
    ASSERT_GT(strf, 0);
    noFormat.replace(strf, 4, "JUNK");
    const QString formatless = videoFolder() + "/Avi_noformat.avi";
    ASSERT_TRUE(writeBytes(formatless, noFormat));

    const QStringList told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    const QString finished = section(told[0], playable());
    const QString failed = section(told[0], notFinished());
    EXPECT_TRUE(finished.contains(QDir::toNativeSeparators(sound))) << told[0].toStdString();
    for (const QString& none : {firstCut, formatless}) {
        EXPECT_TRUE(failed.contains(QDir::toNativeSeparators(none))) << told[0].toStdString();
        EXPECT_FALSE(finished.contains(QDir::toNativeSeparators(none))) << told[0].toStdString();
    }
    EXPECT_EQ(fileBytes(firstCut), firstBytes);
    EXPECT_EQ(fileBytes(formatless), noFormat);
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(sound)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 7);
    EXPECT_TRUE(ravo::log::contains("Unfinished clip " + sound.toStdString() + ": 7 frames kept"));

    // The next start tells nothing more and leaves the clips alone.
    EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
    EXPECT_EQ(fileBytes(firstCut), firstBytes);
    EXPECT_EQ(fileBytes(formatless), noFormat);
}

// A killed recording on a disk without room for a copy of it: the clip is finished where it
// lies (its index appended after the last whole frame, the frames not moved), and the user
// is told once that it can be played.
TEST_F(ClipRepairTest, WithoutRoomForACopyTheClipIsFinishedInPlace) {
    ASSERT_TRUE(QDir().mkpath(videoFolder()));
    const QByteArray whole = finishedClip(scratch(), {"jpegenc", "quality=95"}, 40, 320, 240);
    ASSERT_FALSE(whole.isEmpty());
    const std::vector<MoviChunk> chunks = indexedChunks(whole);
    const MoviChunk& last = chunks[30];
    const qsizetype kept = last.at;  // frames 0..29 whole, frame 30 cut near its end
    const QByteArray killed = killedAt(whole, last.at + 8 + last.size - 64);
    const QString clip = videoFolder() + "/Avi_full.avi";
    ASSERT_TRUE(writeBytes(clip, killed));
    ASSERT_GT(last.size, 30u * 16 + 8 + 1000) << "the cut frame is larger than the index";
    QStringList told;
    {
        // The disk holds the 30 frames and their index, not a copy of the clip.
        FileSizeLimit full(rlim_t(kept + 8 + 30 * 16 + 512));
        told = start();
    }
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(section(told[0], playable()).contains(QDir::toNativeSeparators(clip)))
        << told[0].toStdString();
    const QByteArray repaired = fileBytes(clip);
    EXPECT_EQ(repaired.size(), kept + 8 + 30 * 16);
    const qsizetype frames = moviListAt(killed) + 12;
    EXPECT_EQ(repaired.mid(frames, kept - frames), killed.mid(frames, kept - frames))
        << "the frames stay where they were";
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 30);
    EXPECT_TRUE(QDir(videoFolder()).entryList({".*repair*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
}

// On a disk with room for neither a copy of the clip nor the whole index after its last
// frame, the repair gives up the last whole frame to make room for the index, and says so.
TEST_F(ClipRepairTest, AFrameGivenUpForTheIndexIsTold) {
    ASSERT_TRUE(QDir().mkpath(videoFolder()));
    const QByteArray whole = finishedClip(scratch(), {"jpegenc", "quality=95"}, 40, 320, 240);
    ASSERT_FALSE(whole.isEmpty());
    const std::vector<MoviChunk> chunks = indexedChunks(whole);
    const MoviChunk& cut = chunks[30];  // frames 0..29 whole
    const QString clip = videoFolder() + "/Avi_tight.avi";
    ASSERT_TRUE(writeBytes(clip, killedAt(whole, cut.at + 8 + cut.size - 64)));
    QStringList told;
    {
        // One byte short of the 30 frames and their index.
        FileSizeLimit full(rlim_t(cut.at + 8 + 30 * 16 - 1));
        told = start();
    }
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    const QString given = ravo::lang::languageText("ClipFramesGivenUp_MsgBox", "-").arg(1);
    EXPECT_TRUE(section(told[0], playable()).contains(QDir::toNativeSeparators(clip) + " " + given))
        << told[0].toStdString();
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 29);
}

// A note that names a file which is not the clip its writer made is no licence to change
// it: the name reused by another program after a kill (the note names another file), or an
// earlier version's note without the file's identity naming a clip without the recorder's
// tag. Another program's clip cut short stays as it is and is not told of; a video made from
// pictures that still is the file its note names is finished and told as such.
TEST_F(ClipRepairTest, OnlyTheFileANoteNamesIsRepaired) {
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    ASSERT_TRUE(QDir().mkpath(home.filePath("Desktop")));
    // Another program's clip (no recorder tag), cut short as a kill leaves it.
    const QString made = home.filePath("other.avi");
    ASSERT_TRUE(launchToFile(
        {"videotestsrc", "num-buffers=20", "!", "video/x-raw,width=64,height=48,framerate=30/1",
         "!", "jpegenc", "!", "avimux"},
        made));
    const QByteArray other = fileBytes(made);
    const MoviChunk at12 = indexedChunks(other)[12];
    const QByteArray foreign = killedAt(other, at12.at + 8 + at12.size / 2);
    auto identity = [](const QString& path, ravo::avi::ClipNote& n) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        n.dev = st.st_dev;
        n.ino = st.st_ino;
    };

    std::vector<ravo::avi::ClipNote> notes;
    // The program's recording once lay here; another program now writes the name.
    ravo::avi::ClipNote reused;
    reused.path = home.filePath("Desktop/reused.avi");
    reused.pid = deadPid;
    reused.source = ravo::avi::ClipSource::Recording;
    reused.tagged = true;
    ASSERT_TRUE(writeBytes(reused.path, "the program's clip"));
    identity(reused.path, reused);
    ASSERT_TRUE(QFile::rename(reused.path, home.filePath("kept-aside.avi")));  // inode in use
    ASSERT_TRUE(writeBytes(reused.path, foreign));
    notes.push_back(reused);
    // An earlier version's note, which says only the path.
    ravo::avi::ClipNote old;
    old.path = home.filePath("Desktop/old note.avi");
    old.pid = deadPid;
    ASSERT_TRUE(writeBytes(old.path, foreign));
    notes.push_back(old);
    // A video made from pictures, which carries no tag: its note names this very file.
    ravo::avi::ClipNote video;
    video.path = home.filePath("Desktop/from pictures.avi");
    video.pid = deadPid;
    video.source = ravo::avi::ClipSource::Conversion;
    ASSERT_TRUE(writeBytes(video.path, foreign));
    identity(video.path, video);
    notes.push_back(video);

    const QString record = home.filePath("Microscope/RAVO/ClipsBeingWritten.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record).path()));
    const QString previous = ravo::avi::clipNotesFile();
    ravo::avi::setClipNotesFile(record);
    ASSERT_TRUE(ravo::avi::updateClipNotes(nullptr, notes));
    ravo::avi::setClipNotesFile(previous);

    const QStringList told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    for (const QString& path : {reused.path, old.path}) {
        EXPECT_EQ(fileBytes(path), foreign) << path.toStdString();
        EXPECT_FALSE(told[0].contains(QDir::toNativeSeparators(path))) << told[0].toStdString();
    }
    const QString videos = ravo::lang::languageText("VideosRepaired_MsgBox", "-");
    EXPECT_TRUE(told[0].startsWith(videos + "\n" + QDir::toNativeSeparators(video.path)))
        << told[0].toStdString();
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(video.path)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 12);
    EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
    EXPECT_EQ(fileBytes(reused.path), foreign);
}

// What kills left behind in the middle of writes: a repair's hidden copy and the atomic
// writer's temporary files of programs that run no more are removed at start; a temporary
// file of a running program and files that only look alike are kept.
TEST_F(ClipRepairTest, LeftoversOfWritesCutOffByAKillAreRemoved) {
    QProcess gone;  // a process that has ended: its number names no running program
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    ASSERT_TRUE(QDir().mkpath(videoFolder()));
    const QString data = home.filePath("Microscope/RAVO");
    const QString jpg = home.filePath("Microscope/RAVO/DATA/Image/Jpg");
    ASSERT_TRUE(QDir().mkpath(jpg));
    const QStringList stale{videoFolder() + "/.Avi_0001.avi.repair-Ab12Cd",
                            data + QString("/.UserSysInfo.ini.tmp%1-3-1a2b3c").arg(deadPid),
                            jpg + QString("/.Jpg_0001.jpg.tmp%1-0-ff").arg(deadPid)};
    const QStringList kept{
        jpg + QString("/.Jpg_0002.jpg.tmp%1-0-ff").arg(::getpid()),  // a running writer's
        videoFolder() + "/.notes.txt.repair-Ab12Cd",                 // not a clip's copy
        data + QString("/.UserSysInfo.ini.tmp%1").arg(deadPid),      // not the writer's name
        videoFolder() + "/Avi_0001.avi.repair-Ab12Cd"};              // not hidden
    for (const QString& f : stale + kept) ASSERT_TRUE(writeBytes(f, "x")) << f.toStdString();

    start();
    for (const QString& f : stale) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

// What killed runs leave in their way: the hidden file a replacing recording writes before it
// takes its clip's name (empty, or the recorder's header alone), beside a clip whose writer
// runs no more, and the encoders' folders of ended runs in the temporary folder. Files that
// only look alike, and a running program's folder, are kept.
TEST_F(ClipRepairTest, WhatKilledRunsLeftInTheirWayIsRemoved) {
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString desk = home.filePath("Desktop");
    ASSERT_TRUE(QDir().mkpath(desk));
    const QByteArray whole = finishedClip(scratch(), {"jpegenc"}, 5, 64, 48);
    ASSERT_FALSE(whole.isEmpty());
    const QString clip = desk + "/clip.avi";  // the user's clip the recording was to replace
    ASSERT_TRUE(writeBytes(clip, whole));
    ravo::avi::ClipNote note;
    note.path = clip;
    note.pid = deadPid;
    note.source = ravo::avi::ClipSource::Recording;
    note.tagged = true;
    note.dev = 1;  // the hidden file's, which never took the name
    note.ino = 1;
    const QString record = home.filePath("Microscope/RAVO/ClipsBeingWritten.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record).path()));
    const QString previous = ravo::avi::clipNotesFile();
    ravo::avi::setClipNotesFile(record);
    ASSERT_TRUE(ravo::avi::updateClipNotes(nullptr, {note}));
    ravo::avi::setClipNotesFile(previous);

    const QString temp = home.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const QString deadFolder = QString("%1/ravo-encoder-%2-Ab12Cd").arg(temp).arg(deadPid);
    const QString liveFolder = QString("%1/ravo-encoder-%2-Ab12Cd").arg(temp).arg(::getpid());
    for (const QString& f : {deadFolder, deadFolder + "/check-x1Y2z3", liveFolder})
        ASSERT_TRUE(QDir().mkpath(f));
    const QStringList stale{desk + "/.clip.avi.new-Ab12Cd", desk + "/.clip.avi.new-Xy34Zw",
                            deadFolder + "/x264.log", deadFolder + "/check-x1Y2z3/x.avi"};
    ASSERT_TRUE(writeBytes(stale[0], whole.left(moviListAt(whole) + 12)));
    ASSERT_TRUE(writeBytes(stale[1], {}));
    ASSERT_TRUE(writeBytes(stale[2], "stats"));
    ASSERT_TRUE(writeBytes(stale[3], "x"));
    const QStringList kept{desk + "/.clip.avi.new-Qq11Rr",   // not what the recorder writes
                           desk + "/.other.avi.new-Ab12Cd",  // no note names its clip
                           liveFolder + "/x264.log"};        // a running program's
    ASSERT_TRUE(writeBytes(kept[0], "another program's"));
    ASSERT_TRUE(writeBytes(kept[1], {}));
    ASSERT_TRUE(writeBytes(kept[2], "stats"));

    start();
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    for (const QString& f : stale) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(deadFolder));
    for (const QString& f : kept) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(fileBytes(clip), whole);
}

// The record of the clips being written, damaged (bytes of no text, a torn line, lines that
// make no sense): the clip it still names, saved outside every clip folder, is found,
// finished and told of once, and its note goes.
TEST_F(ClipRepairTest, ADamagedRecordStillNamesTheClipBeingWritten) {
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const QByteArray deadPid = QByteArray::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    const QByteArray whole = finishedClip(scratch(), {"jpegenc"}, 20, 64, 48);
    ASSERT_FALSE(whole.isEmpty());
    ASSERT_TRUE(QDir().mkpath(home.filePath("Desktop")));
    const QString clip = home.filePath(QString::fromUtf8("Desktop/my clip \xC3\xA9.avi"));
    const MoviChunk cut = indexedChunks(whole)[12];
    ASSERT_TRUE(writeBytes(clip, killedAt(whole, cut.at + 8 + cut.size / 2)));
    const QString record = home.filePath("Microscope/RAVO/ClipsBeingWritten.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record).path()));
    ASSERT_TRUE(writeBytes(record, QByteArray("\x00\xFF\xFE junk\n", 10) + "W\tx\t/a.avi\n" +
                                       "W\t" + deadPid + "\t" +
                                       clip.toUtf8().toPercentEncoding("/") + "\n" + "T\t1\t2\n" +
                                       "W\t" + deadPid + "\t/half"));

    const QStringList told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(section(told[0], playable()).contains(QDir::toNativeSeparators(clip)))
        << told[0].toStdString();
    ravo::media::MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 12);
    EXPECT_FALSE(fileBytes(record).contains(clip.toUtf8().toPercentEncoding("/")));
    EXPECT_TRUE(start().isEmpty()) << script().askedTexts().join('\n').toStdString();
}

// The record stays small however many notes come: the oldest notes of clips already told
// of go first, then the oldest others.
TEST(ClipNotesTest, TheRecordKeepsTheNewestNotesUpToItsBound) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previous = ravo::avi::clipNotesFile();
    ravo::avi::setClipNotesFile(folder.filePath("notes.txt"));
    std::vector<ravo::avi::ClipNote> told, writing;
    for (int i = 0; i < 150; ++i) {
        ravo::avi::ClipNote t;
        t.kind = ravo::avi::ClipNote::Kind::Told;
        t.path = QString("/told/%1.avi").arg(i);
        t.ino = std::uint64_t(i);
        told.push_back(t);
        ravo::avi::ClipNote w;
        w.kind = ravo::avi::ClipNote::Kind::Writing;
        w.path = QString("/writing/%1.avi").arg(i);
        w.pid = 1000 + i;
        writing.push_back(w);
    }
    ASSERT_TRUE(ravo::avi::updateClipNotes(nullptr, told));
    ASSERT_TRUE(ravo::avi::updateClipNotes(nullptr, writing));
    const std::vector<ravo::avi::ClipNote> kept = ravo::avi::readClipNotes();
    ASSERT_EQ(int(kept.size()), ravo::avi::kMaxClipNotes);
    int keptWriting = 0;
    for (const auto& n : kept) keptWriting += n.kind == ravo::avi::ClipNote::Kind::Writing;
    EXPECT_EQ(keptWriting, 150) << "the notes of files being written outlast those told of";
    EXPECT_EQ(kept.front().path, "/told/100.avi");
    ravo::avi::setClipNotesFile(previous);
}

}  // namespace
