// The camera's still button in the running program: build/ravo-viewer started as a user
// starts it (on the display the benchmark is given, offscreen without one), with a fresh
// profile whose settings have Auto Save on and the camera's MJPG 1600 x 1200 chosen, the JPG
// tab showing (the start's own), the virtual camera connected through its control pipe as
// soon as the program reads it, and its still button pressed through the same pipe.
//
//   still-button-program-cpu   the program's CPU (every thread, read through the process's
//                              own CPU clock) per press of the still button, above what the
//                              live picture costs alone over the same time (measured in a
//                              block of the same length without presses right before each
//                              block of presses), against a libjpeg-turbo encode at the
//                              program's quality of one of the stills it saved (its pixels
//                              decoded beforehand), plus a durable write of the bytes
//                              (temporary file, flush to disk, rename)
//   resident-memory-30s-connected
//                              the program's resident set 30 s after its start, the camera
//                              connected
//   resident-memory-after-presses
//                              the resident set once every press has been saved and the
//                              window has been idle for two seconds
//
//   bench_app_still_button [presses [rounds]]     (default 100 presses in 4 rounds)
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/AtomicFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// CPU time of every thread of a process, ended threads included; -1 when it is gone.
double processCpuMs(qint64 pid) {
    clockid_t id;
    if (::clock_getcpuclockid(pid_t(pid), &id) != 0) return -1;
    timespec ts{};
    if (::clock_gettime(id, &ts) != 0) return -1;
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double threadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int jpegCount(const QString& folder) {
    return int(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
}

// The pixels of a JPEG file as BGRx rows; empty when it cannot be read.
std::vector<std::uint8_t> decodeBgrx(const QString& path, int& width, int& height) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    std::vector<std::uint8_t> pixels;
    if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK) {
        d.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&d);
        width = int(d.output_width);
        height = int(d.output_height);
        pixels.resize(std::size_t(width) * std::size_t(height) * 4);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(d.output_scanline) * std::size_t(width) * 4;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
    }
    jpeg_destroy_decompress(&d);
    return pixels;
}

