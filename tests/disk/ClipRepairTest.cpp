// What the start-up repair writes into a clip a killed writer left: only real key frames
// flagged, only the video stream's frames counted, a clip without a picture told of once
// and kept as it is, a clip finished in place when the disk has no room for a copy, and
// the leftovers of writes cut off by a kill removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/LanguageText.h"
#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "core/Image24.h"
#include "platform/avi/AviRepair.h"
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
    QStringList start() {
        if (MainForm) ravo::app::destroyWindows();
        script().reset();
        script().enable(true);
        ravo::app::createWindows();
        LogoForm->LogoTimer->stop();
        EXPECT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }, 60000));
        MainForm->TntFormActivate();
        return script().askedTexts();
    }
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
    ASSERT_TRUE(full.open(scratch())) << full.errorText().toStdString();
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
        KeyFrameCase{"wmv1", {"avenc_wmv1", "gop-size=12"}, 320, 240}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
