// Menu short-cuts act once per press of their key.
//
// A held key reaches the program as auto-repeat: a release and a press of the key, both
// stamped with the time of the repeat. The window system marks such a pair as auto-repeat
// only sometimes (under X often just the first pair), so a menu item that does not repeat
// (save, open, print, the folder and window commands) would otherwise run again for every
// unmarked repeat. The filter watches the key releases and drops the short-cut of a press
// that carries the time stamp of the release of the same key just before it.
#pragma once

#include <QObject>

namespace ravo::app {

class ShortcutRepeatFilter : public QObject {
public:
    explicit ShortcutRepeatFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int releasedKey_ = 0;
    quint64 releasedTime_ = 0;   // 0: no release seen, or the sender gave no time stamp
    bool pressRepeats_ = false;  // the press being matched against the short-cuts repeats
};

}  // namespace ravo::app
