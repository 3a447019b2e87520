// Motion-JPEG clips read straight from the file: for every time the media detector gives
// the frame its pipeline's accurate seek gives (frame starts to the nanosecond, the last
// frame, times past the end), with or without a frame read ahead, for our own clips of
// several rates and segment layouts and for a clip the media framework wrote; clips of
// other kinds keep going through the pipeline.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "platform/avi/AviReader.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/MediaDetector.h"
#include "platform/media/MediaSystem.h"

using namespace ravo::avi;
using ravo::Image24;
using ravo::media::MediaDetector;

namespace {

// Frame k: red 6 k on flat ground, so the frame shown can be told from its picture.
Image24 numbered(int w, int h, int k) {
    Image24 img(w, h);
    img.fill(ravo::makeColour(static_cast<std::uint8_t>(6 * k), 100, 200));
    return img;
}
int frameShown(const Image24& img) {
    return int(std::lround(ravo::colourRed(img.pixel(img.width() / 2, img.height() / 2)) / 6.0));
}

// The largest difference of one colour byte between two pictures of the same size.
int largestDifference(const Image24& a, const Image24& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            most = std::max(most, std::abs(int(a.row(y)[x]) - int(b.row(y)[x])));
    return most;
}

// Times around frame starts (to the nanosecond and below), inside frames, at and past the
// end, before the start.
std::vector<double> timesFor(double fps, int frames) {
    std::vector<double> times{-1.0, 0.0, 1e-6};
    for (int n : {1, 2, 3, 7, 13, frames / 2, frames - 2, frames - 1, frames}) {
        const double start = n / fps;
        for (double delta : {-2e-9, -1e-9, -0.4e-9, 0.0, 0.4e-9, 1e-9, 2e-9, 1e-6, 0.5 / fps})
            times.push_back(start + delta);
    }
    for (double t : {frames / fps, frames / fps + 1.0, 1e6}) times.push_back(t);
    return times;
}

// Every time of the table through both ways; the direct one also reads ahead, mostly the
// time asked next and now and then another one.
void expectSameFrames(const QString& path, int frames, double fps, bool numberedFrames) {
    MediaDetector direct, pipeline;
    ASSERT_TRUE(direct.open(path)) << direct.errorText().toStdString();
    ASSERT_TRUE(pipeline.open(path));
    ASSERT_TRUE(direct.readsDirectly());
    pipeline.setDirectReading(false);
    ASSERT_FALSE(pipeline.readsDirectly());
    const std::vector<double> times = timesFor(fps, frames);
    for (std::size_t i = 0; i < times.size(); ++i) {
        Image24 a, b;
        ASSERT_TRUE(direct.frameAt(times[i], a)) << times[i];
        if (i + 1 < times.size()) direct.readAhead(i % 5 == 4 ? 0.0 : times[i + 1]);
        ASSERT_TRUE(pipeline.frameAt(times[i], b)) << times[i];
        if (numberedFrames) {
            EXPECT_EQ(frameShown(a), frameShown(b)) << "at " << times[i] << " s";
        }
        EXPECT_LE(largestDifference(a, b), 12) << "at " << times[i] << " s";
    }
    EXPECT_GT(direct.framesReadAhead(), int(times.size() / 2)) << "the frames read ahead were used";
    // Frame numbers, the last one and past it.
    for (int n : {0, 5, frames - 1, frames, frames + 3}) {
        Image24 a, b;
        ASSERT_TRUE(direct.frameNumbered(n, a));
        ASSERT_TRUE(pipeline.frameNumbered(n, b));
        EXPECT_LE(largestDifference(a, b), 12) << "frame " << n;
        if (numberedFrames) {
            EXPECT_EQ(frameShown(a), frameShown(b)) << "frame " << n;
        }
    }
}

struct Clip {
    const char* name;
    std::uint32_t scale, rate;
    int frames;
    std::uint64_t riffLimit;  // small: the frames spread over several RIFF segments
};
void PrintTo(const Clip& c, std::ostream* os) {
    *os << c.name;
}

class DirectFrames : public ::testing::TestWithParam<Clip> {};

TEST_P(DirectFrames, GiveThePipelinesFrameForEveryTime) {
    const Clip& c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.avi").toStdString();
    AviWriter w(c.riffLimit);
    ASSERT_TRUE(w.open(path, {48, 32, c.scale, c.rate, VideoCodec::Mjpg, 95}));
    for (int k = 0; k < c.frames; ++k) ASSERT_TRUE(w.addFrame(numbered(48, 32, k)));
    ASSERT_TRUE(w.close());
    if (c.riffLimit != kDefaultRiffLimit) {
        ASSERT_GT(w.riffCount(), 1);
    }
    expectSameFrames(QString::fromStdString(path), c.frames, double(c.rate) / c.scale, true);
}

INSTANTIATE_TEST_SUITE_P(Rates, DirectFrames,
                         ::testing::Values(Clip{"Thirty", 1, 30, 40, kDefaultRiffLimit},
                                           Clip{"ThirtyThreeMs", 33, 1000, 40, kDefaultRiffLimit},
                                           Clip{"Ntsc", 1001, 30000, 40, kDefaultRiffLimit},
                                           Clip{"TwentyFive", 40, 1000, 37, kDefaultRiffLimit},
                                           Clip{"SegmentsOfAFewFrames", 1, 30, 40, 8000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A clip of the media framework's own AVI writer (its index, its padding chunks): a
// moving ball, so a frame off shows as a large difference.
TEST(DirectFramesOfOtherWriters, GiveThePipelinesFrame) {
    ASSERT_TRUE(ravo::media::initialize());
    QTemporaryDir dir;
    const QString path = dir.filePath("ball.avi");
    const QString launch = QStringLiteral(
                               "videotestsrc num-buffers=45 pattern=ball ! "
                               "video/x-raw,width=64,height=48,framerate=15/1 ! jpegenc ! avimux ! "
                               "filesink location=\"%1\"")
                               .arg(path);
    GError* err = nullptr;
    GstElement* p = gst_parse_launch(launch.toUtf8().constData(), &err);
    ASSERT_TRUE(p) << (err ? err->message : "");
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    ASSERT_TRUE(done);
    expectSameFrames(path, 45, 15.0, false);
}

// A dropped frame (a chunk without data) in the middle: the frames before it are read
// directly, those from it on are the pipeline's, and every time gives the pipeline's frame.
TEST(DirectFramesOfClipsWithDroppedFrames, GiveThePipelinesFrame) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("dropped.avi").toStdString();
    AviWriter w;
    ASSERT_TRUE(w.open(path, {48, 32, 1, 30, VideoCodec::Mjpg, 95}));
    for (int k = 0; k < 20; ++k) {
        if (k == 12)
            ASSERT_TRUE(w.addEncodedFrame(nullptr, 0));
        else
            ASSERT_TRUE(w.addFrame(numbered(48, 32, k)));
    }
    ASSERT_TRUE(w.close());
    MediaDetector direct, pipeline;
    ASSERT_TRUE(direct.open(QString::fromStdString(path)));
    ASSERT_TRUE(pipeline.open(QString::fromStdString(path)));
    pipeline.setDirectReading(false);
    for (double t : {0.0, 5.5 / 30, 11.5 / 30, 12.5 / 30, 13.5 / 30, 19.5 / 30, 5.0}) {
        Image24 a, b;
        const bool gotA = direct.frameAt(t, a), gotB = pipeline.frameAt(t, b);
        EXPECT_EQ(gotA, gotB) << "at " << t << " s";
        if (gotA && gotB) {
            EXPECT_LE(largestDifference(a, b), 12) << "at " << t << " s";
        }
    }
}

TEST(DirectFramesOfOtherKinds, GoThroughThePipeline) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("dib.avi").toStdString();
    AviWriter w;
    ASSERT_TRUE(w.open(path, {48, 32, 1, 30, VideoCodec::Dib}));
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(w.addFrame(numbered(48, 32, k)));
    ASSERT_TRUE(w.close());
    MediaDetector d;
    ASSERT_TRUE(d.open(QString::fromStdString(path)));
    EXPECT_FALSE(d.readsDirectly());
    Image24 img;
    d.readAhead(4.5 / 30);  // nothing to read ahead: the frame comes through the pipeline
    ASSERT_TRUE(d.frameAt(4.5 / 30, img));
    EXPECT_EQ(frameShown(img), 4);
}

// A frame whose bytes are damaged in the file: the pipeline's answer (its decoder's, or
// its step back to an earlier frame), never a crash or a half-decoded picture passed off.
TEST(DirectFramesOfDamagedClips, FallBackToThePipeline) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.avi").toStdString();
    AviWriter w;
    ASSERT_TRUE(w.open(path, {48, 32, 1, 30, VideoCodec::Mjpg, 95}));
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(w.addFrame(numbered(48, 32, k)));
    ASSERT_TRUE(w.close());
    AviFrameIndex index;
    ASSERT_TRUE(index.open(path));
    EXPECT_EQ(index.stream().width, 48);
    EXPECT_EQ(std::string(index.stream().compression), "MJPG");
    ChunkEntry six;
    ASSERT_TRUE(index.frame(6, six));
    ChunkEntry none;
    EXPECT_FALSE(index.frame(10, none)) << "ten frames";
    index.close();
    {
        // Frame 6 loses its JPEG start: not a picture the direct way can read.
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, long(six.dataOffset), SEEK_SET);
        std::fputc(0, f);
        std::fputc(0, f);
        std::fclose(f);
    }
    MediaDetector direct, pipeline;
    ASSERT_TRUE(direct.open(QString::fromStdString(path)));
    ASSERT_TRUE(pipeline.open(QString::fromStdString(path)));
    ASSERT_TRUE(direct.readsDirectly());
    pipeline.setDirectReading(false);
    Image24 a, b;
    direct.readAhead(6.5 / 30);
    const bool gotA = direct.frameAt(6.5 / 30, a);
    const bool gotB = pipeline.frameAt(6.5 / 30, b);
    EXPECT_EQ(gotA, gotB);
    if (gotA && gotB) {
        EXPECT_EQ(frameShown(a), frameShown(b));
    }
    Image24 next;
    MediaDetector again;
    ASSERT_TRUE(again.open(QString::fromStdString(path)));
    ASSERT_TRUE(again.frameAt(7.5 / 30, next)) << "the frames after it are whole";
    EXPECT_EQ(frameShown(next), 7);
}

}  // namespace
