#include "platform/system/Shell.h"

#include "platform/system/Trash.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace ravo::sys {
namespace {
FolderPicker testPicker;
ShellOpener testOpener;
}  // namespace

void setFolderPickerForTests(FolderPicker picker) {
    testPicker = std::move(picker);
}

void setShellOpenerForTests(ShellOpener opener) {
    testOpener = std::move(opener);
}

bool openInShell(const QString& path) {
    if (testOpener) return testOpener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DeleteResult deleteFile(const QString& path, bool toTrash) {
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        DeleteResult gone{false, QStringLiteral("no such file: %1").arg(path)};
        gone.missing = !path.isEmpty();
        return gone;
    }
    if (info.isDir() && !info.isSymLink())
        return {false, QStringLiteral("not a file: %1").arg(path)};
    if (toTrash) {
        const TrashResult trashed = moveToHomeTrash(path);
        if (!trashed.ok)
            return {false, QStringLiteral("cannot move to the trash: %1 (%2)")
                               .arg(path, trashed.error)};
        return {true, {}};
    }
    QFile file(path);
    if (!file.remove())
        return {false, QStringLiteral("cannot delete %1: %2").arg(path, file.errorString())};
    return {true, {}};
}

}  // namespace ravo::sys

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder,
                     bool classicStyle, QString* displayName, QString* folder) {
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    QString chosen;
    if (ravo::sys::testPicker) {
        chosen = ravo::sys::testPicker(title, start);
    } else {
        QFileDialog::Options options = QFileDialog::ShowDirsOnly;
        if (classicStyle) options |= QFileDialog::DontUseNativeDialog;
        chosen = QFileDialog::getExistingDirectory(owner, title, start, options);
    }
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
    QString clean = QDir::cleanPath(chosen);
    if (folder) *folder = clean;
    if (displayName) {
        const QString name = QFileInfo(clean).fileName();
        *displayName = name.isEmpty() ? clean : name;
    }
    return true;
}
