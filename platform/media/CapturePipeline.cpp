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

#include "core/Log.h"
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviRepair.h"
#include "platform/media/Compressors.h"
#include "platform/media/Devices.h"
#include "platform/media/MediaSystem.h"
#include "platform/media/StillButton.h"
#include "platform/media/VirtualCameraImpl.h"
#include "core/JpegFile.h"

namespace ravo::media {

// Defined in Compressors.cpp: creates the encoder element with the remembered settings.
GstElement* createConfiguredEncoder(const QString& element);

namespace {

constexpr const char* kSourceName = "camsrc";

constexpr int kFinaliseTimeoutMs = 10000;

// A decoded appsink sample, mapped for reading for as long as the frame lives.
class SampleFrame final : public Frame {
public:
    SampleFrame(GstSample* sample, std::uint64_t number, std::int64_t runningNow) {
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstVideoInfo info;
        if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return;
        if (!gst_video_frame_map(&vf_, &info, buffer, GST_MAP_READ)) return;
        mapped_ = true;
        width_ = GST_VIDEO_FRAME_WIDTH(&vf_);
        height_ = GST_VIDEO_FRAME_HEIGHT(&vf_);
        stride_ = GST_VIDEO_FRAME_PLANE_STRIDE(&vf_, 0);
        data_ = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vf_, 0));
        number_ = number;
        timestampNs_ = GST_BUFFER_PTS_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_PTS(buffer)) : -1;
        if (timestampNs_ >= 0 && runningNow >= 0) latencyNs_ = runningNow - timestampNs_;
    }
    ~SampleFrame() override {
        if (mapped_) gst_video_frame_unmap(&vf_);
    }
    bool valid() const { return mapped_; }

private:
    GstVideoFrame vf_{};
    bool mapped_ = false;
};

// An MJPG frame: the camera's JPEG bytes, kept mapped for as long as the frame lives,
// and the picture decoded from them at the size the view shows (libjpeg's DCT scaling
// makes that several times cheaper than a full decode and a scale). A full-size picture
// is decoded from the same bytes only when someone asks for one (a grab, a still).
class JpegFrame final : public Frame {
public:
    JpegFrame(GstSample* sample, std::uint64_t number, std::int64_t runningNow, int viewWidth,
              int viewHeight)
        : sample_(gst_sample_ref(sample)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample_);
        if (!buffer || !gst_buffer_map(buffer, &map_, GST_MAP_READ)) return;
        mapped_ = true;
        number_ = number;
        timestampNs_ = GST_BUFFER_PTS_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_PTS(buffer)) : -1;
        if (timestampNs_ >= 0 && runningNow >= 0) latencyNs_ = runningNow - timestampNs_;
        PixelSink sink(pixels_);
        if (!ravo::decodeVideoFrameInto(map_.data, map_.size, viewWidth, viewHeight,
                                    ravo::JpegPixelLayout::Bgrx, sink))
            return;
        width_ = sink.width;
        height_ = sink.height;
        stride_ = sink.width * 4;
        data_ = pixels_.get();
        if (viewWidth <= 0 && viewHeight <= 0) full_ = true;
    }
    ~JpegFrame() override {
        if (mapped_) gst_buffer_unmap(gst_sample_get_buffer(sample_), &map_);
        gst_sample_unref(sample_);
    }
    bool valid() const { return data_ != nullptr; }
    // The pixels are the camera's full picture (no view size was asked for).
    bool isFullSize() const { return full_; }

    // The full-size picture as a preview frame of its own (same number and times).
    FramePtr decodeFull() const {
        std::shared_ptr<JpegFrame> out(new JpegFrame(FullDecode{}, *this));
        return out->valid() ? out : nullptr;
    }

    // The full-size picture straight into a 24-bit still, with the software flip of
    // flipMode (VideoFlipMode coding) done while the rows arrive.
    bool decodeInto(Image24& out, int flipMode,
                    const std::function<void(int)>* rowReady = nullptr) const {
        StillSink sink(out, flipMode, rowReady);
        return ravo::decodeVideoFrameInto(map_.data, map_.size, 0, 0, ravo::JpegPixelLayout::Bgr,
                                      sink);
    }

