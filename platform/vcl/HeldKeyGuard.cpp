/*
 * Holds back repeated dialog-answering keys for the whole application while the guard exists. The
 * constructor installs an application-wide event filter and the destructor removes it. The filter
 * notes each release and swallows a matching press.
 */
#include "platform/vcl/HeldKeyGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ravo::vcl {

namespace {
bool answersADialog(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Escape;
}
}  // namespace

HeldKeyGuard::HeldKeyGuard() {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldKeyGuard::~HeldKeyGuard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* ke = static_cast<const QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        // Every release is noted, whatever its target, so the press that follows can be paired
        // with it.
        releasedKey_ = ke->key();
        releasedTime_ = ke->timestamp();
        return false;
    }
    // Other keys, and presses aimed at objects that are not widgets, pass untouched.
    if (!answersADialog(ke->key()) || !qobject_cast<QWidget*>(watched)) return false;
    return ke->isAutoRepeat() ||
           (ke->timestamp() != 0 && ke->key() == releasedKey_ && ke->timestamp() == releasedTime_);
}

}  // namespace ravo::vcl
