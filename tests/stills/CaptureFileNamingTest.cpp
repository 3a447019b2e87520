// Day counters, automatic and proposed names, the scale tag, the save
// decisions of the dialog, free-name search and the tools' names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "stills/core/CaptureFileNaming.h"

using namespace ravo::stills;

namespace {

// Stand-in for the settings record's counter fields.
struct Counters {
    // TodayDate holds the last day string passed in. The rows below treat any change in it as a
    // new day, so "13/12/26" and "2026-12-13" count as different days.
    std::string TodayDate;
    // Every counter starts at zero, so the first number handed out on a day is 1.
    std::int32_t BmpNumber = 0, JpgNumber = 0, AviNumber = 0;
};

// kDay is 2026-12-12 09:05:03. Its date gives the "20261212" prefix, and dateTimeText turns it
// into "20261212-090503".
const LocalDateTime kDay{2026, 12, 12, 9, 5, 3};

// The set is copied into the lambda, so the ExistsFn stays usable after the temporary set at the
// call site is gone. A path exists only if it matches an entry exactly.
ExistsFn existsIn(const std::set<std::string>& paths) {
    return [paths](const std::string& p) { return paths.count(p) != 0; };
}

}  // namespace

TEST(CaptureFileNaming, CountersFollowTheDayAndTheActiveTab) {
    Counters c;
    // On an empty record the first check returns false. A second check with the same day then
    // returns true, so the first call has taken the day in.
    EXPECT_FALSE(checkPhotoDate(c, "12/12/26"));
    EXPECT_TRUE(checkPhotoDate(c, "12/12/26"));
    struct Step {
        const char* day;
        // Going by the row comments, kind 0 is a still and kind 1 a video. Tabs 0, 1 and 2 are the
        // BMP, JPG and AVI list tabs.
        int kind, tab;
        std::int32_t expect, bmp, jpg, avi;
    };
    // Trace of row three: tab 2 takes the JPG counter, which is 1 after row two, so it returns 2
    // and leaves BMP at 1 and AVI at 0.
    const Step steps[] = {
        {"12/12/26", 0, 0, 1, 1, 0, 0},  // BMP tab: BMP counter
        {"12/12/26", 0, 1, 1, 1, 1, 0},  // JPG tab: JPG counter
        {"12/12/26", 0, 2, 2, 1, 2, 0},  // AVI tab: stills count on the JPG counter
        {"12/12/26", 1, 0, 1, 1, 2, 1},  // video number, whatever the tab
        {"12/12/26", 0, 0, 2, 2, 2, 1},
        {"13/12/26", 1, 1, 1, 0, 0, 1},    // new day: all three restart, only one moves
        {"2026-12-13", 0, 0, 1, 1, 0, 0},  // a changed date format counts as a new day too
    };
    // All rows run on one Counters in order, so each row's expected values build on those of the
    // row before.
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.day << " kind " << s.kind << " tab " << s.tab);
        EXPECT_EQ(takePhotoNumber(c, s.kind, s.tab, s.day), s.expect);
        EXPECT_EQ(c.BmpNumber, s.bmp);
        EXPECT_EQ(c.JpgNumber, s.jpg);
        EXPECT_EQ(c.AviNumber, s.avi);
        EXPECT_EQ(c.TodayDate, s.day);
    }
}

TEST(CaptureFileNaming, NumberTextAndScaleTag) {
    // The number is padded to five digits but never cut: 7 becomes "00007", and 123456 keeps all
    // six digits.
    EXPECT_EQ(photoNumberText({2016, 12, 31}, 7), "20161231_00007");
    EXPECT_EQ(photoNumberText({2016, 12, 31}, 99999), "20161231_99999");
    EXPECT_EQ(photoNumberText({2016, 12, 31}, 123456), "20161231_123456");  // printed whole
    EXPECT_EQ(dateTimeText(kDay), "20261212-090503");

    ScaleSizes s;
    s.StoredWidthMm = 640, s.StoredHeightMm = 480;
    s.StoredWidthInch = 2520, s.StoredHeightInch = 1890;
    s.StoredWidthUm = 6400, s.StoredHeightUm = 4800;
    s.StoredWidthMil = 252, s.StoredHeightMil = 189;
    // The tag is "h", width, "v", height, then the unit and "_". Unit 0 is mm, 1 in, 2 um and 3
    // mil, and any other value (9 here) falls back to the mm sizes.
    const std::pair<int, const char*> cases[] = {
        {0, "h640v480mm_"},  {1, "h2520v1890in_"}, {2, "h6400v4800um_"},
        {3, "h252v189mil_"}, {9, "h640v480mm_"},
    };
    for (const auto& [unit, tag] : cases) EXPECT_EQ(scaleFileNameTag(unit, s), tag) << unit;
}

