// Still to file: a frame of the virtual camera's MJPG 1600 x 1200 preview grabbed the
// way the capture button grabs it (newest frame, software flip into the still picture)
// and written as a JPEG of quality 90 through the camera view's writer, against a raw
// libjpeg-turbo encode of the same frame's pixels and a plain write of the bytes.
// The program's writer also makes the file durable (temporary file, flush to disk,
// rename), so the run reports that share separately.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "camera/VideoCameraDS.h"
#include "platform/media/Media.h"
#include "stills/core/AtomicFile.h"

namespace {

using namespace ravo::media;

QTemporaryDir* folder = nullptr;
CapturePipeline* pipeline = nullptr;
TVideoCameraDS* view = nullptr;
ravo::Image24 sameFrame;  // the BGR still the reference encodes
double oursMs = 0, rawMs = 0, rawDurableMs = 0;  // real time per iteration

void BM_GrabAndSaveJpeg(benchmark::State& state) {
    const QString path = folder->filePath(QStringLiteral("still.jpg"));
    for (auto _ : state) {
        ravo::Image24 still;
        if (!pipeline->grab(still, 3) || !view->SaveJpgFile(path, still)) {
            state.SkipWithError("grab or save failed");
            return;
        }
    }
}

bool rawEncode(std::vector<unsigned char>& out) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(sameFrame.width());
    c.image_height = JDIMENSION(sameFrame.height());
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(sameFrame.row(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(mem, mem + size);
    std::free(mem);
    return true;
}

void BM_RawEncodeAndWrite(benchmark::State& state) {
    const std::string path = folder->filePath(QStringLiteral("raw.jpg")).toStdString();
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        rawEncode(bytes);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void BM_RawEncodeAndDurableWrite(benchmark::State& state) {
    const std::string path = folder->filePath(QStringLiteral("durable.jpg")).toStdString();
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        rawEncode(bytes);
        ravo::stills::writeFileAtomically(path, bytes.data(), bytes.size());
    }
}

BENCHMARK(BM_GrabAndSaveJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawEncodeAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawEncodeAndDurableWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects the per-iteration real times so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ms = r.GetAdjustedRealTime();  // in the benchmark's unit, ms
            const std::string name = r.benchmark_name();
            if (name.rfind("BM_GrabAndSaveJpeg", 0) == 0) oursMs = ms;
            else if (name.rfind("BM_RawEncodeAndWrite", 0) == 0) rawMs = ms;
            else if (name.rfind("BM_RawEncodeAndDurableWrite", 0) == 0) rawDurableMs = ms;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    VirtualCamera camera = VirtualCamera::plug();
    CapturePipeline pipe;
    PreviewOptions options;
    options.mjpg1600 = true;
    if (!pipe.open(camera.devicePath(), options)) {
        std::fprintf(stderr, "camera_still: the virtual camera did not start: %s\n",
                     pipe.lastErrorText().toStdString().c_str());
        return 1;
    }
    pipeline = &pipe;
    TVideoCameraDS cameraView;
    cameraView.SetCompressionQ(90);
    view = &cameraView;
    if (!pipe.grab(sameFrame, 3)) return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    pipe.close();
    camera.unplug();
    if (oursMs > 0 && rawMs > 0) {
        std::printf("\nstill to file, 1600 x 1200 JPEG q90: ours %.2f ms, raw encode + write %.2f ms, "
                    "ratio %.2f (target at most 1.2)\n",
                    oursMs, rawMs, oursMs / rawMs);
        if (rawDurableMs > 0)
            std::printf("against raw encode + durable write %.2f ms: ratio %.2f\n", rawDurableMs,
                        oursMs / rawDurableMs);
    }
    return 0;
}
