#include "stills/core/StillDocument.h"

namespace ravo::stills {

void StillDocument::setFile(const std::string& path) {
    const bool changed = path != file_;
    file_ = path;
    if (changed && fileChanged) fileChanged(file_);
}

void StillDocument::showsFile(const std::string& path) {
    setFile(path);
    unsaved_ = false;
}

void StillDocument::showsUnsavedPicture() {
    setFile(std::string());
    unsaved_ = true;
}

void StillDocument::showsNothingToSave() {
    setFile(std::string());
    unsaved_ = false;
}

void StillDocument::filterResultKept() {
    if (imageProcessPending_) unsaved_ = true;
    imageProcessPending_ = false;
}

void StillDocument::keepFilterResult() {
    if (editor_) editor_->keepFilterResult();
}

void StillDocument::commitTextBox() {
    if (textBoxOpen_ && editor_) editor_->commitTextBox();
}

bool StillDocument::mayReplace(Questions& q) {
    commitTextBox();
    if (q.stillEmpty() || !modified(q.undoSteps())) return true;
    if (!q.askWhetherToSave()) return true;  // the user lets the changes go
    // The user wants the picture kept: it is not replaced unless it was written.
    return q.save();
}

}  // namespace ravo::stills
