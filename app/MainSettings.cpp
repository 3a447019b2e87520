// Per-user folders, the settings file "UserSysInfo.ini" and the start-up choice of the
// language, run once by the main window's construction; the full settings write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/UserEnvironment.h"
#include "platform/vcl/Application.h"
#include "stills/StillsController.h"

namespace {

using Store = ravo::settings::SettingsStoreOver<ravo::profile::ProfileFile>;

// Makes `folder` with every missing folder above it (a profile folder named before it
// exists). 0, or the error of the first call that failed; a file where a folder belongs is
// reported as what it is: not a folder.
int makeFolderTree(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    for (qsizetype at = path.startsWith('/') ? 1 : 0; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const QByteArray step = path.left(at);
        struct stat st;
        if (::stat(step.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            continue;
        }
        if (::mkdir(step.constData(), 0777) == 0) continue;
        const int error = errno;  // kept before any other call can change it
        if (error == EEXIST && ::stat(step.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;  // made meanwhile by someone else
        return error == EEXIST ? ENOTDIR : error;
    }
    return 0;
}

// Each folder of the tree is made when missing, with the folders above it. A folder that
// cannot be made is logged with its reason; the list tabs fall back to their defaults next
// time. Returns the first folder that cannot be made, or the data folder when no file can be
// created in it (a read-only file system), with the system's reason: "<folder>\n<reason>";
// empty when the tree can be written.
QString createUserFolders() {
    QString problem;
    for (const QString& folder : ravo::settings::userDataFolders()) {
        const int error = makeFolderTree(folder);
        if (error == 0) continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        ravo::log::append("CreateUserFolder failed: " + folder.toStdString() + ": " +
                          reason.toStdString());
        if (problem.isEmpty())
            problem = QDir::toNativeSeparators(folder) + QStringLiteral("\n") + reason;
    }
    if (!problem.isEmpty()) return problem;
    // An unnamed file where the file system has them: a kill meanwhile leaves nothing.
    QByteArray probe = QFile::encodeName(UserDataDir + QStringLiteral(".write-test-XXXXXX"));
    int fd =
        ::open(QFile::encodeName(UserDataDir).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = ::mkstemp(probe.data());
    if (fd < 0) {
        const int error = errno;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        ravo::log::append("CreateUserFolder cannot write: " + UserDataDir.toStdString() + ": " +
                          reason.toStdString());
        return QDir::toNativeSeparators(UserDataDir) + QStringLiteral("\n") + reason;
    }
    ::close(fd);
    if (!unnamed) ::unlink(probe.constData());
    return {};
}

void logWriteFailure(const ravo::profile::ProfileFile& file) {
    ravo::log::append("SysInfoUserSet failed: " + file.lastError().toStdString());
}

// The settings file holds 19 keys; even with every text at the longest a read returns it
// stays far below this size. A file beyond it was grown by something else (lines added by
// another program, a runaway value), and reading and rewriting it at every capture would
// stall the window.
constexpr qint64 kSettingsFileLimit = qint64(1) << 20;

// Replaces an oversized settings file with a clean one holding only the program's keys, after
// keeping the old file beside it. The clean file is written through the atomic writer like
// every settings write (a linked file stays linked). False, with the reason in `error`, when
// it could not be done; the old file is then left in place.
bool replaceOversizedSettings(const QString& path, const DefaultData& d,
                              const std::array<QString, 3>& listPath, QString& copy,
                              QString& error) {
    copy = ravo::files::keepFileBeside(path);
    if (copy.isEmpty()) {
        error = QStringLiteral("cannot keep a copy of %1").arg(path);
        return false;
    }
    ravo::profile::ProfileFile clean(path, ravo::profile::ProfileFile::Mode::Batch,
                                     kSettingsFileLimit);
    clean.discardContent();
    Store store(clean);
    if (!ravo::settings::writeAllSettings(store, d, listPath)) {
        error = clean.lastError();
        return false;
    }
    return true;
}

QString settingsMessage(const char* key, const char* english, const QString& detail) {
    return ravo::lang::languageText(key, english) + QStringLiteral("\n") + detail;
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
    UserDataProblem = createUserFolders();
    // The user hears of an unwritable folder once (below), not again from every file that
    // cannot be written there at start.
    if (!UserDataProblem.isEmpty()) SettingsFailureShown = true;
    SysInfoPath = (UserDataDir + QStringLiteral("UserSysInfo.ini")).toStdString();

    // One read of the file for every key, and one write for the keys changed below. Of a
    // file over its limit only the first part is read (its size is checked first).
    ravo::profile::ProfileFile file(QString::fromStdString(SysInfoPath),
                                    ravo::profile::ProfileFile::Mode::Batch, kSettingsFileLimit);
    SysInfoIniFile = &file;
    Store ini(file);

    const auto found = file.state();
    const bool oversized = found == ravo::profile::ProfileFile::State::Oversized;
    const qint64 size = oversized ? QFileInfo(QString::fromStdString(SysInfoPath)).size() : 0;
    if (oversized) ravo::log::append("SysInfoUserSet oversized file: " + SysInfoPath);
    if (found == ravo::profile::ProfileFile::State::Damaged) {
        // Whatever could be read is used; the file itself is kept as a copy before the
        // first write replaces it, so nothing the user had is lost.
        ravo::log::append("SysInfoUserSet damaged file: " + SysInfoPath);
    } else if (found == ravo::profile::ProfileFile::State::Unreadable) {
        ravo::log::append("SysInfoUserSet cannot read: " + file.readError().toStdString());
    }

    using ravo::settings::SettingsOwner;
    if (file.exists()) {
        SettingsOwner::readKeys(ini);
        if (CheckPhotoDate()) SettingsOwner::readPhotoNumbers(ini);
        SettingsOwner::fallBackMissingListFolders();
    } else {
        SettingsOwner::setFirstRunValues(profile);
        CheckPhotoDate();
        if (found == ravo::profile::ProfileFile::State::Missing &&
            !ravo::settings::writeAllSettings(ini, DefData, ListPath))
            logWriteFailure(file);
    }

    if (AutoSave) {
        AutoSave->setChecked(DefData.AutoSave);
        stills_->SetAutoSave(AutoSave->isChecked());
    }
    if (SetMJPGPreview) SetMJPGPreview->setChecked(DefData.MJPG_2M);
    if (MainCameraView) MainCameraView->SetPreviewDefalutState(1, DefData.MJPG_2M);

    // A file written for another user: the language is chosen afresh, default folders.
    if (profile != DefData.User) {
        SettingsOwner::setInit(false);
        SettingsOwner::setUser(profile);
        ini.writeBool(ravo::settings::keys::Init, false);
        ini.writeString(ravo::settings::keys::User, profile);
    }

    // The start-up re-labelling. A language file whose character set cannot be read does
    // not lock the user out: the error is shown and the program goes on in English; only
    // when English cannot be applied either does construction fail, with the error that
    // names the English file. The user's choice stays stored: once the file can be read
    // again, the next start is in that language.
    auto applyStartLanguage = [this] {
        if (DefData.Language == "English") {
            UpdateInterface("English");
            return;
        }
        const std::string chosen = DefData.Language;
        try {
            UpdateInterface(chosen);
            return;
        } catch (const std::exception& e) {
            ravo::vcl::showException(QString::fromUtf8(e.what()));
        }
        SettingsOwner::setLanguage("English");
        CommonData.CurrentLanguage = "English";
        UpdateInterface("English");
        SettingsOwner::setLanguage(chosen);
    };

    if (DefData.Init) {
        SettingsOwner::setListFolders({DefData.BmpPath, DefData.JpgPath, DefData.AviPath});
        if (!CheckLanguageExist(DefData.Language)) {
            SettingsOwner::setLanguage(GetLocaleLanguage());
            ini.writeString(ravo::settings::keys::Language,
                            QString::fromStdString(DefData.Language));
        }
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage();
    } else {
        SettingsOwner::setLanguage(GetLocaleLanguage());
        CommonData.CurrentLanguage = DefData.Language;
        applyStartLanguage();
        SettingsOwner::setInit(true);
        ini.writeBool(ravo::settings::keys::Init, true);
        ini.writeString(ravo::settings::keys::Language, QString::fromStdString(DefData.Language));
    }
    // A damaged file is rewritten whole at once (its copy is kept first), so the next
    // read finds every key again. An oversized one is kept beside and a clean one written
    // in its place, holding what was read from it.
    const QString path = QString::fromStdString(SysInfoPath);
    QString oversizedCopy, oversizedError;
    const bool cleaned =
        found != ravo::profile::ProfileFile::State::Unreadable && oversized &&
        replaceOversizedSettings(path, DefData, ListPath, oversizedCopy, oversizedError);
    const bool written = found == ravo::profile::ProfileFile::State::Unreadable ? false
                         : oversized                                            ? cleaned
                         : found == ravo::profile::ProfileFile::State::Damaged
                             ? ravo::settings::writeAllSettings(ini, DefData, ListPath)
                             : ini.commit();
    SysInfoIniFile = nullptr;

    // The user hears of an unwritable folder, a damaged, oversized or unreadable file
    // once, in the language just chosen.
    if (!UserDataProblem.isEmpty())
        TMessageBoxDlg::ShowMessageDlg(
            settingsMessage("UserFolderNotWritable_MsgBox",
                            "This folder cannot be written. The program goes on, but the "
                            "settings, ruler scales, pictures and clips it keeps there cannot be "
                            "saved:",
                            UserDataProblem),
            ravo::lang::languageText("AttentionTitle_MsgBox", "Attention"), MsgBoxOK,
            MsgIconAttention);
    if (found != ravo::profile::ProfileFile::State::Unreadable && oversized) {
        if (cleaned) {
            TMessageBoxDlg::ShowMessageDlg(
                ravo::lang::languageText(
                    "SettingsOversized_MsgBox",
                    "The settings file was far larger than its settings need (%1 MB). A clean "
                    "settings file with the settings read from it was written; the large file "
                    "was kept as:")
                        .arg(QString::number(double(size) / (1024 * 1024), 'f', 1)) +
                    QStringLiteral("\n") + oversizedCopy,
                ravo::lang::languageText("AttentionTitle_MsgBox", "Attention"), MsgBoxOK,
                MsgIconAttention);
        } else {
            ravo::log::append("SysInfoUserSet failed: " + oversizedError.toStdString());
            SettingsFailureShown = true;
            TMessageBoxDlg::ShowMessageDlg(
                settingsMessage("SettingsNotSaved_MsgBox",
                                "The settings could not be saved. The settings file keeps its "
                                "earlier content:",
                                oversizedError),
                ravo::lang::languageText("ErrorTitle_MsgBox", "Error"), MsgBoxOK, MsgIconError);
        }
        return;
    }
    if (found == ravo::profile::ProfileFile::State::Unreadable) {
        // The file cannot be written over either: the user hears of it here, once for the
        // whole run, also not again when the settings are not saved on leaving.
        SettingsFailureShown = true;
        SettingsExitFailureShown = true;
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
                                    ravo::profile::ProfileFile::Mode::Batch, kSettingsFileLimit);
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
    // On leaving the program what was not saved (the picture numbers above all) is lost for
    // good, so that write's failure is told even after an earlier one was.
    const bool closing = Globals.AppClosing && UserDataProblem.isEmpty();
    if (SettingsFailureShown && (!closing || SettingsExitFailureShown)) return;
    SettingsFailureShown = true;
    // A file no write replaces (a link that leads nowhere or is not followed, a pipe) stays
    // so for the whole run: told once, also not again on leaving.
    if (closing || file.leftAlone()) SettingsExitFailureShown = true;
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
    QString text = settingsMessage(key, english, file.lastError());
    if (closing)
        text += QStringLiteral("\n") +
                ravo::lang::languageText("SettingsLostAtExit_MsgBox",
                                         "The picture numbers and the settings changed since "
                                         "they were last saved are lost.");
    TMessageBoxDlg::ShowMessageDlg(text, ravo::lang::languageText("ErrorTitle_MsgBox", "Error"),
                                   MsgBoxOK, MsgIconError);
}

bool TMainForm::DeleteImageFile(const QString& path, bool toRecycleBin) {
    if (MainCameraView) return MainCameraView->DeleteFileA(path, toRecycleBin);
    return false;
}

void TMainForm::SetImageViewerOpen(bool open) {
    if (ImageViewerOpen != open) ImageViewerOpen = open;
}
