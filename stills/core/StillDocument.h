// StillDocument: what the program knows of the still as a document: the file it was
// loaded from or last written to, and whether it holds changes that file does not.
//
// The picture itself, its undo ring and its filter result live in the editor; the
// document keeps what outlives a ring restart: a picture that was never written (an
// unsaved capture, a pasted picture), a kept filter result, edits carried over when the
// ring starts again. A still counts as modified while the document says so, while the
// ring holds more than its first step, or while a filter result waits on it.
//
// Every path that replaces the still asks mayReplace() first: it settles what is still
// open on the still (a text box being typed), asks whether to save a modified still and
// keeps the still when the user chose to save and nothing was written.
#pragma once

#include <functional>
#include <string>

namespace ravo::stills {

class StillDocument {
public:
    // What mayReplace() needs of the window.
    struct Questions {
        virtual ~Questions() = default;
        // Burns a text box the user is typing into the picture (one edit step).
        virtual void settleOpenEdits() = 0;
        virtual bool stillEmpty() const = 0;
        virtual int undoSteps() const = 0;       // steps of the editor's undo ring
        virtual bool filterPending() const = 0;  // a filter result waits on the still
        virtual bool askWhetherToSave() = 0;     // true: the user wants it saved
        virtual bool save() = 0;                 // true: a file was written
    };

    // The file the still shows (UTF-8 path); empty for a picture in no file.
    const std::string& file() const { return file_; }
    // Changes on the still that its file does not hold (beyond the ring's steps).
    bool unsaved() const { return unsaved_; }
    bool modified(int undoSteps, bool filterPending) const {
        return unsaved_ || undoSteps > 1 || filterPending;
    }

    // The still shows path as it is on disk (opened, or just written).
    void showsFile(const std::string& path);
    // The still shows a picture that is in no file and not saved (a capture not
    // written, a pasted picture).
    void showsUnsavedPicture();
    // The still shows a picture in no file with nothing to save (empty, or a new blank).
    void showsNothingToSave();
    // The picture changed in a way the undo ring no longer counts (a kept filter result,
    // edits carried over a ring restart).
    void markUnsaved() { unsaved_ = true; }

    // May the still be replaced (or let go)? Settles open edits, asks whether to save a
    // modified still and saves on OK. False only when the user chose to save and nothing
    // was written: the still then stays as it is, still modified.
    bool mayReplace(Questions& q);

    // Told whenever the file changes (the window shows it as the still's hint).
    std::function<void(const std::string&)> fileChanged;

private:
    void setFile(const std::string& path);

    std::string file_;
    bool unsaved_ = false;
};

}  // namespace ravo::stills
