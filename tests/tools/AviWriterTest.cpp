// Our AVI writer: files read back by the media detector (frame count, size, rate,
// picture content), the OpenDML segments and indexes past the segment limit, and
// what a failed write leaves behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/avi/AviWriter.h"
#include "platform/media/MediaDetector.h"

using namespace ravo::avi;
using ravo::Image24;
using ravo::media::MediaDetector;

namespace {

// Frame k: the top half coloured by k, the bottom half grey, so order and
// orientation both show.
Image24 numberedFrame(int w, int h, int k) {
    Image24 img(w, h);
    img.fill(ravo::makeColour(128, 128, 128));
    const ravo::Colour c = ravo::makeColour(static_cast<std::uint8_t>((k * 40) % 256),
                                            static_cast<std::uint8_t>(255 - (k * 40) % 256), 30);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, c);
    return img;
}

// Allows each channel to differ by up to tol, so a frame decoded from the lossy MJPG case still
// matches the frame that was written.
bool near(ravo::Colour a, ravo::Colour b, int tol = 24) {
    return std::abs(ravo::colourRed(a) - ravo::colourRed(b)) <= tol &&
           std::abs(ravo::colourGreen(a) - ravo::colourGreen(b)) <= tol &&
           std::abs(ravo::colourBlue(a) - ravo::colourBlue(b)) <= tol;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Reads four bytes at `at` with no bounds check, so the caller must know at + 4 is within b. The
// top byte is widened before the shift by 24 because a promoted int would overflow on values of
// 0x80 and above.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
// Low word first, then the high word shifted up 32, matching the little-endian 64-bit fields of
// the index chunks.
std::uint64_t le64(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return le32(b, at) | std::uint64_t(le32(b, at + 4)) << 32;
}
// The bounds check comes first, so an offset near or past the end gives false instead of reading
// out of range.
bool fccAt(const std::vector<std::uint8_t>& b, std::uint64_t at, const char* f) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, f, 4) == 0;
}

