// BMP and JPEG files: round trips, the depths users' BMP files come in,
// corrupt and truncated input, reduced-scale decoding and safe writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// After <cstddef> and <cstdio>: jpeglib.h uses size_t and FILE without including them.
#include <jpeglib.h>

#include "core/AtomicFile.h"
#include "core/BlockAverage.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "stills/core/PictureLoader.h"

using namespace ravo;
using namespace ravo::stills;
using namespace ravo::files;
using Bytes = std::vector<std::uint8_t>;

namespace {

Image24 pattern(int w, int h) {
    Image24 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         makeColour(static_cast<std::uint8_t>(x * 37 + y),
                                    static_cast<std::uint8_t>(y * 53 + 7),
                                    static_cast<std::uint8_t>((x ^ y) * 11)));
    return img;
}

// A smooth picture, so JPEG errors stay small.
Image24 gradient(int w, int h) {
    Image24 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         makeColour(static_cast<std::uint8_t>(x * 255 / w),
                                    static_cast<std::uint8_t>(y * 255 / h), 128));
    return img;
}

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Builds a BMP with a 40-byte info header; rows are given in file order, unpadded.
Bytes makeBmp(int width, int height, int bpp, std::uint32_t compression,
              const std::vector<std::uint32_t>& palette, const std::vector<std::uint32_t>& masks,
              const std::vector<Bytes>& rows) {
    const std::size_t stride = ((width * bpp + 31) / 32) * 4;
    const std::size_t headers = 14 + 40 + masks.size() * 4 + palette.size() * 4;
    Bytes b(headers + stride * rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(headers));
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(width));
    put32(b, 22, static_cast<std::uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, bpp);
    put32(b, 30, compression);
    put32(b, 46, static_cast<std::uint32_t>(palette.size()));
    std::size_t at = 54;
    for (auto m : masks) put32(b, at, m), at += 4;
    for (auto c : palette) put32(b, at, c), at += 4;  // stored B, G, R, 0
    for (const auto& r : rows) {
        std::memcpy(&b[at], r.data(), r.size());
        at += stride;
    }
    return b;
}

