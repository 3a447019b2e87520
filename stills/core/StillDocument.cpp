/*
 * Records the still's document state and forwards edits to the editor. The shows* calls each set
 * the file and reset the unsaved and capture flags together. Filter and text-box actions go
 * through the attached editor, which reports back through filterResultKept() and textBoxChanged().
 * mayReplace() puts the window's question before any replacement.
 */
#include "stills/core/StillDocument.h"

namespace ravo::stills {

// fileChanged fires only on a real change, so showing the same path twice, or two empty paths in a
// row, notifies once.
void StillDocument::setFile(const std::string& path) {
    const bool changed = path != file_;
    file_ = path;
    if (changed && fileChanged) fileChanged(file_);
}

void StillDocument::showsFile(const std::string& path) {
    setFile(path);
    unsaved_ = false;
    captureAsTaken_ = false;
}

void StillDocument::showsUnsavedPicture() {
    setFile(std::string());
    unsaved_ = true;
    captureAsTaken_ = false;
}

void StillDocument::showsUnsavedCapture() {
    setFile(std::string());
    unsaved_ = true;
    captureAsTaken_ = true;
}

void StillDocument::showsNothingToSave() {
    setFile(std::string());
    unsaved_ = false;
    captureAsTaken_ = false;
}

// A kept result marks the still unsaved only when one was pending; with nothing pending this call
// changes no flag.
void StillDocument::filterResultKept() {
    if (imageProcessPending_) markUnsaved();
    imageProcessPending_ = false;
}

void StillDocument::keepFilterResult() {
    if (editor_) editor_->keepFilterResult();
}

void StillDocument::commitTextBox() {
    if (textBoxOpen_ && editor_) editor_->commitTextBox();
}

void StillDocument::dropTextBox() {
    if (editor_) editor_->discardTextBox();
    textBoxOpen_ = false;
}

// The text box is burnt in first, so its text becomes an undo step before modified() counts the
// ring's steps.
bool StillDocument::mayReplace(Questions& q, Replacement by) {
    commitTextBox();
    if (q.stillEmpty() || !modified(q.undoSteps(), by)) return true;
    switch (q.askWhetherToSave()) {
        case Answer::DontSave:
            return true;  // the user lets the changes go
        case Answer::Stop:
            return false;
        case Answer::Save:
            break;
    }
    // The user wants the picture kept: it is not replaced unless it was written.
    return q.save();
}

}  // namespace ravo::stills
