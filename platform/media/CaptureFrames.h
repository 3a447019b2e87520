// Camera samples as preview frames: a decoded appsink sample mapped for reading, or an
// MJPG frame holding the camera's JPEG bytes and the picture decoded from them.
#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Image24.h"
#include "core/JpegFile.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/PreviewLayer.h"

namespace ravo::media::capture {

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
// Given the view's layer, a picture decoded at the layer's size is composed as the view
// shows it: rows flipped as they arrive, the overlay blended in (shownLayer()).
class JpegFrame final : public Frame {
public:
    JpegFrame(GstSample* sample, std::uint64_t number, std::int64_t runningNow, int viewWidth,
              int viewHeight, const PreviewLayer* layer = nullptr)
        : sample_(gst_sample_ref(sample)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample_);
        if (!buffer || !gst_buffer_map(buffer, &map_, GST_MAP_READ)) return;
        mapped_ = true;
        number_ = number;
        timestampNs_ = GST_BUFFER_PTS_IS_VALID(buffer) ? std::int64_t(GST_BUFFER_PTS(buffer)) : -1;
        if (timestampNs_ >= 0 && runningNow >= 0) latencyNs_ = runningNow - timestampNs_;
        decodeAt(viewWidth, viewHeight, layer);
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
        std::shared_ptr<JpegFrame> out(new JpegFrame(*this, 0, 0, nullptr));
        return out->valid() ? out : nullptr;
    }

    // The picture decoded again at this frame's size, composed with layer (null: as the
    // camera gave it), as a frame of its own (same number and times).
    FramePtr decodeShown(const PreviewLayer* layer) const {
        if (full_) return nullptr;
        std::shared_ptr<JpegFrame> out(new JpegFrame(*this, width_, height_, layer));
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

    // The same into B G R X rows (X 0xFF) at memory the caller gives once the size is
    // known (memoryFor sets the stride; null gives up).
    bool decodeIntoBgrx(int flipMode, const BgrxMemoryFor& memoryFor,
                        const std::function<void(int)>& rowReady) const {
        BgrxSink sink(flipMode, memoryFor, rowReady);
        return ravo::decodeVideoFrameInto(map_.data, map_.size, 0, 0, ravo::JpegPixelLayout::Bgrx,
                                          sink);
    }

private:
    // Another decode of another frame's bytes (the bytes stay shared through the sample),
    // at view size viewWidth x viewHeight (0 x 0: full size) with layer.
    JpegFrame(const JpegFrame& from, int viewWidth, int viewHeight, const PreviewLayer* layer)
        : Frame(from), sample_(gst_sample_ref(from.sample_)) {
        data_ = nullptr;
        shownLayer_ = 0;
        GstBuffer* buffer = gst_sample_get_buffer(sample_);
        if (!buffer || !gst_buffer_map(buffer, &map_, GST_MAP_READ)) return;
        mapped_ = true;
        decodeAt(viewWidth, viewHeight, layer);
    }

    // Decodes the bytes at the view's size (0 x 0: full size), composed with layer where
    // the picture comes out at the layer's size.
    void decodeAt(int viewWidth, int viewHeight, const PreviewLayer* layer) {
        const bool full = viewWidth <= 0 && viewHeight <= 0;
        PixelSink sink(pixels_, full || !layer || layer->plain() ? nullptr : layer);
        if (!ravo::decodeVideoFrameInto(map_.data, map_.size, viewWidth, viewHeight,
                                        ravo::JpegPixelLayout::Bgrx, sink))
            return;
        width_ = sink.width;
        height_ = sink.height;
        stride_ = sink.width * 4;
        data_ = pixels_.get();
        full_ = full;
        if (sink.composing) {
            blendPreviewLayer(*layer, pixels_.get(), stride_);
            shownLayer_ = layer->number;
        }
    }

    // BGRx rows into memory of its own (not zero-filled: every byte is written), flipped
    // as the layer says when the picture has the layer's size.
    struct PixelSink final : ravo::JpegRowSink {
        PixelSink(std::unique_ptr<std::uint8_t[]>& p, const PreviewLayer* l) : pixels(p), layer(l) {}
        bool begin(int w, int h) override {
            width = w;
            height = h;
            composing = layer && layer->width == w && layer->height == h;
            mirror = composing && (layer->flipMode == 0 || layer->flipMode == 1);
            upside = composing && (layer->flipMode == 1 || layer->flipMode == 2);
            pixels.reset(new (std::nothrow) std::uint8_t[std::size_t(w) * h * 4]);
            return pixels != nullptr;
        }
        std::uint8_t* row(int y) override {
            return pixels.get() + std::size_t(upside ? height - 1 - y : y) * width * 4;
        }
        void rowDone(int y) override {
            if (!mirror) return;
            auto* r = reinterpret_cast<std::uint32_t*>(row(y));
            std::reverse(r, r + width);
        }
        std::unique_ptr<std::uint8_t[]>& pixels;
        const PreviewLayer* layer;
        int width = 0, height = 0;
        bool composing = false, mirror = false, upside = false;
    };
    // BGR rows into the still: upside down by the row order, mirrored row by row.
    struct StillSink final : ravo::JpegRowSink {
        StillSink(Image24& o, int flipMode, const std::function<void(int)>* ready)
            : out(o),
              mirror(flipMode == 0 || flipMode == 1),
              upside(flipMode == 1 || flipMode == 2),
              rowReady(ready) {}
        bool begin(int w, int h) override {
            out.reshape(w, h);  // every row is decoded into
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

    // B G R X rows into the caller's memory, flipped as StillSink flips.
    struct BgrxSink final : ravo::JpegRowSink {
        BgrxSink(int flipMode, const BgrxMemoryFor& m, const std::function<void(int)>& ready)
            : mirror(flipMode == 0 || flipMode == 1),
              upside(flipMode == 1 || flipMode == 2),
              memoryFor(m),
              rowReady(ready) {}
        bool begin(int w, int h) override {
            height = h;
            width = w;
            base = memoryFor(w, h, stride);
            return base != nullptr;
        }
        std::uint8_t* row(int y) override {
            return base + std::ptrdiff_t(upside ? height - 1 - y : y) * stride;
        }
        void rowDone(int y) override {
            if (mirror) {
                auto* r = reinterpret_cast<std::uint32_t*>(row(y));
                std::reverse(r, r + width);
            }
            if (rowReady) rowReady(upside ? height - 1 - y : y);
        }
        bool mirror, upside;
        const BgrxMemoryFor& memoryFor;
        const std::function<void(int)>& rowReady;
        std::uint8_t* base = nullptr;
        std::ptrdiff_t stride = 0;
        int width = 0, height = 0;
    };

    GstSample* sample_ = nullptr;
    GstMapInfo map_{};
    bool mapped_ = false;
    bool full_ = false;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace ravo::media::capture
