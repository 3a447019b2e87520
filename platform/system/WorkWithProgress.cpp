#include "platform/system/WorkWithProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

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

// The progress window: a line of text and a bar; it stays until the work has finished.
class ProgressWindow : public QDialog {
public:
    explicit ProgressWindow(const QString& title) : QDialog(QApplication::activeWindow()) {
        setObjectName(QLatin1String(kProgressWindowName));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setMinimumWidth(360);
        bar_ = new QProgressBar(this);
        layout->addWidget(text_);
        layout->addWidget(bar_);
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

private:
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

// Swallows the user's input to every window but the progress window while the work runs,
// so nothing starts on the state the work is changing (also before the window shows).
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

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
            case QEvent::Close:
                break;
            default:
                return false;
        }
        if (!e->spontaneous()) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return !(widget && (widget == allowed_ || allowed_->isAncestorOf(widget)));
    }

private:
    QWidget* allowed_;
};

}  // namespace

void runWithProgress(const QString& title, const std::function<void(WorkProgress&)>& work) {
    WorkProgress progress;
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        work(progress);
        return;
    }
    ProgressWindow window(title);
    InputHold hold(&window);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
        }
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        window.follow(progress.state());
        if (!window.isVisible() && !finished) window.show();
    });
    tick.start(150);  // the window shows at the first tick the work is still running
    loop.exec();
    worker.join();
}

}  // namespace ravo::sys
