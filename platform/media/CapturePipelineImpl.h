// The state a CapturePipeline shares between its streaming threads and the UI thread,
// seen by the files that make up the pipeline (preview, stills, recording).
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/avi/AviRepair.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/ClipFileSync.h"
#include "platform/media/Devices.h"
#include "platform/media/StillButton.h"
#include "platform/media/VirtualCameraImpl.h"

namespace ravo::media {

// The name of the pipeline's source element (the camera or the virtual camera).
inline constexpr const char* kCaptureSourceName = "camsrc";

struct CapturePipeline::Impl {
    CapturePipeline* q = nullptr;
    GstElement* pipeline = nullptr;
    GstElement* tee = nullptr;
    GstElement* appsink = nullptr;
    GstElement* caps = nullptr;
    std::shared_ptr<VirtualCameraImpl> virt;
    std::shared_ptr<VirtualStream> vstream;
    int stillListener = 0;
    DeviceInfo device;
    VideoFormat format;
    bool open = false;
    std::atomic<quint64> generation{0};

    mutable std::mutex frameMutex;
    FramePtr latest;
    FramePtr still;
    // MJPG: the preview branch hands the camera's JPEG bytes to onSample, which decodes
    // them at the view's size (0 x 0: full size); full-size pictures are decoded on demand.
    // Set by open() and read on the streaming thread.
    std::atomic<bool> jpegPreview{false};
    std::atomic<int> viewWidth{0}, viewHeight{0};
    // The view's layer, composed into each frame decoded at its size (null: none).
    mutable std::mutex layerMutex;
    std::shared_ptr<const PreviewLayer> layer;
    mutable FramePtr shownAgain;  // the latest frame decoded again with another layer
    mutable std::mutex fullMutex;
    mutable FramePtr fullCache;  // the full-size decode of the latest frame, once asked for
    std::atomic<std::uint64_t> frameCounter{0};
    std::atomic<bool> notifyPending{false};

    // The wait of open() for the first frame or the first error.
    std::mutex waitMutex;
    std::condition_variable waitCv;
    std::atomic<bool> firstFrame{false};
    bool startError = false;
    bool negotiationError = false;
    QString startErrorText;

    SourceDescription source;
    StillButton* button = nullptr;  // a real camera's still button, while open

    // Recording branch.
    GstElement* recBin = nullptr;
    GstPad* teePad = nullptr;
    QString recPath;
    int recFd = -1;                         // the clip's file, written by the branch's fdsink
    std::unique_ptr<ClipFileSync> recSync;  // flushes it to the disk while it grows
    // Held while the clip is written, so a repair of unfinished clips leaves it alone.
    std::unique_ptr<ravo::avi::RecordingLock> recLock;
    quint64 recNumber = 0;
    std::atomic<std::uint64_t> recFrames{0};
    std::atomic<std::uint64_t> recEncoded{0};  // frames that reached the multiplexer
    std::mutex recMutex;
    std::condition_variable recCv;
    bool recEos = false;
    QString recError;                    // first error posted by the recording branch
    bool recDiskFull = false;            // that error was a full disk (or the file-size limit)
    std::atomic<bool> recFailed{false};  // the branch had an error and takes no more frames
    // Finishing: the error known when the branch was detached, whether its EOS is awaited,
    // and, once the stop returned before the end, the frames written since (the watchdog
    // gives up only when they stop moving).
    QString finishError;
    bool finishAwaitsEos = false;
    std::atomic<bool> finishingLater{false};
    std::atomic<std::uint64_t> recWritten{0};
    std::uint64_t writtenAtLastLook = 0;
    int idleLooks = 0;

    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer self);
    static GstFlowReturn onSample(GstAppSink* sink, gpointer self);
};

}  // namespace ravo::media
