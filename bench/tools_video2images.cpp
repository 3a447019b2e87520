// Video to pictures, one step of the conversion as the dialog's tick runs it: the media
// detector's frame at a time (read straight from the MJPG file and decoded in bands; the
// next step's frame is read ahead in the background while this one is written, as the
// dialog asks it to; a JPG picture is the clip's JPEG frame re-encoded at the quality
// without a decode, as the dialog makes it), then the picture written (each file whole or not at
// all, sent to the disk in the background; the batch is flushed once at its end, as the dialog's
// release step does). Each step's figure carries its share of that flush (the flush's time over the
// pictures). Twice: the steps following each other without the tick's pause, so the read-ahead and
// the write-back get no time of their own (only the first step comes one tick after the clip was
// opened, as in the dialog), and "-paced" as the dialog runs them, one tick apart. MJPG AVI files
// of 1600 x 1200 and 640 x 480, BMP and JPEG output. The reference is the 16 ms tick period of the
// conversion: every step must fit 10 ms of it, by wall time and by CPU time (the whole process's,
// so the read-ahead's decode on its own thread is counted; over the batch each step carries the
// work done while it ran). Run it pinned to one core as well (taskset -c 0).
//
//   bench_tools_video2images [pictures]
#include <gst/gst.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/support/BenchProgram.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/MediaDetector.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 30;
constexpr double kTickMs = 16.0;

std::string makeVideo(const QTemporaryDir& dir, int width, int height, int frames) {
    const std::string path =
        dir.filePath(QStringLiteral("v%1x%2.avi").arg(width).arg(height)).toStdString();
    ravo::avi::AviWriter w;
    w.open(path, {width, height, 1, kFps, ravo::avi::VideoCodec::Mjpg, 85});
    ravo::Image24 frame(width, height);
    for (int k = 0; k < frames; ++k) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = frame.row(y);
            for (int x = 0; x < width; ++x, p += 3) {
                p[0] = std::uint8_t((x ^ y) + (x * y >> 7));
                p[1] = std::uint8_t(y + ((x * 7) & 15));
                p[2] = std::uint8_t(x + k);
            }
        }
        w.addFrame(frame);
    }
    w.close();
    return path;
}

// One conversion of pictures steps and its end-of-batch flush, with the summary line.
// Paced: each step comes one tick after the last one ended, as the dialog's tick runs it
// (the read-ahead and the disk's write-back then work in the pause); each step's CPU is
// then the process's from its start to the next step's start, the pause included.
bool runBatch(const std::string& video, const QTemporaryDir& tmp, int width, int height,
              int pictures, bool jpeg, bool paced) {
    ravo::media::MediaDetector d;
    if (!d.open(QString::fromStdString(video))) return false;
    // As the dialog does: the tick that opens the clip asks for the first frame, and the
    // first step comes one tick later.
    if (!(jpeg && d.readsDirectly())) d.readAhead(1e-6);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    std::vector<ravo::bench::Timed> steps;
    ravo::Image24 frame;
    double lastStart = 0;
    // As the dialog does: JPG pictures of an MJPG clip are its frames re-encoded.
    const bool reencode = jpeg && d.readsDirectly();
    for (int n = 0; n < pictures; ++n) {
        const double c0 = ravo::bench::processCpuMs();
        if (paced && n > 0) steps.back().cpuMs = c0 - lastStart;
        lastStart = c0;
        const auto t0 = Clock::now();
        const double at = double(n * 3) / kFps + 1e-6;
        std::vector<std::uint8_t> bytes, reencoded;
        if (reencode &&
            !(d.frameBytesAt(at, bytes) &&
              ravo::transcodeVideoFrame(bytes.data(), bytes.size(), 90, reencoded)))
            return false;
        if (!reencode) {
            if (!d.frameAt(at, frame)) return false;
            if (n + 1 < pictures) d.readAhead(double((n + 1) * 3) / kFps + 1e-6);
        }
        const std::string path =
            QStringLiteral("%1/v_%2.%3").arg(out).arg(n).arg(jpeg ? "jpg" : "bmp").toStdString();
        const auto later = ravo::files::Durability::Deferred;
        const auto replace = ravo::files::ExistingFile::Replace;
        const bool ok =
            reencode ? ravo::files::writeFileAtomically(path, reencoded.data(), reencoded.size(),
                                                         replace, nullptr, nullptr, later)
            : jpeg   ? ravo::writeJpegFile(path, frame, 90, replace, nullptr, later)
                     : ravo::writeBmpFile(path, frame, replace, nullptr, later);
        const auto t1 = Clock::now();
        const double c1 = ravo::bench::processCpuMs();
        if (!ok) return false;
        steps.push_back({std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0});
        if (paced) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kTickMs));
    }
    const double sc0 = ravo::bench::processCpuMs();
    if (paced) steps.back().cpuMs = sc0 - lastStart;
    const auto s0 = Clock::now();
    ravo::files::syncFolder(out.toStdString());
    const double syncMs = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
    const double syncCpuMs = ravo::bench::processCpuMs() - sc0;
    const std::string name = "video-to-pictures-" + std::to_string(width) + "x" +
                             std::to_string(height) + (jpeg ? "-jpg-step" : "-bmp-step") +
                             (paced ? "-paced" : "");
    double stepWall = 0, stepCpu = 0;
    for (const ravo::bench::Timed& t : steps) stepWall += t.wallMs, stepCpu += t.cpuMs;
    std::printf(
        "(%s: steps alone %.2f ms wall, %.2f ms CPU a picture; the end-of-batch flush "
        "took %.1f ms, %.2f ms a picture)\n",
        name.c_str(), stepWall / pictures, stepCpu / pictures, syncMs, syncMs / pictures);
    ravo::bench::Pairs pairs;
    const ravo::bench::Timed tick{kTickMs, kTickMs};
    for (const ravo::bench::Timed& t : steps)
        pairs.add({t.wallMs + syncMs / pictures, t.cpuMs + syncCpuMs / pictures}, tick);
    pairs.print(name.c_str(), "the 16 ms tick", 10.0 / kTickMs, nullptr, 10.0 / kTickMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    const int pictures = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    QTemporaryDir tmp;
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1600, 1200}, Size{640, 480}}) {
        const int frames = pictures * 3;
        const std::string video = makeVideo(tmp, size.w, size.h, frames);
        for (const bool jpeg : {false, true})
            for (const bool paced : {false, true})
                if (!runBatch(video, tmp, size.w, size.h, pictures, jpeg, paced)) return 1;
    }
    return 0;
}
