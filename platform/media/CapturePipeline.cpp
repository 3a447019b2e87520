// The preview side of a CapturePipeline: building and closing the pipeline, the frames
// its streaming thread hands over, its bus, and stills grabbed from the frames.
#include "platform/media/CapturePipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/avi/AviRepair.h"
#include "platform/media/CaptureFrames.h"
#include "platform/media/CapturePipelineImpl.h"
#include "platform/media/Devices.h"
#include "platform/media/MediaSystem.h"
#include "platform/media/StillButton.h"
#include "platform/media/VirtualCameraImpl.h"
#include "platform/system/WorkWithProgress.h"

namespace ravo::media {

namespace {

using capture::JpegFrame;
using capture::SampleFrame;

// Builds the caps text asked of the camera. MJPG becomes image/jpeg at the mode's size. Any other
// fourcc becomes video/x-raw with GStreamer's name for that fourcc when GStreamer knows it, and
// the fourcc text itself otherwise. Only the first listed rate is added. For example MJPG
// 1600x1200 at 30/1 gives "image/jpeg,width=1600,height=1200,framerate=30/1".
QString gstCapsFor(const VideoFormat& f) {
    QString s;
    if (f.isMjpg()) {
        s = QStringLiteral("image/jpeg,width=%1,height=%2").arg(f.width).arg(f.height);
    } else {
        QString fmt = f.fourcc;
        if (fmt != QLatin1String("YUY2")) {
            // Short fourccs are padded with spaces, so fc[0] to fc[3] always exist. For example
            // "AB" becomes "AB  " before it is packed into a GStreamer fourcc.
            const QByteArray fc = f.fourcc.leftJustified(4, QLatin1Char(' ')).toLatin1();
            const GstVideoFormat vf =
                gst_video_format_from_fourcc(GST_MAKE_FOURCC(fc[0], fc[1], fc[2], fc[3]));
            if (vf != GST_VIDEO_FORMAT_UNKNOWN)
                fmt = QString::fromLatin1(gst_video_format_to_string(vf));
        }
        s = QStringLiteral("video/x-raw,format=%1,width=%2,height=%3")
                .arg(fmt)
                .arg(f.width)
                .arg(f.height);
    }
    // A mode with several rates is pinned to its first one. An empty list leaves the rate to
    // negotiation.
    if (!f.rates.empty())
        s += QStringLiteral(",framerate=%1/%2").arg(f.rates.front().num).arg(f.rates.front().den);
    return s;
}

// The number N of the recording bin named "recbin-N" that obj lies in, 0 when none.
quint64 recordingBinOf(GstObject* obj) {
    // Walks from obj up through its parents, so an element deep inside a recording bin still
    // counts. The nearest ancestor named "recbin-" wins.
    for (GstObject* o = obj; o; o = GST_OBJECT_PARENT(o)) {
        const gchar* name = GST_OBJECT_NAME(o);
        // name + 7 skips the seven characters of "recbin-", so "recbin-12" gives 12. A suffix that
        // is not a number gives 0, and the error is then treated as not coming from a recording.
        if (name && g_str_has_prefix(name, "recbin-"))
            return g_ascii_strtoull(name + 7, nullptr, 10);
    }
    return 0;
}

}  // namespace

// ------------------------------------------------------------------ streaming-thread side

GstFlowReturn CapturePipeline::Impl::onSample(GstAppSink* sink, gpointer self) {
    // Runs on the streaming thread for each new sample. It turns the sample into a Frame,
    // publishes it as the newest, wakes open()'s first-frame wait once, and queues at most one
    // frameReady at a time.
    auto* d = static_cast<Impl*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    // The running time now, to tell how old the frame is (live sources stamp running time).
    std::int64_t now = -1;
    if (GstClock* clock = gst_element_get_clock(GST_ELEMENT(sink))) {
        now =
            std::int64_t(gst_clock_get_time(clock) - gst_element_get_base_time(GST_ELEMENT(sink)));
        gst_object_unref(clock);
    }
    std::shared_ptr<const Frame> frame;
    if (d->jpegPreview) {
        // The layer is copied under layerMutex so setPreviewLayer can swap it at any time. The
        // copy keeps it alive while the frame is composed.
        std::shared_ptr<const PreviewLayer> layer;
        {
            std::lock_guard lock(d->layerMutex);
            layer = d->layer;
        }
        // The frame is given the number it will have once published, that is the counter plus one.
        // The counter itself is only raised after the frame is stored.
        auto jf = std::make_shared<JpegFrame>(sample, d->frameCounter.load() + 1, now,
                                              d->viewWidth.load(), d->viewHeight.load(),
                                              layer.get());
        if (jf->valid()) frame = std::move(jf);
    } else {
        auto sf = std::make_shared<SampleFrame>(sample, d->frameCounter.load() + 1, now);
        if (sf->valid()) frame = std::move(sf);
    }
    gst_sample_unref(sample);        // the frame keeps the buffer alive
    if (!frame) return GST_FLOW_OK;  // a frame that does not decode is skipped
    {
        // latest and frameCounter change together under frameMutex, the same lock previewFrame and
        // stillFrame take.
        std::lock_guard lock(d->frameMutex);
        d->latest = std::move(frame);
        d->frameCounter.fetch_add(1);
    }
    // Only the first published frame notifies. Taking waitMutex before notify_all means open()
    // cannot miss it between testing its predicate and starting to wait.
    if (!d->firstFrame.exchange(true)) {
        std::lock_guard lock(d->waitMutex);
        d->waitCv.notify_all();
    }
    // Coalesces: a call is queued only when none is pending. The queued lambda clears the flag
    // before emitting, so a frame arriving while a slot runs queues another call. With q as
    // context, the call is dropped if q has been destroyed.
    if (!d->notifyPending.exchange(true)) {
        CapturePipeline* q = d->q;
        QMetaObject::invokeMethod(
            q,
            [q] {
                q->d->notifyPending = false;
                emit q->frameReady();
            },
            Qt::QueuedConnection);
    }
    return GST_FLOW_OK;
}

// Sync handler, so it runs on whichever thread posted the message. It records errors for the
// waiters that are blocked on the condition variables and forwards errors and EOS to the UI
// thread. The current generation is tagged on, so handlers can ignore messages of a pipeline
// closed since.
GstBusSyncReply CapturePipeline::Impl::onBus(GstBus*, GstMessage* msg, gpointer self) {
    auto* d = static_cast<Impl*>(self);
    CapturePipeline* q = d->q;
    const quint64 gen = d->generation.load();
    switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ERROR: {
            GError* err = nullptr;
            gchar* dbg = nullptr;
            gst_message_parse_error(msg, &err, &dbg);
            const QString text = QString::fromUtf8(err ? err->message : "error");
            const bool resource = err && err->domain == GST_RESOURCE_ERROR;
            // A format mismatch shows either as a stream format error or as "not-negotiated" in
            // the debug text. open() uses it to report SetFormat instead of Start.
            const bool negotiation =
                (err && err->domain == GST_STREAM_ERROR && err->code == GST_STREAM_ERROR_FORMAT) ||
                (dbg && std::strstr(dbg, "not-negotiated"));
            // A full disk, a quota or the file-size limit: the file sink says so in its
            // error code or, for the limit, in the system's error text.
            const bool diskFull = (resource && err->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT) ||
                                  (dbg && (std::strstr(dbg, std::strerror(EFBIG)) ||
                                           std::strstr(dbg, std::strerror(ENOSPC)) ||
                                           std::strstr(dbg, std::strerror(EDQUOT))));
            if (err) g_error_free(err);
            g_free(dbg);
            // Classifies the error by where it came from. rec is nonzero for anything inside a
            // recording bin. fromSource is true only for the capture source element itself, found
            // by its fixed name.
            const quint64 rec = recordingBinOf(GST_MESSAGE_SRC(msg));
            const bool fromSource = rec == 0 && g_strcmp0(GST_OBJECT_NAME(GST_MESSAGE_SRC(msg)),
                                                          kCaptureSourceName) == 0;
            // Only the first error of the current recording is kept. An error from an older
            // recording number is ignored, but recCv is woken in every case so a waiter re-checks.
            if (rec != 0) {
                std::lock_guard lock(d->recMutex);
                if (rec == d->recNumber && d->recError.isEmpty()) {
                    d->recError = text;
                    d->recDiskFull = diskFull;
                    d->recFailed = true;
                }
                d->recCv.notify_all();
            } else {
                // Errors outside recordings count as start errors for open(). The first one is
                // kept, and waitCv wakes open()'s first-frame wait at once.
                std::lock_guard lock(d->waitMutex);
                if (!d->startError) {
                    d->startError = true;
                    d->negotiationError = negotiation;
                    d->startErrorText = text;
                }
                d->waitCv.notify_all();
            }
            // A resource error from the source itself is passed on as the device being lost.
            // Errors elsewhere, or of other kinds, go on as plain errors.
            const bool lost = fromSource && resource;
            QMetaObject::invokeMethod(
                q, [q, gen, rec, lost, text] { q->handleBusError(gen, rec != 0, lost, text); },
                Qt::QueuedConnection);
            break;
        }
        case GST_MESSAGE_EOS:
            QMetaObject::invokeMethod(
                q, [q, gen] { q->handleEos(gen); }, Qt::QueuedConnection);
            break;
        default:
            break;
    }
    // GST_BUS_PASS leaves the message on the bus as well, after it has been handled here.
    return GST_BUS_PASS;
}

