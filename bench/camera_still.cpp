// Stills as the user takes them: the virtual camera's MJPG 1600 x 1200 with a textured
// picture (a flat one encodes far too cheaply), connected in the main window.
//
//   capture-button-to-jpeg   the capture button's handler with Auto Save on: grab, show,
//                            number (settings written), JPEG written durably, list
//                            rebuilt, undo ring restarted
//   still-grab-and-write     the camera view's grab and its JPEG writer
//
// Both are paired, call by call, with the same reference: a libjpeg-turbo encode of the
// frame's decoded BGRx pixels at quality 90 plus a durable write (temporary file,
// flush to disk, rename) of the bytes. The reference starts from pixels decoded
// already; the program decodes the camera's JPEG frame inside its figure.
//
//   bench_camera_still [pairs]
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "camera/VideoCameraDS.h"
#include "platform/media/Media.h"
#include "platform/vcl/Application.h"
#include "stills/StillsSettings.h"
#include "stills/core/AtomicFile.h"

namespace {

using namespace ravo::media;
using ravo::bench::runEventsFor;

// libjpeg-turbo from BGRx at quality 90, the bytes written durably.
double referenceMs(const Frame& frame, const std::string& path) {
    QElapsedTimer t;
    t.start();
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(frame.width());
    c.image_height = JDIMENSION(frame.height());
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(frame.bgrx()) +
                       std::size_t(c.next_scanline) * std::size_t(frame.stride());
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    ravo::stills::writeFileAtomically(path, mem, size);
    std::free(mem);
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    VirtualCamera camera;
    if (!ravo::bench::startProgram(camera, true)) return 1;
    if (!MainForm->AutoSave->isChecked()) MainForm->AutoSave->trigger();
    TVideoCameraDS* view = MainForm->MainCameraView;

    const std::string refPath = home.filePath(QStringLiteral("reference.jpg")).toStdString();
    const QString viewPath = home.filePath(QStringLiteral("view.jpg"));
    ravo::bench::Pairs capture, still;
    const QString folder = ravo::stills::ui::listFolder(1);
    for (int i = 0; i < pairs; ++i) {
        runEventsFor(40);  // a new frame between presses, as between a user's clicks
        FramePtr frame = view->FilterGraph->latestFrame();  // decoded before the reference
        if (!frame) return 1;

        QElapsedTimer t;
        t.start();
        MainForm->CaptureImage_BtnClick();
        const double ours = t.nsecsElapsed() / 1e6;
        capture.add(ours, referenceMs(*frame, refPath));

        t.restart();
        ravo::Image24 picture;
        if (!view->VideoSnapShot(picture, 0) || !view->SaveJpgFile(viewPath, picture)) return 1;
        const double grabAndWrite = t.nsecsElapsed() / 1e6;
        still.add(grabAndWrite, referenceMs(*frame, refPath));
    }
    const int written = int(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
    ravo::app::destroyWindows();
    std::printf("%d captures written into %s\n\n", written, qPrintable(folder));
    capture.print("capture-button-to-jpeg", "BGRx encode + durable write", 1.5);
    still.print("still-grab-and-write", "BGRx encode + durable write", 1.2);
    return written == pairs ? 0 : 1;
}
