#include "platform/system/WorkWithProgress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace ravo::sys {

void WorkProgress::set(qint64 done, qint64 total) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.done = done;
    state_.total = total;
}

void WorkProgress::setText(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.text = text;
}

WorkProgress::State WorkProgress::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

namespace {
std::vector<QPointer<QObject>>& waysOut() {
    static std::vector<QPointer<QObject>> list;
    return list;
}
}  // namespace

// The progress window: a line of text and a bar; it stays until the work has ended. It is
// shown, never run as a modal loop of its own: the UI thread goes back to its one loop.
class ProgressWindow : public QDialog {
public:
    // A window of its own, placed over the window that was active: it stays when that one
    // closes (a clip finished behind the program's close) and no timer of that window's
    // stops its own.
    explicit ProgressWindow(const QString& title)
        : QDialog(nullptr), over_(QApplication::activeWindow()) {
        setObjectName(QLatin1String(kProgressWindowName));
        setWindowTitle(title);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setMinimumWidth(360);
        bar_ = new QProgressBar(this);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        // The program's way out works here too: this window may have the keyboard.
        for (const QPointer<QObject>& way : waysOut())
            if (auto* action = qobject_cast<QAction*>(way.data())) addAction(action);
    }
    void follow(const WorkProgress::State& s) {
        if (text_->text() != s.text) text_->setText(s.text);
        // The bar counts in steps of at most 2^31; big files are shown in kilobytes.
        const int shift = s.total > INT_MAX ? 10 : 0;
        bar_->setRange(0, static_cast<int>(std::max<qint64>(s.total, 1) >> shift));
        bar_->setValue(static_cast<int>(std::min(s.done, std::max<qint64>(s.total, 1)) >> shift));
    }
    void reject() override {}  // Esc does not close it: the work goes on regardless

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
    void showEvent(QShowEvent* e) override {
        if (over_ && over_->isVisible()) {
            adjustSize();
            move(over_->frameGeometry().center() - rect().center());
        }
        QDialog::showEvent(e);
    }

private:
    QPointer<QWidget> over_;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

namespace {

// Runs the work; an exception it lets out ends it as failed, with a line in the log.
bool runWork(const QString& title, const std::function<void(WorkProgress&)>& work,
             WorkProgress& progress) {
    try {
        work(progress);
        return true;
    } catch (const std::exception& e) {
        ravo::log::append("Job failed: " + title.toStdString() + ": " + e.what());
    } catch (...) {
        ravo::log::append("Job failed: " + title.toStdString());
    }
    return false;
}

JobEnd endOf(bool ran, const WorkProgress& progress) {
    return !ran ? JobEnd::Failed : progress.cancelled() ? JobEnd::Cancelled : JobEnd::Finished;
}

std::vector<Job*>& runningJobs() {
    static std::vector<Job*> jobs;
    return jobs;
}

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
};
std::vector<Waiter>& waiters() {
    static std::vector<Waiter> list;
    return list;
}

// Holds the user's input to every window but the progress windows while a job runs, so
// nothing starts on the state the job is changing. A close passes: a quit during a job
// cancels it and ends the program once it has stopped.
class InputHold : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
                break;
            default:
                return false;
        }
        if (!e->spontaneous() || isWayOut(watched, e)) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return true;
        return widget->window()->objectName() != QLatin1String(kProgressWindowName);
    }

private:
    // A click on a way out (or a widget inside one), or the key of a way out's short-cut
    // asked whether a widget takes it first (the short-cut then runs the action).
    static bool isWayOut(QObject* watched, QEvent* e) {
        if (e->type() == QEvent::ShortcutOverride) {
            const QKeySequence key(static_cast<QKeyEvent*>(e)->keyCombination());
            for (const QPointer<QObject>& way : waysOut())
                if (auto* action = qobject_cast<QAction*>(way.data()))
                    if (action->isEnabled() && action->shortcuts().contains(key)) return true;
            return false;
        }
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease)
            return false;
        // The system's click comes to the window first, then to the widget under it.
        QObject* target = watched;
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            target = nullptr;
            const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == window) target = top->childAt(at);
        }
        for (const QPointer<QObject>& way : waysOut())
            for (QObject* o = target; o; o = o->parent())
                if (way && o == way.data()) return true;
        return false;
    }
};
InputHold* inputHold = nullptr;

void registerJob(Job* job) {
    if (runningJobs().empty() && qApp && !inputHold) {
        inputHold = new InputHold;
        qApp->installEventFilter(inputHold);
    }
    runningJobs().push_back(job);
}

void unregisterJob(Job* job) {
    auto& jobs = runningJobs();
    jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
    if (!jobs.empty()) return;
    delete inputHold;  // removes itself from the application's filters
    inputHold = nullptr;
    // What waited for the jobs runs from the event loop, after the last job's own end, each
    // in a turn of its own: a message shown by one does not hold up a quit asked after it.
    if (!qApp) return;
    std::vector<Waiter> ready;
    ready.swap(waiters());
    for (Waiter& w : ready)
        QMetaObject::invokeMethod(
            qApp,
            [w] {
                if (!w.context) return;
                if (Job::anyRunning())
                    waiters().push_back(w);  // a job started meanwhile: after that one
                else
                    w.then();
            },
            Qt::QueuedConnection);
}

}  // namespace

Job::Job(QObject* owner) : QObject(owner) {}

Job::~Job() {
    if (!running_) return;
    progress_->cancel();
    if (worker_.joinable()) worker_.join();
    delete window_;
    unregisterJob(this);
}

bool Job::start(const QString& title, std::function<void(WorkProgress&)> work,
                std::function<void(JobEnd)> done) {
    if (running_) return false;
    progress_ = std::make_shared<WorkProgress>();
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        // Off the UI thread, or without an application, the work simply runs in place.
        const bool ran = runWork(title, work, *progress_);
        if (done) done(endOf(ran, *progress_));
        return true;
    }
    title_ = title;
    done_ = std::move(done);
    failed_ = false;
    running_ = true;
    registerJob(this);
    window_ = new ProgressWindow(title);
    auto* tick = new QTimer(window_);
    connect(tick, &QTimer::timeout, window_, [this] {
        if (!window_) return;
        window_->follow(progress_->state());
        if (running_ && !window_->isVisible()) window_->show();
    });
    tick->start(150);  // the window shows at the first tick the work is still running
    std::shared_ptr<WorkProgress> progress = progress_;
    worker_ = std::thread([this, progress, title, work = std::move(work)] {
        if (!runWork(title, work, *progress)) failed_ = true;
        QMetaObject::invokeMethod(
            this, [this] { end(); }, Qt::QueuedConnection);
    });
    return true;
}

void Job::cancel() {
    if (running_) progress_->cancel();
}

void Job::end() {
    if (!running_) return;
    if (worker_.joinable()) worker_.join();
    running_ = false;
    delete window_;
    const JobEnd how = endOf(!failed_, *progress_);
    std::function<void(JobEnd)> done = std::move(done_);
    done_ = {};
    unregisterJob(this);
    if (done) done(how);
    emit finished();
}

bool Job::anyRunning() {
    return !runningJobs().empty();
}

QString Job::runningTitle() {
    return runningJobs().empty() ? QString() : runningJobs().front()->title();
}

void Job::cancelAll() {
    for (Job* job : runningJobs()) job->cancel();
}

void Job::letThrough(QObject* wayOut) {
    waysOut().push_back(wayOut);
}

void Job::whenNoneRunning(QObject* context, std::function<void()> then) {
    if (!anyRunning()) {
        then();
        return;
    }
    waiters().push_back({context, std::move(then)});
}

}  // namespace ravo::sys