private:
    // A full-size decode of another frame's bytes (the bytes stay shared through the sample).
    struct FullDecode {};
    JpegFrame(FullDecode, const JpegFrame& from) : Frame(from), sample_(gst_sample_ref(from.sample_)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample_);
        if (!buffer || !gst_buffer_map(buffer, &map_, GST_MAP_READ)) {
            data_ = nullptr;
            return;
        }
        mapped_ = true;
        PixelSink sink(pixels_);
        data_ = nullptr;
        if (!ravo::decodeVideoFrameInto(map_.data, map_.size, 0, 0, ravo::JpegPixelLayout::Bgrx,
                                    sink))
            return;
        width_ = sink.width;
        height_ = sink.height;
        stride_ = sink.width * 4;
        data_ = pixels_.get();
        full_ = true;
    }

    // BGRx rows into memory of its own (not zero-filled: every byte is written).
    struct PixelSink final : ravo::JpegRowSink {
        explicit PixelSink(std::unique_ptr<std::uint8_t[]>& p) : pixels(p) {}
        bool begin(int w, int h) override {
            width = w;
            height = h;
            pixels.reset(new (std::nothrow) std::uint8_t[std::size_t(w) * h * 4]);
            return pixels != nullptr;
        }
        std::uint8_t* row(int y) override { return pixels.get() + std::size_t(y) * width * 4; }
        std::unique_ptr<std::uint8_t[]>& pixels;
        int width = 0, height = 0;
    };
    // BGR rows into the still: upside down by the row order, mirrored row by row.
    struct StillSink final : ravo::JpegRowSink {
        StillSink(Image24& o, int flipMode, const std::function<void(int)>* ready)
            : out(o), mirror(flipMode == 0 || flipMode == 1), upside(flipMode == 1 || flipMode == 2),
              rowReady(ready) {}
        bool begin(int w, int h) override {
            if (out.width() != w || out.height() != h) out.resize(w, h);
            return !out.empty();
        }
        std::uint8_t* row(int y) override { return out.row(upside ? out.height() - 1 - y : y); }
        void rowDone(int y) override {
            if (mirror) {
                std::uint8_t* r = row(y);
                for (int a = 0, b = out.width() - 1; a < b; ++a, --b) {
                    std::uint8_t* p = r + a * 3;
                    std::uint8_t* q = r + b * 3;
                    std::swap(p[0], q[0]);
                    std::swap(p[1], q[1]);
                    std::swap(p[2], q[2]);
                }
            }
            if (rowReady && *rowReady) (*rowReady)(upside ? out.height() - 1 - y : y);
        }
        Image24& out;
        bool mirror, upside;
        const std::function<void(int)>* rowReady;
    };

    GstSample* sample_ = nullptr;
    GstMapInfo map_{};
    bool mapped_ = false;
    bool full_ = false;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

QString gstCapsFor(const VideoFormat& f) {
    QString s;
    if (f.isMjpg()) {
        s = QStringLiteral("image/jpeg,width=%1,height=%2").arg(f.width).arg(f.height);
    } else {
        QString fmt = f.fourcc;
        if (fmt != QLatin1String("YUY2")) {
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
    if (!f.rates.empty())
        s += QStringLiteral(",framerate=%1/%2").arg(f.rates.front().num).arg(f.rates.front().den);
    return s;
}

// The number N of the recording bin named "recbin-N" that obj lies in, 0 when none.
quint64 recordingBinOf(GstObject* obj) {
    for (GstObject* o = obj; o; o = GST_OBJECT_PARENT(o)) {
        const gchar* name = GST_OBJECT_NAME(o);
        if (name && g_str_has_prefix(name, "recbin-"))
            return g_ascii_strtoull(name + 7, nullptr, 10);
    }
    return 0;
}

}  // namespace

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
    bool jpegPreview = false;
    std::atomic<int> viewWidth{0}, viewHeight{0};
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
    // Held while the clip is written, so a repair of unfinished clips leaves it alone.
    std::unique_ptr<ravo::avi::RecordingLock> recLock;
    quint64 recNumber = 0;
    std::atomic<std::uint64_t> recFrames{0};
    std::mutex recMutex;
    std::condition_variable recCv;
    bool recEos = false;
    QString recError;                    // first error posted by the recording branch
    bool recDiskFull = false;            // that error was a full disk (or the file-size limit)
    std::atomic<bool> recFailed{false};  // the branch had an error and takes no more frames

    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer self);
    static GstFlowReturn onSample(GstAppSink* sink, gpointer self);
};

