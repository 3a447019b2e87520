#include "platform/vcl/HeldKeys.h"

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
        if (event->type() != QEvent::KeyPress) return false;
        const auto* ke = static_cast<const QKeyEvent*>(event);
        if (!ke->isAutoRepeat()) return false;
        switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                break;
            default:
                return false;
        }
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget->window() == window_;
    }

private:
    QWidget* window_;
};

}  // namespace

void actOncePerPress(QWidget* window) {
    if (window) new OncePerPress(window);
}

}  // namespace ravo::vcl
