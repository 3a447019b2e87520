// Video to pictures, one step of the conversion as the dialog's tick runs it: the media
// detector's frame at a time (read straight from the MJPG file; the next step's frame is
// decoded on the writing thread right after the write, as the dialog asks it to; a JPG
// picture is the clip's JPEG frame re-encoded at the quality without a decode, as the
// dialog makes it), then the picture written (each file whole or not at all, sent to the
// disk in the background; the batch is flushed once at its end, as the dialog's release step
// does). Each step's figure carries its share of that flush (the flush's time over the
// pictures). Twice: the steps following each other without the tick's pause, and "-paced" as
// the dialog runs them, one 16 ms tick apart (each step's CPU then runs from its start to the
// next step's start, the pause included). MJPG AVI files of 1600 x 1200 and 640 x 480, BMP
// and JPEG output.
//
// The reference is measured in the same run, paced the same way, round by round after ours:
// a one-thread libjpeg-turbo decode of the same frame (the decode settings the program's
// frames are made with: fast integer IDCT, plain upsampling) and a plain write of the same
// BMP (created, written, started to the disk, closed; the batch flushed at its end); for JPG
// the same decode, a re-encode at the same quality and a write of the result. Wall and CPU
// time (the whole process's) are paired step by step. Run it pinned to one core as well
// (taskset -c 0).
//
// Then the whole conversion as the user runs it: the Video to Pictures dialog's Execute on
// a clip of 300 frames (one picture a frame), in the running program, until the
// conversion has ended (its ticks, the status window, the end-of-batch flush), against a
// plain loop of the same steps one after the other (the media detector's frames, the same
// writes, the same flush), in wall time, round by round:
//   video-to-pictures-dialog-1600x1200-jpg, video-to-pictures-dialog-640x480-bmp
//
//   bench_tools_video2images [pictures] [rounds] [dialog frames]
#include <fcntl.h>
#include <gst/gst.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "bench/support/BenchProgram.h"
#include "core/AtomicFile.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/MediaDetector.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"
#include "tools/VideoToPicturesRun.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 30;
constexpr double kTickMs = 16.0;
constexpr int kQuality = 90;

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

// Picture n's time, every `every`-th frame.
double pictureTime(int n, int every = 3) {
    return double(n * every) / kFps + 1e-6;
}

// The steps of one batch, each with its share of the end-of-batch flush.
struct Batch {
    std::vector<ravo::bench::Timed> steps;
    double syncMs = 0, syncCpuMs = 0;
    bool ok = false;
};

// Runs pictures steps one after the other or one tick apart, then flushes folder; step(n)
// does picture n's work. Paced: each step's CPU runs to the next step's start.
template <class Step>
Batch runSteps(int pictures, bool paced, const std::string& folder, Step&& step) {
    Batch b;
    double lastStart = 0;
    for (int n = 0; n < pictures; ++n) {
        const double c0 = ravo::bench::processCpuMs();
        if (paced && n > 0) b.steps.back().cpuMs = c0 - lastStart;
        lastStart = c0;
        const auto t0 = Clock::now();
        if (!step(n)) return b;
        const auto t1 = Clock::now();
        b.steps.push_back({std::chrono::duration<double, std::milli>(t1 - t0).count(),
                           ravo::bench::processCpuMs() - c0});
        if (paced) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kTickMs));
    }
    const double sc0 = ravo::bench::processCpuMs();
    if (paced) b.steps.back().cpuMs = sc0 - lastStart;
    const auto s0 = Clock::now();
    ravo::files::syncFolder(folder);
    b.syncMs = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();
    b.syncCpuMs = ravo::bench::processCpuMs() - sc0;
    b.ok = true;
    return b;
}