TEST(CaptureFileNaming, StillNamesByTabAndScale) {
    struct Case {
        int tab;
        bool scale;
        int filter;
        bool switchTab;
        const char* proposed;
        const char* automatic;
        const char* autoTable;
        const char* bmpRedirect;
        const char* jpgTable;
    };
    // Filter 1 means BMP and 2 means JPG. Without scale, the table bases are empty. With scale,
    // the tag replaces "Bmp_"/"Jpg_" in the proposed name but follows it in the automatic path,
    // and the redirect and JPG table names drop the prefix. Tab 2 sets switchToJpgTab only without
    // scale.
    const Case cases[] = {
        {0, false, 1, false, "Bmp_20261212_00003", "/b/Bmp_20261212_00003.bmp", "",
         "/b/Bmp_20261212_00003.bmp", ""},
        {1, false, 2, false, "Jpg_20261212_00003", "/j/Jpg_20261212_00003.jpg", "",
         "/b/Bmp_20261212_00003.bmp", ""},
        {2, false, 2, true, "Jpg_20261212_00003", "/j/Jpg_20261212_00003.jpg", "",
         "/b/Bmp_20261212_00003.bmp", ""},
        {0, true, 1, false, "h640v480mm_20261212_00003", "/b/Bmp_h640v480mm_20261212_00003.bmp",
         "/b/Bmp_h640v480mm_20261212_00003", "/b/h640v480mm_20261212_00003.bmp",
         "/j/h640v480mm_20261212_00003"},
        {2, true, 2, false, "h640v480mm_20261212_00003", "/j/Jpg_h640v480mm_20261212_00003.jpg",
         "/j/Jpg_h640v480mm_20261212_00003", "/b/h640v480mm_20261212_00003.bmp",
         "/j/h640v480mm_20261212_00003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " scale " << c.scale);
        const StillSaveNames n =
            stillSaveNames({"/b", "/j", c.tab, c.scale, "h640v480mm_"}, "20261212_00003");
        EXPECT_EQ(n.filterIndex, c.filter);
        EXPECT_EQ(n.switchToJpgTab, c.switchTab);
        EXPECT_EQ(n.initialFolder, c.filter == 1 ? "/b" : "/j");
        EXPECT_EQ(n.proposedName, c.proposed);
        EXPECT_EQ(n.automaticPath, c.automatic);
        EXPECT_EQ(n.automaticTableBase, c.autoTable);
        EXPECT_EQ(n.bmpRedirectPath, c.bmpRedirect);
        EXPECT_EQ(n.jpgTableBase, c.jpgTable);
        // The automatic target copies the path from the names and takes its format and list tab
        // from the filter. It never allows replacing a file.
        const StillSaveTarget t = automaticSaveTarget(n);
        EXPECT_EQ(t.path, c.automatic);
        EXPECT_EQ(t.format, c.filter == 1 ? PictureFormat::Bmp : PictureFormat::Jpeg);
        EXPECT_EQ(t.listTab, c.filter == 1 ? 0 : 1);
        EXPECT_FALSE(t.mayReplace);
    }
}

TEST(CaptureFileNaming, AutomaticNamesNeverReplaceAFile) {
    // The counter fell behind (settings lost, clock or locale changed): files 3 and 4 exist.
    const auto exists = existsIn({"/j/Jpg_20261212_00003.jpg", "/j/Jpg_20261212_00004.jpg",
                                  "/b/Bmp_20261212_00001.bmp", "/v/Avi_20261212_00001.avi"});
    StillNameRequest req{"/b", "/j", 1, false, ""};
    std::int32_t counter = 3;
    StillSaveNames names;
    // The counter starts at 3, but files 3 and 4 exist. Automatic mode steps to 5 and writes 5
    // back into the counter.
    ASSERT_TRUE(chooseFreeStillNames(req, kDay, counter, SaveMode::Automatic, exists, names));
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(names.automaticPath, "/j/Jpg_20261212_00005.jpg");

    // A free name keeps the counter; the dialog mode checks the proposed name.
    counter = 2;
    ASSERT_TRUE(chooseFreeStillNames(req, kDay, counter, SaveMode::Dialog, exists, names));
    EXPECT_EQ(counter, 2);
    req.activeListTab = 0;
    counter = 1;
    // On the BMP tab with counter 1, Bmp_…_00001 exists, so the proposed name moves to 00002.
    ASSERT_TRUE(chooseFreeStillNames(req, kDay, counter, SaveMode::Dialog, exists, names));
    EXPECT_EQ(names.proposedName, "Bmp_20261212_00002");

    counter = 1;
    // Avi_…_00001 is taken, so the video gets 00002 and the counter follows.
    EXPECT_EQ(chooseFreeVideoName("/v", kDay, counter, exists), "/v/Avi_20261212_00002.avi");
    EXPECT_EQ(counter, 2);

    // Everything taken: no name rather than an overwrite.
    EXPECT_FALSE(firstFreeNumber(
        1, [](std::int32_t n) { return std::to_string(n); },
        [](const std::string&) { return true; }, 50));
}

TEST(CaptureFileNaming, DialogChoiceDecidesFormatAndFolder) {
    const std::string bmpDir = "/home/u/Microscope/RAVO/DATA/Image/Bmp";
    const std::string jpgDir = "/home/u/Microscope/RAVO/DATA/Image/Jpg";
    struct Case {
        const char* name;
        bool scale;
        std::string chosen;
        bool write;
        PictureFormat format;
        std::string path;
        std::string table;
        int tab;
        bool redirected;
    };
    // The format comes from the chosen extension, compared without regard to case, not from the
    // tab. BMP lists on tab 0 and JPG on tab 1. A JPG chosen under the BMP folder, or a BMP under
    // the JPG folder, is redirected to the automatic name in the matching folder and may not
    // replace a file. Other choices keep their path and may replace. An unknown or missing
    // extension writes nothing, and a dot in a folder name ("x.d") is not an extension.
    const Case cases[] = {
        {"jpg chosen in jpg folder", false, jpgDir + "/mine.jpg", true, PictureFormat::Jpeg,
         jpgDir + "/mine.jpg", "", 1, false},
        {"extension in capitals", false, "/tmp/x/Pic.JPG", true, PictureFormat::Jpeg,
         "/tmp/x/Pic.JPG", "", 1, false},
        {"bmp chosen on the jpg tab", false, "/tmp/x/a.bmp", true, PictureFormat::Bmp,
         "/tmp/x/a.bmp", "", 0, false},
        {"with scale: table beside it", true, "/tmp/x/a.bmp", true, PictureFormat::Bmp,
         "/tmp/x/a.bmp", "/tmp/x/a", 0, false},
        {"jpg inside the bmp tree", false, bmpDir + "/x.jpg", true, PictureFormat::Jpeg,
         jpgDir + "/Jpg_20261212_00003.jpg", "", 1, true},
        {"bmp inside the jpg tree", true, jpgDir + "/x.bmp", true, PictureFormat::Bmp,
         bmpDir + "/h1v2mm_20261212_00003.bmp", bmpDir + "/h1v2mm_20261212_00003", 0, true},
        {"unknown extension", false, "/tmp/x/a.png", false, PictureFormat::Unknown, "", "", 1,
         false},
        {"no extension", false, "/tmp/x.d/a", false, PictureFormat::Unknown, "", "", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StillNameRequest req{bmpDir, jpgDir, 1, c.scale, "h1v2mm_"};
        const StillSaveNames names = stillSaveNames(req, "20261212_00003");
        std::int32_t counter = 3;
        const StillSaveTarget t =
            dialogSaveTarget(req, names, c.chosen, kDay, counter, existsIn({}));
        EXPECT_EQ(t.write, c.write);
        if (!c.write) continue;
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.path, c.path);
        EXPECT_EQ(t.tableBase, c.table);
        EXPECT_EQ(t.listTab, c.tab);
        EXPECT_EQ(t.redirected, c.redirected);
        EXPECT_EQ(t.mayReplace, !c.redirected);
        EXPECT_EQ(counter, 3);
    }

    // A redirect whose name is taken moves on to a free number.
    const StillNameRequest req{bmpDir, jpgDir, 0, false, ""};
    std::int32_t counter = 3;
    // Even from the BMP tab, a JPG chosen under the BMP folder goes to the JPG folder. Numbers 3
    // and 4 are taken there, so it lands on 5 and the counter becomes 5.
    const StillSaveTarget t = dialogSaveTarget(
        req, stillSaveNames(req, "20261212_00003"), bmpDir + "/x.jpg", kDay, counter,
        existsIn({jpgDir + "/Jpg_20261212_00003.jpg", jpgDir + "/Jpg_20261212_00004.jpg"}));
    EXPECT_EQ(t.path, jpgDir + "/Jpg_20261212_00005.jpg");
    EXPECT_EQ(counter, 5);
}

TEST(CaptureFileNaming, ToolNames) {
    // The folder name is the tool's prefix, "_", and the date-time text.
    EXPECT_EQ(toolAutoFolderName("TCbmp", kDay), "TCbmp_20261212-090503");
    EXPECT_EQ(picturesToVideoFileName("I2Vvid", true, kDay), "I2Vvid_20261212-090503.avi");
    // With false, no time stamp is added, only ".avi".
    EXPECT_EQ(picturesToVideoFileName("I2Vvid", false, kDay), "I2Vvid.avi");
    // Each row equals the digit count of count − 1, the largest index: 10 needs 1 digit, 11 needs
    // 2, 1000001 needs 7.
    const std::pair<std::int64_t, int> digits[] = {
        {1, 1},    {10, 1},    {11, 2},     {100, 2},     {101, 3},
        {1000, 3}, {10000, 4}, {100000, 5}, {1000000, 6}, {1000001, 7}};
    for (const auto& [count, d] : digits) EXPECT_EQ(videoToPicturesIndexDigits(count), d) << count;
    // With 500 frames the index takes 3 digits, so 7 becomes "007". With 10 frames it takes one
    // digit, so 7 stays "7".
    EXPECT_EQ(videoToPicturesFileName("clip", 7, 500), "clip_007");
    EXPECT_EQ(videoToPicturesFileName("clip", 7, 10), "clip_7");
}
