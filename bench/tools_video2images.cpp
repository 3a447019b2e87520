// Video to pictures: the conversion's per-picture work (media detector's accurate seek
// and decode of the frame at a time, then a BMP file) against a bare GStreamer decode
// of the same MJPG AVI ("filesrc ! avidemux ! jpegdec ! videoconvert ! BGR appsink")
// measured in the same run. Reported: milliseconds per picture and per decoded frame,
// and their ratio (a seek per picture costs more than streaming through).
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "platform/avi/AviWriter.h"
#include "platform/media/MediaDetector.h"
#include "stills/core/BmpFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480, kFrames = 90, kFps = 30, kEvery = 9;

QTemporaryDir* dir = nullptr;
std::string video;
double oursMs = 0, bareMs = 0;

void makeVideo() {
    video = dir->filePath("bench.avi").toStdString();
    ravo::avi::AviWriter w;
    w.open(video, {kWidth, kHeight, 1, kFps, ravo::avi::VideoCodec::Mjpg, 85});
    ravo::Image24 frame(kWidth, kHeight);
    for (int k = 0; k < kFrames; ++k) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame.setPixel(
                    x, y,
                    ravo::makeColour(std::uint8_t(x + k), std::uint8_t(y), std::uint8_t(x ^ y)));
        w.addFrame(frame);
    }
    w.close();
}

void BM_VideoToPictures(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ravo::media::MediaDetector d;
        if (!d.open(QString::fromStdString(video))) {
            state.SkipWithError("cannot open the video");
            return;
        }
        int n = 0;
        for (int k = 0; k < kFrames; k += kEvery, ++n) {
            ravo::Image24 img;
            d.frameAt(double(k) / kFps + 1e-6, img);
            ravo::stills::writeBmpFile(dir->filePath("p.bmp").toStdString(), img);
        }
        oursMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    }
    state.counters["ms_per_picture"] = oursMs;
}

void BM_BareGStreamerDecode(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GError* err = nullptr;
        const std::string desc = "filesrc location=\"" + video +
                                 "\" ! avidemux ! jpegdec ! videoconvert ! "
                                 "video/x-raw,format=BGR ! appsink name=s sync=false";
        GstElement* p = gst_parse_launch(desc.c_str(), &err);
        if (!p) {
            state.SkipWithError("pipeline");
            if (err) g_error_free(err);
            return;
        }
        GstElement* sink = gst_bin_get_by_name(GST_BIN(p), "s");
        gst_element_set_state(p, GST_STATE_PLAYING);
        int n = 0;
        while (GstSample* s = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
            ++n;
            gst_sample_unref(s);
        }
        gst_element_set_state(p, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(p);
        bareMs =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / std::max(1, n);
    }
    state.counters["ms_per_frame"] = bareMs;
}

BENCHMARK(BM_BareGStreamerDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoToPictures)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    QTemporaryDir tmp;
    dir = &tmp;
    makeVideo();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (oursMs > 0 && bareMs > 0)
        std::printf(
            "\nvideo to pictures %dx%d MJPG: ours %.2f ms/picture (seek, decode, BMP); "
            "bare GStreamer decode %.2f ms/frame; ratio %.2f\n",
            kWidth, kHeight, oursMs, bareMs, oursMs / bareMs);
    return 0;
}
