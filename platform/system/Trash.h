// Moving files into the user's trash the way freedesktop.org desktops keep it:
// the home trash "$XDG_DATA_HOME/Trash" (by default
// "~/.local/share/Trash") with its "files" and "info" folders, created when missing.
#pragma once

#include <QString>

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

// Moves the file (or link) at path into the home trash and writes its ".trashinfo"
// record (original path and deletion time), so a file manager can put it back. A
// file on another file system is copied into the trash and then removed. On any
// failure the file stays where it was and nothing is left behind in the trash.
TrashResult moveToHomeTrash(const QString& path);

}  // namespace ravo::sys
