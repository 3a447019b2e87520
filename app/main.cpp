// Entry point: creates every window once, in a fixed order, then runs the event
// loop. The splash window, created first, decides when the program ends.

#include "app/Startup.h"
#include "platform/media/Compressors.h"
#include "platform/system/RuntimeFolder.h"
#include "platform/system/WorkingSet.h"
#include "platform/vcl/Application.h"

int main(int argc, char** argv) {
    ravo::sys::setHeapLayout();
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
    // Signals that come after the program's end has begun are ignored (see runProgram).
    return ravo::app::runProgram(QApplication::arguments());
}
