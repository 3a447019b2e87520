// The settings record DefData, the per-user path values and CommonData.
//
// The settings file "UserSysInfo.ini" (in the per-user data folder) stores DefData as
// 19 keys in 9 sections. This unit knows the keys, their defaults and their order;
// the file itself is reached through SettingsStore, which the UI layer backs with the
// profile-file reader/writer.
//
// DefData and ListPath are read by everyone and written only through their owner,
// ravo::settings::SettingsOwner (below); each value of CommonData belongs to the one
// that writes it (Owned, as the program-wide values of Globalvar).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "common/core/Globalvar.h"
#include "core/Image24.h"

// The settings record, fields in the order of the settings file.
struct DefaultData {
    bool Init = false;
    QString BmpPath;
    QString JpgPath;
    QString AviPath;
    std::string Language;
    QString User;
    bool AutoSave = false;
    bool MJPG_2M = false;
    std::string TodayDate;
    std::int32_t BmpNumber = 0;
    std::int32_t JpgNumber = 0;
    std::int32_t AviNumber = 0;
    bool MI_ImaWithInfo = false;
    bool MI_ExtraInfo = false;
    bool MI_OnTop = false;
    std::int16_t MI_OutputFmt = 0;
    bool CSD_AutoScan = false;
    std::int32_t CSD_ComportIndex = 0;
    std::int32_t CSD_ReadDelayIndex = 0;
};
// The settings record in use; changed only through ravo::settings::SettingsOwner.
extern const DefaultData& DefData;

// The shared record of the main window: the list file last right-clicked (the list
// tabs'), the pending text state (the still editor's), and the language in use (the
// window's, set by its re-labelling).
struct TCommonData {
    Owned<StillsController, QString> ListPopupPath;
    Owned<StillsController, std::int32_t> ListPopupTab{0};
    Owned<StillsController, ravo::Image24> ListPopupBitmap;
    Owned<StillEditor, bool> TextCommitPending{false};
    Owned<TMainForm, std::string> CurrentLanguage;
};
extern TCommonData CommonData;

// Per-user paths, set once by the main window's construction (setUserDataPaths).
extern QString UserDataDir;    // <profile>/Microscope/RAVO/ (trailing '/')
extern QString TempImagePath;  // UserDataDir + "Temp.bmp"
// The folder of the per-user tree that cannot be written and why ("<folder>\n<reason>"),
// found at start; empty when the tree can be written. The user was told of it then.
extern QString UserDataProblem;
extern std::array<QString, 3> DefaultListPath;  // DATA/Image/Bmp, DATA/Image/Jpg, DATA/Video
// The folders the list tabs show; changed only through ravo::settings::SettingsOwner.
extern const std::array<QString, 3>& ListPath;

namespace ravo::stills::ui {
struct PhotoCounters;
PhotoCounters photoCounters();
}  // namespace ravo::stills::ui

namespace ravo::settings {

// One key of the settings file.
struct SettingsKey {
    const char* section;
    const char* key;
};

namespace keys {
inline constexpr SettingsKey Init{"Initial", "DefData.Init"};
inline constexpr SettingsKey BmpPath{"ListPath", "DefData.BmpPath"};
inline constexpr SettingsKey JpgPath{"ListPath", "DefData.JpgPath"};
inline constexpr SettingsKey AviPath{"ListPath", "DefData.AviPath"};
inline constexpr SettingsKey Language{"Language", "DefData.Language"};
inline constexpr SettingsKey User{"User", "DefData.User"};
inline constexpr SettingsKey AutoSave{"Setting", "DefData.AutoSave"};
inline constexpr SettingsKey MJPG_2M{"Setting", "DefData.MJPG_2M"};
inline constexpr SettingsKey TodayDate{"PhotoDate", "DefData.TodayDate"};
inline constexpr SettingsKey BmpNumber{"PhotoNumber", "DefData.BmpNumber"};
inline constexpr SettingsKey JpgNumber{"PhotoNumber", "DefData.JpgNumber"};
inline constexpr SettingsKey AviNumber{"PhotoNumber", "DefData.AviNumber"};
inline constexpr SettingsKey MI_ImaWithInfo{"MI_Setting", "DefData.MI_ImaWithInfo"};
inline constexpr SettingsKey MI_ExtraInfo{"MI_Setting", "DefData.MI_ExtraInfo"};
inline constexpr SettingsKey MI_OnTop{"MI_Setting", "DefData.MI_OnTop"};
inline constexpr SettingsKey MI_OutputFmt{"MI_Setting", "DefData.MI_OutputFmt"};
inline constexpr SettingsKey CSD_AutoScan{"CSD_Setting", "DefData.CSD_AutoScan"};
inline constexpr SettingsKey CSD_ComportIndex{"CSD_Setting", "DefData.CSD_ComportIndex"};
inline constexpr SettingsKey CSD_ReadDelayIndex{"CSD_Setting", "DefData.CSD_ReadDelayIndex"};
}  // namespace keys

// The 19 keys in file order.
const std::array<SettingsKey, 19>& allKeys();

// Access to the settings file. Reads give the default for a missing key or a value
// that is not a number; writes return false when the file could not be written.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool exists() const = 0;
    virtual QString readString(const SettingsKey& k, const QString& def) const = 0;
    virtual int readInteger(const SettingsKey& k, int def) const = 0;
    virtual bool readBool(const SettingsKey& k, bool def) const = 0;
    virtual bool writeString(const SettingsKey& k, const QString& value) = 0;
    virtual bool writeInteger(const SettingsKey& k, int value) = 0;
    virtual bool writeBool(const SettingsKey& k, bool value) = 0;
    // Makes the writes so far reach the file (a store may collect them); false on failure.
    virtual bool commit() = 0;
};

