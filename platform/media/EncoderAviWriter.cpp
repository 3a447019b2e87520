/*
 * Writes an AVI file picture by picture through a GStreamer pipeline: appsrc, videoconvert, the
 * configured encoder, avimux, then fdsink writing into a descriptor the caller hands over. open()
 * builds and starts the pipeline. addFrame() stamps each BGR picture with its index times the
 * frame period and pushes it. close() sends end of stream, waits for the muxer to finish and syncs
 * the file. Errors the pipeline posts on its bus are picked up between calls, and only the first
 * reason is kept; readyForFrame() lets a caller poll for queue room instead of blocking in
 * addFrame().
 */
#include "platform/media/EncoderAviWriter.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <unistd.h>

#include <cstring>

#include "platform/media/MediaSystem.h"

namespace ravo::media {

// Defined in Compressors.cpp: creates the encoder element with the remembered settings.
GstElement* createConfiguredEncoder(const QString& element);

namespace {
// Long enough for any encoder to drain its look-ahead and avimux to write its index.
constexpr GstClockTime kFinishTimeout = 60 * GST_SECOND;
}  // namespace

// Once the elements are added, the pipeline owns them, so src is only a view into it and needs no
// unref of its own; bus holds its own reference and is released beside the pipeline.
struct EncoderAviWriter::Impl {
    GstElement* pipeline = nullptr;
    GstElement* src = nullptr;
    GstBus* bus = nullptr;
    int fd = -1;
    int width = 0, height = 0;
    std::uint32_t periodMs = 0;
    std::uint32_t frames = 0;
    bool failed = false;
    std::string error;
    GstClockTime stalledSince = GST_CLOCK_TIME_NONE;  // readyForFrame found no room since

    // Bytes of queued pictures beyond which a new picture waits for the encoder.
    guint64 room() const { return 4 * guint64(width) * guint64(height) * 3; }