// ------------------------------------------------------------------ UI-thread side

CapturePipeline::CapturePipeline(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    // The static callbacks receive only the Impl, so it needs this back pointer to reach signals
    // and queued calls.
    d->q = this;
}

CapturePipeline::~CapturePipeline() {
    close();
    // A clip still finishing behind an earlier close is waited for while this object lives:
    // its job's thread is joined here (the drain is bounded).
    qDeleteAll(findChildren<ravo::sys::Job*>(Qt::FindDirectChildrenOnly));
}

// Only records the error for lastError()/lastErrorText(); it does not log. The callers log where
// needed.
void CapturePipeline::fail(MediaError e, const QString& text) {
    lastError_ = e;
    lastErrorText_ = text;
}

bool CapturePipeline::isOpen() const {
    return d->open;
}
QString CapturePipeline::devicePath() const {
    // Device and format are kept in Impl after a close, so the open flag decides what is reported.
    return d->open ? d->device.devicePath : QString();
}
VideoFormat CapturePipeline::format() const {
    return d->open ? d->format : VideoFormat{};
}
SourceDescription CapturePipeline::lastSource() const {
    return d->source;
}

bool CapturePipeline::hasStillButton() const {
    // A virtual camera has a button once a listener id is registered. A real camera has one only
    // if open() kept a StillButton that opened.
    return d->virt ? d->stillListener != 0 : d->button != nullptr;
}

