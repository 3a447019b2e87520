/*
 * Wraps desktop services: picking a folder, opening a path with its associated program, and
 * deleting a file outright or into the trash through moveToTrash. The picker and the opener are
 * file-level functions; when set, they replace the toolkit in BrowseForFolder and openInShell. A
 * folder is opened only after the desktop's association tables show that some program takes
 * folders.
 */
#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "core/AtomicFile.h"
#include "platform/system/Trash.h"

namespace ravo::sys {
namespace {
FolderPicker folderPicker;
ShellOpener shellOpener;
}  // namespace

void setFolderPicker(FolderPicker picker) {
    folderPicker = std::move(picker);
}

void setShellOpener(ShellOpener opener) {
    shellOpener = std::move(opener);
}

namespace {

// The folders of one XDG base-directory variable, or its default.
QStringList xdgFolders(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList out;
    // An unset or empty variable uses the fallback, and relative entries are dropped, so "a:/b"
    // gives only "/b".
    for (const QString& d : (value.isEmpty() ? fallback : value).split(QLatin1Char(':')))
        if (QDir::isAbsolutePath(d)) out << d;
    return out;
}

// Whether one of the desktop's association tables (mimeapps.list, defaults.list,
// mimeinfo.cache) names a program for folders (inode/directory).
bool namesFolderProgram(const QString& table) {
    // A table is a few kilobytes; a pipe or a runaway file in its place is not read.
    std::vector<std::uint8_t> bytes;
    if (!ravo::files::readWholeFile(QFile::encodeName(table).toStdString(), bytes,
                                    std::size_t(4) << 20))
        return false;
    const QByteArray text(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    bool removed = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each section header switches the state, and entries under [Removed Associations]
            // withdraw programs, so they are not counted.
            removed = line == QLatin1String("[Removed Associations]");
            continue;
        }
        static const QLatin1String key("inode/directory=");
        if (removed || !line.startsWith(key)) continue;
        // The value must still name something once the ';' separators are gone:
        // "inode/directory=;" counts as none, while "inode/directory=x.desktop;" counts.
        if (!line.mid(key.size()).remove(QLatin1Char(';')).trimmed().isEmpty()) return true;
    }
    return false;
}

// A launcher such as xdg-open starts even when no program takes folders, and then
// fails where nobody sees it; the desktop's own tables tell beforehand.
bool folderProgramRegistered() {
    const QString home = QDir::homePath();
    QStringList tables;
    const QStringList config = xdgFolders("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) +
                               xdgFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    // Config folders supply only mimeapps.list. The user's own folders come before the system's,
    // and the first table that names a program ends the search.
    for (const QString& d : config) tables << d + QStringLiteral("/mimeapps.list");
    const QStringList data =
        xdgFolders("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) +
        xdgFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& d : data)
        for (const char* name : {"mimeapps.list", "defaults.list", "mimeinfo.cache"})
            tables << d + QStringLiteral("/applications/") + QLatin1String(name);
    for (const QString& t : tables)
        if (namesFolderProgram(t)) return true;
    return false;
}

}  // namespace

bool openInShell(const QString& path) {
    if (shellOpener) return shellOpener(path);
    const QFileInfo info(path);
    if (!info.exists()) return false;
    // Files go straight to the desktop; only folders need a registered program.
    if (info.isDir() && !folderProgramRegistered()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DeleteResult deleteFile(const QString& path, bool toTrash, bool mayCopy,
                        const DeleteProgress& progress) {
    const QFileInfo info(path);
    // A dangling link does not exist for QFileInfo but is still a file to delete, hence the
    // isSymLink test. missing stays false for an empty path.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        DeleteResult gone{false, QStringLiteral("no such file: %1").arg(path)};
        gone.missing = !path.isEmpty();
        return gone;
    }
    // A link to a folder is let through and handled as a file.
    if (info.isDir() && !info.isSymLink())
        return {false, QStringLiteral("not a file: %1").arg(path)};
    if (toTrash) {
        bool copyRefused = false;
        // moveToTrash calls this only when a copy across file systems is needed. Without mayCopy,
        // it records the refusal and declines, so the copy never starts.
        const TrashCopyRunner runCopy = [&](qint64, const TrashCopyWork& work) {
            if (!mayCopy) {
                copyRefused = true;
                return false;
            }
            return work(progress);
        };
        const TrashResult trashed = moveToTrash(path, runCopy);
        // This is checked before trashed.ok, because a refused copy also comes back as a failure.
        if (copyRefused) {
            DeleteResult later{false,
                               QStringLiteral("%1 is to be copied into the trash").arg(path)};
            later.needsCopy = true;
            return later;
        }
        if (!trashed.ok)
            return {false,
                    QStringLiteral("cannot move to the trash: %1 (%2)").arg(path, trashed.error)};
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
    // A start that is not an existing folder is passed as empty, which leaves the dialog's own
    // default.
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    QString chosen;
    if (ravo::sys::folderPicker) {
        chosen = ravo::sys::folderPicker(title, start);
    } else {
        QFileDialog::Options options = QFileDialog::ShowDirsOnly;
        if (classicStyle) options |= QFileDialog::DontUseNativeDialog;
        chosen = QFileDialog::getExistingDirectory(owner, title, start, options);
    }
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
    // cleanPath drops a trailing '/' and folds "..", so "/home/u/" becomes "/home/u".
    QString clean = QDir::cleanPath(chosen);
    if (folder) *folder = clean;
    if (displayName) {
        // The root has an empty file name, so "/" is shown as itself.
        const QString name = QFileInfo(clean).fileName();
        *displayName = name.isEmpty() ? clean : name;
    }
    return true;
}
