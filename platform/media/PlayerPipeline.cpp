/*
 * Plays one video file through a GStreamer pipeline and keeps the newest decoded frame for
 * painting. open() builds filesrc and decodebin, then links the decoder's pads as they appear: the
 * first raw video pad goes to a queue, videoconvert and an appsink, and every other pad goes to a
 * branch whose output is dropped. It then prerolls in PAUSED and judges the file from flags the
 * streaming threads set meanwhile. The appsink callbacks copy each frame under frameMutex and post
 * at most one queued frameReady, and the bus sync handler forwards errors and end of stream by
 * queued calls. A generation counter, bumped by open() and close(), lets queued calls from an
 * earlier file be ignored.
 */
#include "platform/media/PlayerPipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QFileInfo>
#include <QMetaObject>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/media/MediaSystem.h"

namespace ravo::media {

namespace {
// Upper bound on the wait for the first preroll in open(); if the pipeline is still changing state
// after 10 s, open() reports that the file did not start in time.
constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;
// Upper bound on the waits in pause(), stop() and seek() for the new frame to reach the sink;
// there a timeout is not reported as failure, only a failed state change is.
constexpr GstClockTime kSettleTimeout = 2 * GST_SECOND;
}  // namespace

// State shared between the UI thread and GStreamer's streaming threads. Its address is the user
// data of every callback, so it must outlive the pipeline; the destructor's close() stops the
// pipeline before Impl is freed.
struct PlayerPipeline::Impl {
    PlayerPipeline* q = nullptr;
    GstElement* pipeline = nullptr;
    GstElement* videoQueue = nullptr;  // head of the video branch
    GstElement* appsink = nullptr;
    QString path;
    bool open = false;
    // Bumped by open() and close(); queued bus notices carry the value seen when posted and do
    // nothing if it has changed since.
    std::atomic<quint64> generation{0};

    mutable std::mutex frameMutex;
    // The newest copied frame, replaced whole by store(); readers copy the shared pointer under
    // frameMutex, so a frame they hold stays valid after it is replaced.
    FramePtr latest;
    // Count of frames stored since open(); each new frame is numbered this count plus one.
    std::atomic<std::uint64_t> frameCounter{0};
    // True while a queued frameReady call is outstanding, so a burst of frames posts only one
    // call.
    std::atomic<bool> notifyPending{false};

    // Set by the streaming threads while the file is being opened.
    std::atomic<bool> videoLinked{false};
    // Set when decodebin meets a stream it has no decoder for; open() then refuses the file even
    // if its video could play.
    std::atomic<bool> missingDecoder{false};
    std::mutex errorMutex;
    // The first error message posted on the bus since open(); later ones are ignored, and open()
    // reports this one.
    QString firstError;

    static void onPadAdded(GstElement*, GstPad* pad, gpointer self);
    static void onUnknownType(GstElement*, GstPad*, GstCaps*, gpointer self);
    static GstFlowReturn onSample(GstAppSink* sink, gpointer self);
    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer self);
    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer self);
    void store(GstSample* sample);
};

// ------------------------------------------------------------------ streaming-thread side

