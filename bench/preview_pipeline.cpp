// Live preview: the virtual camera's MJPG 1600 x 1200 at 30 fps through the program's
// capture pipeline (tee, leaky queue, decode, BGRx appsink, newest-frame hand-over)
// against a bare "appsrc ! jpegdec ! videoconvert ! appsink" fed the same pre-encoded
// frames at the same pace. Reported per pipeline: process CPU time per frame, dropped
// frames, and the age of a frame when it reaches the sink; then the CPU ratio.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <jpeglib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/media/Media.h"

namespace {

using namespace ravo::media;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600, kHeight = 1200, kFps = 30, kMeasureFrames = 90;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Result {
    double cpuMsPerFrame = 0;
    double dropped = 0;
    double ageMs = 0;
};
Result ours, bare;

std::vector<std::uint8_t> encode(std::uint64_t n) {
    std::vector<std::uint8_t> bgrx(std::size_t(kWidth) * kHeight * 4);
    renderVirtualFrame(bgrx.data(), kWidth, kHeight, kWidth * 4, n);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = bgrx.data() + std::size_t(c.next_scanline) * kWidth * 4;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

void BM_PreviewPipeline(benchmark::State& state) {
    VirtualCamera cam = VirtualCamera::plug();
    CapturePipeline pipe;
    PreviewOptions o;
    o.mjpg1600 = true;
    if (!pipe.open(cam.devicePath(), o)) {
        state.SkipWithError(pipe.lastErrorText().toUtf8().constData());
        return;
    }
    // Warm up until every frame of the camera's cycle is pre-encoded.
    while (pipe.frameNumber() < std::uint64_t(VirtualCamera::mjpgCycle + 10)) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state) {
        const std::uint64_t seen0 = pipe.frameNumber();
        const double cpu0 = cpuSeconds();
        double ageSum = 0;
        int ages = 0, lastNumber = -1, missed = 0;
        // Wait the way the camera view does: in the event loop, woken by frameReady. A frame
        // the view never got shows as a gap in the camera's frame numbers (modulo its cycle).
        QEventLoop loop;
        QObject::connect(&pipe, &CapturePipeline::frameReady, &loop, [&] {
            FramePtr f = pipe.latestFrame();
            if (!f) return;
            if (f->latencyNs() >= 0) ageSum += f->latencyNs() / 1e6, ++ages;
            const int n = readFrameNumber(*f);
            if (n >= 0 && lastNumber >= 0)
                missed +=
                    (n - lastNumber - 1 + VirtualCamera::mjpgCycle) % VirtualCamera::mjpgCycle;
            if (n >= 0) lastNumber = n;
            if (pipe.frameNumber() >= seen0 + kMeasureFrames) loop.quit();
        });
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double frames = double(pipe.frameNumber() - seen0);
        ours.cpuMsPerFrame = cpu * 1000 / frames;
        ours.dropped = missed;
        ours.ageMs = ages ? ageSum / ages : -1;
    }
    state.counters["cpu_ms_per_frame"] = ours.cpuMsPerFrame;
    state.counters["dropped"] = std::max(0.0, ours.dropped);
    state.counters["frame_age_ms"] = ours.ageMs;
}

struct BareSink {
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::int64_t> ageNsSum{0};
};

GstFlowReturn bareSample(GstAppSink* sink, gpointer data) {
    auto* s = static_cast<BareSink*>(data);
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        GstBuffer* b = gst_sample_get_buffer(sample);
        if (GstClock* clock = gst_element_get_clock(GST_ELEMENT(sink))) {
            const auto now =
                gst_clock_get_time(clock) - gst_element_get_base_time(GST_ELEMENT(sink));
            if (GST_BUFFER_PTS_IS_VALID(b)) s->ageNsSum += std::int64_t(now - GST_BUFFER_PTS(b));
            gst_object_unref(clock);
        }
        gst_sample_unref(sample);
        s->frames++;
    }
    return GST_FLOW_OK;
}

void BM_BareGStreamer(benchmark::State& state) {
    std::vector<GstBuffer*> frames;
    for (int i = 0; i < VirtualCamera::mjpgCycle; ++i) {
        const std::vector<std::uint8_t> jpg = encode(i);
        frames.push_back(gst_buffer_new_memdup(jpg.data(), jpg.size()));
    }
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src is-live=true do-timestamp=true format=time "
        "caps=image/jpeg,width=1600,height=1200,framerate=30/1 ! jpegdec ! videoconvert ! "
        "video/x-raw,format=BGRx ! appsink name=sink sync=false max-buffers=1 drop=true",
        nullptr);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    BareSink counts;
    GstAppSinkCallbacks cb{};
    cb.new_sample = &bareSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, &counts, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        auto next = Clock::now();
        for (int n = 0; n < kMeasureFrames; ++n) {
            std::this_thread::sleep_until(next);
            next += std::chrono::nanoseconds(1000000000 / kFps);
            gst_app_src_push_buffer(GST_APP_SRC(src), gst_buffer_copy(frames[n % frames.size()]));
        }
        while (counts.frames < std::uint64_t(kMeasureFrames) &&
               Clock::now() < next + std::chrono::milliseconds(500))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double cpu = cpuSeconds() - cpu0;
        const double got = double(counts.frames.load());
        bare.cpuMsPerFrame = cpu * 1000 / std::max(1.0, got);
        bare.dropped = kMeasureFrames - got;
        bare.ageMs = got ? counts.ageNsSum.load() / 1e6 / got : -1;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    for (GstBuffer* b : frames) gst_buffer_unref(b);
    state.counters["cpu_ms_per_frame"] = bare.cpuMsPerFrame;
    state.counters["dropped"] = std::max(0.0, bare.dropped);
    state.counters["frame_age_ms"] = bare.ageMs;
}

BENCHMARK(BM_BareGStreamer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewPipeline)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bare.cpuMsPerFrame > 0 && ours.cpuMsPerFrame > 0) {
        std::printf(
            "\nlive preview MJPG 1600x1200 @30: ours %.2f ms CPU/frame, %.0f dropped, age %.1f ms; "
            "bare GStreamer %.2f ms CPU/frame, %.0f dropped, age %.1f ms; ratio %.2f\n",
            ours.cpuMsPerFrame, std::max(0.0, ours.dropped), ours.ageMs, bare.cpuMsPerFrame,
            std::max(0.0, bare.dropped), bare.ageMs, ours.cpuMsPerFrame / bare.cpuMsPerFrame);
    }
    VirtualCamera::unplugAll();
    return 0;
}
