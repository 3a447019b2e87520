// The walk over an AVI file's chunks: it ends on every size a chunk may claim, reads
// nothing past its end, and the clip reader and the finishing of unfinished clips find the
// same video stream (or none) in malformed headers, as both take it from the one walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/avi/AviChunks.h"
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviReader.h"
#include "tests/support/KilledClips.h"

using namespace ravo::avi;

namespace {

std::string le32s(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
    return s;
}
// A chunk whose size field says `size`, whatever data follows.
std::string claimed(const char* id, std::uint32_t size, const std::string& data = {}) {
    return std::string(id, 4) + le32s(size) + data;
}
std::string chunk(const char* id, const std::string& data) {
    return claimed(id, std::uint32_t(data.size()), data) + std::string(data.size() & 1, '\0');
}
std::string list(const char* type, const std::string& body) {
    return chunk("LIST", std::string(type, 4) + body);
}

// The chunks a walk gives, lists with their type and the chunks inside them in brackets.
std::string walked(RiffWalk walk, bool whole) {
    std::string out;
    for (RiffChunk c; whole ? walk.nextWhole(c) : walk.next(c);) {
        if (!out.empty()) out += ' ';
        out += std::string(reinterpret_cast<const char*>(c.id), 4);
        if (c.type[0]) out += ':' + std::string(reinterpret_cast<const char*>(c.type), 4);
        out += '@' + std::to_string(c.at);
        if (c.is("LIST")) out += '[' + walked(walk.into(c), whole) + ']';
    }
    return out;
}

struct WalkCase {
    const char* name;
    std::string bytes;
    const char* chunks;       // what next() gives
    const char* wholeChunks;  // what nextWhole() gives
};
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class RiffWalks : public ::testing::TestWithParam<WalkCase> {};

// The same chunks from the bytes in memory and from a file, however far the walk is asked
// to go.
TEST_P(RiffWalks, EndWithinTheBytesWhateverSizesTheyClaim) {
    const WalkCase& c = GetParam();
    const RiffBytes memory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    const std::uint64_t far = std::numeric_limits<std::uint64_t>::max() / 2;
    EXPECT_EQ(walked(RiffWalk(memory, 0, far), false), c.chunks);
    EXPECT_EQ(walked(RiffWalk(memory, 0, far), true), c.wholeChunks);

    QTemporaryDir dir;
    const QString path = dir.filePath("chunks");
    ASSERT_TRUE(ravo::test::writeBytes(path, QByteArray::fromStdString(c.bytes)));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const RiffBytes file(fd, c.bytes.size());
    EXPECT_EQ(walked(RiffWalk(file, 0, far), false), c.chunks);
    EXPECT_EQ(walked(RiffWalk(file, 0, far), true), c.wholeChunks);
    unsigned char past[2];
    EXPECT_FALSE(file.read(c.bytes.size() - 1, past, 2));
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    AviChunks, RiffWalks,
    ::testing::Values(
        WalkCase{"ZeroSizesStepHeaderByHeader",
                 claimed("JUNK", 0) + claimed("JUNK", 0) + claimed("JUNK", 0),
                 "JUNK@0 JUNK@8 JUNK@16", "JUNK@0 JUNK@8 JUNK@16"},
        WalkCase{"OddSizesArePadded", chunk("abcd", "xyz") + chunk("efgh", ""), "abcd@0 efgh@12",
                 "abcd@0 efgh@12"},
        WalkCase{"ASizePastTheEndEndsTheWalk",
                 claimed("JUNK", 0xFFFFFFFFu, std::string(16, 'x')) + chunk("efgh", ""), "JUNK@0",
                 ""},
        WalkCase{"AHeaderCutShortIsNoChunk", chunk("abcd", "") + std::string(7, 'x'), "abcd@0",
                 "abcd@0"},
        WalkCase{"AListCutBeforeItsTypeHasNone", claimed("LIST", 4), "LIST@0[]", ""},
        // The list inside claims a thousand bytes; its parent's end bounds it.
        WalkCase{
            "AListEndsWithinItsParent",
            list("hdrl", claimed("LIST", 1000, "strl") + chunk("strh", "")) + chunk("JUNK", ""),
            "LIST:hdrl@0[LIST:strl@12[strh@24]] JUNK@32", "LIST:hdrl@0[] JUNK@32"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Header lists ----------------------------------------------------------

std::string streamHeader(const char* kind) {
    std::string h = std::string(kind, 4) + "MJPG" + std::string(48, '\0');
    h.replace(20, 4, le32s(1));   // scale
    h.replace(24, 4, le32s(30));  // rate
    return h;
}
std::string format(std::uint32_t bytes) {
    std::string f = le32s(40) + le32s(64) + le32s(48) + std::string(1, 1) + std::string(1, 0) +
                    std::string(1, 24) + std::string(1, 0) + "MJPG" + std::string(20, '\0');
    return f.substr(0, bytes);
}
std::string stream(const char* kind, std::uint32_t formatBytes = 40) {
    return list("strl", chunk("strh", streamHeader(kind)) + chunk("strf", format(formatBytes)));
}
std::string mainHeader() {
    return chunk("avih", std::string(56, '\0'));
}
std::string frames() {
    return list("movi", chunk("00dc", "frame"));
}
std::string avi(const std::string& body) {
    return "RIFF" + le32s(std::uint32_t(body.size() + 4)) + "AVI " + body;
}

struct HeaderCase {
    const char* name;
    std::string file;
    int video;  // the video stream's number; -1: none
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class AviHeaderLists : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AviHeaderLists, GiveTheReaderAndTheRepairTheSameVideoStream) {
    const HeaderCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.avi");
    ASSERT_TRUE(ravo::test::writeBytes(path, QByteArray::fromStdString(c.file)));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const AviHead head = readAviHead(RiffBytes(fd, c.file.size()));
    EXPECT_EQ(head.video.number, c.video);
    // A header list is read only when its size is one a writer makes and the file holds it.
    if (!head.hdrl) {
        EXPECT_TRUE(head.headerList.empty());
    }
    EXPECT_EQ(surveyAvi(fd).videoStream, c.video >= 0);
    ::close(fd);

    AviFrameIndex reader;
    ASSERT_EQ(reader.open(QFile::encodeName(path).toStdString()), c.video >= 0);
    if (c.video >= 0) {
        EXPECT_EQ(reader.stream().number, c.video);
        EXPECT_EQ(reader.stream().width, 64);
        EXPECT_STREQ(reader.stream().compression, "MJPG");
        ChunkEntry first;
        EXPECT_EQ(reader.frame(0, first), c.video == 0);
    }
}

std::string audioStreams(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += stream("auds");
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    AviChunks, AviHeaderLists,
    ::testing::Values(
        HeaderCase{"AVideoStream", avi(list("hdrl", mainHeader() + stream("vids")) + frames()), 0},
        HeaderCase{"AfterASound",
                   avi(list("hdrl", mainHeader() + stream("auds") + stream("vids")) + frames()), 1},
        HeaderCase{"AFormatTooShortForAPictureIsPassedOver",
                   avi(list("hdrl", mainHeader() + stream("vids", 16) + stream("vids")) + frames()),
                   1},
        HeaderCase{"NumberedPastTwoDigits",
                   avi(list("hdrl", mainHeader() + audioStreams(100) + stream("vids")) + frames()),
                   -1},
        HeaderCase{"InAStreamListClaimingPastItsHeaderList",
                   avi(list("hdrl", mainHeader() + claimed("LIST", 4000, "strl") + stream("vids")) +
                       frames()),
                   -1},
        HeaderCase{
            "InAHeaderListClaimingPastTheFile",
            avi(claimed("LIST", 0x7FFFFFF0u, "hdrl") + mainHeader() + stream("vids") + frames()),
            -1},
        // Over a megabyte of header list: no writer makes one, and it is not read.
        HeaderCase{"InAHeaderListOverAMegabyte",
                   avi(list("hdrl", mainHeader() + stream("vids") +
                                        chunk("JUNK", std::string(1u << 20, '\0'))) +
                       frames()),
                   -1},
        HeaderCase{"OnlyInASecondHeaderList",
                   avi(claimed("LIST", 3, "hdrl") + list("hdrl", mainHeader() + stream("vids")) +
                       frames()),
                   -1},
        HeaderCase{"OnlyAfterTheFrames",
                   avi(frames() + list("hdrl", mainHeader() + stream("vids"))), -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