// Adapts any profile-file type with readString/readInteger/readBool/write* taking
// (section, key, ...) to SettingsStore.
template <class Profile>
class SettingsStoreOver final : public SettingsStore {
public:
    explicit SettingsStoreOver(Profile& p) : p_(p) {}
    bool exists() const override { return p_.exists(); }
    QString readString(const SettingsKey& k, const QString& def) const override {
        return p_.readString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), def);
    }
    int readInteger(const SettingsKey& k, int def) const override {
        return p_.readInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), def);
    }
    bool readBool(const SettingsKey& k, bool def) const override {
        return p_.readBool(QString::fromLatin1(k.section), QString::fromLatin1(k.key), def);
    }
    bool writeString(const SettingsKey& k, const QString& v) override {
        return p_.writeString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
    }
    bool writeInteger(const SettingsKey& k, int v) override {
        return p_.writeInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
    }
    bool writeBool(const SettingsKey& k, bool v) override {
        return p_.writeBool(QString::fromLatin1(k.section), QString::fromLatin1(k.key), v);
    }
    bool commit() override { return p_.commit(); }

private:
    Profile& p_;
};

// Sets UserDataDir, TempImagePath, DefaultListPath and ListPath for a profile folder
// (no folder is created here).
void setUserDataPaths(const QString& profileFolder);
// The folders of the per-user tree in creation order, parents first.
std::array<QString, 8> userDataFolders();

// Reads every key except the three photo numbers, in file order, with the defaults of
// a missing key (list paths: DefaultListPath; TodayDate: the value in memory).
void readSettingsKeys(const SettingsStore& ini, DefaultData& d);
// Reads the three photo numbers; a missing key keeps the value in memory.
void readPhotoNumbers(const SettingsStore& ini, DefaultData& d);
// The values of a freshly written settings file (first run), photo numbers untouched.
void setFirstRunValues(DefaultData& d, const QString& profileFolder);
// Writes all 19 keys in file order: the list folders from `listPath`, the rest from d,
// then commits them (a batching store writes the file once). Every key is attempted;
// false when any write or the commit failed.
bool writeAllSettings(SettingsStore& ini, const DefaultData& d,
                      const std::array<QString, 3>& listPath);

// Day check of the photo numbers: when `today` differs from d.TodayDate, it becomes
// the new date, the three numbers become 0 and the result is false; else true.
bool applyDayCheck(DefaultData& d, const std::string& today);

// Replaces each stored list folder that is not an existing folder by its default.
void fallBackMissingListFolders(DefaultData& d);

// The owner of the settings record DefData and of the list folders ListPath: every
// change to them goes through a routine here, so that what the settings file saves
// changes in one place. The window's settings step reads the file into the record and
// settles the user and the language; the menus and dialogs set the values they show.
// The photo numbers (TodayDate and the three counters) are moved only by the stills'
// numbering, ravo::stills::ui::photoCounters(), which every capture asks for its number.
class SettingsOwner {
public:
    // ---- the settings file, read at start (see the functions above) ----
    static void readKeys(const SettingsStore& ini);
    static void readPhotoNumbers(const SettingsStore& ini);
    static void fallBackMissingListFolders();
    static void setFirstRunValues(const QString& profileFolder);
    // Whether the language was chosen for the user the file belongs to.
    static void setInit(bool init);
    static void setUser(const QString& user);
    // The language stored as the user's choice (the start-up choice, the language menu).
    static void setLanguage(const std::string& language);

    // ---- values the menus and dialogs set ----
    static void setAutoSave(bool on);
    static void setMJPG_2M(bool on);
    static void setMI_ImaWithInfo(bool on);
    static void setMI_ExtraInfo(bool on);
    static void setMI_OnTop(bool on);
    static void setMI_OutputFmt(std::int16_t format);

    // ---- the list folders ----
    // The folder list tab `tab` (0 BMP, 1 JPG, 2 AVI) shows.
    static void setListFolder(int tab, const QString& folder);
    // All three, as the settings file stores them.
    static void setListFolders(const std::array<QString, 3>& folders);

private:
    friend ravo::stills::ui::PhotoCounters ravo::stills::ui::photoCounters();
    static DefaultData& record();
};

}  // namespace ravo::settings