std::string tempPath(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(BmpFile, RoundTripKeepsPixelsAndPadsRows) {
    // Widths 1..5 give every row padding (3, 2, 1, 0, 1 bytes).
    QTemporaryDir dir;
    for (int w = 1; w <= 5; ++w) {
        // 700 rows: more pieces than one vectored write takes.
        for (int h : {1, 3, 700}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const Image24 img = pattern(w, h);
            const std::string path = tempPath(dir, "Round.bmp");
            ASSERT_TRUE(writeBmpFile(path, img));
            const Bytes file = readBytes(path);
            const std::size_t stride = (w * 3 + 3) & ~3;
            ASSERT_EQ(file.size(), 54 + stride * h);
            EXPECT_EQ(file[28], 24);                                  // bits per pixel
            EXPECT_EQ(file[22] | file[23] << 8, h);                   // positive height: bottom-up
            EXPECT_EQ(file[54 + 2], colourRed(img.pixel(0, h - 1)));  // first stored row = last row
            std::vector<std::uint8_t> encoded;
            ASSERT_TRUE(encodeBmp(img, encoded));
            EXPECT_TRUE(std::equal(file.begin(), file.end(), encoded.begin(), encoded.end()))
                << "the file holds what the encoder gives";
            Image24 back;
            ASSERT_TRUE(readBmpFile(path, back));
            EXPECT_EQ(back, img);
            // Written for a batch: the same file, made durable by the folder's sync.
            ASSERT_TRUE(
                writeBmpFile(path, img, ExistingFile::Replace, nullptr, Durability::Deferred));
            EXPECT_EQ(readBytes(path), file);
            EXPECT_TRUE(syncFolder(dir.path().toStdString()));
        }
    }
}

// Picture memory given another size for a writer of every pixel (a frame decoded into the
// memory of the last one): the rows' padding is zero all the same, so a BMP of it holds no
// stray bytes.
TEST(BmpFile, ReshapedPictureHasZeroRowPadding) {
    QTemporaryDir dir;
    Image24 img(8, 3);                                               // 24-byte rows: no padding
    for (const auto& [w, h] : {std::pair{7, 3}, std::pair{5, 9}}) {  // same bytes; new memory
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::memset(img.bits(), 0xFF, img.byteSize());
        img.reshape(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, 0x123456);
        const std::string path = tempPath(dir, "Reshaped.bmp");
        ASSERT_TRUE(writeBmpFile(path, img));
        const Bytes file = readBytes(path);
        const std::size_t stride = (w * 3 + 3) & ~3;
        ASSERT_EQ(file.size(), 54 + stride * h);
        for (int y = 0; y < h; ++y)
            for (std::size_t k = std::size_t(w) * 3; k < stride; ++k)
                EXPECT_EQ(file[54 + y * stride + k], 0) << "row " << y << " byte " << k;
    }
}

TEST(BmpFile, ReadsTheDepthsUsersHave) {
    const std::uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF;  // as B,G,R,0 LE
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        // Two rows, bottom-up: file row 0 is picture row 1.
        {"8-bit palette", makeBmp(2, 2, 8, 0, {red, green, blue}, {}, {{2, 2}, {0, 1}})},
        {"4-bit palette", makeBmp(2, 2, 4, 0, {red, green, blue}, {}, {{0x22}, {0x01}})},
        {"1-bit palette", makeBmp(2, 2, 1, 0, {red, blue}, {}, {{0xC0}, {0x40}})},
        {"24-bit top-down",
         makeBmp(2, -2, 24, 0, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 0, 0}})},
        {"32-bit", makeBmp(2, 2, 32, 0, {}, {},
                           {{255, 0, 0, 0, 255, 0, 0, 0}, {0, 0, 255, 0, 0, 255, 0, 0}})},
        {"32-bit bit fields",
         makeBmp(2, 2, 32, 3, {}, {0xFF000000, 0x00FF0000, 0x0000FF00},
                 {{0, 255, 0, 0, 0, 255, 0, 0}, {0, 0, 0, 255, 0, 0, 255, 0}})},
        {"16-bit 5-6-5", makeBmp(2, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F},
                                 {{0x1F, 0x00, 0x1F, 0x00}, {0x00, 0xF8, 0x00, 0xF8}})},
    };
    // Expected for every case except where noted: row 0 = red, ?, row 1 = blue, blue.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image24 img;
        std::string error;
        ASSERT_TRUE(decodeBmp(c.file.data(), c.file.size(), img, &error)) << error;
        ASSERT_EQ(img.width(), 2);
        ASSERT_EQ(img.height(), 2);
        EXPECT_EQ(img.pixel(0, 0), makeColour(255, 0, 0));
        EXPECT_EQ(img.pixel(0, 1), makeColour(0, 0, 255));
        EXPECT_EQ(img.pixel(1, 1), makeColour(0, 0, 255));
    }
}

TEST(BmpFile, CorruptFilesFailCleanly) {
    const Bytes good = makeBmp(4, 4, 24, 0, {}, {}, std::vector<Bytes>(4, Bytes(12, 9)));
    auto with = [&](std::size_t at, std::uint32_t v, int bytes) {
        Bytes b = good;
        bytes == 2 ? put16(b, at, v) : put32(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"not a BMP", Bytes(100, 0x41)},
        {"header cut", Bytes(good.begin(), good.begin() + 30)},
        {"pixels cut", Bytes(good.begin(), good.end() - 5)},
        {"zero width", with(18, 0, 4)},
        {"negative width", with(18, 0xFFFFFFF0, 4)},
        {"huge size", with(22, 200000, 4)},
        {"absurd area", with(18, 30000, 4)},
        {"planes 0", with(26, 0, 2)},
        {"7 bits per pixel", with(28, 7, 2)},
        {"RLE8", with(30, 1, 4)},
        {"unknown header size", with(14, 77, 4)},
        {"palette past the end", makeBmp(1, 1, 8, 0, {}, {}, {{0}})},
    };
    Bytes paletteCut = makeBmp(1, 1, 8, 0, {1, 2, 3}, {}, {{0}});
    put32(paletteCut, 46, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image24 img(3, 3);
        std::string error;
        EXPECT_FALSE(decodeBmp(c.file.data(), c.file.size(), img, &error));
        EXPECT_TRUE(img.empty());
        EXPECT_FALSE(error.empty());
    }
    Image24 img;
    EXPECT_FALSE(decodeBmp(paletteCut.data(), paletteCut.size(), img));
    // A true-colour file with an absurd colour count is still a good picture.
    Bytes manyColours = good;
    put32(manyColours, 46, 100000);
    EXPECT_TRUE(decodeBmp(manyColours.data(), manyColours.size(), img));
    EXPECT_EQ(img.width(), 4);
}