// ------------------------------------------------------------------ streaming-thread side

GstFlowReturn CapturePipeline::Impl::onSample(GstAppSink* sink, gpointer self) {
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
        auto jf = std::make_shared<JpegFrame>(sample, d->frameCounter.load() + 1, now,
                                              d->viewWidth.load(), d->viewHeight.load());
        if (jf->valid()) frame = std::move(jf);
    } else {
        auto sf = std::make_shared<SampleFrame>(sample, d->frameCounter.load() + 1, now);
        if (sf->valid()) frame = std::move(sf);
    }
    gst_sample_unref(sample);  // the frame keeps the buffer alive
    if (!frame) return GST_FLOW_OK;  // a frame that does not decode is skipped
    {
        std::lock_guard lock(d->frameMutex);
        d->latest = std::move(frame);
        d->frameCounter.fetch_add(1);
    }
    if (!d->firstFrame.exchange(true)) {
        std::lock_guard lock(d->waitMutex);
        d->waitCv.notify_all();
    }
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
            const quint64 rec = recordingBinOf(GST_MESSAGE_SRC(msg));
            const bool fromSource =
                rec == 0 && g_strcmp0(GST_OBJECT_NAME(GST_MESSAGE_SRC(msg)), kSourceName) == 0;
            if (rec != 0) {
                std::lock_guard lock(d->recMutex);
                if (rec == d->recNumber && d->recError.isEmpty()) {
                    d->recError = text;
                    d->recDiskFull = diskFull;
                    d->recFailed = true;
                }
                d->recCv.notify_all();
            } else {
                std::lock_guard lock(d->waitMutex);
                if (!d->startError) {
                    d->startError = true;
                    d->negotiationError = negotiation;
                    d->startErrorText = text;
                }
                d->waitCv.notify_all();
            }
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
    return GST_BUS_PASS;
}

// ------------------------------------------------------------------ UI-thread side

CapturePipeline::CapturePipeline(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
}

CapturePipeline::~CapturePipeline() {
    close();
}

void CapturePipeline::fail(MediaError e, const QString& text) {
    lastError_ = e;
    lastErrorText_ = text;
}

bool CapturePipeline::isOpen() const {
    return d->open;
}
QString CapturePipeline::devicePath() const {
    return d->open ? d->device.devicePath : QString();
}
VideoFormat CapturePipeline::format() const {
    return d->open ? d->format : VideoFormat{};
}
SourceDescription CapturePipeline::lastSource() const {
    return d->source;
}

bool CapturePipeline::hasStillButton() const {
    return d->virt ? d->stillListener != 0 : d->button != nullptr;
}

FramePtr CapturePipeline::previewFrame() const {
    std::lock_guard lock(d->frameMutex);
    return d->latest;
}

FramePtr CapturePipeline::latestFrame() const {
    FramePtr f = previewFrame();
    const auto* jf = dynamic_cast<const JpegFrame*>(f.get());
    if (!jf || jf->isFullSize()) return f;
    std::lock_guard lock(d->fullMutex);
    if (!d->fullCache || d->fullCache->number() != f->number()) d->fullCache = jf->decodeFull();
    return d->fullCache;
}