// Ours: the conversion's steps as the dialog runs them.
// firstTick: the wait for the first step's tick, as the dialog paced its steps.
Batch oursBatch(const std::string& video, const std::string& out, int pictures, bool jpeg,
                bool paced, int every = 3, bool firstTick = true) {
    ravo::media::MediaDetector d;
    if (!d.open(QString::fromStdString(video))) return {};
    // As the dialog does: JPG pictures of an MJPG clip are its frames re-encoded; otherwise
    // the tick that opens the clip makes the first frame ready, and the first step comes one
    // tick later.
    const bool reencode = jpeg && d.readsDirectly();
    if (!reencode) d.readAhead(pictureTime(0, every));
    if (firstTick) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    ravo::Image24 frame;
    return runSteps(pictures, paced, out, [&](int n) {
        std::vector<std::uint8_t> bytes, reencoded;
        if (reencode &&
            !(d.frameBytesAt(pictureTime(n, every), bytes) &&
              ravo::transcodeVideoFrame(bytes.data(), bytes.size(), kQuality, reencoded)))
            return false;
        if (!reencode && !d.frameAt(pictureTime(n, every), frame)) return false;
        const std::string path = out + "/v_" + std::to_string(n) + (jpeg ? ".jpg" : ".bmp");
        const auto later = ravo::files::Durability::Deferred;
        const auto keep = ravo::files::ExistingFile::Keep;
        const bool ok =
            reencode ? ravo::files::writeFileAtomically(path, reencoded.data(), reencoded.size(),
                                                        keep, nullptr, nullptr, later)
            : jpeg   ? ravo::writeJpegFile(path, frame, kQuality, keep, nullptr, later)
                     : ravo::writeBmpFile(path, frame, keep, nullptr, later);
        if (ok && !reencode && n + 1 < pictures) d.readAhead(pictureTime(n + 1, every));
        return ok;
    });
}

// The reference's libjpeg-turbo calls, with an error manager that returns instead of
// ending the process.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// One-thread decode into top-down BGR rows.
bool referenceDecode(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& bgr,
                     int& width, int& height) {
    jpeg_decompress_struct c{};
    JpegError e{};
    c.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = onJpegError;
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&c);
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGR;
    c.dct_method = JDCT_IFAST;
    c.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&c);
    width = int(c.output_width);
    height = int(c.output_height);
    bgr.resize(std::size_t(width) * 3 * height);
    // As many rows a call as the upsampler makes at once: one at a time, each pair of a
    // 4:2:0 picture's rows would be made in a spare buffer and copied.
    while (c.output_scanline < c.output_height) {
        JSAMPROW rows[4];
        const int n = std::min(4, int(c.output_height - c.output_scanline));
        for (int i = 0; i < n; ++i)
            rows[i] = bgr.data() + std::size_t(c.output_scanline + i) * width * 3;
        if (jpeg_read_scanlines(&c, rows, JDIMENSION(n)) == 0) break;
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return true;
}

