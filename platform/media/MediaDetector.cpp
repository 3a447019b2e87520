#include "platform/media/MediaDetector.h"

#include "core/PixelRows.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QFileInfo>
#include <cmath>

#include "platform/media/MediaSystem.h"

namespace ravo::media {

namespace {
constexpr GstClockTime kTimeout = 10 * GST_SECOND;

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
}  // namespace

struct MediaDetector::Impl {
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr;
    GstElement* sink = nullptr;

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
        if (!gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }
};

MediaDetector::MediaDetector() = default;
MediaDetector::~MediaDetector() {
    close();
}

void MediaDetector::close() {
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
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &err);
    if (!uri) {
        if (err) g_error_free(err);
        error_ = MediaError::File;
        errorText_ = QStringLiteral("Cannot address %1").arg(path);
        return false;
    }
    GstDiscoverer* disc = gst_discoverer_new(kTimeout, &err);
    GstDiscovererInfo* info = disc ? gst_discoverer_discover_uri(disc, uri, &err) : nullptr;
    bool ok = false;
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* v = GST_DISCOVERER_VIDEO_INFO(videos->data);
            width_ = int(gst_discoverer_video_info_get_width(v));
            height_ = std::abs(int(gst_discoverer_video_info_get_height(v)));
            const guint num = gst_discoverer_video_info_get_framerate_num(v);
            const guint den = gst_discoverer_video_info_get_framerate_denom(v);
            frameRate_ = den ? double(num) / den : 0.0;
            length_ = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
            // Truncated, but a stored length a hair short of a whole frame still counts it.
            frameCount_ = frameRate_ > 0 ? int(std::floor(length_ * frameRate_ + 1e-6)) : 0;
            ok = width_ > 0 && height_ > 0;
            gst_discoverer_stream_info_list_free(videos);
        }
        if (!ok) errorText_ = QStringLiteral("%1 has no video stream").arg(path);
    } else {
        errorText_ =
            QStringLiteral("%1 cannot be read: %2")
                .arg(path, QString::fromUtf8(err ? err->message : "not a playable video file"));
    }
    if (err) g_error_free(err);
    if (info) gst_discoverer_info_unref(info);
    if (disc) g_object_unref(disc);
    g_free(uri);
    if (!ok) {
        error_ = MediaError::File;
        width_ = height_ = frameCount_ = 0;
        frameRate_ = length_ = 0;
        return false;
    }
    path_ = path;
    open_ = true;
    return true;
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
    // Past the end: the last frame's own time.
    const double frame = frameRate_ > 0 ? 1.0 / frameRate_ : 0.0;
    const double last =
        frameCount_ > 0 ? (frameCount_ - 1) * frame : std::max(0.0, length_ - frame);
    seconds = std::clamp(seconds, 0.0, std::max(0.0, last));

    if (!d) {
        d = new Impl;
        d->pipeline = gst_pipeline_new("detector");
        GstElement* src = gst_element_factory_make("uridecodebin", nullptr);
        d->convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
        d->sink = gst_element_factory_make("appsink", nullptr);
        if (!d->pipeline || !src || !d->convert || !filter || !d->sink) {
            for (GstElement* e : {src, d->convert, filter, d->sink})
                if (e) gst_object_unref(gst_object_ref_sink(e));
            delete d;
            d = nullptr;
            error_ = MediaError::NotInitialised;
            errorText_ = QStringLiteral("Could not create the frame reader");
            return false;
        }
        gchar* uri =
            gst_filename_to_uri(QFileInfo(path_).absoluteFilePath().toUtf8().constData(), nullptr);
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
        if (gst_element_get_state(d->pipeline, nullptr, nullptr, kTimeout) ==
            GST_STATE_CHANGE_FAILURE) {
            errorText_ =
                QStringLiteral("%1 cannot be decoded: %2").arg(path_, busError(d->pipeline));
            error_ = MediaError::File;
            delete d;
            d = nullptr;
            return false;
        }
    }
    auto pull = [&](double t) -> GstSample* {
        if (!gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                                     GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                     GstClockTime(t * GST_SECOND)))
            return nullptr;
        if (gst_element_get_state(d->pipeline, nullptr, nullptr, kTimeout) ==
            GST_STATE_CHANGE_FAILURE)
            return nullptr;
        return gst_app_sink_try_pull_preroll(GST_APP_SINK(d->sink), kTimeout);
    };
    GstSample* sample = pull(seconds);
    // A file whose last frames are damaged: step back a frame at a time, a few times.
    for (int back = 1; !sample && back <= 3 && seconds - back * frame >= 0; ++back)
        sample = pull(seconds - back * frame);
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
