// Stills as the user takes them: the virtual camera's MJPG 1600 x 1200 connected in the
// main window, twice: with a textured picture as a specimen gives it, then (in a second
// run of this program, the lines named "-plain") with the virtual camera's own picture as
// `ravo-viewer --virtual-camera` shows it, whose flat areas encode cheaply, so the
// reference is cheap and the press's fixed costs weigh the most.
//
//   capture-button-whole-handler
//                            the capture button's handler with Auto Save on: grab, show,
//                            number, JPEG written durably, settings written, list
//                            rebuilt, undo ring restarted (for information: the figure
//                            with the target is the next one, the file on disk)
//   capture-to-jpeg-on-disk  the same press, timed until inotify reports the JPEG moved
//                            into the list folder (the moment the picture is on disk);
//                            what the handler does after that is not in this figure. Its
//                            CPU is that of the whole press and of the still view's paint
//                            of the new still, which the press asks for
//   still-button-capture     a press of the camera's still button with Auto Save on: the
//                            list timer's tick that takes the flagged frame (grab, show,
//                            number, JPEG written durably, settings written, list
//                            rebuilt) and the still view's paint of the new still
//   still-grab-and-write     the camera view's grab of a 24-bit still with its JPEG (the
//                            frame decoded and, band by band as its rows arrive, encoded),
//                            and the durable write of those bytes; the capture button's
//                            own grab decodes into the still's pixmap picture instead
//
// The CPU ratio beside each (every thread of the process, less the camera's steady
// streaming work, from the press until the JPEG is on disk, against the reference) is the
// cost of the work; capture-to-jpeg-on-disk and still-button-capture carry the CPU of the
// whole press. Both are paired, call by call, with the
// same reference: a libjpeg-turbo encode of the frame's decoded BGRx pixels at quality 90 plus a
// durable write (temporary file, flush to disk, rename) of the bytes. The reference starts from
// pixels decoded already; the program decodes the camera's JPEG frame inside its figure.
//
//   bench_camera_still [pairs [plain]]
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "core/AtomicFile.h"
#include "platform/media/Media.h"
#include "platform/vcl/Application.h"
#include "stills/StillsSettings.h"