// The returned shared pointer keeps the frame alive for the caller even after the streaming thread
// publishes a newer one.
FramePtr CapturePipeline::previewFrame() const {
    std::lock_guard lock(d->frameMutex);
    return d->latest;
}

// An uncompressed frame, or a JPEG already decoded at full size, is returned as it is. Otherwise
// the full-size decode is cached by frame number, so repeated calls for the same frame decode it
// once. fullMutex serialises concurrent callers.
FramePtr CapturePipeline::latestFrame() const {
    FramePtr f = previewFrame();
    const auto* jf = dynamic_cast<const JpegFrame*>(f.get());
    if (!jf || jf->isFullSize()) return f;
    std::lock_guard lock(d->fullMutex);
    if (!d->fullCache || d->fullCache->number() != f->number()) d->fullCache = jf->decodeFull();
    return d->fullCache;
}

void CapturePipeline::setPreviewLayer(std::shared_ptr<const PreviewLayer> layer) {
    std::lock_guard lock(d->layerMutex);
    d->layer = std::move(layer);
}

// Decides which layer the frame should show: the layer's number when layer and frame match, 0
// (plain) otherwise. A re-decode is cached by frame number and layer. For example, a frame
// composed with layer 5, asked for with layer 7 of the same size, is decoded once with 7; later
// calls for that frame and layer hit shownAgain.
FramePtr CapturePipeline::previewFrameWith(const PreviewLayer* layer) const {
    FramePtr f = previewFrame();
    const auto* jf = dynamic_cast<const JpegFrame*>(f.get());
    if (!jf) return f;
    // Only a frame of the layer's size decoded at the view's size takes the layer.
    const bool fits = layer && !layer->plain() && !jf->isFullSize() &&
                      f->width() == layer->width && f->height() == layer->height;
    const std::uint64_t wanted = fits ? layer->number : 0;
    if (f->shownLayer() == wanted) return f;
    std::lock_guard lock(d->fullMutex);
    const FramePtr& again = d->shownAgain;
    if (!again || again->number() != f->number() || again->shownLayer() != wanted) {
        FramePtr made = jf->decodeShown(layer);
        // When the re-decode gives nothing, a plain frame is still returned. A frame carrying
        // another layer is not, so a stale overlay is never shown.
        if (!made) return f->shownLayer() == 0 ? f : nullptr;
        d->shownAgain = std::move(made);
    }
    return d->shownAgain;
}

