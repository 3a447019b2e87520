// Per-user folders, the settings file "UserSysInfo.ini" and the start-up choice of the
// language, run once by the main window's construction; the full settings write.
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "app/MainForm.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "camera/VideoCameraDS.h"
#include "core/Log.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/UserEnvironment.h"
#include "platform/vcl/Application.h"

namespace {

using Store = ravo::settings::SettingsStoreOver<ravo::profile::ProfileFile>;

// Each folder of the tree is made when missing, one level at a time. A folder that
// cannot be made is logged; the list tabs fall back to their defaults next time.
void createUserFolders() {
    for (const QString& folder : ravo::settings::userDataFolders()) {
        if (QFileInfo(folder).isDir()) continue;
        if (!QDir().mkdir(folder))
            ravo::log::append("CreateUserFolder failed: " + folder.toStdString());
    }
}

void logWriteFailure(const ravo::profile::ProfileFile& file) {
    ravo::log::append("SysInfoUserSet failed: " + file.lastError().toStdString());
}

// The start-up re-labelling. A language file whose character set cannot be read does
// not lock the user out: the error is shown and the program goes on in English; only
// when English cannot be applied either does construction fail, with the error that
// names the English file.
void applyStartLanguage(TMainForm& form) {
    if (DefData.Language == "English") {
        form.UpdateInterface("English");
        return;
    }
    try {
        form.UpdateInterface(DefData.Language);
        return;
    } catch (const std::exception& e) {
        ravo::vcl::showException(QString::fromUtf8(e.what()));
    }
    DefData.Language = "English";
    CommonData.CurrentLanguage = "English";
    form.UpdateInterface("English");
}

void wireLanguageMenu(TMainForm& form) {
    struct Item {
        TTntMenuItem* item;
        void (TMainForm::*handler)();
    };
    const Item items[] = {
        {form.Lang_English, &TMainForm::Lang_EnglishClick},
        {form.Lang_ChineseTradition, &TMainForm::Lang_ChineseTraditionClick},
        {form.Lang_ChineseSimplified, &TMainForm::Lang_ChineseSimplifiedClick},
        {form.Lang_Japanese, &TMainForm::Lang_JapaneseClick},
        {form.Lang_German, &TMainForm::Lang_GermanClick},
        {form.Lang_Russian, &TMainForm::Lang_RussianClick},
        {form.Lang_Korean, &TMainForm::Lang_KoreanClick},
        {form.Lang_Polish, &TMainForm::Lang_PolishClick},
        {form.Lang_Spanish, &TMainForm::Lang_SpanishClick},
        {form.Lang_French, &TMainForm::Lang_FrenchClick},
        {form.Lang_Portuguese, &TMainForm::Lang_PortugueseClick},
    };
    for (const Item& i : items)
        if (i.item)
            QObject::connect(i.item, &QAction::triggered, &form, [&form, h = i.handler] {
                ravo::vcl::runGuarded([&form, h] { (form.*h)(); });
            });
}

}  // namespace

void TMainForm::LoadUserSettings() {
    wireLanguageMenu(*this);

    // The folder tree under the profile folder.
    const QString profile = ravo::sys::profileFolder();
    UserProfileEnv = profile;
    ravo::settings::setUserDataPaths(profile);
    createUserFolders();
    SysInfoPath = (UserDataDir + QStringLiteral("UserSysInfo.ini")).toStdString();

    ravo::profile::ProfileFile file(QString::fromStdString(SysInfoPath));
    SysInfoIniFile = &file;
    Store ini(file);

    if (file.exists()) {
        ravo::settings::readSettingsKeys(ini, DefData);
        if (CheckPhotoDate()) ravo::settings::readPhotoNumbers(ini, DefData);
        ravo::settings::fallBackMissingListFolders(DefData);
    } else {
        ravo::settings::setFirstRunValues(DefData, profile);
        CheckPhotoDate();
        SysInfoIniFile = nullptr;
        SysInfoUserSet();
        SysInfoIniFile = &file;
    }

    if (AutoSave) {
        AutoSave->setChecked(DefData.AutoSave);
        Globals.AutoSaveEnabled = AutoSave->isChecked();
    }
    if (SetMJPGPreview) SetMJPGPreview->setChecked(DefData.MJPG_2M);
    if (MainCameraView) MainCameraView->SetPreviewDefalutState(1, DefData.MJPG_2M);

    // A file written for another user: the language is chosen afresh, default folders.
    if (profile != DefData.User) {
        DefData.Init = false;
        DefData.User = profile;
        if (!ini.writeBool(ravo::settings::keys::Init, false) ||
            !ini.writeString(ravo::settings::keys::User, profile))
            logWriteFailure(file);
    }

    if (DefData.Init) {
        ListPath = {DefData.BmpPath, DefData.JpgPath, DefData.AviPath};
        if (!CheckLanguageExist(DefData.Language)) {
            DefData.Language = GetLocaleLanguage();
            if (!ini.writeString(ravo::settings::keys::Language,
                                 QString::fromStdString(DefData.Language)))
                logWriteFailure(file);
        }
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage(*this);
    } else {
        DefData.Language = GetLocaleLanguage();
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage(*this);
        DefData.Init = true;
        if (!ini.writeBool(ravo::settings::keys::Init, true) ||
            !ini.writeString(ravo::settings::keys::Language,
                             QString::fromStdString(DefData.Language)))
            logWriteFailure(file);
    }
    SysInfoIniFile = nullptr;
}

void TMainForm::SysInfoUserSet() {
    if (SysInfoPath.empty()) return;
    ravo::profile::ProfileFile file(QString::fromStdString(SysInfoPath));
    SysInfoIniFile = &file;
    Store ini(file);
    if (!ravo::settings::writeAllSettings(ini, DefData, ListPath)) logWriteFailure(file);
    SysInfoIniFile = nullptr;
}

bool TMainForm::DeleteImageFile(const QString& path, bool toRecycleBin) {
    if (MainCameraView) return MainCameraView->DeleteFileA(path, toRecycleBin);
    return false;
}

void TMainForm::SetImageViewerOpen(bool open) {
    if (ImageViewerOpen != open) ImageViewerOpen = open;
}
