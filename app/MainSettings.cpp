// Per-user folders, the settings file "UserSysInfo.ini" and the start-up choice of the
// language, run once by the main window's construction; the full settings write.
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "app/LanguageText.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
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

QString settingsMessage(const char* key, const char* english, const QString& detail) {
    return ravo::lang::languageText(key, english) + QStringLiteral("\n") + detail;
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

    // One read of the file for every key, and one write for the keys changed below.
    ravo::profile::ProfileFile file(QString::fromStdString(SysInfoPath),
                                    ravo::profile::ProfileFile::Mode::Batch);
    SysInfoIniFile = &file;
    Store ini(file);

    const auto found = file.state();
    if (found == ravo::profile::ProfileFile::State::Damaged) {
        // Whatever could be read is used; the file itself is kept as a copy before the
        // first write replaces it, so nothing the user had is lost.
        ravo::log::append("SysInfoUserSet damaged file: " + SysInfoPath);
    } else if (found == ravo::profile::ProfileFile::State::Unreadable) {
        ravo::log::append("SysInfoUserSet cannot read: " + file.readError().toStdString());
    }

    if (file.exists()) {
        ravo::settings::readSettingsKeys(ini, DefData);
        if (CheckPhotoDate()) ravo::settings::readPhotoNumbers(ini, DefData);
        ravo::settings::fallBackMissingListFolders(DefData);
    } else {
        ravo::settings::setFirstRunValues(DefData, profile);
        CheckPhotoDate();
        if (found == ravo::profile::ProfileFile::State::Missing &&
            !ravo::settings::writeAllSettings(ini, DefData, ListPath))
            logWriteFailure(file);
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
        ini.writeBool(ravo::settings::keys::Init, false);
        ini.writeString(ravo::settings::keys::User, profile);
    }

    if (DefData.Init) {
        ListPath = {DefData.BmpPath, DefData.JpgPath, DefData.AviPath};
        if (!CheckLanguageExist(DefData.Language)) {
            DefData.Language = GetLocaleLanguage();
            ini.writeString(ravo::settings::keys::Language,
                            QString::fromStdString(DefData.Language));
        }
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage(*this);
    } else {
        DefData.Language = GetLocaleLanguage();
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage(*this);
        DefData.Init = true;
        ini.writeBool(ravo::settings::keys::Init, true);
        ini.writeString(ravo::settings::keys::Language, QString::fromStdString(DefData.Language));
    }
    // A damaged file is rewritten whole at once (its copy is kept first), so the next
    // read finds every key again.
    const bool written = found == ravo::profile::ProfileFile::State::Unreadable ? false
                         : found == ravo::profile::ProfileFile::State::Damaged
                             ? ravo::settings::writeAllSettings(ini, DefData, ListPath)
                             : ini.commit();
    SysInfoIniFile = nullptr;

    // The user hears of a damaged or unreadable file once, in the language just chosen.
    const QString path = QString::fromStdString(SysInfoPath);
    if (found == ravo::profile::ProfileFile::State::Unreadable) {
        SettingsFailureShown = true;
        TMessageBoxDlg::ShowMessageDlg(
            settingsMessage("SettingsUnreadable_MsgBox",
                            "The settings file cannot be read. The program uses its default "
                            "settings and leaves the file as it is:",
                            path + QStringLiteral("\n") + file.readError()),
            ravo::lang::languageText("ErrorTitle_MsgBox", "Error"), MsgBoxOK, MsgIconError);
    } else if (found == ravo::profile::ProfileFile::State::Damaged) {
        const QString copy = file.damagedCopy();
        TMessageBoxDlg::ShowMessageDlg(
            settingsMessage("SettingsDamaged_MsgBox",
                            "The settings file could not be read whole; settings missing from "
                            "it start from their default values. The damaged file was kept as:",
                            copy.isEmpty() ? path : copy),
            ravo::lang::languageText("AttentionTitle_MsgBox", "Attention"), MsgBoxOK,
            MsgIconAttention);
    }
    if (!written && found != ravo::profile::ProfileFile::State::Unreadable)
        ReportSettingsWriteFailure(file);
}

void TMainForm::SysInfoUserSet() {
    if (SysInfoPath.empty()) return;
    if (SettingsWriteHold > 0) {
        SettingsWritePending = true;
        return;
    }
    SettingsWritePending = false;
    ravo::profile::ProfileFile file(QString::fromStdString(SysInfoPath),
                                    ravo::profile::ProfileFile::Mode::Batch);
    SysInfoIniFile = &file;
    Store ini(file);
    const bool ok = ravo::settings::writeAllSettings(ini, DefData, ListPath);
    SysInfoIniFile = nullptr;
    if (ok) {
        SettingsFailureShown = false;
        return;
    }
    ReportSettingsWriteFailure(file);
}

void TMainForm::ReleaseSettingsWrite() {
    if (SettingsWriteHold > 0 && --SettingsWriteHold > 0) return;
    if (SettingsWritePending) SysInfoUserSet();
}

void TMainForm::ReportSettingsWriteFailure(const ravo::profile::ProfileFile& file) {
    logWriteFailure(file);
    // Once until a write succeeds again: a full disk must not bring one box per capture.
    if (SettingsFailureShown) return;
    SettingsFailureShown = true;
    // A failed write leaves the file as it was: its earlier content, or no file at all when
    // there was none yet (the first start).
    const bool created = QFileInfo::exists(file.path());
    const char* key =
        file.diskFull()
            ? (created ? "SettingsDiskFull_MsgBox" : "SettingsDiskFullNotCreated_MsgBox")
            : (created ? "SettingsNotSaved_MsgBox" : "SettingsNotCreated_MsgBox");
    const char* english =
        file.diskFull()
            ? (created ? "The settings could not be saved because the disk is full. "
                         "The settings file keeps its earlier content:"
                       : "The settings could not be saved because the disk is full. "
                         "No settings file was created:")
            : (created ? "The settings could not be saved. The settings file keeps its "
                         "earlier content:"
                       : "The settings could not be saved. No settings file was created:");
    TMessageBoxDlg::ShowMessageDlg(settingsMessage(key, english, file.lastError()),
                                   ravo::lang::languageText("ErrorTitle_MsgBox", "Error"), MsgBoxOK,
                                   MsgIconError);
}

bool TMainForm::DeleteImageFile(const QString& path, bool toRecycleBin) {
    if (MainCameraView) return MainCameraView->DeleteFileA(path, toRecycleBin);
    return false;
}

void TMainForm::SetImageViewerOpen(bool open) {
    if (ImageViewerOpen != open) ImageViewerOpen = open;
}
