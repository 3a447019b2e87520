// Live preview as the user runs it: the main window with its 400 x 300 camera view,
// connected through the connect button to the virtual camera's MJPG 1600 x 1200 at
// 30 fps, frames painted into the real widget, the idle update running after every
// burst of events. Its CPU time is paired, run by run, with gst-launch-1.0 showing the
// same frames: multifilesrc ! jpegdec ! videoconvert ! BGRx ! fakesink sync=true. The
// frames are textured as a specimen's are (about 200 KB each; --flat for the camera's flat
// pictures), the camera's own bytes written out for the reference.
//
// A second reference is the same work done plainly: the same frames decoded by
// libjpeg-turbo at a quarter of their size (the size the 400 x 300 view is decoded at),
// one thread, into B G R X rows, the decode settings the program's frames are made with,
// one frame every 1/30 s for the same window; its CPU time is the decoding thread's over
// the window (its waking for each frame included).
//
// Each pair measures the program for the same steady-state window as the reference
// (after a warm-up), the program's CPU from its own process clock and the reference's
// from the kernel's per-thread run times. Frames are counted as dropped when the camera
// produced them and the view never painted them.
//
//   bench_preview_pipeline [--flat] [pairs] [seconds]  the pairs (each with the program's CPU
//                                       per frame by thread) and the summary line
//   bench_preview_pipeline --frames FOLDER       only the reference's frames (and its command)
//   bench_preview_pipeline --program-only SECONDS [PICTURE.png]
//                                       the program alone, for whole-process timings against
//                                       the printed command (and a picture of its window)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "platform/media/Media.h"
#include "platform/media/VirtualCameraImpl.h"
#include "platform/vcl/Application.h"

extern char** environ;

namespace {

using namespace ravo::media;
constexpr int kWidth = 1600, kHeight = 1200, kFps = 30;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Run time of every thread of process pid, in seconds (the kernel's nanosecond counters).
double threadsCpuSeconds(pid_t pid) {
    double sum = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in(tasks.filePath(t + QStringLiteral("/schedstat")).toStdString());
        unsigned long long ns = 0;
        if (in >> ns) sum += ns / 1e9;
    }
    return sum;
}

// Run time of each thread of this process in seconds, by thread id, with the thread's
// name ("ui" for the main thread): where the program's CPU time goes.
struct ThreadTime {
    std::string name;
    double seconds = 0;
};
std::map<int, ThreadTime> ownThreadTimes() {
    std::map<int, ThreadTime> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in(tasks.filePath(t + QStringLiteral("/schedstat")).toStdString());
        unsigned long long ns = 0;
        if (!(in >> ns)) continue;
        std::string name;
        std::getline(std::ifstream(tasks.filePath(t + QStringLiteral("/comm")).toStdString()),
                     name);
        const int tid = t.toInt();
        out[tid] = {tid == getpid() ? std::string("ui") : name, ns / 1e9};
    }
    return out;
}

// CPU per frame of each thread that ran between before and after, largest first, as
// "name ms" pairs.
std::string threadShares(const std::map<int, ThreadTime>& before,
                         const std::map<int, ThreadTime>& after, double frames) {
    std::vector<std::pair<double, std::string>> shares;
    for (const auto& [tid, t] : after) {
        const auto b = before.find(tid);
        const double ms = (t.seconds - (b != before.end() ? b->second.seconds : 0)) * 1000 /
                          std::max(1.0, frames);
        if (ms >= 0.005) shares.emplace_back(ms, t.name);
    }
    std::sort(shares.rbegin(), shares.rend());
    std::string out;
    char part[96];
    for (const auto& [ms, name] : shares) {
        std::snprintf(part, sizeof part, "%s%s %.3f", out.empty() ? "" : ", ", name.c_str(), ms);
        out += part;
    }
    return out;
}

// The camera's own MJPG frame n, the very bytes it streams (shared, encoded once in the
// process): the reference decodes the same pictures as the program.
std::vector<std::uint8_t> cameraFrame(std::uint64_t n, bool textured, int brightness = 0,
                                      int contrast = 50, int exposureMilli = 1000) {
    const auto jpg =
        virtualMjpgFrame(kWidth, kHeight, n, brightness, contrast, exposureMilli, textured);
    return jpg ? *jpg : std::vector<std::uint8_t>{};
}