void CapturePipeline::setPreviewSize(int width, int height) {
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
    out = f->toImage24(flipMode);
    if (rowReady && *rowReady)
        for (int y = 0; y < out.height(); ++y) (*rowReady)(y);
    return true;
}

bool CapturePipeline::grabStill(Image24& out) const {
    FramePtr f;
    {
        std::lock_guard lock(d->frameMutex);
        f = d->still;
    }
    return grabFrame(f, out, 3);
}

QString CapturePipeline::recordingPath() const {
    return d->recBin ? d->recPath : QString();
}
std::uint64_t CapturePipeline::recordedFrames() const {
    return d->recFrames.load();
}

bool CapturePipeline::open(const QString& devicePath, const PreviewOptions& options) {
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
        want = {cur && !cur->fourcc.isEmpty() ? cur->fourcc : QStringLiteral("YUY2"), 640, 480, {}};
    }
    const std::vector<VideoFormat> offered = deviceFormats(devicePath);
    if (offered.empty()) {
        // Not a refused format: the node could not be opened or queried at all.
        log::append("FindInterface Error");
        fail(MediaError::Start, QStringLiteral("The camera %1 cannot be opened").arg(dev->node));
        return false;
    }
    auto it = std::find_if(offered.begin(), offered.end(),
                           [&](const VideoFormat& f) { return f.sameMode(want); });
    bool formatOk = it != offered.end() && (want.isMjpg() || want.fourcc != QLatin1String("H264"));
    if (formatOk && want.rates.empty() && !it->rates.empty()) want.rates = {it->rates.front()};
    if (formatOk && virt) formatOk = virt->setFormat(want);
    if (!formatOk) {
        log::append("SetFormat Error");
        fail(MediaError::SetFormat,
             QStringLiteral("The camera cannot give %1").arg(want.describe()));
        return false;
    }

    // Build: source -> caps -> tee -> queue -> [jpegdec] -> videoconvert -> BGRx -> appsink.
    d->pipeline = gst_pipeline_new("capture");
    GstElement* src = virt ? gst_element_factory_make("appsrc", kSourceName)
                           : gst_element_factory_make("v4l2src", kSourceName);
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
    g_object_set(d->tee, "allow-not-linked", TRUE, nullptr);
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time",
                 guint64(0), nullptr);
    c = gst_caps_from_string(jpeg ? "image/jpeg" : "video/x-raw,format=BGRx");
    g_object_set(bgrx, "caps", c, nullptr);
    gst_caps_unref(c);
    g_object_set(d->appsink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "enable-last-sample",
                 FALSE, nullptr);
    GstAppSinkCallbacks cb{};
    cb.new_sample = &Impl::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(d->appsink), &cb, d.get(), nullptr);

    gst_bin_add_many(GST_BIN(d->pipeline), src, d->caps, d->tee, queue, bgrx, d->appsink, nullptr);
    if (conv) gst_bin_add(GST_BIN(d->pipeline), conv);
    bool linked = gst_element_link_many(src, d->caps, d->tee, queue, nullptr);
    linked = linked && (conv ? gst_element_link_many(queue, conv, bgrx, nullptr)
                             : gst_element_link(queue, bgrx));
    linked = linked && gst_element_link(bgrx, d->appsink);
    if (!linked) {
        gst_object_unref(d->pipeline);
        d->pipeline = nullptr;
        fail(MediaError::Build, QStringLiteral("Could not link the capture pipeline"));
        return false;
    }

    ++d->generation;
    d->jpegPreview = jpeg;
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
    if (virt) d->vstream = virt->startStream(src);

    const GstStateChangeReturn r = gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
    bool started = r != GST_STATE_CHANGE_FAILURE;
    QString why;
    bool negotiation = false;
    if (started) {
        std::unique_lock lock(d->waitMutex);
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
    d->open = true;

    // The still button.
    if (virt) {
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
    if (!d->pipeline) {
        d->open = false;
        return;
    }
    if (recordState_ != RecordState::Idle) finishRecording(true, QString());
    if (d->stillListener && d->virt) d->virt->removeStillListener(d->stillListener);
    d->stillListener = 0;
    delete d->button;
    d->button = nullptr;
    if (d->vstream) d->vstream->stop();
    ++d->generation;  // queued bus calls of this pipeline are dropped from now on
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(d->pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    d->vstream.reset();
    gst_object_unref(d->pipeline);
    d->pipeline = d->tee = d->appsink = d->caps = nullptr;
    d->virt.reset();
    {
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

// ------------------------------------------------------------------ recording

bool CapturePipeline::startRecording(const QString& path, int compressorIndex) {
    if (!d->open) {
        fail(MediaError::NotRunning, QStringLiteral("The camera is not connected"));
        return false;
    }
    if (recordState_ != RecordState::Idle) {
        fail(MediaError::Busy, QStringLiteral("A recording is running"));
        return false;
    }
    QString encoderName;
    if (compressorIndex > 0) {
        const std::vector<CompressorInfo> all = allCompressors();
        if (compressorIndex > int(all.size())) {
            fail(MediaError::Compressor,
                 QStringLiteral("No compressor number %1").arg(compressorIndex));
            return false;
        }
        encoderName = all[compressorIndex - 1].element;
    }
    static std::atomic<quint64> counter{0};
    const quint64 number = ++counter;
    GstElement* bin = gst_bin_new(QStringLiteral("recbin-%1").arg(number).toUtf8().constData());
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    std::vector<GstElement*> chain{queue};
    bool made = queue && mux && sink;
    if (!encoderName.isEmpty()) {
        if (d->format.isMjpg()) chain.push_back(gst_element_factory_make("jpegdec", nullptr));
        chain.push_back(gst_element_factory_make("videoconvert", nullptr));
        chain.push_back(createConfiguredEncoder(encoderName));
    }
    chain.push_back(mux);
    chain.push_back(sink);
    for (GstElement* e : chain) made = made && e;
    if (!made) {
        for (GstElement* e : chain)
            if (e) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        fail(encoderName.isEmpty() ? MediaError::Build : MediaError::Compressor,
             QStringLiteral("Could not create the recording elements %1").arg(encoderName));
        return false;
    }
    // One picture of the camera's size goes through the encoder on its own first: some
    // encoders take only some sizes, or fail on a setting when they open. Fed the camera
    // in the recording branch, the refusal would travel up the tee and stop the live
    // picture. Refused here, nothing is written and the live picture goes on.
    lastEncoderCheck_ = {};
    if (!encoderName.isEmpty()) {
        lastEncoderCheck_ = checkEncoder(encoderName, d->format.width, d->format.height,
                                         encoderSettings(encoderName));
    }
    if (!lastEncoderCheck_.takes()) {
        for (GstElement* e : chain) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        const EncoderCheck& c = lastEncoderCheck_;
        fail(MediaError::Compressor,
             c.verdict == EncoderCheck::Verdict::RefusesFormat
                 ? QStringLiteral("The compressor %1 cannot take the format %2: %3")
                       .arg(encoderName, d->format.describe(), c.reason)
                 : QStringLiteral("The compressor %1 refused its setting %2=%3: %4")
                       .arg(encoderName, c.properties.join(QLatin1Char(',')), c.valueText,
                            c.reason));
        return false;
    }
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 guint64(3 * GST_SECOND), nullptr);
    g_object_set(sink, "location", path.toUtf8().constData(), "sync", FALSE, "async", FALSE,
                 nullptr);
    // The header names the program, so an unfinished clip is known as ours at the next start.
    gst_tag_setter_add_tags(GST_TAG_SETTER(mux), GST_TAG_MERGE_REPLACE, GST_TAG_ENCODER,
                            ravo::avi::kRecorderTag, nullptr);
    for (GstElement* e : chain) gst_bin_add(GST_BIN(bin), e);
    bool linked = true;
    for (std::size_t i = 0; linked && i + 2 < chain.size(); ++i) {
        if (chain[i + 1] == mux) {
            // Ask avimux for a video input explicitly: the queue's caps would also fit audio.
            GstPad* out = gst_element_get_static_pad(chain[i], "src");
            GstPad* in = gst_element_request_pad_simple(mux, "video_%u");
            linked = in && gst_pad_link(out, in) == GST_PAD_LINK_OK;
            gst_object_unref(out);
            if (in) gst_object_unref(in);
        } else {
            linked = gst_element_link(chain[i], chain[i + 1]);
        }
    }
    linked = linked && gst_element_link(mux, sink);
    if (!linked) {
        gst_object_unref(gst_object_ref_sink(bin));
        fail(MediaError::Compressor,
             QStringLiteral("The compressor %1 cannot feed an AVI file").arg(encoderName));
        return false;
    }
    GstPad* qsink = gst_element_get_static_pad(queue, "sink");
    GstPad* ghost = gst_ghost_pad_new("sink", qsink);
    gst_pad_add_probe(
        qsink, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer self) {
            auto* di = static_cast<Impl*>(self);
            // After a write error the branch only waits to be detached: its frames are
            // dropped here, so its error never flows back into the tee and stops the preview.
            if (di->recFailed.load()) return GST_PAD_PROBE_DROP;
            di->recFrames.fetch_add(1);
            return GST_PAD_PROBE_OK;
        },
        d.get(), nullptr);
    gst_object_unref(qsink);
    gst_element_add_pad(bin, ghost);
    GstPad* fsink = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        fsink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                auto* di = static_cast<Impl*>(self);
                std::lock_guard lock(di->recMutex);
                di->recEos = true;
                di->recCv.notify_all();
            }
            return GST_PAD_PROBE_OK;
        },
        d.get(), nullptr);
    gst_object_unref(fsink);

    {
        std::lock_guard lock(d->recMutex);
        d->recNumber = number;
        d->recEos = false;
        d->recError.clear();
        d->recDiskFull = false;
        d->recFailed = false;
    }
    d->recFrames = 0;
    d->recPath = path;
    d->recBin = bin;
    gst_bin_add(GST_BIN(d->pipeline), bin);
    gst_object_ref(bin);  // kept until the branch is torn down
    if (!gst_element_sync_state_with_parent(bin)) {
        QString why;
        {
            std::lock_guard lock(d->recMutex);
            why = d->recError;
        }
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(d->pipeline), bin);
        gst_object_unref(bin);
        d->recBin = nullptr;
        fail(MediaError::Write,
             why.isEmpty() ? QStringLiteral("Could not open %1").arg(path) : why);
        return false;
    }
    d->recLock = std::make_unique<ravo::avi::RecordingLock>(path);
    d->teePad = gst_element_request_pad_simple(d->tee, "src_%u");
    GstPad* binSink = gst_element_get_static_pad(bin, "sink");
    const bool ok = gst_pad_link(d->teePad, binSink) == GST_PAD_LINK_OK;
    gst_object_unref(binSink);
    if (!ok) {
        gst_element_release_request_pad(d->tee, d->teePad);
        gst_object_unref(d->teePad);
        d->teePad = nullptr;
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(d->pipeline), bin);
        gst_object_unref(bin);
        d->recBin = nullptr;
        d->recLock.reset();
        fail(MediaError::Build, QStringLiteral("Could not attach the recording"));
        return false;
    }
    recordState_ = RecordState::Recording;
    return true;
}