bool referenceEncode(const std::vector<std::uint8_t>& bgr, int width, int height,
                     std::vector<std::uint8_t>& out) {
    jpeg_compress_struct c{};
    JpegError e{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    c.err = jpeg_std_error(&e.pub);
    e.pub.error_exit = onJpegError;
    if (setjmp(e.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<std::uint8_t*>(bgr.data()) + std::size_t(c.next_scanline) * width * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

// A plain write of pieces into a new file, started to the disk as a batch's file is.
bool referenceWrite(const std::string& path, std::vector<iovec>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < pieces.size(); at += IOV_MAX) {
        const int count = int(std::min<std::size_t>(IOV_MAX, pieces.size() - at));
        std::size_t want = 0;
        for (int i = 0; i < count; ++i) want += pieces[at + i].iov_len;
        ok = ::writev(fd, pieces.data() + at, count) == ssize_t(want);
    }
    if (ok) (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return ::close(fd) == 0 && ok;
}

// The reference: the same frames' bytes (read before the batch), decoded on one thread and
// written as the same BMP (its header, then the rows bottom-up, padded to 4 bytes), or
// re-encoded and written.
Batch referenceBatch(const std::vector<std::vector<std::uint8_t>>& frames, const std::string& out,
                     bool jpeg, bool paced) {
    std::vector<std::uint8_t> bgr, encoded;
    std::vector<iovec> pieces;
    return runSteps(int(frames.size()), paced, out, [&](int n) {
        int w = 0, h = 0;
        if (!referenceDecode(frames[std::size_t(n)], bgr, w, h)) return false;
        const std::string path = out + "/r_" + std::to_string(n) + (jpeg ? ".jpg" : ".bmp");
        pieces.clear();
        std::uint8_t header[54] = {};
        static const std::uint8_t zeros[4] = {};
        if (jpeg) {
            if (!referenceEncode(bgr, w, h, encoded)) return false;
            pieces.push_back({encoded.data(), encoded.size()});
        } else {
            const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
            const auto put32 = [&](int at, std::uint32_t v) {
                for (int i = 0; i < 4; ++i) header[at + i] = std::uint8_t(v >> (8 * i));
            };
            header[0] = 'B';
            header[1] = 'M';
            put32(2, std::uint32_t(54 + stride * h));
            put32(10, 54);
            put32(14, 40);
            put32(18, std::uint32_t(w));
            put32(22, std::uint32_t(h));
            header[26] = 1;
            header[28] = 24;
            put32(34, std::uint32_t(stride * h));
            pieces.push_back({header, sizeof header});
            const std::size_t pad = stride - std::size_t(w) * 3;
            for (int y = h - 1; y >= 0; --y) {
                pieces.push_back({bgr.data() + std::size_t(y) * w * 3, std::size_t(w) * 3});
                if (pad) pieces.push_back({const_cast<std::uint8_t*>(zeros), pad});
            }
        }
        return referenceWrite(path, pieces);
    });
}

// Each step with its share of its batch's flush.
std::vector<ravo::bench::Timed> withFlush(const Batch& b) {
    std::vector<ravo::bench::Timed> out;
    const double n = double(b.steps.size());
    for (const ravo::bench::Timed& t : b.steps)
        out.push_back({t.wallMs + b.syncMs / n, t.cpuMs + b.syncCpuMs / n});
    return out;
}

// Rounds of our batch and the reference's, paired step by step, with the summary line.
bool runLine(const std::string& video, const QTemporaryDir& tmp, int width, int height,
             int pictures, int rounds, bool jpeg, bool paced) {
    std::vector<std::vector<std::uint8_t>> frames;
    {
        ravo::media::MediaDetector d;
        if (!d.open(QString::fromStdString(video)) || !d.readsDirectly()) return false;
        for (int n = 0; n < pictures; ++n) {
            frames.emplace_back();
            if (!d.frameBytesAt(pictureTime(n), frames.back())) return false;
        }
    }
    const std::string name = "video-to-pictures-" + std::to_string(width) + "x" +
                             std::to_string(height) + (jpeg ? "-jpg-step" : "-bmp-step") +
                             (paced ? "-paced" : "");
    ravo::bench::Pairs pairs;
    double oursFlush = 0, refFlush = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString folder = tmp.filePath(QStringLiteral("out%1").arg(round));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const std::string out = folder.toStdString();
        const Batch ours = oursBatch(video, out, pictures, jpeg, paced);
        const Batch ref = referenceBatch(frames, out, jpeg, paced);
        if (!ours.ok || !ref.ok) return false;
        const auto o = withFlush(ours), r = withFlush(ref);
        for (std::size_t i = 0; i < o.size(); ++i) pairs.add(o[i], r[i]);
        oursFlush += ours.syncMs / pictures / rounds;
        refFlush += ref.syncMs / pictures / rounds;
        QDir(folder).removeRecursively();
    }
    std::vector<double> cpu = pairs.cpuRatio;
    std::sort(cpu.begin(), cpu.end());
    std::printf(
        "(%s: the end-of-batch flush %.2f ms a picture, the reference's %.2f ms; cpu ratio "
        "min/median/max %.2f/%.2f/%.2f)\n",
        name.c_str(), oursFlush, refFlush, cpu.front(), ravo::bench::median(cpu), cpu.back());
    const char* reference = jpeg ? "one-thread libjpeg-turbo decode + encode + write"
                                 : "one-thread libjpeg-turbo decode + BMP write";
    pairs.print(name.c_str(), reference, 1.3, nullptr, 1.3);
    return true;
}

// The dialog's conversion of every frame of video against a plain loop of the same steps.
bool runDialogLine(const std::string& video, const QTemporaryDir& tmp, int width, int height,
                   int frames, int rounds, bool jpeg) {
    const std::string name = "video-to-pictures-dialog-" + std::to_string(width) + "x" +
                             std::to_string(height) + (jpeg ? "-jpg" : "-bmp");
    ravo::bench::Pairs pairs;
    VideoToPicturesRun& run = MainForm->Tools().VideoToPictures();
    for (int round = 0; round < rounds; ++round) {
        // As the user does: the clip opened in the dialog, one picture a frame, Execute.
        TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
        d->show();
        d->V2I_OpenVideo(QString::fromStdString(video));
        d->V2I_IntervalTimeUnit_CB->setCurrentIndex(0);
        d->V2I_IntervalTime_LE->setText(QStringLiteral("1"));
        d->V2I_FileType_RG.setItemIndex(jpeg ? 1 : 0);
        d->V2I_FileType_RGClick();
        ravo::bench::runEventsFor(50);
        QElapsedTimer clock;
        clock.start();
        if (!d->V2I_Execute_BtnClick()) {
            std::fprintf(stderr, "%s: the dialog did not start the conversion\n", name.c_str());
            return false;
        }
        d->hide();
        {
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!run.Info.Running || clock.elapsed() > 600000) loop.quit();
            });
            poll.start(1);
            loop.exec();
        }
        const double dialogMs = clock.nsecsElapsed() / 1e6;
        const QString folder = QString::fromStdString(run.Info.SaveFolder);
        const int written = int(QDir(folder).entryList(QDir::Files).size());
        QDir(folder).removeRecursively();
        if (run.Info.Running || written != frames) {
            std::fprintf(stderr, "%s: the conversion wrote %d of %d pictures\n", name.c_str(),
                         written, frames);
            return false;
        }

        const QString plain = tmp.filePath(QStringLiteral("plain%1").arg(round));
        QDir().mkpath(plain);
        // The same steps on every frame (one picture a frame, as above), the clip's opening
        // included as in the dialog's figure.
        QElapsedTimer plainClock;
        plainClock.start();
        const Batch b = oursBatch(video, plain.toStdString(), frames, jpeg, false, 1, false);
        const double plainMs = plainClock.nsecsElapsed() / 1e6;
        QDir(plain).removeRecursively();
        if (!b.ok) {
            std::fprintf(stderr, "%s: the plain loop failed\n", name.c_str());
            return false;
        }
        pairs.add(dialogMs, plainMs);
    }
    pairs.print(name.c_str(), "a plain loop of the same steps", 1.2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gst_init(nullptr, nullptr);
    const int pictures = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int dialogFrames = argc > 3 ? std::max(10, std::atoi(argv[3])) : 300;
    QTemporaryDir tmp;
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1600, 1200}, Size{640, 480}}) {
        const std::string video = makeVideo(tmp, size.w, size.h, pictures * 3);
        for (const bool jpeg : {false, true})
            for (const bool paced : {false, true})
                if (!runLine(video, tmp, size.w, size.h, pictures, rounds, jpeg, paced)) return 1;
    }
    std::printf("\nthe dialog's conversion of %d frames\n", dialogFrames);
    ravo::vcl::ScriptedAnswers::instance().enable(true);
    ravo::app::createWindows();
    for (const auto& [size, jpeg] : {std::pair{Size{1600, 1200}, true}, {Size{640, 480}, false}}) {
        const std::string video = makeVideo(tmp, size.w, size.h, dialogFrames);
        if (!runDialogLine(video, tmp, size.w, size.h, dialogFrames, rounds, jpeg)) return 1;
    }
    ravo::app::destroyWindows();
    return 0;
}
