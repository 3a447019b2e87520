/*
 * Marks a key press as repeating when it is flagged auto-repeat or carries the key and time stamp
 * of the last release. The next short-cut of a non-repeating action is then swallowed for that
 * press.
 */
#include "app/ShortcutRepeatFilter.h"

#include <QAction>
#include <QKeyEvent>

namespace ravo::app {

bool ShortcutRepeatFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyRelease: {
            const auto* ke = static_cast<const QKeyEvent*>(event);
            releasedKey_ = ke->key();
            releasedTime_ = ke->timestamp();
            break;
        }
        case QEvent::ShortcutOverride: {
            // Sent for a press before the short-cuts are looked up.
            const auto* ke = static_cast<const QKeyEvent*>(event);
            // A zero time stamp never counts as a match, so a press without one can only be marked
            // through the auto-repeat flag.
            pressRepeats_ =
                ke->isAutoRepeat() || (ke->timestamp() != 0 && ke->key() == releasedKey_ &&
                                       ke->timestamp() == releasedTime_);
            break;
        }
        case QEvent::Shortcut: {
            const auto* action = qobject_cast<QAction*>(watched);
            const bool repeats = pressRepeats_;
            // The flag is used only once; the next press's ShortcutOverride sets it again.
            pressRepeats_ = false;
            if (action && !action->autoRepeat() && repeats) return true;  // the key is held
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace ravo::app
