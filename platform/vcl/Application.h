// The application object and its exception display.
//
// An exception that escapes an event handler is shown with the standard
// exception display and the program goes on; the entry point shows one that
// escapes window creation and then ends the program.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace ravo::vcl {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception text in the standard display (a plain error box with the
// application title). In scripted mode it is only recorded.
void showException(const QString& message);

// Runs a handler and shows any exception it throws, then returns normally.
void runGuarded(const std::function<void()>& handler);

}  // namespace ravo::vcl
