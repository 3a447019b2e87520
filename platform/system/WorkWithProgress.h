// Long work a user starts (a copy across file systems, deleting a whole folder's files),
// owned by the controller that started it: it runs on a thread of its own while a progress
// window shows how far it got, and the UI thread goes on serving the windows.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ravo::sys {

// What a piece of work tells its progress window, and what the window tells the work;
// called from the work's own thread.
class WorkProgress {
public:
    void set(qint64 done, qint64 total);
    void setText(const QString& text);
    struct State {
        qint64 done = 0, total = 0;
        QString text;
    };
    State state() const;
    // Set when the work should stop at its next safe point (the program is ending).
    bool cancelled() const { return cancelled_.load(); }
    void cancel() { cancelled_ = true; }

private:
    mutable std::mutex mutex_;
    State state_;
    std::atomic<bool> cancelled_{false};
};

class ProgressWindow;

// How a job's work ended: ran to its end, stopped at a safe point because it was cancelled,
// or broke off with an exception (what it did so far stands; the rest was not done).
enum class JobEnd { Finished, Cancelled, Failed };

// One job at a time of one owner. start() returns at once: the work runs on its own thread,
// and a progress window titled as the job shows from a short moment on, until the work has
// ended; then `done` runs on the UI thread. While any job runs, the user's input to the
// other windows is held (a close still passes, so a quit can end the job), and the program's
// messages wait (see anyRunning()). The work must not wait for the UI thread.
class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(QObject* owner = nullptr);
    // Cancels a job still running and waits for its thread: the work's end is near once
    // cancelled.
    ~Job() override;

    // False (nothing started) while this job runs already. done gets how the work ended; a
    // work that threw is Failed (and logged), never taken for one that finished.
    bool start(const QString& title, std::function<void(WorkProgress&)> work,
               std::function<void(JobEnd)> done);
    bool running() const { return running_; }
    void cancel();
    QString title() const { return title_; }

    // Program-wide: whether a job runs, and the title of the first one.
    static bool anyRunning();
    static QString runningTitle();
    // Asks every running job to stop at its next safe point.
    static void cancelAll();
    // Runs then on the UI thread once no job runs (at once when none does); dropped when
    // context is gone by then.
    static void whenNoneRunning(QObject* context, std::function<void()> then);
    // The program's way out, which takes the user's input while a job runs: a widget's
    // clicks pass, and an action's short-cut works in every window, the progress windows
    // included. What it does while a job runs is its owner's to decide.
    static void letThrough(QObject* wayOut);

signals:
    void finished();

private:
    void end();

    QString title_;
    bool running_ = false;
    std::thread worker_;
    std::shared_ptr<WorkProgress> progress_;
    std::function<void(JobEnd)> done_;
    std::atomic<bool> failed_{false};
    QPointer<ProgressWindow> window_;
    QObject* hold_ = nullptr;
};

// The object name of the progress window, for tests that look for it.
inline constexpr const char* kProgressWindowName = "WorkProgressWindow";

}  // namespace ravo::sys
