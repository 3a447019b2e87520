/*
 * Checks where the settings get their folders and values: the paths derived from the profile
 * folder, first-run values written to the profile file and read back, the defaults taken for
 * missing or unreadable keys, and the day check with the list-folder fallback. Each test gets a
 * fresh temporary profile folder from the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/core/DefaultData.h"
#include "platform/profile/ProfileFile.h"

namespace {

using ravo::profile::ProfileFile;
using ravo::settings::SettingsStoreOver;
namespace keys = ravo::settings::keys;

class DefaultDataTest : public ::testing::Test {
protected:
    // The user data paths are set before anything reads UserDataDir, so iniPath() and the default
    // list paths all point into this test's own temporary folder.
    void SetUp() override {
        ravo::settings::setUserDataPaths(dir.path());
        // The folders are created so that the default list folders exist on disk when
        // fallBackMissingListFolders is checked.
        for (const QString& f : ravo::settings::userDataFolders()) QDir().mkpath(f);
    }
    QTemporaryDir dir;
    QString iniPath() const { return UserDataDir + "UserSysInfo.ini"; }
};

TEST_F(DefaultDataTest, PathsFollowTheProfileFolder) {
    EXPECT_EQ(UserDataDir, dir.path() + "/Microscope/RAVO/");
    EXPECT_EQ(TempImagePath, UserDataDir + "Temp.bmp");
    EXPECT_EQ(DefaultListPath[0], UserDataDir + "DATA/Image/Bmp");
    EXPECT_EQ(DefaultListPath[1], UserDataDir + "DATA/Image/Jpg");
    EXPECT_EQ(DefaultListPath[2], UserDataDir + "DATA/Video");
    EXPECT_EQ(ListPath, DefaultListPath);
    EXPECT_EQ(ravo::settings::userDataFolders().front(), dir.path() + "/Microscope/");
}

TEST_F(DefaultDataTest, FirstRunValuesRoundTripThroughTheFile) {
    DefaultData d;
    ravo::settings::setFirstRunValues(d, "/home/anna");
    ravo::settings::applyDayCheck(d, "2024-05-06");
    ProfileFile file(iniPath());
    SettingsStoreOver store(file);
    std::array<QString, 3> inUse = {"/pics/bmp", "/pics/jpg", "/pics/avi"};
    // The folders passed here as in use are the ones the file records, not d's own list paths.
    ASSERT_TRUE(ravo::settings::writeAllSettings(store, d, inUse));

    // Every key is in the file, in its section.
    for (const auto& k : ravo::settings::allKeys())
        EXPECT_TRUE(file.value(k.section, k.key).has_value()) << k.key;
    EXPECT_EQ(file.readString("ListPath", "DefData.BmpPath", ""), "/pics/bmp");  // folder in use
    EXPECT_EQ(file.readString("CSD_Setting", "DefData.CSD_ReadDelayIndex", ""), "2");
    EXPECT_EQ(file.readString("Setting", "DefData.AutoSave", ""), "0");

    DefaultData back;
    ravo::settings::readSettingsKeys(store, back);
    ravo::settings::readPhotoNumbers(store, back);
    EXPECT_EQ(back.User, "/home/anna");
    EXPECT_EQ(back.Language, "English");
    EXPECT_EQ(back.TodayDate, "2024-05-06");
    EXPECT_TRUE(back.CSD_AutoScan);
    EXPECT_EQ(back.CSD_ComportIndex, 2);
    EXPECT_EQ(back.CSD_ReadDelayIndex, 2);
}

// A file holding only two keys stands for an existing file that lacks the rest.
TEST_F(DefaultDataTest, MissingAndGarbledKeysTakeTheirDefaults) {
    ProfileFile file(iniPath());
    // "yes" is not read as true, so AutoSave keeps its false default.
    ASSERT_TRUE(file.writeString("Setting", "DefData.AutoSave", "yes"));
    ASSERT_TRUE(
        file.writeString("MI_Setting", "DefData.MI_OutputFmt", "70000"));  // kept in 16 bits
    SettingsStoreOver store(file);
    DefaultData d;
    // The file has no date or photo numbers, so these in-memory values are left as they are.
    d.TodayDate = "in memory";
    d.BmpNumber = 4;
    ravo::settings::readSettingsKeys(store, d);
    ravo::settings::readPhotoNumbers(store, d);
    EXPECT_FALSE(d.Init);
    EXPECT_FALSE(d.AutoSave);
    EXPECT_EQ(d.BmpPath, DefaultListPath[0]);
    EXPECT_EQ(d.AviPath, DefaultListPath[2]);
    EXPECT_EQ(d.Language, "English");
    EXPECT_EQ(d.User, "");
    EXPECT_EQ(d.TodayDate, "in memory");
    EXPECT_EQ(d.BmpNumber, 4);
    EXPECT_EQ(d.MI_OutputFmt, std::int16_t(70000));
    EXPECT_TRUE(d.CSD_AutoScan);
    EXPECT_EQ(d.CSD_ComportIndex, 2);
    EXPECT_EQ(d.CSD_ReadDelayIndex, 10);  // missing from an existing file: 10, not 2
}

TEST_F(DefaultDataTest, DayCheckAndFolderFallback) {
    DefaultData d;
    d.TodayDate = "2001-01-01";
    d.BmpNumber = 7;
    d.JpgNumber = 8;
    d.AviNumber = 9;
    // A date that differs returns false, stores the new date and zeroes all three photo numbers.
    EXPECT_FALSE(ravo::settings::applyDayCheck(d, "2024-05-06"));
    EXPECT_EQ(d.TodayDate, "2024-05-06");
    EXPECT_EQ(d.BmpNumber + d.JpgNumber + d.AviNumber, 0);
    d.JpgNumber = 3;
    // The same date returns true and leaves the numbers alone.
    EXPECT_TRUE(ravo::settings::applyDayCheck(d, "2024-05-06"));
    EXPECT_EQ(d.JpgNumber, 3);

    // A folder that does not exist and an empty path both fall back to their defaults, while an
    // existing folder is kept.
    d.BmpPath = dir.filePath("deleted");
    d.JpgPath = dir.path();
    d.AviPath = "";
    ravo::settings::fallBackMissingListFolders(d);
    EXPECT_EQ(d.BmpPath, DefaultListPath[0]);
    EXPECT_EQ(d.JpgPath, dir.path());
    EXPECT_EQ(d.AviPath, DefaultListPath[2]);
}

}  // namespace
