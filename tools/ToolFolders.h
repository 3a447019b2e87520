// The saving-folder fields the timed capture and the video-to-pictures dialogs share: the
// folder-name mode (Auto, Key in, Assign), the folder name, the saving path and its browse
// button; and the joining of a folder and a name the tool windows use.
#pragma once

#include <QString>
#include <string>

#include "platform/vcl/Components.h"
#include "tools/ToolWidgets.h"

class QWidget;
struct ToolsStillListSeams;

namespace ravo::tools::ui {

// folder + "/" + name, without doubling a "/" the folder ends with.
QString joinPath(const QString& folder, const QString& name);

// The saving folder is made; when it cannot be, path becomes fallback and that is made.
// False when no folder could be made.
bool makeSaveFolder(QString& path, const QString& fallback);
// makeSaveFolder on a tool's stored saving path, which becomes the folder made. When no
// folder could be made the user is told which, and false says nothing is to be started.
bool makeSaveFolderOrTell(std::string& savePath, const QString& fallback);

// One dialog's folder fields. The file type chooses the list folder the tool saves under
// (that of the list tab of the type) and the tool's folder prefix.
struct SaveFolderFields {
    RadioItems* Mode = nullptr;       // 0 Auto, 1 Key in, 2 Assign
    TTntLabeledEdit* Name = nullptr;  // the folder name
    TTntLabeledEdit* Path = nullptr;  // the saving path
    TTntButton* Browse = nullptr;     // the folder picker (Assign)
    QString (*PrefixOf)(int type) = nullptr;
    bool* Editing = nullptr;  // the dialog's guard: its own writes to Name run no handler

    int mode() const { return Mode->itemIndex(); }
    // The tool's own folder for type: its prefix folder under the type's list folder.
    QString toolFolder(int type) const;
    // The name edit (typed in Key in only) and the browse button (Assign only) follow the
    // mode; returns it.
    int applyMode() const;
    // Puts the saving path for files of type on the fields and returns it. Auto: a
    // folder named by the prefix and the time; Key in: the prefix folder; both under the
    // type's list folder. Assign: the still list's current folder (the tool's own folder
    // when that is gone), which the list keeps as its current folder.
    QString setSavePath(int type, ToolsStillListSeams& seams) const;
    // The folder name was edited: an empty name is told; in Key in mode a name that stays
    // under the list folder becomes the saving path (shown, and returned in path).
    bool nameChanged(int type, QString& path) const;
    // The folder-name edit was left (Key in): a refused name is explained, an existing
    // folder announced.
    void nameLeft(int type, QString& toldName) const;
    // Start in Key in mode: false when the typed name is refused.
    bool typedNameAccepted(int type, QString& toldName) const;
    // The folder picker; true with the chosen folder shown and given in folder.
    bool browse(QWidget* owner, QString& folder) const;
};

}  // namespace ravo::tools::ui