TEST(JpegFile, RoundTripAtQuality) {
    QTemporaryDir dir;
    const Image24 img = gradient(64, 48);
    const std::string fine = tempPath(dir, "fine.jpg"), coarse = tempPath(dir, "coarse.jpg");
    ASSERT_TRUE(writeJpegFile(fine, img, 95));
    ASSERT_TRUE(writeJpegFile(coarse, img, 10));
    EXPECT_LT(std::filesystem::file_size(coarse), std::filesystem::file_size(fine));
    Image24 back;
    std::string error;
    ASSERT_TRUE(readJpegFile(fine, back, &error)) << error;
    ASSERT_EQ(back.width(), 64);
    ASSERT_EQ(back.height(), 48);
    long diff = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 3; ++x) diff += std::abs(back.row(y)[x] - img.row(y)[x]);
    EXPECT_LT(diff / (64.0 * 48 * 3), 3.0);
}

// A large picture is encoded in bands on several cores; the file must be exactly the one
// a single encode with the same restart interval gives, whatever the size (partial last
// band, widths and heights off the 16-pixel blocks) and quality.
TEST(JpegFile, BandedEncodeIsTheSingleEncodeWithRestarts) {
    struct Case {
        int w, h, quality;
    };
    for (const Case c : {Case{1600, 1200, 90}, Case{1601, 1199, 75}, Case{2048, 1536, 100},
                         Case{641, 2050, 50}, Case{320, 240, 90}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Image24 img = pattern(c.w, c.h);
        Bytes banded, single;
        std::string error;
        ASSERT_TRUE(encodeJpeg(img, c.quality, banded, &error)) << error;
        const int interval = jpegRestartIntervalFor(img);
        if (c.w * c.h >= 1600 * 1200 && QThread::idealThreadCount() > 1) {
            EXPECT_GT(interval, 0);
        }
        ASSERT_TRUE(encodeJpegWithRestartInterval(img, c.quality, interval, single, &error))
            << error;
        EXPECT_TRUE(banded == single);
        // Begun while the rows come in, bottom to top (an upside-down grab), some rows
        // never reported: the same bytes.
        {
            JpegBandEncoder early(img, c.quality);
            for (int y = c.h - 1; y >= c.h / 3; --y) early.rowReady(y);
            Bytes fromRows;
            ASSERT_TRUE(early.finish(fromRows, &error)) << error;
            EXPECT_TRUE(fromRows == banded);
        }
        // Capped to fewer, taller bands (as a grabbed frame's encoder is): other restart
        // intervals, the very same picture.
        {
            JpegBandEncoder capped(img, c.quality, 2);
            for (int y = 0; y < c.h; ++y) capped.rowReady(y);
            Bytes few;
            ASSERT_TRUE(capped.finish(few, &error)) << error;
            Image24 fromFew, fromBanded;
            ASSERT_TRUE(decodeJpeg(few.data(), few.size(), fromFew, 1, &error)) << error;
            ASSERT_TRUE(decodeJpeg(banded.data(), banded.size(), fromBanded, 1, &error)) << error;
            EXPECT_EQ(fromFew, fromBanded);
        }
        Image24 back;
        bool damaged = true;
        ASSERT_TRUE(decodeJpeg(banded.data(), banded.size(), back, 1, &error, &damaged)) << error;
        EXPECT_FALSE(damaged);
        EXPECT_EQ(back.width(), c.w);
        EXPECT_EQ(back.height(), c.h);
    }
}

TEST(JpegFile, ScaledDecodeCoversTheTarget) {
    struct Case {
        int w, h, tw, th, denom, outW, outH;
    };
    const Case cases[] = {
        {1600, 1200, 128, 96, 8, 200, 150},  // camera still to list thumbnail
        {1601, 1201, 128, 96, 8, 201, 151},  // libjpeg rounds up
        {1000, 750, 128, 96, 4, 250, 188},   // 1/8 would be 125 wide, below the target
        {640, 480, 128, 96, 4, 160, 120},
        {200, 150, 128, 96, 1, 200, 150},    // 1/2 would be too small
        {100, 80, 128, 96, 1, 100, 80},      // already smaller than the target
        {4000, 100, 128, 96, 1, 4000, 100},  // the short side decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(jpegScaleDenominatorFor(c.w, c.h, c.tw, c.th), c.denom);
        Bytes jpeg;
        ASSERT_TRUE(encodeJpeg(gradient(c.w, c.h), 80, jpeg));
        Image24 img;
        ASSERT_TRUE(decodeJpegToFit(jpeg.data(), jpeg.size(), c.tw, c.th, img));
        EXPECT_EQ(img.width(), c.outW);
        EXPECT_EQ(img.height(), c.outH);
    }
}

TEST(JpegFile, CorruptAndTruncatedFilesFailWithoutEndingTheProgram) {
    Bytes good;
    ASSERT_TRUE(encodeJpeg(pattern(160, 120), 90, good));
    Bytes garbage = good;
    for (std::size_t i = 200; i < garbage.size() - 2; i += 7) garbage[i] ^= 0x5A;
    Bytes badHeader(good.begin(), good.begin() + 4);
    badHeader.resize(64, 0xFF);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"cut after the headers", Bytes(good.begin(), good.begin() + 700)},
        {"bad header", badHeader},
        {"not a JPEG", Bytes(500, 0x42)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image24 img;
        std::string error;
        EXPECT_FALSE(decodeJpeg(c.file.data(), c.file.size(), img, 1, &error));
        EXPECT_FALSE(decodeJpegToFit(c.file.data(), c.file.size(), 128, 96, img));
        EXPECT_TRUE(img.empty());
    }
    // Scrambled entropy data decodes to some picture or fails; either way the call returns.
    Image24 img;
    (void)decodeJpeg(garbage.data(), garbage.size(), img);
    // Only the end marker missing: every row is there, so the picture is good.
    Image24 whole;
    EXPECT_TRUE(decodeJpeg(good.data(), good.size() - 2, whole));
    EXPECT_EQ(whole.width(), 160);
}

