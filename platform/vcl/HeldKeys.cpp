#include "platform/vcl/HeldKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ravo::vcl {
namespace {

class OncePerPress : public QObject {
public:
    explicit OncePerPress(QWidget* window) : QObject(window), window_(window) {
        if (qApp) qApp->installEventFilter(this);
    }
    ~OncePerPress() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        const auto* ke = static_cast<const QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // Every release is noted, whichever window had it, so the press of a repeat
            // pair is known when it comes.
            releasedKey_ = ke->key();
            releasedTime_ = ke->timestamp();
            return false;
        }
        // A repeat is marked as one, or (as X sends most of them) is a press carrying the
        // time stamp of the release of the same key just before it.
        const bool repeat =
            ke->isAutoRepeat() ||
            (ke->timestamp() != 0 && ke->key() == releasedKey_ && ke->timestamp() == releasedTime_);
        if (!repeat) return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || widget->window() != window_) return false;
        switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                return true;
            case Qt::Key_Space:  // clicks a focused button; typed spaces keep their repeats
                return qobject_cast<const QAbstractButton*>(widget) != nullptr;
            default:
                return false;
        }
    }

private:
    QWidget* window_;
    int releasedKey_ = 0;
    quint64 releasedTime_ = 0;  // 0: no release seen, or the sender gave no time stamp
};

}  // namespace

void actOncePerPress(QWidget* window) {
    if (window) new OncePerPress(window);
}

}  // namespace ravo::vcl
