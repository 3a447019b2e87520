#include "platform/media/MediaDetector.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/JpegFile.h"
#include "core/PixelRows.h"
#include "platform/avi/AviReader.h"
#include "platform/media/MediaSystem.h"

namespace ravo::media {

namespace {
constexpr GstClockTime kTimeout = 10 * GST_SECOND;
// How often a wait on the media framework looks whether it was called off.
constexpr guint kStopPollMs = 50;
constexpr GstClockTime kStopPoll = kStopPollMs * GST_MSECOND;

std::mutex watcherMutex;
MediaDetector::DiscoveryWatcher discoveryWatcher;

MediaDetector::DiscoveryWatcher currentWatcher() {
    std::lock_guard lock(watcherMutex);
    return discoveryWatcher;
}

// Waits for pipeline to reach the state it was set to, in short steps that look at the
// stop request; ASYNC when the whole time-out passed (or the wait was called off).
GstStateChangeReturn settle(GstElement* pipeline, const std::stop_token& stop) {
    GstStateChangeReturn r = GST_STATE_CHANGE_ASYNC;
    for (GstClockTime waited = 0;
         r == GST_STATE_CHANGE_ASYNC && waited < kTimeout && !stop.stop_requested();
         waited += kStopPoll)
        r = gst_element_get_state(pipeline, nullptr, nullptr, kStopPoll);
    return r;
}

QString busError(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    QString text;
    while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* err = nullptr;
        gst_message_parse_error(m, &err, nullptr);
        if (text.isEmpty() && err) text = QString::fromUtf8(err->message);
        if (err) g_error_free(err);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return text;
}

// The position a seek to seconds asks for: both ways of reading a frame start from it.
GstClockTime positionOf(double seconds) {
    return GstClockTime(seconds * GST_SECOND);
}

// Decodes one Motion-JPEG frame into out, as the pipeline's decoder does (the fast
// integer IDCT, plain chroma upsampling), in bands where the frame allows it: on two
// cores for a frame asked for now, on the calling thread alone for one read ahead (made
// right after the caller wrote the last picture, its CPU time counts more than its wait).
// False when the bytes are not a whole JPEG of the clip's size; damaged is set for a frame
// whose data is corrupt or ends early inside its chunk (a picture with a grey part is not
// the frame).
bool decodeFrame(const std::vector<std::uint8_t>& bytes, int width, int height, Image24& out,
                 bool& damaged, bool ahead = false) {
    damaged = false;
    bool bad = false;
    const bool decoded =
        !bytes.empty() &&
        ravo::decodeVideoFrame(bytes.data(), bytes.size(), out, nullptr, ahead, &bad) &&
        out.width() == width && out.height() == height;
    damaged = decoded && bad;
    return decoded && !bad;
}

bool isMotionJpeg(const char* code) {
    return QByteArray(code).toUpper() == "MJPG";
}
}  // namespace

// A Motion-JPEG AVI read straight from the file: every frame is a whole JPEG picture.
struct MediaDetector::Direct {
    avi::AviFrameIndex index;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    // The frame read ahead: its number (-1 for none), whether it was read whole, whether
    // its data is damaged, and its picture.
    struct Ahead {
        int frame = -1;
        bool ok = false;
        bool damaged = false;
        Image24 picture;
    } ahead;

    // Where frame n starts on the stream's clock, as the framework's AVI reader stamps it.
    GstClockTime frameStart(guint64 n) const {
        const avi::AviVideoStream& s = index.stream();
        return gst_util_uint64_scale(n, guint64(s.scale) * GST_SECOND, s.rate);
    }

    // The frame an accurate seek to seconds shows: the last one that starts at or before
    // the position (the one whose time span holds it).
    int frameFor(double seconds) const {
        const GstClockTime at = positionOf(seconds);
        const avi::AviVideoStream& s = index.stream();
        guint64 n = gst_util_uint64_scale(at, s.rate, guint64(s.scale) * GST_SECOND);
        while (frameStart(n + 1) <= at) ++n;
        while (n > 0 && frameStart(n) > at) --n;
        return n > guint64(INT32_MAX) ? INT32_MAX : int(n);
    }

    // Where frame n lies. Once a dropped frame (a chunk without data) has come before it,
    // the frame numbers are left to the pipeline: no frame is read directly any more.
    bool located(int n, avi::ChunkEntry& where) {
        return index.frame(n, where) && !index.sawEmptyFrame();
    }