// Corrupt data that libjpeg decodes through gives the picture, marked damaged; a good
// file is never marked.
TEST(JpegFile, CorruptDataDecodesButIsMarkedDamaged) {
    Bytes good;
    ASSERT_TRUE(encodeJpeg(gradient(320, 240), 90, good));
    Bytes closedEarly(good.begin(), good.begin() + good.size() * 6 / 10);
    closedEarly.push_back(0xFF);
    closedEarly.push_back(0xD9);
    Bytes badCodes = good;  // entropy bytes replaced by a run no Huffman table decodes
    std::fill(badCodes.begin() + badCodes.size() / 2, badCodes.begin() + badCodes.size() / 2 + 64,
              0xFE);
    const struct {
        const char* name;
        Bytes file;
        bool damaged;
    } cases[] = {
        {"good", good, false},
        {"cut short, closed with an end marker", closedEarly, true},
        {"bad codes in the middle", badCodes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int denominator : {1, 4}) {
            Image24 img;
            bool damaged = !c.damaged;
            std::string error;
            ASSERT_TRUE(
                decodeJpeg(c.file.data(), c.file.size(), img, denominator, &error, &damaged))
                << error;
            EXPECT_EQ(img.width(), 320 / denominator);
            EXPECT_EQ(damaged, c.damaged);
        }
    }
}