void CapturePipeline::setPreviewSize(int width, int height) {
    // Negative sizes are clamped to 0, which means full size. The atomics are read by onSample for
    // frames decoded afterwards.
    d->viewWidth = std::max(0, width);
    d->viewHeight = std::max(0, height);
}

std::uint64_t CapturePipeline::frameNumber() const {
    return d->frameCounter.load();
}

bool CapturePipeline::grab(Image24& out, int flipMode) const {
    return grabFrame(previewFrame(), out, flipMode);
}

bool CapturePipeline::grab(Image24& out, int flipMode,
                           const std::function<void(int)>& rowReady) const {
    return grabFrame(previewFrame(), out, flipMode, &rowReady);
}

bool CapturePipeline::grabBgrx(int flipMode, const BgrxMemoryFor& memoryFor,
                               const std::function<void(int)>& rowReady) const {
    return grabFrameBgrx(previewFrame(), flipMode, memoryFor, rowReady);
}

bool CapturePipeline::grabFrameBgrx(const FramePtr& f, int flipMode, const BgrxMemoryFor& memoryFor,
                                    const std::function<void(int)>& rowReady) {
    // No frame yet, or an empty one, gives false before memoryFor is asked for memory.
    if (!f || f->width() <= 0) return false;
    if (const auto* jf = dynamic_cast<const JpegFrame*>(f.get()); jf && !jf->isFullSize())
        return jf->decodeIntoBgrx(flipMode, memoryFor, rowReady);
    // A frame held as pixels already (an uncompressed format, or decoded at full size):
    // its rows copied with the flip.
    const int w = f->width(), h = f->height();
    std::ptrdiff_t stride = 0;
    // memoryFor chooses the buffer and sets stride. A null buffer means the grab fails.
    std::uint8_t* out = memoryFor(w, h, stride);
    if (!out || !f->bgrx()) return false;
    // flipMode coding as used here: 0 mirrors, 1 mirrors and turns upside down, 2 only turns
    // upside down, and 3 or any other value copies unchanged.
    const bool mirror = flipMode == 0 || flipMode == 1;
    const bool upside = flipMode == 1 || flipMode == 2;
    for (int y = 0; y < h; ++y) {
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(f->bgrx() + std::ptrdiff_t(y) * f->stride());
        // With upside set, source row y goes to row h-1-y. For h = 480, row 0 lands on 479.
        const int to = upside ? h - 1 - y : y;
        auto* dst = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(to) * stride);
        // Sets the top byte of each 32-bit pixel to 0xFF, which is the X byte of a BGRX pixel on a
        // little-endian machine.
        for (int x = 0; x < w; ++x) dst[mirror ? w - 1 - x : x] = src[x] | 0xFF000000u;
        // rowReady gets the destination row. An upside-down copy therefore reports rows from the
        // bottom up.
        if (rowReady) rowReady(to);
    }
    return true;
}