// libjpeg-turbo from BGRx at the given quality, the bytes written durably.
void reference(const std::vector<std::uint8_t>& bgrx, int width, int height, int quality,
               const std::string& path) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(bgrx.data()) +
                       std::size_t(c.next_scanline) * std::size_t(width) * 4;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    ravo::files::writeFileAtomically(path, mem, size);
    std::free(mem);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int presses = argc > 1 ? std::max(4, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, presses) : 4;
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ravo-viewer"));
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "%s not found\n", qPrintable(program));
        return 1;
    }
    QTemporaryDir home;
    const QString profile = home.filePath(QStringLiteral("Microscope/RAVO"));
    QDir().mkpath(profile);
    {
        QFile settings(profile + QStringLiteral("/UserSysInfo.ini"));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write("[Setting]\r\nDefData.AutoSave=1\r\nDefData.MJPG_2M=1\r\n") < 0) {
            std::fprintf(stderr, "cannot write the settings file\n");
            return 1;
        }
    }
    const QString jpgFolder = profile + QStringLiteral("/DATA/Image/Jpg");
    const QString pipe = home.filePath(QStringLiteral("camera-control"));
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0) {
        std::fprintf(stderr, "cannot make the control pipe\n");
        return 1;
    }

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("USERPROFILE"), home.path());
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("RAVO_VIRTUAL_CAMERA"));
    viewer.setProcessEnvironment(env);
    viewer.setStandardOutputFile(QProcess::nullDevice());
    viewer.setStandardErrorFile(QProcess::nullDevice());
    const auto started = Clock::now();
    viewer.start(program, {QStringLiteral("--virtual-camera-control=") + pipe});
    if (!viewer.waitForStarted(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const qint64 pid = viewer.processId();
    auto end = [&](int status) {
        ::kill(pid_t(pid), SIGTERM);
        if (!viewer.waitForFinished(15000)) {
            viewer.kill();
            viewer.waitForFinished(5000);
        }
        return status;
    };
    // The pipe is held open for the whole run, so each command is one line written.
    QFile control(pipe);
    if (!control.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot open the control pipe\n");
        return end(1);
    }
    auto press = [&] { return control.write("still\n") == 6; };
    // The user connects the camera once the window is there.
    if (control.write("connect\n") != 8) {
        std::fprintf(stderr, "cannot write to the control pipe\n");
        return end(1);
    }

    std::this_thread::sleep_until(started + std::chrono::seconds(30));
    const double at30 = residentMb(pid);
    if (at30 <= 0) {
        std::fprintf(stderr, "the program ended before 30 s\n");
        return end(1);
    }

    // One press first: the camera is there and the still is saved as JPEG.
    int saved = jpegCount(jpgFolder);
    auto waitForSaved = [&](int count) {
        for (int i = 0; i < 500 && jpegCount(jpgFolder) < count; ++i) sleepMs(10);
        return jpegCount(jpgFolder) >= count;
    };
    if (!press() || !waitForSaved(saved + 1)) {
        std::fprintf(stderr, "a press of the still button saved no JPEG in %s\n",
                     qPrintable(jpgFolder));
        return end(1);
    }
    saved = jpegCount(jpgFolder);
    const QStringList stills =
        QDir(jpgFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels =
        decodeBgrx(jpgFolder + QLatin1Char('/') + stills.last(), width, height);
    if (pixels.empty()) {
        std::fprintf(stderr, "the saved still cannot be read\n");
        return end(1);
    }
    const std::string refPath = home.filePath(QStringLiteral("reference.jpg")).toStdString();
    sleepMs(1000);

    std::vector<double> perPress, refMs, ratio;
    const int perRound = presses / rounds;
    for (int r = 0; r < rounds; ++r) {
        const int n = r + 1 == rounds ? presses - perRound * (rounds - 1) : perRound;
        // The presses: each waits for the list timer to take it and its JPEG to be saved.
        const double c0 = processCpuMs(pid);
        const auto t0 = Clock::now();
        std::vector<double> refs;
        for (int i = 0; i < n; ++i) {
            if (!press() || !waitForSaved(saved + 1)) {
                std::fprintf(stderr, "press %d saved no JPEG\n", i + 1);
                return end(1);
            }
            ++saved;
            // The reference runs here, in this process, while the program idles until
            // its next tick.
            const double rc0 = threadCpuMs();
            reference(pixels, width, height, 90, refPath);
            refs.push_back(threadCpuMs() - rc0);
            sleepMs(150);
        }
        const double pressedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const double pressedCpu = processCpuMs(pid) - c0;
        // The live picture alone over a block of the same length.
        const double i0 = processCpuMs(pid);
        const auto t1 = Clock::now();
        sleepMs(int(pressedMs));
        const double idleMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        const double idleCpu = processCpuMs(pid) - i0;
        const double each = (pressedCpu - idleCpu * pressedMs / idleMs) / n;
        const double ref = median(refs);
        perPress.push_back(each);
        refMs.push_back(ref);
        ratio.push_back(each / ref);
        std::printf("(round %d: %d presses in %.1f s, %.1f ms CPU each above the live picture's "
                    "%.1f ms/s; reference %.2f ms)\n",
                    r + 1, n, pressedMs / 1000, each, idleCpu / idleMs * 1000, ref);
        std::fflush(stdout);
    }
    sleepMs(2000);
    const double after = residentMb(pid);
    end(0);

    std::vector<double> sorted = ratio;
    std::sort(sorted.begin(), sorted.end());
    std::printf("\n%d presses, stills %dx%d\n", presses, width, height);
    std::printf(
        "still-button-program-cpu  ours %.2f ms  vs libjpeg-turbo encode + durable write  %.2f "
        "ms  ratio %.2f (target <= 2.5)   [ratio min/median/max %.2f/%.2f/%.2f over %d rounds]\n",
        median(perPress), median(refMs), median(ratio), sorted.front(), median(ratio),
        sorted.back(), rounds);
    std::printf("resident-memory-30s-connected  ours %.1f MB (target <= 65 MB)\n", at30);
    std::printf("resident-memory-after-presses  ours %.1f MB after %d presses (target <= 70 MB)\n",
                after, presses);
    std::fflush(stdout);
    return 0;
}