    // Frame n into out; fromAhead tells whether it was the frame read ahead, damaged
    // whether the frame was read but its data is damaged (no other way reads it better).
    bool take(int n, Image24& out, bool& fromAhead, bool& damaged) {
        fromAhead = false;
        damaged = false;
        if (ahead.frame == n) {
            ahead.frame = -1;
            damaged = ahead.damaged;
            if (!ahead.ok) return false;
            std::swap(out, ahead.picture);
            fromAhead = true;
            return true;
        }
        ahead.frame = -1;
        avi::ChunkEntry where;
        return located(n, where) && index.read(where, bytes) &&
               decodeFrame(bytes, width, height, out, damaged);
    }

    // Reads and decodes frame n now, on the calling thread alone, for the take() of it
    // that follows.
    void readAhead(int n) {
        if (ahead.frame == n) return;
        ahead.frame = -1;
        avi::ChunkEntry where;
        if (!located(n, where)) return;
        ahead.damaged = false;
        ahead.ok = index.read(where, bytes) &&
                   decodeFrame(bytes, width, height, ahead.picture, ahead.damaged, true);
        ahead.frame = n;
    }
};

struct MediaDetector::Impl {
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr;
    GstElement* sink = nullptr;
    std::atomic<bool> videoLinked{false};  // set on a streaming thread

    ~Impl() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }

    static void onPad(GstElement*, GstPad* pad, gpointer self) {
        auto* d = static_cast<Impl*>(self);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        const bool video =
            caps && gst_caps_get_size(caps) > 0 &&
            g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
        if (caps) gst_caps_unref(caps);
        if (!video) return;
        GstPad* sinkPad = gst_element_get_static_pad(d->convert, "sink");
        if (!gst_pad_is_linked(sinkPad) && gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK)
            d->videoLinked = true;
        gst_object_unref(sinkPad);
    }
};

MediaDetector::MediaDetector() = default;
MediaDetector::~MediaDetector() {
    close();
}

void MediaDetector::close() {
    direct_.reset();
    delete d;
    d = nullptr;
    open_ = false;
    width_ = height_ = frameCount_ = 0;
    frameRate_ = length_ = 0;
}

