// Shell services: the folder picker and deleting a file, optionally to the trash.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows the folder picker titled `title`, opened at `initialFolder` when that folder
// exists. On confirmation with an existing folder: *folder := the chosen folder (no
// trailing '/'), *displayName := its name as shown, result true. A cancel, or a choice
// that is not an existing folder, returns false and leaves both outputs unchanged, so
// the caller keeps its folder. `classicStyle` picks Qt's own dialog over the
// platform's.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder,
                     bool classicStyle, QString* displayName, QString* folder);

namespace ravo::sys {

// The folder picker BrowseForFolder asks in place of the toolkit's dialog: the function
// gets the title and the initial folder and returns the chosen path, or an empty text
// for a cancel. An empty function goes back to the dialog.
using FolderPicker = std::function<QString(const QString& title, const QString& initialFolder)>;
void setFolderPicker(FolderPicker picker);

// Opens a file or folder with the program the desktop associates with it (a folder
// in the file browser). False when no program took it, so the caller can say where
// the file or folder is instead.
bool openInShell(const QString& path);

// The opener openInShell hands a path to in place of the desktop's: the function gets
// the path and answers whether a program took it. An empty function goes back to the
// desktop's.
using ShellOpener = std::function<bool(const QString& path)>;
void setShellOpener(ShellOpener opener);

struct DeleteResult {
    bool ok = false;
    QString error;           // why it failed, for the caller's message or log line
    bool missing = false;    // nothing was there any more
    bool needsCopy = false;  // not done: only a copy across file systems could trash it
};

// How far a copy into the trash got, from the thread that copies.
using DeleteProgress = std::function<void(qint64 done, qint64 total)>;

// Deletes exactly the file at `path` (no wildcards, no folders), without asking.
// With `toTrash` it goes to the user's freedesktop trash (moveToTrash: the home trash, or
// the trash of the file's own file system). A copy across file systems that cannot be
// avoided runs in the calling thread, telling progress; with mayCopy false it is not made
// and the result says needsCopy, so the UI thread can hand it to a job. When trashing is
// impossible the file stays where it is and the failure is reported (it is never deleted
// for good instead).
DeleteResult deleteFile(const QString& path, bool toTrash, bool mayCopy = true,
                        const DeleteProgress& progress = {});

}  // namespace ravo::sys
