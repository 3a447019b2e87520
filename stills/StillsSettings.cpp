#include "stills/StillsSettings.h"

#include <QDir>
#include <array>

namespace ravo::stills::ui {
namespace {

struct Store {
    QString profile;
    QString dataDir;
    std::array<QString, 3> defaults;
    std::array<QString, 3> folders;
    std::string todayDate;
    std::int32_t bmp = 0, jpg = 0, avi = 0;
    bool processPending = false;
    QString popupPath;
    int popupTab = 0;
    QImage popupBitmap;
};

QString profileFolder() {
    for (const char* name : {"USERPROFILE", "HOME"}) {
        const QString v = QString::fromLocal8Bit(qgetenv(name));
        if (!v.isEmpty() && v != QStringLiteral("/")) return v;
    }
    return QDir::tempPath();
}

// The per-user folders follow the profile folder (worked out again when it
// changes, as between test cases); missing folders are created.
Store& store() {
    static Store s;
    const QString profile = profileFolder();
    if (s.profile != profile) {
        s = Store{};
        s.profile = profile;
        s.dataDir = profileFolder() + QStringLiteral("/Microscope/RAVO/");
        const char* sub[] = {"DATA/Image/Bmp", "DATA/Image/Jpg", "DATA/Video"};
        for (int i = 0; i < 3; ++i) {
            s.defaults[i] = s.dataDir + QString::fromLatin1(sub[i]);
            QDir().mkpath(s.defaults[i]);
            s.folders[i] = s.defaults[i];
        }
    }
    return s;
}

int clampTab(int tab) {
    return tab < 0 ? 0 : (tab > 2 ? 2 : tab);
}

}  // namespace

QString messageText(const char* key) {
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"WhetherSaveImage_MsgBox", "The picture has changed. Save it?"},
        {"AttentionTitle_MsgBox", "Attention"},
        {"WhetherDeleteImage_MsgBox", "Delete this file?"},
        {"WhetherDeleteAllImage_MsgBox", "Delete all files of this folder?"},
        {"ErrorTitle_MsgBox", "Error"},
        {"SaveImageFailed_MsgBox", "The picture could not be saved."},
        {"OpenImageFailed_MsgBox", "The picture could not be opened."},
        {"DeleteFileFailed_MsgBox", "The file could not be moved to the trash."},
        {"PrintFailed_MsgBox", "The picture could not be printed."},
    };
    for (const auto& t : texts)
        if (qstrcmp(t.key, key) == 0) return QString::fromUtf8(t.text);
    return {};
}

namespace {
std::function<LocalDateTime()>& clockFn() {
    static std::function<LocalDateTime()> fn;
    return fn;
}
}  // namespace

LocalDateTime now() {
    return clockFn() ? clockFn()() : localNow();
}
void setClockForTests(std::function<LocalDateTime()> clock) {
    clockFn() = std::move(clock);
}

QString listFolder(int tab) {
    return store().folders[clampTab(tab)];
}
void setListFolder(int tab, const QString& folder) {
    store().folders[clampTab(tab)] = folder;
}
QString defaultListFolder(int tab) {
    return store().defaults[clampTab(tab)];
}
QString userDataDir() {
    return store().dataDir;
}

PhotoCounters photoCounters() {
    Store& s = store();
    return {s.todayDate, s.bmp, s.jpg, s.avi};
}

bool& imageProcessPending() {
    return store().processPending;
}
QString& listPopupPath() {
    return store().popupPath;
}
int& listPopupTab() {
    return store().popupTab;
}
QImage& listPopupBitmap() {
    return store().popupBitmap;
}

}  // namespace ravo::stills::ui
