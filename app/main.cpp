// Entry point: creates every window once, in a fixed order, then runs the event
// loop. The splash window, created first, decides when the program ends.
#include <QCommandLineParser>
#include <exception>

#include "app/Startup.h"
#include "platform/vcl/Application.h"

int main(int argc, char** argv) {
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("ravo-viewer"));
    QApplication::setApplicationDisplayName(QString());
    try {
        ravo::app::applyCommandLine(app.arguments());
        ravo::app::createWindows();
        ravo::app::showSplash();
        app.exec();
    } catch (const std::exception& e) {
        ravo::vcl::showException(QString::fromUtf8(e.what()));
    } catch (...) {
        ravo::vcl::showException(QString());
    }
    ravo::app::destroyWindows();
    return 0;
}