bool CapturePipeline::grabFrame(const FramePtr& f, Image24& out, int flipMode,
                                const std::function<void(int)>* rowReady) {
    if (!f || f->width() <= 0) return false;
    if (const auto* jf = dynamic_cast<const JpegFrame*>(f.get()); jf && !jf->isFullSize()) {
        // Rows told as they arrive belong to out itself; otherwise a failed decode leaves
        // out as it was.
        if (rowReady && *rowReady) return jf->decodeInto(out, flipMode, rowReady);
        Image24 picture;
        if (!jf->decodeInto(picture, flipMode)) return false;
        out = std::move(picture);
        return true;
    }
    // A frame already held as pixels is converted whole. rowReady is then told every row in order,
    // after the picture is complete.
    out = f->toImage24(flipMode);
    if (rowReady && *rowReady)
        for (int y = 0; y < out.height(); ++y) (*rowReady)(y);
    return true;
}

FramePtr CapturePipeline::stillFrame() const {
    // Read under frameMutex, because the still-button handlers set still under the same lock.
    std::lock_guard lock(d->frameMutex);
    return d->still;
}

bool CapturePipeline::grabStill(Image24& out) const {
    // Flip mode 3 copies rows and pixels unchanged.
    return grabFrame(stillFrame(), out, 3);
}

bool CapturePipeline::grabStill(Image24& out, const std::function<void(int)>& rowReady) const {
    return grabFrame(stillFrame(), out, 3, &rowReady);
}

bool CapturePipeline::grabStillBgrx(const BgrxMemoryFor& memoryFor,
                                    const std::function<void(int)>& rowReady) const {
    return grabFrameBgrx(stillFrame(), 3, memoryFor, rowReady);
}

QString CapturePipeline::recordingPath() const {
    return d->recBin ? d->recPath : QString();
}
std::uint64_t CapturePipeline::recordedFrames() const {
    return d->recFrames.load();
}
std::uint64_t CapturePipeline::encodedFrames() const {
    return d->recEncoded.load();
}
quint64 CapturePipeline::recordingNumber() const {
    // An Idle recorder answers 0 without taking the lock. Otherwise recNumber is read under
    // recMutex, which onBus also holds when it compares numbers.
    if (recordState_ == RecordState::Idle) return 0;
    std::lock_guard lock(d->recMutex);
    return d->recNumber;
}

