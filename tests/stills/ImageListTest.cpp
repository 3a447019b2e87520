// Which files a list tab shows, in which order, and how they fall onto pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "stills/core/ImageList.h"

using namespace ravo::stills;

namespace {

const std::string kJpeg = "\xFF\xD8\xFF\xE0 jpeg";
const std::string kBmp = "BM bitmap";

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names(const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        EXPECT_EQ(p.rfind(folder + "/", 0), 0u) << p;
        out.push_back(p.substr(folder.size() + 1));
    }
    return out;
}

// Makes the folder look like one written an hour ago.
void ageFolder(const std::string& folder) {
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> v;
    for (int i = 1; i <= count; ++i) v.push_back("/f/" + std::to_string(100 + i) + ".jpg");
    return v;
}

}  // namespace

TEST(ImageList, TabsListMatchingRegularFilesOfTheirType) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    writeFile(d + "/b.jpg", kJpeg);
    writeFile(d + "/A.JPG", kJpeg);
    writeFile(d + "/c.Jpeg", kJpeg);
    writeFile(d + "/bitmap.jpg", kBmp);  // misnamed BMP: not in the JPG tab
    writeFile(d + "/empty.jpg", "");
    writeFile(d + "/one.jpg", "\xFF");
    writeFile(d + "/notes.txt", kJpeg);
    writeFile(d + "/xjpg", kJpeg);
    writeFile(d + "/pic.bmp", kBmp);
    writeFile(d + "/jpeg.bmp", kJpeg);  // misnamed JPEG: not in the BMP tab
    writeFile(d + "/clip.AVI", "anything");
    writeFile(d + "/empty.avi", "");
    ASSERT_EQ(mkdir((d + "/folder.jpg").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((d + "/pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(symlink((d + "/b.jpg").c_str(), (d + "/link.jpg").c_str()), 0);
    ASSERT_EQ(symlink((d + "/gone.jpg").c_str(), (d + "/dangling.jpg").c_str()), 0);

    EXPECT_EQ(names(collectTabFiles(1, d), d),
              (std::vector<std::string>{"A.JPG", "b.jpg", "c.Jpeg", "link.jpg"}));
    EXPECT_EQ(names(collectTabFiles(0, d), d), (std::vector<std::string>{"pic.bmp"}));
    EXPECT_EQ(names(collectTabFiles(2, d), d), (std::vector<std::string>{"clip.AVI", "empty.avi"}));
    EXPECT_EQ(CheckImageFileType(d + "/b.jpg", 1), 1);
    EXPECT_EQ(CheckImageFileType(d + "/b.jpg", 2), 0);
    EXPECT_EQ(CheckImageFileType(d + "/pic.bmp", 2), 2);
    EXPECT_EQ(CheckImageFileType(d + "/missing.bmp", 2), 0);
    EXPECT_TRUE(collectTabFiles(1, d + "/missing").empty());
    EXPECT_TRUE(collectTabFiles(1, "").empty());
    std::vector<std::string> none;
    FindFiles(d, "", none);
    EXPECT_TRUE(none.empty());
}

TEST(ImageList, SortIgnoresCaseAndKeepsNumberOrder) {
    std::vector<std::string> list = {"/f/jpg_20261212_00010.jpg",
                                     "/f/Jpg_20261212_00002.jpg",
                                     "/f/JPG_20261211_00099.jpg",
                                     "/f/b.jpg",
                                     "/f/A.jpg",
                                     "/f/a.jpg"};
    sortFileList(list);
    EXPECT_EQ(list, (std::vector<std::string>{
                        "/f/A.jpg", "/f/a.jpg", "/f/b.jpg", "/f/JPG_20261211_00099.jpg",
                        "/f/Jpg_20261212_00002.jpg", "/f/jpg_20261212_00010.jpg"}));
    EXPECT_TRUE(fileListLess("/f/a.jpg", "/f/B.jpg"));
    EXPECT_FALSE(fileListLess("/f/B.jpg", "/f/a.jpg"));
}

// The sort of a whole listing gives the order of fileListLess, whatever the names share
// (a long common beginning, one name the beginning of another, names equal but for case,
// bytes above 127 of UTF-8 names, names shorter and longer than eight bytes).
TEST(ImageList, SortAgreesWithTheOrderOfTwoNames) {
    const std::vector<std::string> stems = {
        "",         "a",        "A",         "ab",        "aB",
        "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefgh0", "\xc3\xa9t\xc3\xa9",
        "z",        "Z_",       "00001",     "0000",      "000010",
        "_",        "~"};
    for (const std::string& folder : {std::string("/f/"), std::string("/f/Jpg_20261212_")}) {
        std::vector<std::string> list;
        for (const std::string& a : stems)
            for (const char* b : {"", "1", "x"})
                for (const char* ext : {".jpg", ".JPG", ".jpeg"})
                    list.push_back(folder + a + b + ext);
        std::vector<std::string> expected = list;
        std::sort(expected.begin(), expected.end(), fileListLess);
        for (int turn = 0; turn < 3; ++turn) {
            std::rotate(list.begin(), list.begin() + 7, list.end());
            std::vector<std::string> sorted = list;
            sortFileList(sorted);
            EXPECT_EQ(sorted, expected) << folder << " turn " << turn;
        }
    }
}

TEST(ImageList, KeptListingFollowsChangesOfTheFolder) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    writeFile(d + "/a.jpg", kJpeg);
    writeFile(d + "/b.jpg", "");  // still being copied in
    ageFolder(d);
    clearListingCache();
    EXPECT_EQ(names(collectTabFiles(1, d), d), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(names(collectTabFiles(1, d), d), (std::vector<std::string>{"a.jpg"}));

    writeFile(d + "/b.jpg", kJpeg);  // the copy finished; the folder itself did not change
    EXPECT_EQ(names(collectTabFiles(1, d), d), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    ageFolder(d);
    EXPECT_EQ(collectTabFiles(1, d).size(), 2u);
    writeFile(d + "/c.jpg", kJpeg);
    EXPECT_EQ(collectTabFiles(1, d).size(), 3u);
    ageFolder(d);
    EXPECT_EQ(collectTabFiles(1, d).size(), 3u);
    ASSERT_EQ(unlink((d + "/a.jpg").c_str()), 0);
    EXPECT_EQ(names(collectTabFiles(1, d), d), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

// The kept verdicts follow every way a folder changes: a file added in the middle of the
// order, one removed, one replaced under its name by a file of another kind (a new
// inode), one rewritten in place (same inode: found only when asked to forget it, which
// the list tab does for the files it shows), a link retargeted. After each step the kept
// listing equals a fresh scan.
TEST(ImageList, KeptVerdictsFollowAddedRemovedAndReplacedFiles) {
    QTemporaryDir tmp;
    const std::string d = tmp.path().toStdString();
    for (int i = 0; i < 200; i += 2) writeFile(d + "/Jpg_" + std::to_string(1000 + i) + ".jpg", kJpeg);
    writeFile(d + "/other.jpg", kBmp);
    clearListingCache();
    auto fresh = [&] { return collectTabFilesUncached(1, d); };
    auto first = listTabFiles(1, d);
    EXPECT_EQ(first->files, fresh());
    EXPECT_EQ(first->files.size(), 100u);

    struct Step {
        const char* what;
        std::function<void()> change;
        std::size_t count;
    };
    const std::string mid = d + "/Jpg_1101.jpg";
    const std::vector<Step> steps = {
        {"added in the middle", [&] { writeFile(mid, kJpeg); }, 101},
        {"added, upper case, sorts among the rest", [&] { writeFile(d + "/JPG_1051.JPEG", kJpeg); }, 102},
        {"removed", [&] { ASSERT_EQ(unlink((d + "/Jpg_1000.jpg").c_str()), 0); }, 101},
        {"replaced by a BMP under its name",
         [&] {
             writeFile(d + "/swap.tmp", kBmp);
             ASSERT_EQ(rename((d + "/swap.tmp").c_str(), mid.c_str()), 0);
         },
         100},
        {"a failing file completed", [&] { writeFile(d + "/other.jpg", kJpeg); }, 101},
        {"link to a picture", [&] { ASSERT_EQ(symlink((d + "/other.jpg").c_str(), (d + "/link.jpg").c_str()), 0); }, 102},
        {"link retargeted to a BMP",
         [&] {
             writeFile(d + "/swap.tmp", kBmp);
             ASSERT_EQ(rename((d + "/swap.tmp").c_str(), (d + "/other.jpg").c_str()), 0);
         },
         100},
    };
    std::uint64_t generation = first->generation;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        auto now = listTabFiles(1, d);
        EXPECT_EQ(now->files, fresh());
        EXPECT_EQ(now->files.size(), step.count);
        EXPECT_NE(now->generation, generation) << "a changed list has a new number";
        generation = now->generation;
        EXPECT_EQ(listTabFiles(1, d)->generation, generation) << "an unchanged list keeps it";
    }
    EXPECT_EQ(first->files.size(), 100u) << "a list handed out earlier stays as it was";

    // Rewritten in place: the name still names the same inode, so its verdict stands
    // until the program, showing it, finds the content changed and forgets it.
    const std::string inPlace = d + "/Jpg_1002.jpg";
    { std::ofstream(inPlace, std::ios::binary | std::ios::in | std::ios::out) << "BM"; }
    ASSERT_EQ(CheckImageFileType(inPlace, 1), 0);
    forgetListedFile(1, d, inPlace);
    EXPECT_EQ(listTabFiles(1, d)->files, fresh());
    EXPECT_EQ(listTabFiles(1, d)->files.size(), 99u);
}

// A folder on a local file system is watched: every way another program changes it, all
// within one tick of the clock, shows in the next listing exactly as a fresh scan finds
// it, and the folder is not read again for it. A folder removed and made again is read.
TEST(ImageList, AWatchedFolderFollowsEveryChangeWithoutBeingReadAgain) {
    if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
    // A machine that gives this user no more inotify instances lists by time stamps alone.
    const int probe = ::inotify_init1(IN_CLOEXEC);
    if (probe < 0) GTEST_SKIP() << "no inotify instance available";
    ::close(probe);
    QTemporaryDir tmp(QStringLiteral("/dev/shm/ravo-list-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const std::string d = tmp.path().toStdString();
    for (int i = 0; i < 300; ++i) writeFile(d + "/Jpg_" + std::to_string(1000 + i) + ".jpg", kJpeg);
    clearListingCache();
    auto fresh = [&] { return collectTabFilesUncached(1, d); };
    ASSERT_EQ(listTabFiles(1, d)->files, fresh());
    const std::uint64_t reads = listingFolderReads();

    struct Step {
        const char* what;
        std::function<void()> change;
        std::size_t count;
    };
    const std::vector<Step> steps = {
        {"added", [&] { writeFile(d + "/Jpg_0999.jpg", kJpeg); }, 301},
        {"added, upper case", [&] { writeFile(d + "/JPG_1500.JPEG", kJpeg); }, 302},
        {"removed", [&] { ASSERT_EQ(unlink((d + "/Jpg_1000.jpg").c_str()), 0); }, 301},
        {"renamed", [&] { ASSERT_EQ(rename((d + "/Jpg_1001.jpg").c_str(), (d + "/z.jpg").c_str()), 0); }, 301},
        {"replaced by a BMP under its name",
         [&] {
             writeFile(d + "/swap.tmp", kBmp);
             ASSERT_EQ(rename((d + "/swap.tmp").c_str(), (d + "/Jpg_1002.jpg").c_str()), 0);
         },
         300},
        {"rewritten in place as a BMP",
         [&] { std::ofstream(d + "/Jpg_1003.jpg", std::ios::binary | std::ios::in | std::ios::out) << "BM"; },
         299},
        {"an empty file being copied in", [&] { writeFile(d + "/copy.jpg", ""); }, 299},
        {"the copy finished", [&] { writeFile(d + "/copy.jpg", kJpeg); }, 300},
        {"a folder named like a picture", [&] { ASSERT_EQ(mkdir((d + "/dir.jpg").c_str(), 0700), 0); }, 300},
        {"moved in from elsewhere",
         [&] {
             QTemporaryDir other(QStringLiteral("/dev/shm/ravo-other-XXXXXX"));
             writeFile(other.path().toStdString() + "/in.jpg", kJpeg);
             ASSERT_EQ(rename((other.path().toStdString() + "/in.jpg").c_str(), (d + "/in.jpg").c_str()), 0);
         },
         301},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const auto now = listTabFiles(1, d);
        EXPECT_EQ(now->files, fresh());
        EXPECT_EQ(now->files.size(), step.count);
    }
    EXPECT_EQ(listingFolderReads(), reads) << "the watch alone kept the listing up to date";

    // The folder removed and made again under its name: read anew.
    ASSERT_TRUE(QDir(tmp.path()).removeRecursively());
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    writeFile(d + "/only.jpg", kJpeg);
    EXPECT_EQ(names(listTabFiles(1, d)->files, d), (std::vector<std::string>{"only.jpg"}));
    EXPECT_GT(listingFolderReads(), reads);
}

TEST(ImageList, PagingTable) {
    struct Case {
        const char* name;
        int count;
        int currentPage;
        int savedIndex;  // -2: no jump; -1: jump to a file that is not listed
        int lastPage, lastPageRest, page;
        const char* label;
        int filledSlots;
    };
    const Case cases[] = {
        {"empty folder", 0, 0, -2, 0, -1, 0, "001/001", 0},
        {"five files", 5, 0, -2, 0, 4, 0, "001/001", 5},
        {"eleven files, first page", 11, 0, -2, 2, 0, 0, "001/003", 5},
        {"eleven files, last page", 11, 2, -2, 2, 0, 2, "003/003", 1},
        {"page gone after deleting", 7, 5, -2, 1, 1, 1, "002/002", 2},
        {"sixth file saved", 6, 0, 5, 1, 0, 1, "002/002", 1},
        {"saved file not listed", 12, 2, -1, 2, 1, 0, "001/003", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto files = numbered(c.count);
        FileListDate date;
        date.CurrentPage = c.currentPage;
        if (c.savedIndex >= 0) markSaved(date, files[c.savedIndex]);
        if (c.savedIndex == -1) markSaved(date, "/f/other.jpg");
        const auto shown = FileListPage(date, files);
        EXPECT_EQ(date.FileCount, c.count);
        EXPECT_EQ(date.LastPage, c.lastPage);
        EXPECT_EQ(date.LastPageRest, c.lastPageRest);
        EXPECT_EQ(date.CurrentPage, c.page);
        EXPECT_EQ(pageLabel(date), c.label);
        EXPECT_EQ(date.JumpToSaved, 0);
        if (c.savedIndex != -2) {
            EXPECT_EQ(date.SavedIndex, c.savedIndex);
        }
        int filled = 0;
        for (int k = 0; k < kThumbnailsPerPage; ++k) {
            if (shown[k].empty()) continue;
            ++filled;
            EXPECT_EQ(shown[k], files[c.page * 5 + k]);
        }
        EXPECT_EQ(filled, c.filledSlots);
        if (c.savedIndex >= 0) {
            EXPECT_EQ(shown[c.savedIndex % 5], files[c.savedIndex]);
        }
    }
}

TEST(ImageList, SteppingPagesAndEmptiedSlots) {
    FileListDate date;
    const auto files = numbered(11);
    FileListPage(date, files);
    EXPECT_FALSE(pagePrevious(date));
    EXPECT_TRUE(pageNext(date));
    EXPECT_TRUE(pageNext(date));
    EXPECT_FALSE(pageNext(date));
    EXPECT_EQ(date.CurrentPage, 2);
    const auto shown = FileListPage(date, files);
    EXPECT_EQ(shown[0], files[10]);
    EXPECT_TRUE(shown[1].empty());
    EXPECT_EQ(date.ShownPath[1], files[1]);  // an emptied slot keeps its old text
    EXPECT_TRUE(pagePrevious(date));
    EXPECT_EQ(pageLabel(date), "002/003");
}
