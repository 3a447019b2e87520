// Entry point: creates every window once, in a fixed order, then runs the event
// loop. The splash window, created first, decides when the program ends.

#include "app/Startup.h"
#include "platform/vcl/Application.h"

int main(int argc, char** argv) {
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("ravo-viewer"));
    QApplication::setApplicationDisplayName(QString());
    return ravo::app::runProgram(QApplication::arguments());
}
