/*
 * Works out the per-user paths on first use and hands out the settings that the stills code reads:
 * each tab's list folder, message texts, the clock, the photo counters, a free video name, and the
 * state of the list's pop-up menu. Every folder accessor runs ensurePaths first, so the paths are
 * set and the per-user folders exist before a path is read. A tab number outside 0 to 2 is moved
 * to the nearest valid tab. The clock can be swapped out, and the video name is built from its
 * time.
 */
#include "stills/StillsSettings.h"

#include <QDir>

#include "common/LanguageText.h"
#include "common/core/DefaultData.h"
#include "common/core/LangRecords.h"
#include "platform/system/UserEnvironment.h"

namespace ravo::stills::ui {
namespace {

// Per-user paths are normally set by the settings step at construction. When they
// are not (yet), or were set here for a profile folder that has changed since, they
// are worked out here and the per-user folders are created.
void ensurePaths() {
    // These hold what this function set last, so it can tell its own value apart from one that the
    // settings step set.
    static QString setHereDir, setHereProfile;                        // what this function set last
    // A non-empty UserDataDir that differs from what was set here came from the settings step, and
    // it is left alone.
    if (!UserDataDir.isEmpty() && UserDataDir != setHereDir) return;  // the settings step's
    const QString profile = ravo::sys::profileFolder();
    // If the profile folder is unchanged, nothing is redone; a changed profile works out the paths
    // again and creates the folders again.
    if (!UserDataDir.isEmpty() && profile == setHereProfile) return;
    ravo::settings::setUserDataPaths(profile);
    for (const QString& folder : ravo::settings::userDataFolders()) QDir().mkpath(folder);
    setHereDir = UserDataDir;
    setHereProfile = profile;
}

// Keeps the index inside ListPath and DefaultListPath: -1 gives 0, and 5 gives 2.
int clampTab(int tab) {
    return tab < 0 ? 0 : (tab > 2 ? 2 : tab);
}

struct MessageKey {
    const char* key;
    int slot;          // MessgeBoxData slot, -1 for none
    const char* text;  // used while the language gives no text
};
constexpr MessageKey kMessages[] = {
    {"WhetherSaveImage_MsgBox", MsgBox::WhetherSaveImage, "The picture has changed. Save it?"},
    {"AttentionTitle_MsgBox", MsgBox::AttentionTitle, "Attention"},
    {"WhetherDeleteImage_MsgBox", MsgBox::WhetherDeleteImage, "Delete this file?"},
    {"WhetherDeleteAllImage_MsgBox", MsgBox::WhetherDeleteAllImage,
     "Delete all files of this folder?"},
    {"ErrorTitle_MsgBox", MsgBox::ErrorTitle, "Error"},
    {"SaveImageFailed_MsgBox", -1, "The picture could not be saved."},
    {"SaveImageWrongType_MsgBox", -1,
     "The picture was not saved: the file name must end in .bmp or .jpg."},
    {"OpenImageFailed_MsgBox", -1, "The picture could not be opened."},
    {"DeleteFileFailed_MsgBox", -1, "The file could not be moved to the trash."},
    {"ClipBeingRecorded_MsgBox", -1,
     "This clip is being recorded and was not deleted. Stop the recording first, then delete "
     "it:"},
    {"PrintFailed_MsgBox", -1, "The picture could not be printed."},
    {"FileAlreadyGone_MsgBox", -1, "The file was already gone:"},
    {"OpenFolderFailed_MsgBox", -1, "No program is set up to show folders. The files are in:"},
};

}  // namespace

// Checks in this order: a non-empty record slot, then the language file by key for keys with no
// slot, then the built-in English. A key that is not in the table gives an empty text.
QString messageText(const char* key) {
    for (const MessageKey& m : kMessages) {
        if (qstrcmp(m.key, key) != 0) continue;
        if (m.slot >= 0 && !MessgeBoxData[m.slot].isEmpty()) return MessgeBoxData[m.slot];
        // Texts no record holds are read from the language file by their key.
        if (m.slot < 0) return ravo::lang::languageText(m.key, m.text);
        return QString::fromUtf8(m.text);
    }
    return {};
}

namespace {
std::function<LocalDateTime()>& clockFn() {
    static std::function<LocalDateTime()> fn;
    return fn;
}
}  // namespace

// Uses the installed clock while one is set, else localNow. Setting an empty function brings back
// the real time.
LocalDateTime now() {
    return clockFn() ? clockFn()() : localNow();
}
void setClock(std::function<LocalDateTime()> clock) {
    clockFn() = std::move(clock);
}

QString listFolder(int tab) {
    ensurePaths();
    return ListPath[clampTab(tab)];
}
void setListFolder(int tab, const QString& folder) {
    ensurePaths();
    ravo::settings::SettingsOwner::setListFolder(clampTab(tab), folder);
}
QString defaultListFolder(int tab) {
    ensurePaths();
    return DefaultListPath[clampTab(tab)];
}
QString userDataDir() {
    ensurePaths();
    return UserDataDir;
}

PhotoCounters photoCounters() {
    DefaultData& d = ravo::settings::SettingsOwner::record();
    return {d.TodayDate, d.BmpNumber, d.JpgNumber, d.AviNumber};
}

// Picks an unused name in the folder from the current time and the AVI counter, testing with
// pathExists. When no free name is found, the result is nullopt.
std::optional<QString> takeFreeVideoName(const QString& folder) {
    const auto free =
        chooseFreeVideoName(folder.toStdString(), now(), photoCounters().AviNumber, pathExists);
    if (!free) return std::nullopt;
    return QString::fromStdString(*free);
}

// The counter stops at INT32_MAX rather than wrapping around to a negative number.
void skipVideoNumber() {
    std::int32_t& counter = photoCounters().AviNumber;
    if (counter < INT32_MAX) ++counter;
}

const QString& listPopupPath() {
    return CommonData.ListPopupPath;
}
std::int32_t listPopupTab() {
    return CommonData.ListPopupTab;
}
const ravo::Image24& listPopupBitmap() {
    return CommonData.ListPopupBitmap;
}

}  // namespace ravo::stills::ui