namespace {

using namespace ravo::media;
using ravo::bench::runEventsFor;

// libjpeg-turbo from BGRx at quality 90, the bytes written durably.
void reference(const Frame& frame, const std::string& path) {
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
    ravo::files::writeFileAtomically(path, mem, size);
    std::free(mem);
}

// Stamps the moment the last JPEG appeared in a folder under its name (linked in from an
// unnamed file, or moved in from a temporary one), read on a thread of its own so the
// stamp is taken when the kernel reports it, not when the handler returns.
class JpegArrivals {
public:
    explicit JpegArrivals(const QString& folder) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ < 0 || inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CREATE) < 0)
            return;
        reader_ = std::thread([this] { run(); });
    }
    ~JpegArrivals() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return reader_.joinable(); }
    std::int64_t count() const { return count_.load(); }
    // Waits (briefly) for arrival number n; its steady-clock time in ns, or -1.
    std::int64_t waitFor(std::int64_t n) const {
        for (int i = 0; i < 2000 && count_.load() < n; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return count_.load() >= n ? last_.load() : -1;
    }

private:
    void run() {
        alignas(inotify_event) char buf[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            for (ssize_t off = 0; off < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                const std::string name = e->len ? e->name : "";
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) {
                    last_ = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
                    ++count_;
                }
                off += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> count_{0}, last_{0};
    std::thread reader_;
};

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    const bool plain = argc > 2 && std::string(argv[2]) == "plain";
    const std::string suffix = plain ? "-plain" : "";
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    VirtualCamera camera;
    if (!ravo::bench::startProgram(camera, !plain)) return 1;
    if (!MainForm->AutoSave->isChecked()) MainForm->AutoSave->trigger();
    TVideoCameraDS* view = MainForm->MainCameraView;

    const std::string refPath = home.filePath(QStringLiteral("reference.jpg")).toStdString();
    const QString viewPath = home.filePath(QStringLiteral("view.jpg"));
    ravo::bench::Pairs capture, onDisk, still, button;
    // The list timer takes a flagged still-button frame at its next tick; here the tick
    // is run by hand, once the flag is up, so that it is timed.
    MainForm->ListImage_Timer->stop();
    const QString folder = ravo::stills::ui::listFolder(1);
    JpegArrivals arrivals(folder);
    if (!arrivals.ok()) {
        std::fprintf(stderr, "inotify is unavailable here: the stills' arrival cannot be timed\n");
        return 1;
    }
    for (int i = 0; i < pairs; ++i) {
        runEventsFor(40);  // a new frame between presses, as between a user's clicks
        FramePtr frame = view->FilterGraph->latestFrame();  // decoded before the reference
        if (!frame) {
            std::fprintf(stderr, "the camera gave no frame\n");
            return 1;
        }

        const std::int64_t arrived = arrivals.count();
        const std::int64_t pressed = steadyNs();
        bool onTime = false;
        const ravo::bench::Timed ours = ravo::bench::timeWorkUntil(
            [] {
                MainForm->CaptureImage_BtnClick();
                MainForm->ViewImage_RW->repaint();
            },
            [&] { return arrivals.count() > arrived; }, onTime);
        const std::int64_t landed = arrivals.waitFor(arrived + 1);
        if (!onTime || landed < 0) {
            std::fprintf(stderr, "capture %d: no JPEG appeared in %s\n", i + 1, qPrintable(folder));
            return 1;
        }
        const ravo::bench::Timed ref = ravo::bench::timeWork([&] { reference(*frame, refPath); });
        capture.add(ours, ref);
        // The file on disk: wall time until the kernel reports it; CPU of the whole press.
        onDisk.add({(landed - pressed) / 1e6, ours.cpuMs}, ref);

        bool ok = true;
        const ravo::bench::Timed grabAndWrite = ravo::bench::timeWork([&] {
            ravo::Image24 picture;
            ravo::EncodedJpeg jpeg;
            ok = view->VideoSnapShot(picture, 0, 90, jpeg) && !jpeg.bytes.empty() &&
                 ravo::files::writeFileAtomically(viewPath.toStdString(), jpeg.bytes.data(),
                                                  jpeg.bytes.size());
        });
        if (!ok) {
            std::fprintf(stderr, "the camera view's grab and write failed\n");
            return 1;
        }
        still.add(grabAndWrite, ravo::bench::timeWork([&] { reference(*frame, refPath); }));

        // The camera's still button: its frame is kept at the press, taken at the tick.
        runEventsFor(40);
        frame = view->FilterGraph->latestFrame();
        const std::int64_t beforeButton = arrivals.count();
        camera.pressStillButton();
        for (int wait = 0; wait < 200 && !Globals.StillTriggerPending; ++wait) runEventsFor(5);
        if (!Globals.StillTriggerPending) {
            std::fprintf(stderr, "the still button's press did not arrive\n");
            return 1;
        }
        bool buttonOnTime = false;
        const ravo::bench::Timed tick = ravo::bench::timeWorkUntil(
            [] {
                MainForm->ListImage_TimerTimer();
                MainForm->ViewImage_RW->repaint();
            },
            [&] { return arrivals.count() > beforeButton; }, buttonOnTime);
        if (!buttonOnTime) {
            std::fprintf(stderr, "still button %d: no JPEG appeared in %s\n", i + 1,
                         qPrintable(folder));
            return 1;
        }
        button.add(tick, ravo::bench::timeWork([&] { reference(*frame, refPath); }));
    }
    const int written = int(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
    ravo::app::destroyWindows();
    std::printf("%d captures written into %s\n\n", written, qPrintable(folder));
    capture.print(("capture-button-whole-handler" + suffix).c_str(), "BGRx encode + durable write",
                  0, "the handler goes on after the file is on disk");
    onDisk.print(("capture-to-jpeg-on-disk" + suffix).c_str(), "BGRx encode + durable write", 1.5,
                 nullptr, 2.5);
    still.print(("still-grab-and-write" + suffix).c_str(), "BGRx encode + durable write", 1.2);
    button.print(("still-button-capture" + suffix).c_str(), "BGRx encode + durable write", 0,
                 "the CPU figure has the target", 2.5);
    if (written != 2 * pairs) {
        std::fprintf(stderr, "%d stills written, %d expected\n", written, 2 * pairs);
        return 1;
    }
    // The virtual camera's own picture, in a program of its own (the windows are made once
    // a run).
    if (!plain && argc <= 2) {
        std::printf("\n");
        std::fflush(stdout);
        return QProcess::execute(QCoreApplication::applicationFilePath(),
                                 {QString::number(pairs), QStringLiteral("plain")});
    }
    return 0;
}