// A video frame decoded in bands (one band of restart intervals of whole block rows per
// core) has the very pixels of a one-pass decode of the same bytes: for sizes on and off
// the 16-pixel blocks, intervals of one and of many block rows, more intervals than cores,
// and intervals that are not whole rows (decoded in one pass). A damaged frame still fails
// or decodes as one pass would.
TEST(JpegFile, VideoFrameBandsDecodeToTheOnePassPixels) {
    auto onePass = [](const Bytes& file, Image24& img) {
        JpegImageSink sink(img);
        return decodeVideoFrameInto(file.data(), file.size(), 0, 0, JpegPixelLayout::Bgr, sink);
    };
    for (const auto& [w, h] : {std::pair{1600, 1200}, {642, 487}, {100, 300}, {40, 20}}) {
        const int perRow = (w + 15) / 16;
        const Image24 picture = pattern(w, h);
        Bytes banded;
        ASSERT_TRUE(encodeJpeg(picture, 85, banded));
        std::vector<std::pair<std::string, Bytes>> files{{"encodeJpeg", banded}};
        for (int interval : {0, perRow, perRow * 5, perRow * 19, 7}) {
            Bytes file;
            ASSERT_TRUE(encodeJpegWithRestartInterval(picture, 85, interval, file));
            files.emplace_back("interval " + std::to_string(interval), file);
        }
        for (const auto& [name, file] : files) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + name);
            Image24 expected, frame;
            ASSERT_TRUE(onePass(file, expected));
            ASSERT_TRUE(decodeVideoFrame(file.data(), file.size(), frame));
            EXPECT_EQ(frame, expected);
        }
    }
    Bytes banded;
    ASSERT_TRUE(encodeJpegWithRestartInterval(pattern(800, 600), 85, 50 * 8, banded));
    Image24 img;
    const Bytes half(banded.begin(), banded.begin() + banded.size() / 2);
    EXPECT_FALSE(decodeVideoFrame(half.data(), half.size(), img)) << "cut in half";
    EXPECT_TRUE(img.empty());
    // A restart marker out of its order: not cut into bands, decoded as one pass.
    Bytes reordered = banded;
    for (std::size_t p = reordered.size() / 3; p + 1 < reordered.size(); ++p)
        if (reordered[p] == 0xFF && reordered[p + 1] >= 0xD0 && reordered[p + 1] <= 0xD7) {
            reordered[p + 1] = 0xD6;
            break;
        }
    Image24 asOnePass;
    const bool onePassOk = onePass(reordered, asOnePass);
    EXPECT_EQ(decodeVideoFrame(reordered.data(), reordered.size(), img), onePassOk);
    if (onePassOk) {
        EXPECT_EQ(img, asOnePass);
    }
    // Two restart interval segments, the last one counting: cut at the last one's
    // intervals, the one-pass pixels still.
    Bytes twoIntervals;
    ASSERT_TRUE(encodeJpeg(pattern(640, 480), 85, twoIntervals));
    const std::uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04};
    const auto at =
        std::search(twoIntervals.begin(), twoIntervals.end(), std::begin(dri), std::end(dri));
    ASSERT_NE(at, twoIntervals.end());
    const std::uint8_t earlier[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    twoIntervals.insert(at, std::begin(earlier), std::end(earlier));
    Image24 expected;
    ASSERT_TRUE(onePass(twoIntervals, expected));
    ASSERT_TRUE(decodeVideoFrame(twoIntervals.data(), twoIntervals.size(), img));
    EXPECT_EQ(img, expected);
}