bool CapturePipeline::stopRecording() {
    if (recordState_ == RecordState::Idle) return true;
    return finishRecording(true, QString());
}

bool CapturePipeline::finishRecording(bool sendEos, const QString& failure) {
    if (recordState_ == RecordState::Idle || !d->recBin) return true;
    recordState_ = RecordState::Finishing;
    GstElement* bin = d->recBin;
    QString error = failure;
    {
        std::lock_guard lock(d->recMutex);
        if (error.isEmpty()) error = d->recError;
    }
    // Detach the branch from the tee between two buffers, then end its stream.
    struct Detach {
        GstPad* binSink;
        bool eos;
    };
    auto* detach = new Detach{gst_element_get_static_pad(bin, "sink"), sendEos && error.isEmpty()};
    gst_pad_add_probe(
        d->teePad, GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad* pad, GstPadProbeInfo*, gpointer data) {
            auto* dt = static_cast<Detach*>(data);
            gst_pad_unlink(pad, dt->binSink);
            if (dt->eos) gst_pad_send_event(dt->binSink, gst_event_new_eos());
            return GST_PAD_PROBE_REMOVE;
        },
        detach,
        [](gpointer data) {
            auto* dt = static_cast<Detach*>(data);
            gst_object_unref(dt->binSink);
            delete dt;
        });
    if (sendEos && error.isEmpty()) {
        std::unique_lock lock(d->recMutex);
        const bool done = d->recCv.wait_for(lock, std::chrono::milliseconds(kFinaliseTimeoutMs),
                                            [&] { return d->recEos || !d->recError.isEmpty(); });
        if (!d->recError.isEmpty())
            error = d->recError;
        else if (!done)
            error = QStringLiteral("The recording could not be finalised in time");
    }
    gst_element_set_state(bin, GST_STATE_NULL);  // closes the file after the EOS is written
    d->recLock.reset();
    {
        std::lock_guard lock(d->recMutex);
        if (error.isEmpty()) error = d->recError;  // a write error while finishing
        d->recNumber = 0;
    }
    gst_bin_remove(GST_BIN(d->pipeline), bin);
    gst_object_unref(bin);
    gst_element_release_request_pad(d->tee, d->teePad);
    gst_object_unref(d->teePad);
    d->teePad = nullptr;
    d->recBin = nullptr;
    recordState_ = RecordState::Idle;
    const bool ok = error.isEmpty();
    bool diskFull = false;
    if (!ok) {
        {
            std::lock_guard lock(d->recMutex);
            diskFull = d->recDiskFull;
        }
        // The multiplexer never wrote its index and sizes: what reached the disk is made
        // a finished, playable clip.
        const ravo::avi::FinaliseResult kept = ravo::avi::finaliseInterruptedAvi(d->recPath);
        ravo::log::append(
            "Record finalise " + d->recPath.toStdString() + ": " +
            (kept.ok ? std::to_string(kept.frames) + " frames kept" : kept.error.toStdString()));
        // A file that never got a frame (the disk was full from the start) holds nothing
        // of the user's: the file opened for this recording is removed rather than left
        // as an empty clip the list cannot play.
        const QFileInfo file(d->recPath);
        if (file.exists() && ((kept.ok && kept.frames == 0) || file.size() == 0) &&
            QFile::remove(d->recPath))
            ravo::log::append("Record removed empty file " + d->recPath.toStdString());
    }
    if (!ok) fail(diskFull ? MediaError::DiskFull : MediaError::Write, error);
    emit recordingFinished(ok, d->recPath, error);
    return ok;
}

void CapturePipeline::handleBusError(quint64 generation, bool fromRecording, bool deviceLost,
                                     const QString& text) {
    if (generation != d->generation.load() || !d->open) return;
    if (fromRecording) {
        // A write error (or a compressor that failed): the preview goes on.
        if (recordState_ == RecordState::Recording) finishRecording(false, text);
        return;
    }
    if (recordState_ == RecordState::Recording) finishRecording(true, QString());
    if (deviceLost) {
        fail(MediaError::DeviceLost, text);
        emit this->deviceLost(text);
    } else {
        fail(MediaError::Stream, text);
        emit streamError(text);
    }
}

void CapturePipeline::handleEos(quint64 generation) {
    if (generation != d->generation.load() || !d->open) return;
    if (recordState_ == RecordState::Recording) finishRecording(true, QString());
    emit endOfStream();
}

}  // namespace ravo::media
