// While a file or print dialog waits for its answer, a key held down since before it
// opened does not answer it: the Return that chose "Save File" or "Print..." in a menu
// keeps coming as auto-repeat into the dialog that follows, and would take the proposed
// name or print for the user (its text field, not a button, gets the key first).
//
// Only the keys that answer a dialog are held back (Return, Enter, Space, Escape); the
// repeats of the others (Backspace, arrows in a file name) go on as usual. A repeat is a
// press marked as auto-repeat or, as X sends most of them, a press carrying the time stamp
// of the release of the same key just before it. A fresh press always gets through.
#pragma once

#include <QObject>

namespace ravo::vcl {

class HeldKeyGuard : public QObject {
public:
    // Watches the application's key events for the guard's life.
    HeldKeyGuard();
    ~HeldKeyGuard() override;
    HeldKeyGuard(const HeldKeyGuard&) = delete;
    HeldKeyGuard& operator=(const HeldKeyGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int releasedKey_ = 0;
    quint64 releasedTime_ = 0;  // 0: no release seen, or the sender gave no time stamp
};

}  // namespace ravo::vcl