// scale is each frame's duration in units of the rate, which is always 1000 here; fps is the rate
// the detector should report, 1000 / scale.
struct Case {
    const char* name;
    VideoCodec codec;
    std::uint32_t scale;
    double fps;
};
// A case prints as its name (in test listings and failure messages).
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AviRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(AviRoundTrip, DetectorReadsFramesSizeAndRate) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.avi").toStdString();
    AviWriter w;
    // With rate 1000, a scale of 200 gives 1000 / 200 = 5 frames per second, and a scale of 33
    // gives about 30.3.
    VideoFormat f{64, 48, GetParam().scale, 1000, GetParam().codec, 95};
    ASSERT_TRUE(w.open(path, f)) << w.errorText();
    for (int k = 0; k < 12; ++k) ASSERT_TRUE(w.addFrame(numberedFrame(64, 48, k)));
    // The refused frame must not spoil the clip: close still succeeds and the detector counts only
    // the 12 frames.
    EXPECT_FALSE(w.addFrame(numberedFrame(32, 48, 0))) << "a frame of another size is refused";
    ASSERT_TRUE(w.close()) << w.errorText();

    MediaDetector d;
    ASSERT_TRUE(d.open(QString::fromStdString(path))) << d.errorText().toStdString();
    EXPECT_EQ(d.width(), 64);
    EXPECT_EQ(d.height(), 48);
    EXPECT_NEAR(d.frameRate(), GetParam().fps, 0.01);
    EXPECT_EQ(d.frameCount(), 12);
    Image24 frame;
    // Frame 7 starts at 7 x scale / rate seconds (a millisecond in, clear of rounding).
    ASSERT_TRUE(d.frameAt(7 * GetParam().scale / 1000.0 + 0.001, frame));
    // Row 5 is in the top half (rows 0 to 23), coloured by the frame number; row 40 is in the grey
    // bottom half, so an upside-down picture fails one of the two checks.
    EXPECT_TRUE(near(frame.pixel(10, 5), numberedFrame(64, 48, 7).pixel(10, 5)))
        << std::hex << frame.pixel(10, 5);
    EXPECT_TRUE(near(frame.pixel(10, 40), ravo::makeColour(128, 128, 128)));
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviRoundTrip,
                         ::testing::Values(Case{"Dib5fps", VideoCodec::Dib, 200, 5.0},
                                           Case{"Mjpg30fps", VideoCodec::Mjpg, 33, 1000.0 / 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviIndex, SegmentSplitsBeforeTheLimitAndNeverLeavesASegmentEmpty) {
    const std::uint64_t gib = kDefaultRiffLimit;
    EXPECT_FALSE(needsNewRiff(0, 1000, 921608, 1, gib));
    EXPECT_TRUE(needsNewRiff(0, gib - 100000, 921608, 1100, gib));
    // A segment with no frames yet never splits, however close to the limit, so no segment is left
    // empty.
    EXPECT_FALSE(needsNewRiff(0, gib - 100000, 921608, 0, gib)) << "first frame of a segment";
    // A second segment far into the file counts from its own start.
    EXPECT_FALSE(needsNewRiff(5 * gib, 5 * gib + 1000, 921608, 3, gib));
    // The room kept for the indexes grows with the frames.
    const std::uint64_t end = gib - 921608 - standardIndexBytes(10) - 8 - 16 * 10;
    EXPECT_FALSE(needsNewRiff(0, end, 921608, 9, gib));
    // One byte past that end, the same frame forces a new segment.
    EXPECT_TRUE(needsNewRiff(0, end + 1, 921608, 9, gib));

    // Each entry holds a data offset and a size. The base is the first offset less 8 (1000 − 8 =
    // 992). Offsets are then stored relative to that base: 1000 − 992 = 8 and 1018 − 992 = 26.
    const ChunkEntry e[] = {{1000, 10}, {1018, 11}};
    const auto ix = standardIndexChunk("00dc", e);
    ASSERT_EQ(ix.size(), standardIndexBytes(2));
    // The checks read the count of entries in use at byte 12 and the base at byte 20. Entries
    // begin at byte 32, eight bytes each: relative offset, then size.
    EXPECT_EQ(le32(ix, 12), 2u);    // entries in use
    EXPECT_EQ(le64(ix, 20), 992u);  // base offset
    EXPECT_EQ(le32(ix, 32), 8u);    // first entry, relative
    EXPECT_EQ(le32(ix, 40), 26u);
    EXPECT_EQ(le32(ix, 44), 11u);
}

TEST(AviIndex, SmallSegmentLimitWritesOpenDmlFileThatReadsBackWhole) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.avi").toStdString();
    AviWriter w(64 * 1024);  // stands in for the 1 GiB of a real file
    ASSERT_TRUE(w.open(path, VideoFormat{64, 48, 100, 1000, VideoCodec::Dib}));
    const int frames = 40;
    for (int k = 0; k < frames; ++k) ASSERT_TRUE(w.addFrame(numberedFrame(64, 48, k)));
    ASSERT_TRUE(w.close()) << w.errorText();
    ASSERT_GE(w.riffCount(), 5);

    // Walk the RIFFs: "AVI " then "AVIX", each within the limit.
    const auto b = readAll(path);
    std::vector<std::uint64_t> riffs;
    // Each step skips 8 bytes of header plus the claimed size. The loop stops once fewer than 12
    // bytes remain for a RIFF header and its form type.
    for (std::uint64_t at = 0; at + 12 <= b.size(); at += 8 + le32(b, at + 4)) {
        ASSERT_TRUE(fccAt(b, at, "RIFF"));
        EXPECT_TRUE(fccAt(b, at + 8, riffs.empty() ? "AVI " : "AVIX"));
        EXPECT_LE(le32(b, at + 4) + 8u, 64u * 1024);
        riffs.push_back(at);
    }
    EXPECT_EQ(static_cast<int>(riffs.size()), w.riffCount());

    // The super index lists one standard index per RIFF; together they hold every frame.
    std::uint64_t indx = 0;
    // The super index is sought only in the first 40000 bytes, after the 12-byte file header; the
    // loop stops at the first match.
    for (std::uint64_t at = 12; at + 4 < 40000 && !indx; ++at)
        if (fccAt(b, at, "indx")) indx = at;
    ASSERT_NE(indx, 0u);
    const std::uint32_t used = le32(b, indx + 12);
    EXPECT_EQ(static_cast<int>(used), w.riffCount());
    int indexed = 0;
    for (std::uint32_t i = 0; i < used; ++i) {
        // Super index entries start at byte 32 and are 16 bytes each: a 64-bit offset of the
        // standard index, then the duration at byte 12.
        const std::uint64_t ixAt = le64(b, indx + 32 + 16 * i);
        ASSERT_TRUE(fccAt(b, ixAt, "ix00"));
        const std::uint32_t n = le32(b, ixAt + 12);
        EXPECT_EQ(le32(b, indx + 32 + 16 * i + 12), n) << "duration of segment " << i;
        EXPECT_GE(ixAt, riffs[i]);
        const std::uint64_t base = le64(b, ixAt + 20);
        for (std::uint32_t k = 0; k < n; ++k) {
            // Adding the base to the relative offset gives the frame data; the eight bytes before
            // it must be a "00db" header whose size matches the index.
            const std::uint64_t data = base + le32(b, ixAt + 32 + 8 * k);
            EXPECT_TRUE(fccAt(b, data - 8, "00db"));
            EXPECT_EQ(le32(b, data - 4), le32(b, ixAt + 36 + 8 * k));
        }
        indexed += static_cast<int>(n);
    }
    EXPECT_EQ(indexed, frames);

    MediaDetector d;
    ASSERT_TRUE(d.open(QString::fromStdString(path))) << d.errorText().toStdString();
    EXPECT_EQ(d.frameCount(), frames);
    // Scale 100 at rate 1000 gives 10 frames per second.
    EXPECT_NEAR(d.frameRate(), 10.0, 0.01);
    Image24 last;
    ASSERT_TRUE(d.frameNumbered(37, last));
    EXPECT_TRUE(near(last.pixel(3, 3), numberedFrame(64, 48, 37).pixel(3, 3)));
}

