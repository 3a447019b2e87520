// Long file work (a copy across file systems, deleting a whole folder's files) off the UI
// thread, with a progress window while the caller waits for its result.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <mutex>

namespace ravo::sys {

// What a piece of work tells its progress window; called from the work's own thread.
class WorkProgress {
public:
    void set(qint64 done, qint64 total);
    void setText(const QString& text);
    struct State {
        qint64 done = 0, total = 0;
        QString text;
    };
    State state() const;

private:
    mutable std::mutex mutex_;
    State state_;
};

// Runs work on a thread of its own and returns when it has finished. Meanwhile the UI thread
// keeps serving the windows (they repaint, their timers run) but takes no input from the
// user: a modal progress window titled `title` shows how far the work got, from a short
// moment on, and cannot be closed. The work must not wait for the UI thread. Off the UI
// thread, or without an application, the work simply runs in place.
void runWithProgress(const QString& title, const std::function<void(WorkProgress&)>& work);

// The object name of the progress window, for tests that look for it.
inline constexpr const char* kProgressWindowName = "WorkProgressWindow";

}  // namespace ravo::sys
