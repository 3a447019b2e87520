// Key events as the window system hands them to the main window: to the window's surface,
// which gives them to the focused widget through the key preview and the short-cuts. A held
// key comes as its press, the keyboard's auto-repeats (each a release and a press with one
// time stamp) and its release.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include "app/MainForm.h"
#include "common/core/Globalvar.h"
#include "tests/support/Wait.h"

namespace ravo::test {

// The window system's clock, in ms.
inline quint64& keyClock() {
    static quint64 clock = 1000;
    return clock;
}

inline void key(QEvent::Type type, int code, bool autoRepeat = false,
                Qt::KeyboardModifiers mods = Qt::NoModifier, quint64 time = 0) {
    QKeyEvent e(type, code, mods, QString(), autoRepeat);
    e.setTimestamp(time ? time : (keyClock() += 100));
    e.setAccepted(false);
    MainForm->winId();
    QApplication::sendEvent(MainForm->windowHandle(), &e);
}

// How the window system marks the repeats: some mark every pair as auto-repeat, X with
// this Qt marks some pairs and not others (the first often, or not).
enum class Repeats { AllMarked, FirstMarked, NoneMarked };

// A key held for a while: the press, three auto-repeats, the release; then the short
// wait in which a release could still turn out to be a repeat.
inline void holdKey(int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    Repeats repeats = Repeats::FirstMarked) {
    key(QEvent::KeyPress, code, false, mods, keyClock() += 1000);
    keyClock() += 660;  // the repeat delay
    for (int i = 0; i < 3; ++i) {
        const bool marked =
            repeats == Repeats::AllMarked || (repeats == Repeats::FirstMarked && i == 0);
        key(QEvent::KeyRelease, code, marked, mods, keyClock());
        key(QEvent::KeyPress, code, marked, mods, keyClock());
        keyClock() += 40;  // the repeat interval
    }
    key(QEvent::KeyRelease, code, false, mods, keyClock());
    ASSERT_TRUE(waitFor([] { return !Globals.HotKeyLatch; }));
}

inline const char* repeatsName(Repeats r) {
    switch (r) {
        case Repeats::AllMarked:
            return "all repeats marked";
        case Repeats::FirstMarked:
            return "first repeat marked";
        case Repeats::NoneMarked:
            return "no repeat marked";
    }
    return "";
}

}  // namespace ravo::test