// Writes the camera's mjpgCycle frames into folder as the reference reads them; their
// average size in bytes.
double writeFrames(const QString& folder, bool textured, int brightness = 0, int contrast = 50,
                   int exposureMilli = 1000) {
    QDir().mkpath(folder);
    double bytes = 0;
    for (int n = 0; n < VirtualCamera::mjpgCycle; ++n) {
        const std::vector<std::uint8_t> jpg =
            cameraFrame(std::uint64_t(n), textured, brightness, contrast, exposureMilli);
        bytes += double(jpg.size());
        std::ofstream(
            QStringLiteral("%1/f%2.jpg").arg(folder).arg(n, 3, 10, QLatin1Char('0')).toStdString(),
            std::ios::binary)
            .write(reinterpret_cast<const char*>(jpg.data()), std::streamsize(jpg.size()));
    }
    return bytes / VirtualCamera::mjpgCycle;
}

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// One frame decoded at a quarter of its size into rows, as plainly as libjpeg-turbo does it.
bool quarterDecode(const std::vector<std::uint8_t>& jpg, std::vector<std::uint8_t>& rows) {
    jpeg_decompress_struct c{};
    JpegError e{};
    c.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = onJpegError;
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, jpg.data(), static_cast<unsigned long>(jpg.size()));
    jpeg_read_header(&c, TRUE);
    c.scale_num = 1;
    c.scale_denom = 4;
    c.out_color_space = JCS_EXT_BGRX;
    c.dct_method = JDCT_IFAST;
    c.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&c);
    const std::size_t stride = std::size_t(c.output_width) * 4;
    rows.resize(stride * c.output_height);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row[4];
        const int n = std::min(4, int(c.output_height - c.output_scanline));
        for (int k = 0; k < n; ++k) row[k] = rows.data() + (c.output_scanline + k) * stride;
        if (jpeg_read_scanlines(&c, row, JDIMENSION(n)) == 0) break;
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

// CPU time per frame of the quarter-size decode of frames, one every 1/30 s for seconds: the
// thread's whole CPU time over the window, its waking up for each frame included, as a
// decoder fed by a camera wakes for each frame.
double quarterDecodeCpuMs(const std::vector<std::vector<std::uint8_t>>& frames, double seconds) {
    std::vector<std::uint8_t> rows;
    const int count = int(seconds * kFps);
    const auto period = std::chrono::microseconds(1000000 / kFps);
    auto next = std::chrono::steady_clock::now() + period;
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        next += period;
        if (!quarterDecode(frames[std::size_t(i) % frames.size()], rows)) return 0;
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const double cpu = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    return count > 0 ? cpu / count : 0;
}

std::vector<std::string> referenceCommand(const QString& frameFolder, int buffers) {
    std::vector<std::string> a = {
        "gst-launch-1.0", "-q",
        "multifilesrc",   "location=" + frameFolder.toStdString() + "/f%03d.jpg",
        "loop=true",      "caps=image/jpeg,width=1600,height=1200,framerate=30/1",
    };
    if (buffers > 0) a.push_back("num-buffers=" + std::to_string(buffers));
    for (const char* s : {"!", "jpegdec", "!", "videoconvert", "!", "video/x-raw,format=BGRx", "!",
                          "fakesink", "sync=true"})
        a.emplace_back(s);
    return a;
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void runEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the frames the camera view painted, and the gaps among their numbers.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(TVideoCameraDS* v) : view(v) { view->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && view->FilterGraph) {
            if (FramePtr f = view->FilterGraph->previewFrame()) {
                const std::uint64_t n = f->number();
                if (n != last) {
                    if (last != 0 && n > last + 1) missed += n - last - 1;
                    ++painted;
                    last = n;
                }
            }
        }
        return false;
    }
    TVideoCameraDS* view;
    std::uint64_t last = 0, painted = 0, missed = 0;
};

struct Program {
    VirtualCamera camera;
    PaintCounter* counter = nullptr;

