// Cost of one rubber-band step of the measuring engine (layer reset, figure,
// guides and live label) on a full-size 1600 x 1200 drawing layer, next to a
// plain copy of that layer measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/GbSummary.h"
#include "measure/core/MeasureEngine.h"

namespace {

using namespace ravo::measure;

struct NullHost : MeasureHost {};

void BM_LayerCopyReference(benchmark::State& state) {
    ravo::Image24 a(1600, 1200), b(1600, 1200);
    for (auto _ : state) {
        std::memcpy(b.bits(), a.bits(), a.byteSize());
        benchmark::DoNotOptimize(b.bits());
    }
}
BENCHMARK(BM_LayerCopyReference)->MeasureProcessCPUTime();

void BM_RubberBandStep(benchmark::State& state) {
    NullHost host;
    MeasureRecords records;
    MeasureEngine engine(host, records);
    engine.setViewSize(1600, 1200);
    engine.setLiveImageSize(1600, 1200);
    engine.EntryMeasurementMode();
    engine.ApplyDrawStyle(static_cast<int>(state.range(0)));
    engine.dsVideoWindowMouseDown({100, 100});
    engine.dsVideoWindowMouseUp({100, 100});
    int i = 0;
    for (auto _ : state) {
        ++i;
        engine.dsVideoWindowMouseMove({600 + (i & 63), 500 + (i & 31)});
        benchmark::DoNotOptimize(engine.drawingLayer().bits());
    }
}
BENCHMARK(BM_RubberBandStep)->Arg(1)->Arg(5)->Arg(9)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ravo::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const char* style : {"1", "5", "9"}) {
        const std::string name = std::string("RubberBandStep/") + style;
        reporter.print(name.c_str(), "BM_" + name, "a copy of the layer", "BM_LayerCopyReference",
                       0);
    }
    return 0;
}
