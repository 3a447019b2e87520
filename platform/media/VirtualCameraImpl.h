// Internal model of a virtual camera, shared by the device list and the pipeline.
#pragma once

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/media/VirtualCamera.h"

namespace ravo::media {

class VirtualStream;

class VirtualCameraImpl {
public:
    VirtualCameraImpl(const VirtualCameraSpec& spec, int number);

    DeviceInfo info() const { return info_; }
    const VirtualCameraSpec& spec() const { return spec_; }
    bool plugged() const { return plugged_.load(); }

    std::vector<VideoFormat> formats() const;
    VideoFormat currentFormat() const;
    // Sets the current format; false when it is not offered or format changes are refused.
    bool setFormat(const VideoFormat& f);
    void setRefuseFormat(bool refuse) { refuseFormat_ = refuse; }
    void refuseOneFormat(const VideoFormat& f) {
        std::lock_guard lock(m_);
        refusedOne_ = f;
    }

    std::vector<ControlInfo> controls() const;
    bool setControlValue(std::uint32_t key, int value);
    bool setControlAuto(ControlId id, bool automatic);
    // Current picture levels for the renderer, and a counter that changes with them.
    void levels(int& brightness, int& contrast, int& exposureMilli,
                std::uint64_t& generation) const;

    // Starts pushing frames of the current format into appsrc (caps set here).
    std::shared_ptr<VirtualStream> startStream(GstElement* appsrc);

    int addStillListener(std::function<void()> fn);
    void removeStillListener(int id);
    void pressStillButton();

    void unplug();
    std::atomic<std::uint64_t> produced{0};

private:
    VirtualCameraSpec spec_;
    DeviceInfo info_;
    std::atomic<bool> plugged_{true};
    std::atomic<bool> refuseFormat_{false};
    std::optional<VideoFormat> refusedOne_;  // offered, but refused when set (under m_)
    mutable std::mutex m_;
    VideoFormat current_;
    std::vector<ControlInfo> controls_;
    std::uint64_t generation_ = 1;
    std::map<int, std::function<void()>> stillListeners_;
    int nextListener_ = 1;
    std::vector<std::weak_ptr<VirtualStream>> streams_;
};

// One running stream: renders (or takes pre-encoded) frames at the format's rate and
// pushes them into the appsrc. The frames are made on the appsrc's own streaming thread,
// when it asks for data: it waits there until the frame is due, as a camera's driver
// waits for the sensor, so a frame costs no thread of its own and no hand-over. Stop it
// before the pipeline leaves the playing state: a wait for a due frame then ends at once.
class VirtualStream {
public:
    VirtualStream(VirtualCameraImpl* cam, GstElement* appsrc, VideoFormat f);
    ~VirtualStream();
    void stop();
    // The camera vanished: post a resource error on the source and stop pushing.
    void lose();

private:
    using Clock = std::chrono::steady_clock;
    static void needData(GstAppSrc* src, guint length, gpointer self);
    // Waits for the next frame's time and pushes it; returns early on stop or loss.
    void pushNext();
    GstBuffer* makeBuffer(std::uint64_t n);

    VirtualCameraImpl* cam_;
    GstElement* appsrc_;
    VideoFormat format_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool lost_ = false;
    std::vector<std::uint8_t> scratch_;
    bool lostTold_ = false;  // the loss was posted on the source (streaming thread only)
    std::vector<GstBuffer*> mjpgCache_;
    std::uint64_t cacheGeneration_ = 0;
    // The camera's clock, kept by the streaming thread: the next frame's number and time.
    std::uint64_t frame_ = 0;
    Clock::duration period_{};
    Clock::time_point next_{};
};

}  // namespace ravo::media
