// Pictures to video: our AVI writer appending 640 x 480 frames as Motion-JPEG (and
// uncompressed) against a raw libjpeg-turbo encode loop of the same frames in memory,
// measured in the same run. Reported: milliseconds per frame and the MJPG ratio (the
// writer's cost over the bare encode: BGR hand-over, chunk and index bookkeeping, file).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/GbSummary.h"
#include "platform/avi/AviWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480, kFrames = 60, kQuality = 90;

// Four distinct pictures, reused by k % frames.size(), so the 60 frames of an iteration cycle
// through them.
std::vector<ravo::Image24> frames;
// Points at main's QTemporaryDir, which lives until main returns. It must be set before the
// benchmarks run, because writeVideo dereferences it.
QTemporaryDir* dir = nullptr;
// The last iteration's per-frame milliseconds, reported as each benchmark's ms_per_frame counter.
double mjpgMs = 0, dibMs = 0, rawMs = 0;

void makeFrames() {
    for (int k = 0; k < 4; ++k) {
        ravo::Image24 f(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                f.setPixel(x, y,
                           ravo::makeColour(std::uint8_t(x + 7 * k), std::uint8_t(y),
                                            std::uint8_t((x * y) >> 6)));
        frames.push_back(std::move(f));
    }
}

// Times the whole file, from open through every addFrame to close, so chunk and index bookkeeping
// and file output are in the figure. It divides by kFrames to give a per-frame figure: 120 ms for
// the batch gives 2 ms a frame. Each call writes over the same bench.avi in dir.
double writeVideo(ravo::avi::VideoCodec codec) {
    const auto t0 = Clock::now();
    ravo::avi::AviWriter w;
    w.open(dir->filePath("bench.avi").toStdString(), {kWidth, kHeight, 200, 1000, codec, kQuality});
    for (int k = 0; k < kFrames; ++k) w.addFrame(frames[k % frames.size()]);
    w.close();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kFrames;
}

void BM_AviWriterMjpg(benchmark::State& state) {
    for (auto _ : state) mjpgMs = writeVideo(ravo::avi::VideoCodec::Mjpg);
    state.counters["ms_per_frame"] = mjpgMs;
}

void BM_AviWriterDib(benchmark::State& state) {
    for (auto _ : state) dibMs = writeVideo(ravo::avi::VideoCodec::Dib);
    state.counters["ms_per_frame"] = dibMs;
}

// Sets up and tears down a full compressor for every frame and encodes into a memory buffer freed
// right away. No file is written, so this is the bare encode cost the writer is set against.
void BM_RawLibjpegTurbo(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kFrames; ++k) {
            const ravo::Image24& f = frames[k % frames.size()];
            jpeg_compress_struct c{};
            jpeg_error_mgr err{};
            c.err = jpeg_std_error(&err);
            jpeg_create_compress(&c);
            unsigned char* mem = nullptr;
            unsigned long size = 0;
            jpeg_mem_dest(&c, &mem, &size);
            c.image_width = kWidth;
            c.image_height = kHeight;
            c.input_components = 3;
            // The Image24 rows are handed to libjpeg as BGR bytes, with no conversion pass of our
            // own.
            c.in_color_space = JCS_EXT_BGR;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, kQuality, TRUE);
            jpeg_start_compress(&c, TRUE);
            while (c.next_scanline < c.image_height) {
                JSAMPROW row = const_cast<JSAMPROW>(f.row(int(c.next_scanline)));
                jpeg_write_scanlines(&c, &row, 1);
            }
            jpeg_finish_compress(&c);
            jpeg_destroy_compress(&c);
            // Keeps the compressed size observable, so the encode is not dropped as unused work.
            benchmark::DoNotOptimize(size);
            free(mem);
        }
        rawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kFrames;
    }
    state.counters["ms_per_frame"] = rawMs;
}

// The reported time is wall time, because of UseRealTime. The CPU figure is the whole process's,
// so library threads count.
BENCHMARK(BM_RawLibjpegTurbo)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_AviWriterMjpg)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_AviWriterDib)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir tmp;
    // This must come before RunSpecifiedBenchmarks, because writeVideo opens its file in this
    // folder.
    dir = &tmp;
    // The frames are built before any benchmark starts, so painting them is never timed.
    makeFrames();
    benchmark::Initialize(&argc, argv);
    ravo::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Per frame: each iteration writes (or encodes) kFrames frames.
    auto perFrame = [&](const char* name) {
        const auto* f = reporter.find(name);
        return f ? ravo::bench::SummaryReporter::Figures{f->realMs / kFrames, f->cpuMs / kFrames}
                 : ravo::bench::SummaryReporter::Figures{};
    };
    const auto raw = perFrame("BM_RawLibjpegTurbo");
    // The summary lines print only when the reference ran. Target 0 prints both ratios for
    // information.
    if (raw.realMs > 0) {
        std::printf("\npictures to video %dx%d, per frame:\n", kWidth, kHeight);
        ravo::bench::SummaryReporter::line("PicturesToVideoMjpg", perFrame("BM_AviWriterMjpg"),
                                           "a raw libjpeg-turbo encode", raw, 0);
        ravo::bench::SummaryReporter::line("PicturesToVideoUncompressed",
                                           perFrame("BM_AviWriterDib"),
                                           "a raw libjpeg-turbo encode", raw, 0);
    }
    return 0;
}