bool MediaDetector::open(const QString& path) {
    close();
    error_ = MediaError::None;
    errorText_.clear();
    if (!initialize()) {
        error_ = MediaError::NotInitialised;
        errorText_ = QStringLiteral("The media framework is not available");
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        error_ = MediaError::File;
        errorText_ = QStringLiteral("The file %1 does not exist").arg(path);
        return false;
    }
    if (const DiscoveryWatcher watcher = currentWatcher()) watcher(path, stop_);
    if (cancelled()) return false;
    // The clip's facts come from its own decoding pipeline, prerolled on the first frame:
    // the size, rate and length the frames are then read with. Its waits look at the stop
    // token in short steps, so a clip that takes long is let go at once when called off.
    path_ = path;
    bool ok = startPipeline();
    if (ok) {
        GstPad* pad = gst_element_get_static_pad(d->sink, "sink");
        GstCaps* caps = gst_pad_get_current_caps(pad);
        GstVideoInfo vi;
        if (caps && gst_video_info_from_caps(&vi, caps)) {
            width_ = GST_VIDEO_INFO_WIDTH(&vi);
            height_ = std::abs(GST_VIDEO_INFO_HEIGHT(&vi));
            frameRate_ = GST_VIDEO_INFO_FPS_D(&vi) > 0
                             ? double(GST_VIDEO_INFO_FPS_N(&vi)) / GST_VIDEO_INFO_FPS_D(&vi)
                             : 0.0;
        }
        if (caps) gst_caps_unref(caps);
        gst_object_unref(pad);
        gint64 duration = -1;
        if (gst_element_query_duration(d->pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
            length_ = double(duration) / GST_SECOND;
        // Truncated, but a stored length a hair short of a whole frame still counts it.
        frameCount_ = frameRate_ > 0 ? int(std::floor(length_ * frameRate_ + 1e-6)) : 0;
        ok = width_ > 0 && height_ > 0;
        if (!ok) errorText_ = QStringLiteral("%1 has no video stream").arg(path);
    }
    if (!ok) {
        if (error_ == MediaError::None) error_ = MediaError::File;
        delete d;
        d = nullptr;
        path_.clear();
        width_ = height_ = frameCount_ = 0;
        frameRate_ = length_ = 0;
        return false;
    }
    open_ = true;
    setDirectReading(directAllowed_);
    return true;
}

void MediaDetector::setDiscoveryWatcher(DiscoveryWatcher watcher) {
    std::lock_guard lock(watcherMutex);
    discoveryWatcher = std::move(watcher);
}

bool MediaDetector::cancelled() {
    if (!stop_.stop_requested()) return false;
    error_ = MediaError::Cancelled;
    errorText_ = QStringLiteral("The reading of the clip was called off");
    return true;
}

void MediaDetector::setDirectReading(bool on) {
    directAllowed_ = on;
    direct_.reset();
    framesReadAhead_ = 0;
    if (!on || !open_) return;
    auto direct = std::make_unique<Direct>();
    if (!direct->index.open(QFile::encodeName(path_).toStdString())) return;
    const avi::AviVideoStream& s = direct->index.stream();
    // Only a clip whose stream clock is the one the length and rate above came from.
    if (!isMotionJpeg(s.compression) || s.scale == 0 || s.rate == 0 || s.start != 0 ||
        s.width != width_ || std::abs(s.height) != height_ ||
        std::abs(double(s.rate) / s.scale - frameRate_) > 1e-6 * frameRate_)
        return;
    direct->width = width_;
    direct->height = height_;
    direct_ = std::move(direct);
    // The pipeline is built again should a frame need it.
    delete d;
    d = nullptr;
}

double MediaDetector::clampedTime(double seconds) const {
    // Past the end: the last frame's own time.
    const double frame = frameRate_ > 0 ? 1.0 / frameRate_ : 0.0;
    const double last =
        frameCount_ > 0 ? (frameCount_ - 1) * frame : std::max(0.0, length_ - frame);
    return std::clamp(seconds, 0.0, std::max(0.0, last));
}

void MediaDetector::readAhead(double seconds) {
    if (open_ && direct_) direct_->readAhead(direct_->frameFor(clampedTime(seconds)));
}

bool MediaDetector::frameNumbered(int n, Image24& out) {
    if (!open_) return false;
    n = std::clamp(n, 0, std::max(0, frameCount_));
    return frameAt(frameRate_ > 0 ? n / frameRate_ : 0.0, out);
}

bool MediaDetector::frameAt(double seconds, Image24& out) {
    if (!open_) {
        error_ = MediaError::File;
        errorText_ = QStringLiteral("No file is open");
        return false;
    }
    seconds = clampedTime(seconds);
    if (direct_) {
        bool ahead = false, damaged = false;
        if (direct_->take(direct_->frameFor(seconds), out, ahead, damaged)) {
            framesReadAhead_ += ahead ? 1 : 0;
            return true;
        }
        // A frame whose data ends early inside its chunk (or is corrupt) decodes in the
        // pipeline to a picture with a grey part: with own frames only it is damaged, as a
        // frame cut off by the file's end is.
        if (damaged && ownFramesOnly_) return frameDamaged(seconds);
    }
    return pipelineFrame(seconds, out);
}

bool MediaDetector::frameDamaged(double seconds) {
    error_ = MediaError::FrameDamaged;
    const int n = frameRate_ > 0 ? int(std::floor(seconds * frameRate_ + 1e-6)) : 0;
    errorText_ = QStringLiteral("Frame %1 of %2 cannot be read").arg(n + 1).arg(path_);
    return false;
}

bool MediaDetector::frameBytesAt(double seconds, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!open_ || !direct_) return false;
    avi::ChunkEntry where;
    return direct_->located(direct_->frameFor(clampedTime(seconds)), where) &&
           direct_->index.read(where, bytes) && !bytes.empty();
}

bool MediaDetector::startPipeline() {
    delete d;
    d = new Impl;
    d->pipeline = gst_pipeline_new("detector");
    GstElement* src = gst_element_factory_make("uridecodebin", nullptr);
    d->convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    d->sink = gst_element_factory_make("appsink", nullptr);
    gchar* uri =
        gst_filename_to_uri(QFileInfo(path_).absoluteFilePath().toUtf8().constData(), nullptr);
    if (!d->pipeline || !src || !d->convert || !filter || !d->sink || !uri) {
        for (GstElement* e : {src, d->convert, filter, d->sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        d->convert = d->sink = nullptr;
        delete d;
        d = nullptr;
        g_free(uri);
        error_ = uri ? MediaError::NotInitialised : MediaError::File;
        errorText_ = uri ? QStringLiteral("Could not create the frame reader")
                         : QStringLiteral("Cannot address %1").arg(path_);
        return false;
    }
    g_object_set(src, "uri", uri, nullptr);
    g_free(uri);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(d->sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(d->pipeline), src, d->convert, filter, d->sink, nullptr);
    gst_element_link_many(d->convert, filter, d->sink, nullptr);
    g_signal_connect(src, "pad-added", G_CALLBACK(&Impl::onPad), d);
    gst_element_set_state(d->pipeline, GST_STATE_PAUSED);
    const GstStateChangeReturn r = settle(d->pipeline, stop_);
    if (cancelled()) {
        delete d;
        d = nullptr;
        return false;
    }
    if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) return true;
    const QString why = busError(d->pipeline);
    error_ = MediaError::File;
    if (!d->videoLinked)
        errorText_ = why.isEmpty() ? QStringLiteral("%1 has no video stream").arg(path_)
                                   : QStringLiteral("%1 cannot be read: %2").arg(path_, why);
    else
        errorText_ = QStringLiteral("%1 cannot be decoded: %2")
                         .arg(path_, why.isEmpty() ? QStringLiteral("no picture in time") : why);
    delete d;
    d = nullptr;
    return false;
}

namespace {
// Whether the sample's frame is the one shown at seconds: its time span holds the time
// (a start a container rounded up to the millisecond still counts). A frame without a
// span (no stamps) counts as holding it.
bool holdsTime(GstSample* sample, double seconds) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) || !GST_BUFFER_DURATION_IS_VALID(buffer))
        return true;
    GstClockTime start = GST_BUFFER_PTS(buffer);
    if (segment && segment->format == GST_FORMAT_TIME) {
        const guint64 stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, start);
        if (stream != GST_CLOCK_TIME_NONE) start = stream;
    }
    const GstClockTime at = positionOf(seconds);
    return start <= at + GST_MSECOND && at < start + GST_BUFFER_DURATION(buffer);
}
}  // namespace