void PlayerPipeline::Impl::store(GstSample* sample) {
    // Copies plane 0 of the BGRx sample into a new frame row by row, because the source stride and
    // the frame's stride can differ; w*4 bytes per row matches the appsink's BGRx caps. A sample
    // without caps or buffer, or one that cannot be mapped, is skipped without a frame.
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return;
    GstVideoFrame vf;
    if (!gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ)) return;
    const int w = GST_VIDEO_FRAME_WIDTH(&vf);
    const int h = GST_VIDEO_FRAME_HEIGHT(&vf);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
    const auto* src = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0));
    // The player's frames are copied out, so the decoder's buffer pool is never held.
    auto frame = std::make_shared<OwnedFrame>(w, h, frameCounter.load() + 1);
    for (int y = 0; y < h; ++y)
        std::memcpy(frame->bits() + std::size_t(y) * frame->stride(), src + std::size_t(y) * stride,
                    std::size_t(w) * 4);
    // The mapping is released as soon as the copy is done; nothing below touches the decoder's
    // memory.
    gst_video_frame_unmap(&vf);
    {
        std::lock_guard lock(frameMutex);
        latest = std::move(frame);
        // Counted under the same lock that replaces latest. The frame was built with count+1, so
        // afterwards the count equals the newest frame's number, e.g. 3 for the third frame since
        // open().
        frameCounter.fetch_add(1);
    }
    // Only the thread that flips the flag from false to true posts a call; frames stored meanwhile
    // ride on that pending call, whose receivers fetch the newest frame.
    if (!notifyPending.exchange(true)) {
        PlayerPipeline* owner = q;
        // The queued call runs on owner's thread, and Qt drops it if owner is destroyed first.
        QMetaObject::invokeMethod(
            owner,
            [owner] {
                // Cleared before emitting, so a frame stored while receivers run schedules a fresh
                // call instead of being missed.
                owner->d->notifyPending = false;
                emit owner->frameReady();
            },
            Qt::QueuedConnection);
    }
}

