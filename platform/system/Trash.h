// Moving files into the user's trash the way freedesktop.org desktops keep it: the home
// trash "$XDG_DATA_HOME/Trash" (by default "~/.local/share/Trash"), or, for a file on
// another file system, the trash at the top of that file system ("$topdir/.Trash/$uid"
// under a sticky, non-link ".Trash", else "$topdir/.Trash-$uid"), so that the file is
// renamed there instead of copied. Each trash has its "files" and "info" folders,
// created when missing.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace ravo::sys {

// The home trash folder, without a trailing '/': $XDG_DATA_HOME/Trash when that
// variable holds an absolute path, else $HOME/.local/share/Trash (the home folder of
// the password entry when HOME is not set). Empty when no home folder is known.
QString homeTrashFolder();

struct TrashResult {
    bool ok = false;
    QString trashedAs;  // the file's path inside the trash's "files" folder
    QString error;      // why it failed
};

// How far a copy into the trash got: bytes copied of the file's size. Called from the
// thread that copies.
using TrashCopyProgress = std::function<void(qint64 done, qint64 total)>;
// The one long step of a move: copying a file of `totalBytes` into a trash on another file
// system. A runner calls work (from any thread), waits for it and returns its result; the
// window's runner does the copy off the UI thread and shows its progress.
using TrashCopyWork = std::function<bool(const TrashCopyProgress&)>;
using TrashCopyRunner = std::function<bool(qint64 totalBytes, const TrashCopyWork& work)>;

// Moves the file (or link) at path into a trash and writes its ".trashinfo" record
// (original path, relative to the top folder for a top-folder trash, and deletion time),
// so a file manager can put it back. The move never replaces a file that appeared in the
// trash meanwhile. Only when neither the home trash nor a trash of the file's own file
// system can take it by a rename is it copied into the home trash and then removed; that
// copy goes through runCopy when given. On any failure the file stays where it was and
// nothing is left behind in the trash.
TrashResult moveToTrash(const QString& path, const TrashCopyRunner& runCopy = {});

// How the top folder of a file's file system is found, in place of the lookup by device
// numbers: the function gets the file's path (its folder resolved) and returns the top
// folder, or an empty text when the file shares the home trash's file system. An empty
// function goes back to the lookup by device numbers.
using TopFolderLookup = std::function<QString(const QString& path)>;
void setTopFolderLookup(TopFolderLookup lookup);

}  // namespace ravo::sys
