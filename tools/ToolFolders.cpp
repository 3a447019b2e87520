/*
 * Implements the saving-folder fields that tool dialogs share, plus path joining and folder
 * creation with a fallback. SaveFolderFields holds pointers to the owning dialog's controls and
 * its editing guard. setSavePath and browse set the guard around their own writes, and nameChanged
 * and nameLeft return at once while it is set. The folder mode decides which fields the user may
 * change and where the saving path comes from.
 */
#include "tools/ToolFolders.h"

#include <QDir>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/LangRecords.h"
#include "platform/system/PathHelpers.h"
#include "platform/system/Shell.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "tools/ToolsController.h"

namespace sui = ravo::stills::ui;

namespace ravo::tools::ui {

// For example "/data/a" with "b" gives "/data/a/b", and "/data/a/" with "b" gives the same.
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// path is overwritten with fallback before the second attempt, so on failure it names the
// fallback, which is the folder the caller reports.
bool makeSaveFolder(QString& path, const QString& fallback) {
    if (makeFolder(path)) return true;
    path = fallback;
    return makeFolder(path);
}

bool makeSaveFolderOrTell(std::string& savePath, const QString& fallback) {
    QString path = QString::fromStdString(savePath);
    const bool made = makeSaveFolder(path, fallback);
    // The stored path is written back even on failure, so it names the folder that was tried last.
    savePath = path.toStdString();
    if (!made)
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("FolderNotWritable_MsgBox",
                                     "This folder cannot be made or written:") +
                QStringLiteral("\n") + QDir::toNativeSeparators(path),
            toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
    return made;
}

QString SaveFolderFields::toolFolder(int type) const {
    return joinPath(sui::defaultListFolder(type), PrefixOf(type));
}

// Only Key in (1) lets the name be typed and shows its frame; only Assign (2) enables the browse
// button.
int SaveFolderFields::applyMode() const {
    const int m = mode();
    Name->setReadOnly(m != 1);
    Name->setFrame(m == 1);
    Browse->setEnabled(m == 2);
    return m;
}

QString SaveFolderFields::setSavePath(int type, ToolsStillListSeams& seams) const {
    const QString prefix = PrefixOf(type);
    const QString base = sui::defaultListFolder(type);
    const int m = mode();
    *Editing = true;
    // Auto names the folder from the prefix and the current time; Key in starts from the prefix
    // alone.
    if (m == 0 || m == 1) {
        const QString name = m == 1 ? prefix
                                    : QString::fromStdString(ravo::stills::toolAutoFolderName(
                                          prefix.toStdString(), sui::now()));
        Name->setText(name);
        Path->setText(joinPath(base, name));
    } else {
        QString path = joinPath(base, prefix);
        // Assign falls back to the list folder itself when the prefix folder cannot be made.
        if (!makeFolder(path)) path = base;
        QString current = seams.currentListPath();
        if (!folderExists(current)) current = path;
        seams.setCurrentListPath(current);
        Path->setText(current);
        Name->setText(WideExtractFileName(current));
    }
    *Editing = false;
    return Path->text();
}

bool SaveFolderFields::nameChanged(int type, QString& path) const {
    if (*Editing) return false;
    const QString name = Name->text();
    // An empty name is told on every change in any mode, before the mode is checked.
    if (name.isEmpty()) {
        showToolError("PleaseInputFolderName_MsgBox");
        return false;
    }
    if (mode() != 1) return false;
    // While the name is being typed nothing pops up; a name that would leave the list
    // folder never becomes the saving path.
    if (!isPlainFolderName(name)) return false;
    path = joinPath(sui::defaultListFolder(type), name);
    Path->setText(path);
    return true;
}

void SaveFolderFields::nameLeft(int type, QString& toldName) const {
    if (*Editing || mode() != 1) return;
    if (Name->text().isEmpty()) return;  // told while editing
    checkTypedFolderName(Name->text(), sui::defaultListFolder(type), PrefixOf(type), true,
                         toldName);
}

bool SaveFolderFields::typedNameAccepted(int type, QString& toldName) const {
    // The same check as nameLeft with false instead of true; its result decides whether a run may
    // start.
    return checkTypedFolderName(Name->text(), sui::defaultListFolder(type), PrefixOf(type), false,
                                toldName);
}

bool SaveFolderFields::browse(QWidget* owner, QString& folder) const {
    QString display;
    if (!BrowseForFolder(owner, PathOptionInfoText, Path->text(), false, &display, &folder))
        return false;
    *Editing = true;
    Path->setText(folder);
    Name->setText(display);
    *Editing = false;
    return true;
}

}  // namespace ravo::tools::ui