bool CapturePipeline::open(const QString& devicePath, const PreviewOptions& options) {
    // Any previous pipeline, including a recording, is closed first, and the last error is
    // cleared, so every return below reflects only this attempt.
    close();
    lastError_ = MediaError::None;
    lastErrorText_.clear();
    QStringList missing;
    if (!initialize() || !checkRequiredElements(&missing)) {
        fail(MediaError::NotInitialised,
             QStringLiteral("Missing media elements: %1").arg(missing.join(", ")));
        return false;
    }
    std::optional<DeviceInfo> dev = findDevice(devicePath);
    if (!dev) {
        fail(MediaError::NoDevice,
             QStringLiteral("The camera %1 is not connected").arg(devicePath));
        return false;
    }
    std::shared_ptr<VirtualCameraImpl> virt;
    if (dev->isVirtual) {
        // A virtual device must also be found as a VirtualCamera and be plugged in. Otherwise it
        // is reported as not connected, like a missing device.
        if (auto v = VirtualCamera::byPath(devicePath)) virt = v->impl();
        if (!virt || !virt->plugged()) {
            fail(MediaError::NoDevice,
                 QStringLiteral("The camera %1 is not connected").arg(devicePath));
            return false;
        }
    }

    // The format: the explicit one, MJPG 1600x1200, or 640x480 in the current pixel format.
    VideoFormat want;
    if (options.format) {
        want = *options.format;
    } else if (options.mjpg1600) {
        want = {QStringLiteral("MJPG"), 1600, 1200, {}};
    } else {
        std::optional<VideoFormat> cur = currentFormat(devicePath);
        // Without a known current pixel format, YUY2 at 640x480 is asked for.
        want = {cur && !cur->fourcc.isEmpty() ? cur->fourcc : QStringLiteral("YUY2"), 640, 480, {}};
    }
    const std::vector<VideoFormat> offered = deviceFormats(devicePath);
    if (offered.empty()) {
        // Not a refused format: the node could not be opened or queried at all.
        log::append("FindInterface Error");
        fail(MediaError::Start, QStringLiteral("The camera %1 cannot be opened").arg(dev->node));
        return false;
    }
    // The wanted mode must be one the device lists. H264 is refused even when it is listed, since
    // the preview path here takes only MJPG or raw pixels.
    auto it = std::find_if(offered.begin(), offered.end(),
                           [&](const VideoFormat& f) { return f.sameMode(want); });
    bool formatOk = it != offered.end() && (want.isMjpg() || want.fourcc != QLatin1String("H264"));
    // A mode asked for without a rate takes the first rate the device lists for it, so the caps
    // name a framerate.
    if (formatOk && want.rates.empty() && !it->rates.empty()) want.rates = {it->rates.front()};
    // A virtual camera must also accept the format itself.
    if (formatOk && virt) formatOk = virt->setFormat(want);
    if (!formatOk) {
        log::append("SetFormat Error");
        fail(MediaError::SetFormat,
             QStringLiteral("The camera cannot give %1").arg(want.describe()));
        return false;
    }

    // Build: source -> caps -> tee -> queue -> [jpegdec] -> videoconvert -> BGRx -> appsink.
    d->pipeline = gst_pipeline_new("capture");
    // Both sources get kCaptureSourceName, the name onBus uses to tell a lost camera from other
    // errors.
    GstElement* src = virt ? gst_element_factory_make("appsrc", kCaptureSourceName)
                           : gst_element_factory_make("v4l2src", kCaptureSourceName);
    d->caps = gst_element_factory_make("capsfilter", "capcaps");
    d->tee = gst_element_factory_make("tee", "tee");
    GstElement* queue = gst_element_factory_make("queue", "previewqueue");
    // MJPG frames reach the appsink as the camera's JPEG bytes: onSample decodes them
    // straight to BGRx at the view's size, so no decoder or converter element is needed.
    const bool jpeg = want.isMjpg();
    GstElement* conv = jpeg ? nullptr : gst_element_factory_make("videoconvert", "previewconvert");
    GstElement* bgrx = gst_element_factory_make("capsfilter", "previewcaps");
    d->appsink = gst_element_factory_make("appsink", "grabber");
    if (!d->pipeline || !src || !d->caps || !d->tee || !queue || (!jpeg && !conv) || !bgrx ||
        !d->appsink) {
        // None of these elements is in a bin yet, so each is sunk and released on its own. Only
        // the pipeline is released as a pipeline.
        for (GstElement* e : {src, d->caps, d->tee, queue, conv, bgrx, d->appsink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        if (d->pipeline) gst_object_unref(d->pipeline);
        d->pipeline = nullptr;
        fail(MediaError::Build, QStringLiteral("Could not create the capture elements"));
        return false;
    }
    if (!virt) g_object_set(src, "device", dev->node.toLocal8Bit().constData(), nullptr);
    GstCaps* c = gst_caps_from_string(gstCapsFor(want).toUtf8().constData());
    g_object_set(d->caps, "caps", c, nullptr);
    gst_caps_unref(c);
    {
        // What was built, read back from the elements.
        gchar* node = nullptr;
        if (!virt) g_object_get(src, "device", &node, nullptr);
        GstCaps* set = nullptr;
        g_object_get(d->caps, "caps", &set, nullptr);
        gchar* capsText = set ? gst_caps_to_string(set) : nullptr;
        d->source = {QString::fromUtf8(GST_OBJECT_NAME(gst_element_get_factory(src))),
                     QString::fromUtf8(node ? node : ""),
                     QString::fromUtf8(capsText ? capsText : "")};
        g_free(capsText);
        if (set) gst_caps_unref(set);
        g_free(node);
    }
    // Lets the tee go on when its source pads are unlinked, rather than return not-linked.
    g_object_set(d->tee, "allow-not-linked", TRUE, nullptr);
    // leaky=2 drops the oldest buffers when full. Two buffers and no byte or time limit mean a
    // slow preview never stalls the tee.
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time",
                 guint64(0), nullptr);
    c = gst_caps_from_string(jpeg ? "image/jpeg" : "video/x-raw,format=BGRx");
    g_object_set(bgrx, "caps", c, nullptr);
    gst_caps_unref(c);
    // The appsink holds at most one buffer, drops older ones, and does not wait on the clock. The
    // newest frame is always what onSample sees.
    g_object_set(d->appsink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "enable-last-sample",
                 FALSE, nullptr);
    GstAppSinkCallbacks cb{};
    cb.new_sample = &Impl::onSample;
    // Impl is the user data for onSample. It is owned by this object, and close() sets the
    // pipeline to NULL before that ends.
    gst_app_sink_set_callbacks(GST_APP_SINK(d->appsink), &cb, d.get(), nullptr);

    gst_bin_add_many(GST_BIN(d->pipeline), src, d->caps, d->tee, queue, bgrx, d->appsink, nullptr);
    if (conv) gst_bin_add(GST_BIN(d->pipeline), conv);
    bool linked = gst_element_link_many(src, d->caps, d->tee, queue, nullptr);
    linked = linked && (conv ? gst_element_link_many(queue, conv, bgrx, nullptr)
                             : gst_element_link(queue, bgrx));
    linked = linked && gst_element_link(bgrx, d->appsink);
    // The elements are in the bin by now, so releasing the pipeline frees them too.
    if (!linked) {
        gst_object_unref(d->pipeline);
        d->pipeline = nullptr;
        fail(MediaError::Build, QStringLiteral("Could not link the capture pipeline"));
        return false;
    }

    // A new generation before the bus handler is installed: queued calls still pending from an
    // earlier pipeline carry an older number.
    ++d->generation;
    d->jpegPreview = jpeg;
    // Reset before PLAYING, so the wait below sees only this pipeline's first frame and its
    // errors.
    d->firstFrame = false;
    d->frameCounter = 0;
    {
        std::lock_guard lock(d->waitMutex);
        d->startError = d->negotiationError = false;
        d->startErrorText.clear();
    }
    GstBus* bus = gst_element_get_bus(d->pipeline);
    gst_bus_set_sync_handler(bus, &Impl::onBus, d.get(), nullptr);
    gst_object_unref(bus);
    d->virt = virt;
    d->device = *dev;
    // The virtual camera starts feeding its appsrc before the state change.
    if (virt) d->vstream = virt->startStream(src);

    const GstStateChangeReturn r = gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
    bool started = r != GST_STATE_CHANGE_FAILURE;
    QString why;
    bool negotiation = false;
    if (started) {
        std::unique_lock lock(d->waitMutex);
        // Waits at most firstFrameTimeoutMs (5000 by default). It ends early on the first frame or
        // on a start error that onBus records, and the predicate guards against spurious wakeups.
        d->waitCv.wait_for(lock, std::chrono::milliseconds(options.firstFrameTimeoutMs),
                           [&] { return d->firstFrame.load() || d->startError; });
        if (d->startError || !d->firstFrame) started = false;
    }
    if (!started) {
        {
            std::lock_guard lock(d->waitMutex);
            why = d->startErrorText;
            negotiation = d->negotiationError;
        }
        d->open = true;  // let close() tear down what was built
        close();
        // A negotiation failure is reported as a format the camera refused. Anything else, a
        // timeout included, is a failed start.
        if (negotiation) {
            log::append("SetFormat Error");
            fail(MediaError::SetFormat,
                 QStringLiteral("The camera refused %1: %2").arg(want.describe(), why));
        } else {
            fail(MediaError::Start,
                 why.isEmpty() ? QStringLiteral("The camera sent no picture") : why);
        }
        return false;
    }

    // The negotiated format as the caps filter passes it.
    d->format = want;
    if (GstPad* pad = gst_element_get_static_pad(d->caps, "src")) {
        if (GstCaps* cur = gst_pad_get_current_caps(pad)) {
            const GstStructure* s = gst_caps_get_structure(cur, 0);
            int w = 0, h = 0, n = 0, dd = 1;
            if (gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h))
                d->format.width = w, d->format.height = h;
            if (gst_structure_get_fraction(s, "framerate", &n, &dd) && n > 0)
                d->format.rates = {{n, dd}};
            gst_caps_unref(cur);
        }
        gst_object_unref(pad);
    }
    // Set only once the start succeeded; the failure path sets it just to let close() tear down.
    d->open = true;

    // The still button.
    if (virt) {
        // The listener may run off the UI thread. It copies the newest frame as the still under
        // frameMutex and raises the flag. The signal is then queued to this object's thread, so
        // the flag is always set before stillButtonPressed arrives.
        if (!dev->buttonNode.isEmpty()) {
            Impl* di = d.get();
            d->stillListener = virt->addStillListener([this, di] {
                {
                    std::lock_guard lock(di->frameMutex);
                    di->still = di->latest;
                }
                stillPending_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { emit stillButtonPressed(); }, Qt::QueuedConnection);
            });
        }
    } else if (!dev->buttonNode.isEmpty()) {
        // The button object is kept only if its node opens. Otherwise it is deleted and
        // hasStillButton() stays false.
        d->button = new StillButton(this);
        if (d->button->open(dev->buttonNode)) {
            connect(d->button, &StillButton::pressed, this, [this] {
                {
                    std::lock_guard lock(d->frameMutex);
                    d->still = d->latest;
                }
                stillPending_ = true;
                emit stillButtonPressed();
            });
        } else {
            delete d->button;
            d->button = nullptr;
        }
    }
    if (!hasStillButton() && options.logMissingStillButton) log::append("Still Pin Not To Found!");
    return true;
}

