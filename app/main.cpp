// Entry point: creates every window once, in a fixed order, then runs the event
// loop. The splash window, created first, decides when the program ends.

#include <csignal>

#include "app/Startup.h"
#include "platform/media/Compressors.h"
#include "platform/system/RuntimeFolder.h"
#include "platform/vcl/Application.h"

int main(int argc, char** argv) {
    // Before the toolkit and the media system read it (the compressor check's copy of the
    // program included).
    ravo::sys::ensureRuntimeFolder();
    // The check of which compressors make playable clips runs in a short-lived copy of the
    // program, so the encoders' and decoders' libraries never stay in this one.
    if (const int status = ravo::media::runPlaybackCheckIfAsked(argc, argv); status >= 0)
        return status;
    ravo::media::setPlaybackCheckProgram("/proc/self/exe");
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("ravo-viewer"));
    QApplication::setApplicationDisplayName(QString());
    const int status = ravo::app::runProgram(QApplication::arguments());
    // Every thread has joined and nothing is left to write: a request to end from here on
    // is met by the end under way rather than cutting it short.
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_IGN);
    return status;
}
