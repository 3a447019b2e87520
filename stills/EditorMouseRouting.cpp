/*
 * Installs event filters that turn Qt mouse presses, moves and releases into calls on a
 * StillEditor: one filter sits on the still's widget, the other on the text box's viewport. Each
 * filter is a child of the given owner, so it is deleted with the owner, and it reaches the editor
 * through a plain pointer, so the editor must outlive it. The still filter swallows all three
 * mouse events once it has forwarded them. The text-box filter swallows only right presses and the
 * events of a box drag (TextBoxDragMode non-zero), so typing and selecting reach the box as usual.
 */
#include "stills/EditorMouseRouting.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include "platform/vcl/Components.h"
#include "stills/StillEditor.h"

namespace ravo::stills::editor {

namespace {

// Routes the still's mouse events to the editor's mouse tools. The still is held apart
// from the owner: while the owner is destroyed its children still send events (hide,
// destroy), and only the still's own mouse events are taken.
class StillMouseFilter : public QObject {
public:
    StillMouseFilter(QObject* owner, StillEditor& editor, QObject* still)
        : QObject(owner), editor_(&editor), still_(still) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // still_ is a QPointer, so once the watched widget is destroyed it reads null and every
        // later event passes untouched; events of any other watched object pass as well.
        if (!still_ || watched != still_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                editor_->ViewImage_RWMouseDown(e->button(), e->modifiers(),
                                               e->position().toPoint());
                return true;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                // A move reports buttons(), the set held down, because button() is NoButton for a
                // move event.
                editor_->ViewImage_RWMouseMove(e->buttons(), e->modifiers(),
                                               e->position().toPoint());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                editor_->ViewImage_RWMouseUp(e->button(), e->modifiers(), e->position().toPoint());
                return true;
            }
            default:
                return false;
        }
    }

private:
    StillEditor* editor_;
    QPointer<QObject> still_;
};

// Routes the box's mouse events to the editor; text editing goes on as usual.
class TextBoxMouseFilter : public QObject {
public:
    TextBoxMouseFilter(QObject* owner, StillEditor& editor) : QObject(owner), editor_(&editor) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                editor_->ControlVCLMouseDown(e->button(), e->position().toPoint());
                // The editor sees the press first. The press is then kept from the box when it is
                // a right press or when it left a drag mode set, so the box starts no text
                // selection of its own.
                return e->button() == Qt::RightButton || editor_->TextBoxDragMode != 0;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                editor_->ControlVCLMouseMove(e->buttons(), e->position().toPoint());
                return editor_->TextBoxDragMode != 0;
            }
            case QEvent::MouseButtonRelease: {
                // The drag mode is read before ControlVCLMouseUp runs, so whether the release is
                // swallowed depends on the mode in force during the drag, whatever the call leaves
                // behind.
                const bool dragging = editor_->TextBoxDragMode != 0;
                editor_->ControlVCLMouseUp();
                return dragging;
            }
            default:
                return false;
        }
    }

private:
    StillEditor* editor_;
};

}  // namespace

void routeStillMouse(QObject* owner, StillEditor& editor, TImage* still) {
    still->installEventFilter(new StillMouseFilter(owner, editor, still));
}

void routeTextBoxMouse(QObject* owner, StillEditor& editor, TMemo* box) {
    // The mouse events of a scroll-area text widget arrive at its viewport, so the filter is
    // installed there and not on the box itself.
    box->viewport()->installEventFilter(new TextBoxMouseFilter(owner, editor));
}

}  // namespace ravo::stills::editor
