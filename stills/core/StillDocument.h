// StillDocument: what the program knows of the still as a document: the file it was
// loaded from or last written to, whether it holds changes that file does not, whether
// a filter result waits on it and whether a text box with text lies open over it.
//
// The picture itself, its undo ring, the filter result's pixels and the text box live in
// the editor; the document keeps what outlives a ring restart: a picture that was never
// written (an unsaved capture, a pasted picture), a kept filter result, edits carried
// over when the ring starts again. A still counts as modified while the document says
// so, while the ring holds more than its first step, or while a filter result waits on
// it. Keeping a filter result and burning in an open text box need the editor's
// pixels: the document asks the editor through OpenEdits.
//
// Every path that replaces the still or lets it go asks mayReplace() first: it burns in a
// text box being typed, asks whether to save a modified still (Save, Don't Save, or stop
// with Esc or the box's close box) and keeps the still when the user stopped or chose to
// save and nothing was written.
#pragma once

#include <functional>
#include <string>

namespace ravo::stills {

class StillDocument {
public:
    // The user's answer to the save question.
    enum class Answer { Save, DontSave, Stop };
    // What takes the still's place. A capture as it was taken, in no file and never
    // edited, is replaced by the next capture without a question: that one is the same
    // kind of picture.
    enum class Replacement { AnotherPicture, Capture };

    // What mayReplace() needs of the window.
    struct Questions {
        virtual ~Questions() = default;
        virtual bool stillEmpty() const = 0;
        virtual int undoSteps() const = 0;      // steps of the editor's undo ring
        virtual Answer askWhetherToSave() = 0;  // the save question
        virtual bool save() = 0;                // true: a file was written
    };

    // The editor's side of what is open on the still.
    struct OpenEdits {
        virtual ~OpenEdits() = default;
        // The filter result shown becomes the picture the next filter starts from; the
        // editor then tells filterResultKept().
        virtual void keepFilterResult() = 0;
        // The open box's text is burnt into the picture as one edit step; the editor
        // then tells textBoxChanged(false).
        virtual void commitTextBox() = 0;
        // The open box and its text go without touching the picture; the editor then
        // tells textBoxChanged(false).
        virtual void discardTextBox() = 0;
    };

    // The file the still shows (UTF-8 path); empty for a picture in no file.
    const std::string& file() const { return file_; }
    // Changes on the still that its file does not hold (beyond the ring's steps).
    bool unsaved() const { return unsaved_; }
    // Text typed into a box still open is a change too: Save is offered for it.
    bool modified(int undoSteps) const {
        return unsaved_ || undoSteps > 1 || imageProcessPending_ || textBoxOpen_;
    }
    // Modified in a way the replacement would lose: a capture as it was taken is not
    // lost when the next capture takes its place.
    bool modified(int undoSteps, Replacement by) const {
        if (by == Replacement::Capture && captureAsTaken_)
            return undoSteps > 1 || imageProcessPending_ || textBoxOpen_;
        return modified(undoSteps);
    }

    // The still shows path as it is on disk (opened, or just written).
    void showsFile(const std::string& path);
    // The still shows a picture that is in no file and not saved (a capture not
    // written, a pasted picture).
    void showsUnsavedPicture();
    // The still shows a capture as it was taken, not written to any file.
    void showsUnsavedCapture();
    // The still shows a picture in no file with nothing to save (empty, or a new blank).
    void showsNothingToSave();
    // The picture changed in a way the undo ring no longer counts (a kept filter result,
    // edits carried over a ring restart).
    void markUnsaved() {
        unsaved_ = true;
        captureAsTaken_ = false;
    }

    // ---- The filter result ----
    // A filter result is shown on the still and neither kept nor discarded yet.
    bool ImageProcessPending() const { return imageProcessPending_; }
    void filterResultShown() { imageProcessPending_ = true; }
    // Nothing pending any more: the result was discarded, or another picture replaced it.
    void dropFilterResult() { imageProcessPending_ = false; }
    // The editor kept the result: a change no file holds yet when one was pending.
    void filterResultKept();
    // Keeps a result shown on the still (through the editor, which holds its pixels).
    void keepFilterResult();

    // ---- The text box ----
    // A text box lies open over the still with text typed in it.
    bool textBoxOpen() const { return textBoxOpen_; }
    // Told by the editor whenever the box opens, closes or its text changes.
    void textBoxChanged(bool openWithText) { textBoxOpen_ = openWithText; }
    // Burns the open box's text into the picture (through the editor); nothing when no
    // box with text is open. The still's save, print, copy and replace start with it.
    void commitTextBox();
    // Throws the open box away with its text, nothing burnt in: the picture it lies on is
    // going (deleted). Nothing when no box is open.
    void dropTextBox();

    // The editor the document asks; null detaches it.
    void attachEditor(OpenEdits* editor) { editor_ = editor; }

    // May the still be replaced (or let go)? Burns in an open text box, asks whether to
    // save a modified still and saves on Save. False when the user stopped, or chose to
    // save and nothing was written: the still then stays as it is, still modified.
    bool mayReplace(Questions& q, Replacement by = Replacement::AnotherPicture);

    // Told whenever the file changes (the window shows it as the still's hint).
    std::function<void(const std::string&)> fileChanged;

private:
    void setFile(const std::string& path);

    std::string file_;
    bool unsaved_ = false;
    bool imageProcessPending_ = false;
    bool textBoxOpen_ = false;
    bool captureAsTaken_ = false;
    OpenEdits* editor_ = nullptr;
};

}  // namespace ravo::stills
