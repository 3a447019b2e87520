/*
 * Keeps an exception thrown by an event handler or a guarded call from ending the program. notify
 * and runGuarded catch it and hand its text to showException, which logs it and then either
 * records it for the scripted answers or shows it in a modal error box.
 */
#include "platform/vcl/Application.h"

#include <QMessageBox>
#include <exception>

#include "core/Log.h"
#include "platform/vcl/ScriptedAnswers.h"

namespace ravo::vcl {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QString());
    }
    // Reached only after a caught exception, so the event counts as not handled.
    return false;
}

void showException(const QString& message) {
    ravo::log::append("Exception: " + message.toStdString());
    auto& script = ScriptedAnswers::instance();
    if (script.enabled()) {
        script.record({QStringLiteral("exception"), message, QString(), 0, 2});
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok);
    box.exec();
}

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QString());
    }
}

}  // namespace ravo::vcl