    // Only the first reason is kept, so the generic messages added after an error (as in
    // addFrame() or open()) never hide the cause the pipeline reported.
    void fail(const std::string& why) {
        if (!failed) error = why;
        failed = true;
    }
    // Takes the first error the pipeline posted since the last look, if any.
    void collectError(GstClockTime wait) {
        // The wait is 0 for a look that does not block, or 20 ms while addFrame() waits for room;
        // before open() has a bus nothing happens.
        if (!bus) return;
        GstMessage* m = gst_bus_timed_pop_filtered(bus, wait, GST_MESSAGE_ERROR);
        if (!m) return;
        GError* e = nullptr;
        gst_message_parse_error(m, &e, nullptr);
        fail(e ? e->message : "The encoder failed");
        if (e) g_error_free(e);
        gst_message_unref(m);
    }
    // Can run repeatedly. It also closes the descriptor, so the fd given to open() is closed even
    // when open() fails.
    void release() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        if (bus) gst_object_unref(bus);
        pipeline = src = nullptr;
        bus = nullptr;
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

EncoderAviWriter::EncoderAviWriter() : d(std::make_unique<Impl>()) {}

// close() finishes a running encoding; release() afterwards still closes a descriptor taken over
// by an open() that failed before any pipeline existed.
EncoderAviWriter::~EncoderAviWriter() {
    if (isOpen()) close();
    d->release();
}

bool EncoderAviWriter::isOpen() const {
    return d->pipeline != nullptr;
}

std::uint32_t EncoderAviWriter::frameCount() const {
    return d->frames;
}

const std::string& EncoderAviWriter::errorText() const {
    return d->error;
}

bool EncoderAviWriter::open(int fd, const QString& encoder, int width, int height,
                            std::uint32_t periodMs) {
    // Drops any earlier pipeline and descriptor, and resets the counters and error text so that a
    // reused writer starts afresh.
    d->release();
    d->fd = fd;
    d->failed = false;
    d->error.clear();
    d->frames = 0;
    d->stalledSince = GST_CLOCK_TIME_NONE;
    // The descriptor is stored before these checks, so a later release() closes it even when they
    // fail.
    if (fd < 0 || width <= 0 || height <= 0 || periodMs == 0) {
        d->fail("The video cannot be started: no file or no picture size");
        return false;
    }
    if (!initialize()) {
        d->fail("The media framework cannot start");
        return false;
    }
    d->width = width;
    d->height = height;
    d->periodMs = periodMs;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* enc = createConfiguredEncoder(encoder);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("fdsink", nullptr);
    if (!pipeline || !src || !convert || !enc || !mux || !sink) {
        for (GstElement* e : {pipeline, src, convert, enc, mux, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        d->fail("The compressor " + encoder.toStdString() + " cannot be created");
        return false;
    }
    // The frame rate is 1000 / periodMs: a period of 40 ms gives 25 pictures per second.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width",
                                        G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                        "framerate", GST_TYPE_FRACTION, 1000, int(periodMs),
                                        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    // The source never blocks by itself (an encoder that failed would never take the
    // queued pictures again): addFrame waits for room, watching for errors meanwhile.
    g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "block", FALSE, "max-bytes",
                 guint64(0), nullptr);
    gst_caps_unref(caps);
    // With sync off, the sink writes as fast as the encoder delivers rather than at playback
    // speed.
    g_object_set(sink, "fd", fd, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, convert, enc, mux, sink, nullptr);
    d->pipeline = pipeline;
    d->src = src;
    d->bus = gst_element_get_bus(pipeline);
    if (!gst_element_link_many(src, convert, enc, mux, sink, nullptr)) {
        d->fail("The compressor " + encoder.toStdString() + " cannot feed an AVI file");
        d->release();
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The bus may already hold the element's own reason; it is taken first so it wins over the
        // generic message below.
        d->collectError(0);
        d->fail("The compressor " + encoder.toStdString() + " cannot start");
        d->release();
        return false;
    }
    return true;
}

bool EncoderAviWriter::readyForFrame() {
    // Without a pipeline, or after a failure, the answer is true, so the caller's next addFrame()
    // reports the error at once.
    if (!isOpen()) return true;
    d->collectError(0);
    if (d->failed) return true;
    // room() is four BGR pictures: at 640 x 480 that is 4 * 921600 = 3686400 bytes.
    if (gst_app_src_get_current_level_bytes(GST_APP_SRC(d->src)) < d->room()) {
        d->stalledSince = GST_CLOCK_TIME_NONE;
        return true;
    }
    // The stall is timed from the first call that found the queue full. Once it lasts
    // kFinishTimeout (60 s), the encoding is marked failed and true is returned, so the caller
    // stops polling and addFrame() fails.
    const GstClockTime now = gst_util_get_timestamp();
    if (d->stalledSince == GST_CLOCK_TIME_NONE) d->stalledSince = now;
    if (now - d->stalledSince < kFinishTimeout) return false;
    d->fail("The encoder stopped taking pictures");
    return true;
}

bool EncoderAviWriter::addFrame(const Image24& frame) {
    if (!isOpen()) {
        d->fail("The video file is not open");
        return false;
    }
    d->collectError(0);
    if (d->failed) return false;
    if (frame.width() != d->width || frame.height() != d->height) {
        d->fail("A picture of another size than the video");
        return false;
    }
    // A few pictures may wait for the encoder; beyond that the caller waits (no unbounded
    // memory for a long conversion of large pictures), as long as the encoder works on.
    GstClockTime waited = 0;
    // Waits in 20 ms steps while also watching the bus, so a posted error ends the loop early.
    // waited counts steps, not wall time: after 3000 steps the encoder is taken to have stopped.
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(d->src)) >= d->room()) {
        if (waited >= kFinishTimeout) d->fail("The encoder stopped taking pictures");
        if (d->failed) return false;
        d->collectError(20 * GST_MSECOND);
        waited += 20 * GST_MSECOND;
    }
    // The picture bytes are copied into a new buffer, so the caller may reuse the frame after the
    // call.
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frame.byteSize(), nullptr);
    gst_buffer_fill(buffer, 0, frame.bits(), frame.byteSize());
    const GstClockTime period = GstClockTime(d->periodMs) * GST_MSECOND;
    // Timestamps come from the count of accepted pictures: with periodMs 40, the fourth picture
    // (frames 3) starts at 120 ms and lasts 40 ms.
    GST_BUFFER_PTS(buffer) = GstClockTime(d->frames) * period;
    GST_BUFFER_DURATION(buffer) = period;
    // push_buffer takes ownership of the buffer whether or not it accepts it, so no unref follows.
    if (gst_app_src_push_buffer(GST_APP_SRC(d->src), buffer) != GST_FLOW_OK) {
        d->collectError(0);
        d->fail("The encoder stopped taking pictures");
        return false;
    }
    ++d->frames;
    return true;
}

bool EncoderAviWriter::close() {
    // A writer that never opened, or was already closed, reports whether an earlier step failed.
    if (!isOpen()) return !d->failed;
    gst_app_src_end_of_stream(GST_APP_SRC(d->src));
    // Waits up to 60 s for whichever comes first: the end of stream reaching the sink, or an
    // error.
    GstMessage* m = gst_bus_timed_pop_filtered(d->bus, kFinishTimeout,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!m) {
        d->fail("The video was not finished in time");
    } else {
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
            GError* e = nullptr;
            gst_message_parse_error(m, &e, nullptr);
            d->fail(e ? e->message : "The encoder failed");
            if (e) g_error_free(e);
        }
        gst_message_unref(m);
    }
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    // The file is whole on the disk before the conversion says it is finished.
    if (d->fd >= 0 && ::fsync(d->fd) != 0) d->fail(std::string("fsync: ") + std::strerror(errno));
    d->release();
    return !d->failed;
}

}  // namespace ravo::media
