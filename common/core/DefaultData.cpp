/*
 * Keeps the settings record and the list folders in file-local storage and exposes them to the
 * program only as the const references DefData and ListPath, so writes go through SettingsOwner.
 * setUserDataPaths derives every per-user path from a profile folder and should run before the
 * readers, because a missing list-path key reads as DefaultListPath, which is empty until then.
 * The free functions map each DefaultData field to its settings key and default, and SettingsOwner
 * forwards them onto the one record. writeAllSettings saves the list folders from whatever array
 * its caller passes, not from the record's BmpPath, JpgPath and AviPath.
 */
#include "common/core/DefaultData.h"

#include <QFileInfo>

namespace {
// Writable storage behind DefData and ListPath below; the anonymous namespace keeps every other
// file from naming them.
DefaultData settingsRecord;
std::array<QString, 3> listFolders;
}  // namespace

const DefaultData& DefData = settingsRecord;
TCommonData CommonData;
QString UserDataDir;
QString TempImagePath;
QString UserDataProblem;
std::array<QString, 3> DefaultListPath;
const std::array<QString, 3>& ListPath = listFolders;

namespace ravo::settings {

// Built once on the first call, in settings-file order, the same order writeAllSettings uses.
const std::array<SettingsKey, 19>& allKeys() {
    static const std::array<SettingsKey, 19> list = {
        keys::Init,
        keys::BmpPath,
        keys::JpgPath,
        keys::AviPath,
        keys::Language,
        keys::User,
        keys::AutoSave,
        keys::MJPG_2M,
        keys::TodayDate,
        keys::BmpNumber,
        keys::JpgNumber,
        keys::AviNumber,
        keys::MI_ImaWithInfo,
        keys::MI_ExtraInfo,
        keys::MI_OnTop,
        keys::MI_OutputFmt,
        keys::CSD_AutoScan,
        keys::CSD_ComportIndex,
        keys::CSD_ReadDelayIndex,
    };
    return list;
}

void setUserDataPaths(const QString& profileFolder) {
    QString profile = profileFolder;
    // A slash is appended only when missing, so "/home/u" and "/home/u/" both give
    // "/home/u/Microscope/RAVO/".
    if (!profile.endsWith(u'/')) profile += u'/';
    UserDataDir = profile + QStringLiteral("Microscope/RAVO/");
    TempImagePath = UserDataDir + QStringLiteral("Temp.bmp");
    const char* sub[] = {"DATA/Image/Bmp", "DATA/Image/Jpg", "DATA/Video"};
    for (int i = 0; i < 3; ++i) {
        DefaultListPath[i] = UserDataDir + QString::fromLatin1(sub[i]);
        // The folders the tabs show start equal to the defaults until the settings file or a menu
        // changes them through SettingsOwner.
        listFolders[i] = DefaultListPath[i];
    }
}

std::array<QString, 8> userDataFolders() {
    QString profileMicroscope = UserDataDir;
    // sizeof counts the terminating zero, so 5 characters are chopped: "/p/Microscope/RAVO/"
    // becomes "/p/Microscope/", the first folder to create.
    profileMicroscope.chop(int(sizeof("RAVO/")) - 1);
    return {profileMicroscope,
            UserDataDir,
            UserDataDir + QStringLiteral("DATA"),
            UserDataDir + QStringLiteral("DATA/Image"),
            UserDataDir + QStringLiteral("DATA/Image/Bmp"),
            UserDataDir + QStringLiteral("DATA/Image/Jpg"),
            UserDataDir + QStringLiteral("DATA/Video"),
            UserDataDir + QStringLiteral("DATA/Image/Cover")};
}

void readSettingsKeys(const SettingsStore& ini, DefaultData& d) {
    d.Init = ini.readBool(keys::Init, false);
    d.BmpPath = ini.readString(keys::BmpPath, DefaultListPath[0]);
    d.JpgPath = ini.readString(keys::JpgPath, DefaultListPath[1]);
    d.AviPath = ini.readString(keys::AviPath, DefaultListPath[2]);
    d.Language = ini.readString(keys::Language, QStringLiteral("English")).toStdString();
    d.User = ini.readString(keys::User, QString());
    d.AutoSave = ini.readBool(keys::AutoSave, false);
    d.MJPG_2M = ini.readBool(keys::MJPG_2M, false);
    // The value already in memory is its own default, so a missing key leaves TodayDate unchanged.
    d.TodayDate =
        ini.readString(keys::TodayDate, QString::fromStdString(d.TodayDate)).toStdString();
    d.MI_ImaWithInfo = ini.readBool(keys::MI_ImaWithInfo, false);
    d.MI_ExtraInfo = ini.readBool(keys::MI_ExtraInfo, false);
    d.MI_OnTop = ini.readBool(keys::MI_OnTop, false);
    // The stored integer is narrowed to 16 bits to fit the field.
    d.MI_OutputFmt = static_cast<std::int16_t>(ini.readInteger(keys::MI_OutputFmt, 0));
    d.CSD_AutoScan = ini.readBool(keys::CSD_AutoScan, true);
    d.CSD_ComportIndex = ini.readInteger(keys::CSD_ComportIndex, 2);
    d.CSD_ReadDelayIndex = ini.readInteger(keys::CSD_ReadDelayIndex, 10);
}

void readPhotoNumbers(const SettingsStore& ini, DefaultData& d) {
    // Each current count serves as the default, so only keys present in the file replace it.
    d.BmpNumber = ini.readInteger(keys::BmpNumber, d.BmpNumber);
    d.JpgNumber = ini.readInteger(keys::JpgNumber, d.JpgNumber);
    d.AviNumber = ini.readInteger(keys::AviNumber, d.AviNumber);
}

void setFirstRunValues(DefaultData& d, const QString& profileFolder) {
    d.Init = false;
    d.BmpPath = DefaultListPath[0];
    d.JpgPath = DefaultListPath[1];
    d.AviPath = DefaultListPath[2];
    d.Language = "English";
    // The user is recorded as the profile folder itself.
    d.User = profileFolder;
    d.AutoSave = false;
    d.MJPG_2M = false;
    d.MI_ImaWithInfo = false;
    d.MI_ExtraInfo = false;
    d.MI_OnTop = false;
    d.MI_OutputFmt = 0;
    d.CSD_AutoScan = true;
    d.CSD_ComportIndex = 2;
    d.CSD_ReadDelayIndex = 2;
}

bool writeAllSettings(SettingsStore& ini, const DefaultData& d,
                      const std::array<QString, 3>& listPath) {
    // Using &= rather than && means every later write still runs after one fails, and ok stays
    // false once any call returns false.
    bool ok = true;
    ok &= ini.writeBool(keys::Init, d.Init);
    ok &= ini.writeString(keys::BmpPath, listPath[0]);
    ok &= ini.writeString(keys::JpgPath, listPath[1]);
    ok &= ini.writeString(keys::AviPath, listPath[2]);
    ok &= ini.writeString(keys::Language, QString::fromStdString(d.Language));
    ok &= ini.writeString(keys::User, d.User);
    ok &= ini.writeBool(keys::AutoSave, d.AutoSave);
    ok &= ini.writeBool(keys::MJPG_2M, d.MJPG_2M);
    ok &= ini.writeString(keys::TodayDate, QString::fromStdString(d.TodayDate));
    ok &= ini.writeInteger(keys::BmpNumber, d.BmpNumber);
    ok &= ini.writeInteger(keys::JpgNumber, d.JpgNumber);
    ok &= ini.writeInteger(keys::AviNumber, d.AviNumber);
    ok &= ini.writeBool(keys::MI_ImaWithInfo, d.MI_ImaWithInfo);
    ok &= ini.writeBool(keys::MI_ExtraInfo, d.MI_ExtraInfo);
    ok &= ini.writeBool(keys::MI_OnTop, d.MI_OnTop);
    ok &= ini.writeInteger(keys::MI_OutputFmt, d.MI_OutputFmt);
    ok &= ini.writeBool(keys::CSD_AutoScan, d.CSD_AutoScan);
    ok &= ini.writeInteger(keys::CSD_ComportIndex, d.CSD_ComportIndex);
    ok &= ini.writeInteger(keys::CSD_ReadDelayIndex, d.CSD_ReadDelayIndex);
    ok &= ini.commit();
    return ok;
}

bool applyDayCheck(DefaultData& d, const std::string& today) {
    // With TodayDate "a" and today "a" the result is true and nothing changes; with today "b" it
    // stores "b" and zeroes the three counters.
    if (d.TodayDate == today) return true;
    d.TodayDate = today;
    d.BmpNumber = 0;
    d.JpgNumber = 0;
    d.AviNumber = 0;
    return false;
}

void fallBackMissingListFolders(DefaultData& d) {
    // Pointers let the loop replace each field in place; index i follows the Bmp, Jpg, Avi order
    // of DefaultListPath.
    QString* paths[] = {&d.BmpPath, &d.JpgPath, &d.AviPath};
    for (int i = 0; i < 3; ++i)
        if (!QFileInfo(*paths[i]).isDir()) *paths[i] = DefaultListPath[i];
}

// ---- SettingsOwner ----

DefaultData& SettingsOwner::record() {
    // The only writable route to the record, private to SettingsOwner and the photo-counter
    // function it befriends.
    return settingsRecord;
}

void SettingsOwner::readKeys(const SettingsStore& ini) {
    readSettingsKeys(ini, settingsRecord);
}

void SettingsOwner::readPhotoNumbers(const SettingsStore& ini) {
    ravo::settings::readPhotoNumbers(ini, settingsRecord);
}

void SettingsOwner::fallBackMissingListFolders() {
    ravo::settings::fallBackMissingListFolders(settingsRecord);
}

void SettingsOwner::setFirstRunValues(const QString& profileFolder) {
    ravo::settings::setFirstRunValues(settingsRecord, profileFolder);
}

void SettingsOwner::setInit(bool init) {
    settingsRecord.Init = init;
}

void SettingsOwner::setUser(const QString& user) {
    settingsRecord.User = user;
}

void SettingsOwner::setLanguage(const std::string& language) {
    settingsRecord.Language = language;
}

void SettingsOwner::setAutoSave(bool on) {
    settingsRecord.AutoSave = on;
}

void SettingsOwner::setMJPG_2M(bool on) {
    settingsRecord.MJPG_2M = on;
}

void SettingsOwner::setMI_ImaWithInfo(bool on) {
    settingsRecord.MI_ImaWithInfo = on;
}

void SettingsOwner::setMI_ExtraInfo(bool on) {
    settingsRecord.MI_ExtraInfo = on;
}

void SettingsOwner::setMI_OnTop(bool on) {
    settingsRecord.MI_OnTop = on;
}

void SettingsOwner::setMI_OutputFmt(std::int16_t format) {
    settingsRecord.MI_OutputFmt = format;
}

void SettingsOwner::setListFolder(int tab, const QString& folder) {
    // A tab outside 0..2, such as 3 or -1, changes nothing.
    if (tab < 0 || tab > 2) return;
    listFolders[tab] = folder;
}

void SettingsOwner::setListFolders(const std::array<QString, 3>& folders) {
    // Replaces all three at once, without checking that the folders exist.
    listFolders = folders;
}

}  // namespace ravo::settings