// A 4:4:4 JPEG of img (not the program's layout), written with libjpeg directly.
Bytes fullChromaJpeg(const Image24& img) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(img.row(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

double meanDifference(const Image24& a, const Image24& b) {
    long diff = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x) diff += std::abs(a.row(y)[x] - b.row(y)[x]);
    return double(diff) / (a.width() * a.height() * 3.0);
}

// A video frame re-encoded at another quality without a decode: the frame's picture at
// the new quality, as close to it as a decode and encode gets, in one piece or in bands
// (a large frame, as encodeJpeg cuts it); frames of another layout are left to the caller.
TEST(JpegFile, VideoFrameReencodedWithoutDecoding) {
    for (const auto& [w, h] : {std::pair{200, 120}, std::pair{1600, 1200}}) {
        const Image24 img = gradient(w, h);
        Bytes frame;
        ASSERT_TRUE(encodeJpeg(img, 95, frame));
        Bytes same;
        ASSERT_TRUE(transcodeVideoFrame(frame.data(), frame.size(), 95, same));
        EXPECT_EQ(same, frame) << w << ": at the frame's own quality, the frame's bytes";
        Image24 decoded;
        ASSERT_TRUE(decodeVideoFrame(frame.data(), frame.size(), decoded));
        for (const int quality : {75, 30, 5}) {
            Bytes reencoded, viaPixels;
            std::string error;
            ASSERT_TRUE(transcodeVideoFrame(frame.data(), frame.size(), quality, reencoded, &error))
                << error;
            ASSERT_TRUE(encodeJpeg(decoded, quality, viaPixels));
            EXPECT_LT(reencoded.size(), frame.size());
            Image24 a, b;
            ASSERT_TRUE(decodeJpeg(reencoded.data(), reencoded.size(), a));
            ASSERT_TRUE(decodeJpeg(viaPixels.data(), viaPixels.size(), b));
            ASSERT_EQ(a.width(), w);
            ASSERT_EQ(a.height(), h);
            EXPECT_LE(meanDifference(a, img), meanDifference(b, img) * 1.1 + 0.5)
                << w << " at quality " << quality;
        }
    }
    const Image24 small = gradient(64, 48);
    const Bytes fullChroma = fullChromaJpeg(small);
    Bytes out;
    std::string error;
    EXPECT_FALSE(transcodeVideoFrame(fullChroma.data(), fullChroma.size(), 75, out, &error));
    EXPECT_FALSE(error.empty());
    Bytes frame;
    ASSERT_TRUE(encodeJpeg(small, 90, frame));
    for (const std::size_t cut : {std::size_t(1), std::size_t(3), std::size_t(40)}) {
        EXPECT_FALSE(transcodeVideoFrame(frame.data(), cut, 75, out)) << cut;
        EXPECT_TRUE(out.empty());
    }
}

// A frame in restart intervals of whole block rows (as encodeJpeg writes a large picture)
// is re-encoded an interval at a time: the bytes are those of the same coefficients
// re-encoded whole (the picture written without restart markers goes that way), above, at
// and below the frame's quality, for sizes on and off the 16-pixel blocks.
TEST(JpegFile, VideoFrameReencodedByIntervalsGivesTheWholeFramesBytes) {
    for (const auto& [w, h] : {std::pair{1600, 1200}, {642, 487}}) {
        const Image24 picture = pattern(w, h);
        Bytes inIntervals, inOnePiece;
        ASSERT_TRUE(encodeJpeg(picture, 85, inIntervals));
        ASSERT_GT(jpegRestartIntervalFor(picture), 0);
        ASSERT_TRUE(encodeJpegWithRestartInterval(picture, 85, 0, inOnePiece));
        for (const int quality : {97, 85, 60, 8}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at quality " +
                         std::to_string(quality));
            Bytes byIntervals, whole;
            ASSERT_TRUE(
                transcodeVideoFrame(inIntervals.data(), inIntervals.size(), quality, byIntervals));
            ASSERT_TRUE(transcodeVideoFrame(inOnePiece.data(), inOnePiece.size(), quality, whole));
            EXPECT_EQ(byIntervals, whole);
        }
    }
}