TEST(AviFaults, FailedWriteKeepsTheFramesBeforeItPlayable) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("full.avi").toStdString();
    AviWriter w;
    ASSERT_TRUE(w.open(path, VideoFormat{64, 48, 40, 1000, VideoCodec::Dib}));
    ASSERT_TRUE(w.addFrame(numberedFrame(64, 48, 0)));

    // The file may not grow past 60 KB: a "full disk" for this file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 60 * 1024;
    // With SIGXFSZ ignored above, a write past 60 KB fails with an error instead of ending the
    // process.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Starts at 1 to count the frame added before the limit was set.
    int written = 1;
    while (w.addFrame(numberedFrame(64, 48, written))) ++written;
    // The old limit is restored before any check can return early, so later tests are not bound by
    // it.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(w.failed());
    EXPECT_NE(w.errorText().find("Cannot write"), std::string::npos);
    EXPECT_FALSE(w.addFrame(numberedFrame(64, 48, 0))) << "no frame after a failure";
    EXPECT_FALSE(w.close()) << "the failure is reported";
    // Only the frames accepted before the failure are counted, and the detector reads exactly
    // those back.
    EXPECT_EQ(static_cast<int>(w.frameCount()), written);

    MediaDetector d;
    ASSERT_TRUE(d.open(QString::fromStdString(path))) << d.errorText().toStdString();
    EXPECT_EQ(d.frameCount(), written);
}

TEST(AviFaults, UnwritableTargetIsAClearFailure) {
    AviWriter w;
    EXPECT_FALSE(w.open("/nonexistent-folder/x.avi", VideoFormat{8, 8, 100, 1000}));
    EXPECT_NE(w.errorText().find("Cannot create"), std::string::npos);
    // A zero width is refused at open.
    EXPECT_FALSE(w.open("/tmp/x.avi", VideoFormat{0, 8, 100, 1000}));
}

}  // namespace
