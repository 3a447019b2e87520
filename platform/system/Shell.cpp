#include "platform/system/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace ravo::sys {
namespace {
FolderPicker testPicker;
}

void setFolderPickerForTests(FolderPicker picker) {
    testPicker = std::move(picker);
}

DeleteResult deleteFile(const QString& path, bool toTrash) {
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return {false, QStringLiteral("no such file: %1").arg(path)};
    if (info.isDir() && !info.isSymLink())
        return {false, QStringLiteral("not a file: %1").arg(path)};
    QFile file(path);
    if (toTrash) {
        if (!file.moveToTrash())
            return {
                false,
                QStringLiteral("cannot move to the trash: %1 (%2)").arg(path, file.errorString())};
        return {true, {}};
    }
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