void CapturePipeline::close() {
    // Without a pipeline there is nothing to tear down; only the flag is cleared, which makes
    // repeated closes harmless.
    if (!d->pipeline) {
        d->open = false;
        return;
    }
    // A running recording first gets its end started (EOS through its branch), then is finished
    // below or left finishing.
    if (recordState_ == RecordState::Recording) beginFinishing(true, QString());
    if (recordState_ == RecordState::Finishing) {
        // A clip behind a slow compressor drains on after the graph's close, off the UI
        // thread; a clip that ends within a moment is finished here (a stop that left it
        // finishing has waited that moment already).
        if (d->finishAwaitsEos && !waitForBranchEnd(d->finishingLater.load() ? 0 : 150)) {
            // The rest of the teardown is left to finishBehindClose, and this returns without
            // stopping the pipeline here.
            finishBehindClose();
            stillPending_ = false;
            return;
        }
        completeFinishing();
    }
    // The listener is removed while virt is still held, and the button is deleted, so no press can
    // store a still after the frames are cleared below.
    if (d->stillListener && d->virt) d->virt->removeStillListener(d->stillListener);
    d->stillListener = 0;
    delete d->button;
    d->button = nullptr;
    // The virtual stream stops feeding its appsrc before the state goes to NULL.
    if (d->vstream) d->vstream->stop();
    ++d->generation;  // queued bus calls of this pipeline are dropped from now on
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(d->pipeline);
    // Removing the sync handler ensures no bus callback reaches Impl once the pipeline is
    // released.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    d->vstream.reset();
    // Releasing the pipeline frees every element in it. The raw element pointers are then cleared,
    // since they no longer point at anything.
    gst_object_unref(d->pipeline);
    d->pipeline = d->tee = d->appsink = d->caps = nullptr;
    d->virt.reset();
    {
        // Cleared frames make previewFrame(), latestFrame() and grabStill give nothing until the
        // next open() delivers frames.
        std::lock_guard lock(d->frameMutex);
        d->latest.reset();
        d->still.reset();
    }
    {
        std::lock_guard lock(d->fullMutex);
        d->fullCache.reset();
    }
    stillPending_ = false;
    d->open = false;
    d->format = {};
}

}  // namespace ravo::media