bool MediaDetector::pipelineFrame(double seconds, Image24& out) {
    const double frame = frameRate_ > 0 ? 1.0 / frameRate_ : 0.0;
    if (!d && !startPipeline()) return false;
    auto pull = [&](double t) -> GstSample* {
        if (!gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                                     GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                     positionOf(t)))
            return nullptr;
        if (settle(d->pipeline, stop_) == GST_STATE_CHANGE_FAILURE) return nullptr;
        for (GstClockTime waited = 0; waited < kTimeout && !stop_.stop_requested();
             waited += kStopPoll)
            if (GstSample* s = gst_app_sink_try_pull_preroll(GST_APP_SINK(d->sink), kStopPoll))
                return s;
        return nullptr;
    };
    GstSample* sample = pull(seconds);
    // A file whose last frames are damaged: step back a frame at a time, a few times,
    // unless only the frame at the time will do.
    for (int back = 1;
         !sample && !ownFramesOnly_ && back <= 3 && seconds - back * frame >= 0 && !cancelled();
         ++back)
        sample = pull(seconds - back * frame);
    if (sample && ownFramesOnly_ && !holdsTime(sample, seconds)) {
        // The seek landed on another frame: the one at the time could not be decoded.
        gst_sample_unref(sample);
        return frameDamaged(seconds);
    }
    if (!sample && ownFramesOnly_ && !cancelled()) {
        // No picture at the time (a clip cut short in its frame): none of another time
        // stands in for it.
        delete d;  // a pipeline in error is not reused
        d = nullptr;
        return frameDamaged(seconds);
    }
    if (!sample && cancelled()) {
        delete d;
        d = nullptr;
        return false;
    }
    if (!sample) {
        error_ = MediaError::File;
        const QString why = busError(d->pipeline);
        errorText_ = QStringLiteral("No picture at %1 s in %2%3")
                         .arg(seconds)
                         .arg(path_, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        delete d;  // a pipeline in error is not reused
        d = nullptr;
        return false;
    }
    bool ok = false;
    GstVideoInfo vi;
    GstVideoFrame vf;
    if (gst_video_info_from_caps(&vi, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&vf, &vi, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const int w = GST_VIDEO_FRAME_WIDTH(&vf), h = GST_VIDEO_FRAME_HEIGHT(&vf);
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
        const auto* base = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0));
        out.reshape(w, h);  // every pixel is written below
        for (int y = 0; y < h; ++y)
            pixels::bgrxToBgr(base + static_cast<std::size_t>(y) * stride, out.row(y), w);
        gst_video_frame_unmap(&vf);
        ok = true;
    }
    gst_sample_unref(sample);
    if (!ok) {
        error_ = MediaError::File;
        errorText_ = QStringLiteral("The picture of %1 could not be read").arg(path_);
    }
    return ok;
}

}  // namespace ravo::media