// Pictures encoded at once from every thread of the pool the bands run on: each encode
// ends (none waits for bands queued behind the others) with the bytes of a lone encode.
TEST(JpegFile, EncodesFromEveryPoolThreadAtOnce) {
    const Image24 picture = pattern(1024, 768);
    Bytes expected;
    ASSERT_TRUE(encodeJpeg(picture, 80, expected));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int tasks = 2 * std::max(2, pool->maxThreadCount());
    std::vector<Bytes> results(static_cast<std::size_t>(tasks));
    for (auto& r : results) pool->start([&picture, &r] { encodeJpeg(picture, 80, r); });
    ASSERT_TRUE(pool->waitForDone(60000));
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(PictureLoader, ContentDecidesThenTheHint) {
    QTemporaryDir dir;
    const Image24 img = pattern(8, 6);
    const std::string bmpNamedJpg = tempPath(dir, "misnamed.jpg");
    ASSERT_TRUE(writeBmpFile(bmpNamedJpg, img));
    Image24 back;
    PictureFormat used = PictureFormat::Unknown;
    ASSERT_TRUE(loadPicture(bmpNamedJpg, PictureFormat::Jpeg, back, nullptr, &used));
    EXPECT_EQ(used, PictureFormat::Bmp);
    EXPECT_EQ(back, img);

    const std::string jpgNamedBmp = tempPath(dir, "misnamed.bmp");
    ASSERT_TRUE(writeJpegFile(jpgNamedBmp, img, 90));
    ASSERT_TRUE(loadPicture(jpgNamedBmp, PictureFormat::Bmp, back, nullptr, &used));
    EXPECT_EQ(used, PictureFormat::Jpeg);

    const std::string text = tempPath(dir, "notes.bmp");
    std::ofstream(text) << "hello";
    std::string error;
    EXPECT_FALSE(loadPicture(text, PictureFormat::Bmp, back, &error, &used));
    EXPECT_EQ(used, PictureFormat::Bmp);
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(loadPicture(tempPath(dir, "missing.jpg"), PictureFormat::Jpeg, back, &error));
    EXPECT_FALSE(loadPicture(dir.path().toStdString(), PictureFormat::Jpeg, back, &error));
}

TEST(PictureLoader, ThumbnailIsExactlyTheAskedSize) {
    QTemporaryDir dir;
    const std::string jpg = tempPath(dir, "a.jpg"), bmp = tempPath(dir, "b.bmp");
    ASSERT_TRUE(writeJpegFile(jpg, gradient(1600, 1200), 85));
    ASSERT_TRUE(writeBmpFile(bmp, gradient(50, 300)));
    for (const auto& path : {jpg, bmp}) {
        Image24 thumb;
        ASSERT_TRUE(loadThumbnail(path, PictureFormat::Unknown, 128, 96, thumb));
        EXPECT_EQ(thumb.width(), 128);
        EXPECT_EQ(thumb.height(), 96);
    }
    // A flat picture stays flat whichever way it is stretched.
    Image24 flat(7, 300);
    flat.fill(makeColour(10, 200, 30));
    const Image24 s = stretchPicture(flat, 128, 96);
    EXPECT_EQ(s.pixel(0, 0), makeColour(10, 200, 30));
    EXPECT_EQ(s.pixel(127, 95), makeColour(10, 200, 30));
}

// A still just saved gets its thumbnail from the picture in memory: it must look like the
// one read back from the file, whatever the picture's size and the reduction it takes.
TEST(PictureLoader, ThumbnailOfAPictureMatchesTheOneReadFromItsFile) {
    QTemporaryDir dir;
    for (const auto& [w, h] :
         {std::pair{1600, 1200}, {2049, 1537}, {641, 481}, {300, 200}, {90, 60}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image24 picture = gradient(w, h);
        for (int y = h / 4; y < h / 2; ++y)  // a hard-edged block, as a sample under the lens
            for (int x = w / 3; x < w / 2; ++x) picture.setPixel(x, y, makeColour(250, 20, 20));
        const std::string path = tempPath(dir, "t.jpg");
        ASSERT_TRUE(writeJpegFile(path, picture, 95));
        Image24 fromFile;
        ASSERT_TRUE(loadThumbnail(path, PictureFormat::Jpeg, 128, 96, fromFile));
        const Image24 fromPicture = thumbnailOfPicture(picture, 128, 96);
        ASSERT_EQ(fromPicture.width(), 128);
        ASSERT_EQ(fromPicture.height(), 96);
        double diff = 0;
        int worst = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128 * 3; ++x) {
                const int d = std::abs(fromPicture.row(y)[x] - fromFile.row(y)[x]);
                diff += d;
                worst = std::max(worst, d);
            }
        EXPECT_LT(diff / (128.0 * 96 * 3), 2.0);
        EXPECT_LT(worst, 96);  // chroma subsampling softens the red edge in the file
    }
}

// The reduction behind a saved still's thumbnail: each 8 x 8 block (the partial ones at the
// right and bottom edges included) becomes its average, rounded, channel by channel. Noise
// pictures whose reduced size is the thumbnail's, so the stretch leaves the averages as
// they are.
TEST(PictureLoader, ThumbnailOfAPictureAveragesEachBlock) {
    std::uint32_t seed = 12345;
    for (const auto& [w, h] : {std::pair{1024, 768}, {1021, 765}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image24 picture(w, h);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i) {
                seed = seed * 1664525u + 1013904223u;
                picture.row(y)[i] = std::uint8_t(seed >> 24);
            }
        const Image24 thumb = thumbnailOfPicture(picture, 128, 96);
        ASSERT_EQ(thumb.width(), 128);
        ASSERT_EQ(thumb.height(), 96);
        // The same from the blocks averaged band by band, as a capture makes them beside
        // its encode: bands of 16 rows, done in any order, from BGR rows or from the BGRX
        // rows of a pixmap's picture. A reduction by another factor gives none.
        ASSERT_EQ(thumbnailReduction(w, h, 128, 96), 8);
        Image24 reduced(reducedSide(w, 8), reducedSide(h, 8));
        for (int first = (h - 1) / 16 * 16; first >= 0; first -= 16)
            averageBlocks(picture, 8, first, first + 16, reduced);
        std::vector<std::uint32_t> bgrx(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = picture.row(y) + x * 3;
                bgrx[std::size_t(y) * w + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
            }
        Image24 fromBgrx(reducedSide(w, 8), reducedSide(h, 8));
        for (int first = 0; first < h; first += 16)
            averageBlocks(
                PictureRows(reinterpret_cast<const std::uint8_t*>(bgrx.data()), w * 4, w, h, 4), 8,
                first, first + 16, fromBgrx);
        EXPECT_TRUE(fromBgrx == reduced);
        EXPECT_TRUE(thumbnailOfReduced(w, h, reduced, 8, 128, 96) == thumb);
        Image24 byFour(reducedSide(w, 4), reducedSide(h, 4));
        averageBlocks(picture, 4, 0, h, byFour);
        EXPECT_TRUE(thumbnailOfReduced(w, h, byFour, 4, 128, 96).empty());
        int wrong = 0;
        for (int by = 0; by < 96; ++by)
            for (int bx = 0; bx < 128; ++bx)
                for (int k = 0; k < 3; ++k) {
                    int sum = 0, n = 0;
                    for (int y = by * 8; y < std::min(h, by * 8 + 8); ++y)
                        for (int x = bx * 8; x < std::min(w, bx * 8 + 8); ++x, ++n)
                            sum += picture.row(y)[x * 3 + k];
                    if (thumb.row(by)[bx * 3 + k] != (sum + n / 2) / n) ++wrong;
                }
        EXPECT_EQ(wrong, 0);
    }
}

// Keep: an existing file is never replaced; Replace puts the new bytes in its place. A
// refused write keeps the old file: see the writers' table in AtomicWriteTest.
TEST(AtomicFile, KeepNeverReplacesAndReplaceLeavesNoDebris) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = tempPath(dir, "Jpg_20261212_00001.jpg");
    ASSERT_TRUE(writeFileAtomically(path, "old", 3));
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, "new", 3, ExistingFile::Keep, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(path), (Bytes{'o', 'l', 'd'}));
    ASSERT_TRUE(writeFileAtomically(path + "2", "new", 3, ExistingFile::Keep));
    ASSERT_TRUE(writeFileAtomically(path, "new", 3, ExistingFile::Replace));
    EXPECT_EQ(readBytes(path), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(namesIn(folder).size(), 2u);
}