    bool connect() {
        if (!Globals.CameraConnected) MainForm->Connect_BtnClick();
        return Globals.CameraConnected.get();
    }
    void disconnect() {
        if (Globals.CameraConnected) MainForm->Connect_BtnClick();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool programOnly = false;
    bool textured = true;
    int pairs = 5;
    double seconds = 4.0;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--flat") {
            textured = false;
        } else if (std::string(argv[i]) == "--frames" && i + 1 < argc) {
            // Only the reference's frames, into a folder of the caller's.
            const QString folder = QString::fromLocal8Bit(argv[++i]);
            writeFrames(folder, textured);
            std::string shown;
            for (const std::string& a : referenceCommand(folder, 240)) shown += a + " ";
            std::printf("%s\n", shown.c_str());
            return 0;
        } else if (std::string(argv[i]) == "--program-only" && i + 1 < argc) {
            programOnly = true;
            seconds = std::atof(argv[++i]);
        } else {
            rest.emplace_back(argv[i]);
        }
    }
    if (!rest.empty() && !programOnly) pairs = std::max(1, std::atoi(rest[0].c_str()));
    if (rest.size() > 1) seconds = std::max(1.0, std::atof(rest[1].c_str()));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    Program program;
    // The camera (and its simulated bridge) as the program's own command line plugs it.
    ravo::app::applyCommandLine(
        {QStringLiteral("ravo-viewer"), QStringLiteral("--virtual-camera")});
    {
        // The same camera with textured frames (unless --flat).
        VirtualCameraSpec spec = VirtualCamera::plugged().empty()
                                     ? VirtualCameraSpec{}
                                     : VirtualCamera::plugged().front().spec();
        spec.detailed = textured;
        VirtualCamera::unplugAll();
        VirtualCamera::plug(spec);
    }
    ravo::app::createWindows();
    program.camera = VirtualCamera::plugged().front();
    MainForm->show();
    // The MJPG 1600 x 1200 preview, chosen the way the user does: the menu item.
    if (!MainForm->SetMJPGPreview->isChecked()) MainForm->SetMJPGPreview->trigger();
    program.counter = new PaintCounter(MainForm->MainCameraView);
    if (!program.connect()) {
        std::fprintf(stderr, "preview: the virtual camera did not connect\n");
        return 1;
    }

    if (programOnly) {
        runEventsFor(seconds);
        // A look at what the user sees: --program-only SECONDS PICTURE.png
        if (!rest.empty()) MainForm->grab().save(QString::fromStdString(rest[0]));
        ravo::app::destroyWindows();
        return 0;
    }

    // The reference's frames: the camera's own pictures at the levels the program set, the
    // very bytes it streams. Every frame is encoded here at the latest, once for the whole
    // run (reconnecting does not encode again), so no encoding falls in a measured window.
    int brightness = 0, contrast = 50, exposure = 1000;
    std::uint64_t generation = 0;
    program.camera.impl()->levels(brightness, contrast, exposure, generation);
    const QString frames = home.filePath(QStringLiteral("frames"));
    const double frameBytes = writeFrames(frames, textured, brightness, contrast, exposure);
    std::printf("frames: %s, %.0f KB each on average\n", textured ? "textured" : "flat",
                frameBytes / 1024);
    std::string shown;
    for (const std::string& a : referenceCommand(frames, seconds * kFps)) shown += a + " ";
    std::printf("reference: %s\n", shown.c_str());
    std::printf("program:   %s --program-only %.0f   (whole-process pairing)\n", argv[0], seconds);

    std::vector<std::vector<std::uint8_t>> cycle;
    for (int n = 0; n < VirtualCamera::mjpgCycle; ++n)
        cycle.push_back(cameraFrame(std::uint64_t(n), textured, brightness, contrast, exposure));

    std::vector<double> oursMs, refMs, ratios, quarterMs, quarterRatios;
    const int levelsBefore[3] = {brightness, contrast, exposure};
    std::uint64_t droppedTotal = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        // The program, steady state: warm-up, then the measured window.
        if (!program.connect()) return 1;
        runEventsFor(1.5);
        const std::uint64_t produced0 = program.camera.framesProduced();
        const std::uint64_t received0 = MainForm->MainCameraView->FilterGraph->frameNumber();
        program.counter->missed = 0;
        program.counter->painted = 0;
        const auto threads0 = ownThreadTimes();
        const double cpu0 = processCpuSeconds();
        runEventsFor(seconds);
        const double cpu = processCpuSeconds() - cpu0;
        const auto threads1 = ownThreadTimes();
        const std::uint64_t produced = program.camera.framesProduced() - produced0;
        const std::uint64_t received =
            MainForm->MainCameraView->FilterGraph->frameNumber() - received0;
        const std::uint64_t dropped =
            (produced > received ? produced - received : 0) + program.counter->missed;
        droppedTotal += dropped;
        const double ours = cpu * 1000 / std::max<double>(1, double(produced));
        program.camera.impl()->levels(brightness, contrast, exposure, generation);
        if (levelsBefore[0] != brightness || levelsBefore[1] != contrast ||
            levelsBefore[2] != exposure)
            std::printf(
                "(the camera's levels are not those of the reference's frames: the "
                "program decoded other pictures, encoded in the window)\n");
        program.disconnect();

        // The reference, the same window of its steady state.
        const pid_t pid = spawn(referenceCommand(frames, 0));
        if (pid <= 0) {
            std::fprintf(stderr, "preview: gst-launch-1.0 did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const double r0 = threadsCpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
        const double rcpu = threadsCpuSeconds(pid) - r0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        const double ref = rcpu * 1000 / (seconds * kFps);

        // The same work done plainly, the same window.
        const double quarter = quarterDecodeCpuMs(cycle, seconds);

        oursMs.push_back(ours);
        refMs.push_back(ref);
        ratios.push_back(ours / ref);
        quarterMs.push_back(quarter);
        quarterRatios.push_back(quarter > 0 ? ours / quarter : 0);
        std::printf(
            "pair %d: ours %.3f ms CPU/frame (%llu produced, %llu painted, %llu dropped), "
            "reference %.3f ms CPU/frame, ratio %.2f; quarter-size decode %.3f ms CPU/frame, "
            "ratio %.2f\n",
            pair + 1, ours, (unsigned long long)produced,
            (unsigned long long)program.counter->painted, (unsigned long long)dropped, ref,
            ours / ref, quarter, quarterRatios.back());
        std::printf("        ms CPU/frame by thread: %s\n",
                    threadShares(threads0, threads1, double(produced)).c_str());
        std::fflush(stdout);
    }
    ravo::app::destroyWindows();
    // The flat pictures decode cheaply, so the program's fixed cost a frame weighs more.
    const double equalWorkTarget = textured ? 1.3 : 1.35;
    std::sort(ratios.begin(), ratios.end());
    std::sort(quarterRatios.begin(), quarterRatios.end());
    std::printf(
        "\npreview-cpu-per-frame%s  ours %.3f ms  vs gst-launch jpegdec!videoconvert!BGRx  "
        "%.3f ms  ratio %.2f (target <= 1.0)  cpu ratio %.2f (target <= 1.0)   [ratio "
        "min/median/max %.2f/%.2f/%.2f, %llu frames dropped]\n",
        textured ? "-textured" : "", median(oursMs), median(refMs), median(ratios), median(ratios),
        ratios.front(), median(ratios), ratios.back(), (unsigned long long)droppedTotal);
    std::printf(
        "preview-cpu-per-frame%s-equal-work  ours %.3f ms  vs libjpeg-turbo 1/4-size decode  "
        "%.3f ms  ratio %.2f (target <= %.3g)  cpu ratio %.2f (target <= %.3g)   [ratio "
        "min/median/max %.2f/%.2f/%.2f over %zu pairs]\n",
        textured ? "-textured" : "-flat", median(oursMs), median(quarterMs), median(quarterRatios),
        equalWorkTarget, median(quarterRatios), equalWorkTarget, quarterRatios.front(),
        median(quarterRatios), quarterRatios.back(), quarterRatios.size());
    return 0;
}