// Runs on the streaming thread for each frame while playing: pulls the sample, stores a copy and
// releases it. It always returns OK, so a missing sample never stops the stream.
GstFlowReturn PlayerPipeline::Impl::onSample(GstAppSink* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        static_cast<Impl*>(self)->store(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// Runs when the sink prerolls in PAUSED (after open(), stop() or a paused seek); storing the
// preroll sample is what makes the cued frame visible without playing.
GstFlowReturn PlayerPipeline::Impl::onPreroll(GstAppSink* sink, gpointer self) {
    if (GstSample* sample = gst_app_sink_pull_preroll(sink)) {
        static_cast<Impl*>(self)->store(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// Runs on a streaming thread for each pad decodebin exposes. It uses the negotiated caps, or the
// pad's possible caps when none are set yet, and checks the first structure's name.
void PlayerPipeline::Impl::onPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* d = static_cast<Impl*>(self);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const gchar* name = caps && gst_caps_get_size(caps) > 0
                            ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                            : "";
    // An empty name (no caps) counts as not video and goes to a discard branch.
    const bool video = g_str_has_prefix(name, "video/x-raw");
    if (caps) gst_caps_unref(caps);

    // exchange lets only the first raw video pad take the video branch, and a second video stream
    // is discarded like audio. If linking fails, the flag is reset so that a later video pad may
    // still link.
    if (video && !d->videoLinked.exchange(true)) {
        GstPad* sinkPad = gst_element_get_static_pad(d->videoQueue, "sink");
        if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK) d->videoLinked = false;
        gst_object_unref(sinkPad);
        return;
    }
    // Audio and any further stream are decoded and dropped, so every stream of the file
    // flows and none holds the demuxer back.
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // When either element cannot be made, the pad stays unlinked.
    if (!queue || !sink) {
        if (queue) gst_object_unref(queue);
        if (sink) gst_object_unref(sink);
        return;
    }
    // With sync on, the discarded stream also runs by the clock rather than as fast as it decodes.
    g_object_set(sink, "sync", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(d->pipeline), queue, sink, nullptr);
    gst_element_link(queue, sink);
    GstPad* sinkPad = gst_element_get_static_pad(queue, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    // The elements are added while the pipeline is already changing state, so they are brought to
    // its state here, the sink before the queue that feeds it.
    gst_element_sync_state_with_parent(sink);
    gst_element_sync_state_with_parent(queue);
}

// Records that a stream lacks a decoder; open() checks this after preroll.
void PlayerPipeline::Impl::onUnknownType(GstElement*, GstPad*, GstCaps*, gpointer self) {
    static_cast<Impl*>(self)->missingDecoder = true;
}

// Bus sync handler: runs on whichever thread posts the message, so it only records the message and
// posts queued calls. Returning DROP discards every message, so nothing piles up on the bus.
GstBusSyncReply PlayerPipeline::Impl::onBus(GstBus*, GstMessage* msg, gpointer self) {
    auto* d = static_cast<Impl*>(self);
    PlayerPipeline* q = d->q;
    // Read now, so a queued call can tell whether the file was closed or replaced before it runs.
    const quint64 gen = d->generation.load();
    switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ERROR: {
            GError* err = nullptr;
            gst_message_parse_error(msg, &err, nullptr);
            const QString text = QString::fromUtf8(err ? err->message : "error");
            if (err) g_error_free(err);
            {
                std::lock_guard lock(d->errorMutex);
                // Recorded even during open(), which reads it after preroll to explain a refusal.
                if (d->firstError.isEmpty()) d->firstError = text;
            }
            QMetaObject::invokeMethod(
                q,
                [q, gen, text] {
                    // Ignored after close() or a new open(); otherwise the player is paused and
                    // stays open.
                    if (q->d->generation != gen || !q->d->open) return;
                    q->setState(GST_STATE_PAUSED);
                    emit q->streamError(text);
                },
                Qt::QueuedConnection);
            break;
        }
        case GST_MESSAGE_EOS:
            // Forwarded only while the same file is still open, by a queued call on this object's
            // thread.
            QMetaObject::invokeMethod(
                q,
                [q, gen] {
                    if (q->d->generation != gen || !q->d->open) return;
                    emit q->endOfStream();
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
    }
    return GST_BUS_DROP;
}

// ------------------------------------------------------------------ UI-thread side

PlayerPipeline::PlayerPipeline(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    // The back pointer lets the static callbacks reach this object's signals and state.
    d->q = this;
}

PlayerPipeline::~PlayerPipeline() {
    // close() sets the pipeline to NULL before Impl is freed, so no callback runs with freed user
    // data.
    close();
}

// Records the error and returns false, so failing paths can end with return fail(...).
bool PlayerPipeline::fail(MediaError e, const QString& text) {
    lastError_ = e;
    lastErrorText_ = text;
    return false;
}

// Takes an int so the header needs no GStreamer types. It returns false without a pipeline or when
// the change fails outright; an ASYNC change counts as success.
bool PlayerPipeline::setState(int state) {
    if (!d->pipeline) return false;
    return gst_element_set_state(d->pipeline, GstState(state)) != GST_STATE_CHANGE_FAILURE;
}

bool PlayerPipeline::open(const QString& path) {
    // Any previous file is closed first, so a refused open() leaves nothing open.
    close();
    lastError_ = MediaError::None;
    lastErrorText_.clear();
    // Checks that the needed element factories exist before building anything.
    if (!initialize() || !hasElement("decodebin") || !hasElement("appsink") ||
        !hasElement("videoconvert"))
        return fail(MediaError::NotInitialised,
                    QStringLiteral("The player's elements are missing"));
    if (!QFileInfo(path).isFile()) return fail(MediaError::File, QStringLiteral("No such file"));

    // The flags are reset before the pipeline exists, because pad-added, unknown-type and bus
    // messages fire during the PAUSED change below.
    d->videoLinked = false;
    d->missingDecoder = false;
    d->firstError.clear();
    d->frameCounter = 0;
    {
        std::lock_guard lock(d->frameMutex);
        d->latest.reset();
    }
    // New generation: queued notices from any earlier file are now stale.
    ++d->generation;

    d->pipeline = gst_pipeline_new("player");
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    d->videoQueue = gst_element_factory_make("queue", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    d->appsink = gst_element_factory_make("appsink", nullptr);
    // Elements not yet added to a bin are still floating, so each one that was created is unreffed
    // on failure.
    if (!d->pipeline || !src || !decode || !d->videoQueue || !convert || !d->appsink) {
        for (GstElement* e : {src, decode, d->videoQueue, convert, d->appsink})
            if (e) gst_object_unref(e);
        d->videoQueue = d->appsink = nullptr;
        if (d->pipeline) gst_object_unref(d->pipeline);
        d->pipeline = nullptr;
        return fail(MediaError::Build, QStringLiteral("The player could not be built"));
    }
    g_object_set(src, "location", path.toUtf8().constData(), nullptr);
    // BGRx gives the 4 bytes per pixel that store() copies. max-buffers 2 bounds the frames
    // waiting in the sink, and sync paces delivery by the clock.
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(d->appsink, "caps", caps, "sync", TRUE, "max-buffers", 2, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Impl::onSample;
    callbacks.new_preroll = &Impl::onPreroll;
    // The user data is Impl, not this object; it lives until close() has stopped the pipeline.
    gst_app_sink_set_callbacks(GST_APP_SINK(d->appsink), &callbacks, d.get(), nullptr);

    gst_bin_add_many(GST_BIN(d->pipeline), src, decode, d->videoQueue, convert, d->appsink,
                     nullptr);
    // decodebin's source pads appear only once the stream is typed, so the video queue is linked
    // later, in onPadAdded.
    gst_element_link(src, decode);
    gst_element_link_many(d->videoQueue, convert, d->appsink, nullptr);
    g_signal_connect(decode, "pad-added", G_CALLBACK(&Impl::onPadAdded), d.get());
    g_signal_connect(decode, "unknown-type", G_CALLBACK(&Impl::onUnknownType), d.get());
    GstBus* bus = gst_element_get_bus(d->pipeline);
    // A sync handler delivers messages without a GLib main loop; onBus drops each one after
    // handling it.
    gst_bus_set_sync_handler(bus, &Impl::onBus, d.get(), nullptr);
    gst_object_unref(bus);
    d->path = path;

    // Cue the first frame: the pipeline prerolls in PAUSED, or reports why it cannot.
    GstStateChangeReturn r = gst_element_set_state(d->pipeline, GST_STATE_PAUSED);
    // Blocks up to kOpenTimeout. get_state gives SUCCESS once prerolled, ASYNC if the change is
    // still pending at the timeout, and FAILURE on error.
    if (r != GST_STATE_CHANGE_FAILURE)
        r = gst_element_get_state(d->pipeline, nullptr, nullptr, kOpenTimeout);
    QString error;
    {
        std::lock_guard lock(d->errorMutex);
        error = d->firstError;
    }
    MediaError code = MediaError::None;
    // The checks run in order: a failed or timed-out preroll, a stream without a decoder, no
    // linked video, then any bus error. For example, an audio-only file prerolls but videoLinked
    // stays false, giving "The file has no video". NO_PREROLL counts as success.
    if (r != GST_STATE_CHANGE_SUCCESS && r != GST_STATE_CHANGE_NO_PREROLL) {
        code = MediaError::File;
        if (error.isEmpty())
            error = r == GST_STATE_CHANGE_ASYNC ? QStringLiteral("The file did not start in time")
                                                : QStringLiteral("The file cannot be played");
    } else if (d->missingDecoder) {
        code = MediaError::File;
        error = QStringLiteral("A stream of the file has no decoder");
    } else if (!d->videoLinked) {
        code = MediaError::File;
        error = QStringLiteral("The file has no video");
    } else if (!error.isEmpty()) {
        code = MediaError::File;
    }
    if (code != MediaError::None) {
        // Nothing stays open after a refusal; close() leaves lastError untouched, so fail()
        // records it afterwards.
        close();
        return fail(code, error);
    }
    // Open and paused on the cued first frame.
    d->open = true;
    playing_ = false;
    return true;
}

void PlayerPipeline::close() {
    if (!d->pipeline) return;
    ++d->generation;  // notices of this file still queued are dropped
    d->open = false;
    playing_ = false;
    // NULL stops the streaming threads, so after this no appsink, pad or bus callback runs, and
    // the handler and the pipeline can be released.
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(d->pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(d->pipeline);
    d->pipeline = nullptr;
    d->videoQueue = nullptr;
    d->appsink = nullptr;
    d->path.clear();
    // latest is reset under the lock because any thread may be reading it through latestFrame().
    std::lock_guard lock(d->frameMutex);
    d->latest.reset();
}

bool PlayerPipeline::isOpen() const {
    return d->open;
}

QString PlayerPipeline::path() const {
    return d->path;
}

bool PlayerPipeline::play() {
    if (!d->open) return false;
    // playing_ follows the result, so a failed change leaves it false.
    playing_ = setState(GST_STATE_PLAYING);
    return playing_;
}

bool PlayerPipeline::pause() {
    if (!d->open) return false;
    // Cleared before the state change, so even a failed pause no longer reports playing.
    playing_ = false;
    if (!setState(GST_STATE_PAUSED)) return false;
    // Wait (bounded) until the frame the player stops on has reached the sink, so the
    // latest frame is the one the paused picture shows.
    return gst_element_get_state(d->pipeline, nullptr, nullptr, kSettleTimeout) !=
           GST_STATE_CHANGE_FAILURE;
}

bool PlayerPipeline::stop() {
    if (!d->open) return false;
    playing_ = false;
    if (!setState(GST_STATE_PAUSED)) return false;
    // A flushing seek in PAUSED prerolls again: the first frame is cued and shown.
    if (!gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0))
        return false;
    // Waits for the preroll of the frame at 0; a wait longer than kSettleTimeout still returns
    // true.
    return gst_element_get_state(d->pipeline, nullptr, nullptr, kSettleTimeout) !=
           GST_STATE_CHANGE_FAILURE;
}

bool PlayerPipeline::restart() {
    // Plays only after stop() has cued position 0, and stops at the first failure.
    if (!stop()) return false;
    return play();
}

bool PlayerPipeline::seek(std::int64_t positionNs) {
    if (!d->open) return false;
    // Negative positions clamp to 0. An accurate flushing seek lands on the requested time, not on
    // the nearest keyframe.
    if (!gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 std::max<std::int64_t>(0, positionNs)))
        return false;
    // Paused, the frame at the new position is cued before this returns.
    if (!playing_)
        return gst_element_get_state(d->pipeline, nullptr, nullptr, kSettleTimeout) !=
               GST_STATE_CHANGE_FAILURE;
    // While playing, the seek completes in the background.
    return true;
}

std::int64_t PlayerPipeline::position() const {
    gint64 pos = -1;
    // -1 when nothing is open or the query fails, e.g. before the duration is known.
    if (!d->open || !gst_element_query_position(d->pipeline, GST_FORMAT_TIME, &pos)) return -1;
    return pos;
}

std::int64_t PlayerPipeline::duration() const {
    gint64 dur = -1;
    if (!d->open || !gst_element_query_duration(d->pipeline, GST_FORMAT_TIME, &dur)) return -1;
    return dur;
}

FramePtr PlayerPipeline::latestFrame() const {
    std::lock_guard lock(d->frameMutex);
    // Returns a copy of the shared pointer; the frame lives as long as the caller holds it.
    return d->latest;
}

std::uint64_t PlayerPipeline::frameNumber() const {
    // Read without the frame lock, so it may already count a frame newer than one taken by
    // latestFrame() just before.
    return d->frameCounter.load();
}

bool PlayerPipeline::grab(Image24& out, int flipMode) const {
    const FramePtr frame = latestFrame();
    if (!frame) return false;
    // Converts the newest frame with flipMode applied; an empty result counts as failure.
    out = frame->toImage24(flipMode);
    return !out.empty();
}

}  // namespace ravo::media
