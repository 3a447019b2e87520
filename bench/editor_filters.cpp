// Image-filter speed: each filter of the image-process mode and each quarter turn
// of the editor on a 1600 x 1200 still, next to a memcpy of the same frame
// measured in the same run.
//
//   bench_editor_filters [benchmark flags]
//   bench_editor_filters --benchmark_repetitions=5   (medians, steadier on a busy machine)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Image24.h"
#include "stills/core/FilterGeometry.h"
#include "stills/core/FilterImage.h"

using namespace ravo;
using namespace ravo::stills;

namespace {

// A camera-like picture: smooth shading with fine texture.
const Image24& frame() {
    static const Image24 img = [] {
        Image24 p(1600, 1200);
        unsigned seed = 12345u;
        for (int y = 0; y < p.height(); ++y) {
            std::uint8_t* r = p.row(y);
            for (int x = 0; x < p.width(); ++x, r += 3) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 24) & 15);
                r[0] = static_cast<std::uint8_t>((x / 7 + noise) & 255);
                r[1] = static_cast<std::uint8_t>((y / 5 + noise) & 255);
                r[2] = static_cast<std::uint8_t>(((x + y) / 9 + noise * 2) & 255);
            }
        }
        return p;
    }();
    return img;
}

void BM_MemcpyReference(benchmark::State& state) {
    const Image24& src = frame();
    Image24 dst(src.width(), src.height());
    for (auto _ : state) {
        std::memcpy(dst.bits(), src.bits(), src.byteSize());
        benchmark::DoNotOptimize(dst.bits());
        benchmark::ClobberMemory();
    }
}

void BM_Filter(benchmark::State& state, int filter, int level) {
    const Image24& src = frame();
    for (auto _ : state) {
        Image24 out = applyImageFilter(filter, level, src);
        benchmark::DoNotOptimize(out.bits());
    }
}

void BM_Transform(benchmark::State& state, void (*op)(Image24&)) {
    Image24 img = frame();
    for (auto _ : state) {
        op(img);
        benchmark::DoNotOptimize(img.bits());
    }
}

BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, GrayLevel, GrayLevelFilter, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, Complement, ComplementFilter, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, EdgeDetection, EdgeDetectionFilter, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, Binary, BinaryFilter, 127)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, HightPassFilter, HightPassFilter, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transform, RotateLeft, &RotateBitmapLeft)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transform, MirrorHorizontal, &MirrorBitmapHorizontal)
    ->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real time per iteration for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            seconds[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions the medians are compared.
    auto find = [&](const std::string& name) {
        const auto median = reporter.seconds.find(name + "_median");
        return median != reporter.seconds.end() ? median : reporter.seconds.find(name);
    };
    const auto ref = find("BM_MemcpyReference");
    if (ref == reporter.seconds.end() || ref->second <= 0) return 0;
    std::printf("\n1600 x 1200 frame, each against a memcpy of the frame (%.3f ms):\n",
                ref->second * 1e3);
    for (const char* name :
         {"BM_Filter/GrayLevel", "BM_Filter/Complement", "BM_Filter/EdgeDetection",
          "BM_Filter/Binary", "BM_Filter/HightPassFilter", "BM_Transform/RotateLeft",
          "BM_Transform/MirrorHorizontal"}) {
        const auto it = find(name);
        if (it == reporter.seconds.end()) continue;
        std::printf("%-32s %8.3f ms  ratio %6.1f\n", name, it->second * 1e3,
                    it->second / ref->second);
    }
    benchmark::Shutdown();
    return 0;
}
