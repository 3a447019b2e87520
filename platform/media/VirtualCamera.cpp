/*
 * Simulates USB cameras. It renders a test picture of colour quarters, a moving square and a bar
 * that encodes the frame number, feeds it to GStreamer appsrc elements as YUY2 or MJPG frames at
 * the format's rate, and models formats, controls, a still button and unplugging. A registry under
 * registryMutex holds the plugged cameras; VirtualCamera is a handle to a shared
 * VirtualCameraImpl, whose mutex guards format, controls, streams and listeners. Each
 * VirtualStream feeds one appsrc from its need-data callback and paces frames by a clock, taking
 * MJPG frames from a small process-wide store. Plugging and unplugging raise
 * VirtualDeviceNotifier::changed and make the simulated bridge follow.
 */
#include "platform/media/VirtualCamera.h"

#include <gst/app/gstappsrc.h>
#include <jpeglib.h>
#include <linux/videodev2.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>

#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Devices.h"
#include "platform/media/MediaSystem.h"
#include "platform/media/VirtualCameraImpl.h"

namespace ravo::media {
namespace {

// Guards registry, nextNumber and requestedSpec.
std::mutex registryMutex;
std::vector<std::shared_ptr<VirtualCameraImpl>> registry;
// Numbers name the cameras' nodes and IDs; they are not reused after unplug.
int nextNumber = 1;
QString requestedSpec;

void notifyChanged() {
    VirtualDeviceNotifier* n = VirtualDeviceNotifier::instance();
    // AutoConnection calls directly when run on the notifier's thread and queues the call
    // otherwise.
    QMetaObject::invokeMethod(n, &VirtualDeviceNotifier::changed, Qt::AutoConnection);
}

std::vector<VideoFormat> defaultFormats() {
    // Used when a spec lists no formats; the first one, YUY2 640x480, becomes the current format.
    const std::vector<VideoFormat::Rate> rates{{30, 1}, {15, 1}};
    return {
        {"YUY2", 640, 480, rates},   {"YUY2", 320, 240, rates},  {"YUY2", 1280, 720, rates},
        {"MJPG", 1600, 1200, rates}, {"MJPG", 1280, 720, rates}, {"MJPG", 640, 480, rates},
    };
}

// Frame-number bar: 18 cells across the middle of the picture; cell 0 is white (start),
// cells 1..16 the bits of the number (most significant first, white = 1), cell 17 black.
constexpr int kBits = 16;
constexpr int kCells = kBits + 2;
struct BarGeometry {
    int x0, y0, cellW, cellH;
};
// Centres 18 cells across three quarters of the width, a tenth of the height tall. For example,
// 640x480 gives cellW 26, cellH 48, x0 86 and y0 216.
BarGeometry barGeometry(int w, int h) {
    const int cellW = std::max(1, (w * 3 / 4) / kCells);
    const int cellH = std::max(2, h / 10);
    return {(w - cellW * kCells) / 2, (h - cellH) / 2, cellW, cellH};
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// libjpeg's error_exit must not return; jumping back to encodeJpeg's setjmp abandons the
// compression instead.
void jpegErrorExit(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// Encodes a BGRx picture as a baseline JPEG; empty on failure.
std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* bgrx, int w, int h, int stride) {
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    // Error path: destroys the compressor, frees any output libjpeg allocated, and returns empty.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        free(mem);
        return {};
    }
    jpeg_create_compress(&c);
    // libjpeg allocates and grows mem as output is written; it is released with free().
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 4;
    // Rows are read straight from BGRx memory, and the fourth byte is ignored.
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(bgrx + static_cast<std::size_t>(c.next_scanline) * stride);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

// Converts each pair of BGRx pixels into the four YUY2 bytes Y0 U Y1 V: each pixel keeps its own
// luma, and the pair shares chroma from its averaged colour. Output rows are packed at w*2 bytes.
void bgrxToYuy2(const std::uint8_t* src, int w, int h, int stride, std::uint8_t* dst) {
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * w * 2;
        for (int x = 0; x + 1 < w; x += 2, s += 8, d += 4) {
            const int b0 = s[0], g0 = s[1], r0 = s[2], b1 = s[4], g1 = s[5], r1 = s[6];
            // Integer BT.601 studio-range luma: black gives 16 and white gives 235.
            const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
            const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
            const int r = (r0 + r1) / 2, g = (g0 + g1) / 2, b = (b0 + b1) / 2;
            const int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
            const int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            d[0] = static_cast<std::uint8_t>(y0);
            // Chroma is clamped to a byte; luma needs no clamp since it stays within 16..235.
            d[1] = static_cast<std::uint8_t>(std::clamp(u, 0, 255));
            d[2] = static_cast<std::uint8_t>(y1);
            d[3] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}

// Each control starts at its default, and one with an automatic mode starts in it.
ControlInfo makeControl(ControlId id, std::uint32_t key, const char* name, int min, int max,
                        int def, bool hasAuto) {
    ControlInfo c;
    c.id = id;
    c.key = key;
    c.name = QString::fromLatin1(name);
    c.minimum = min;
    c.maximum = max;
    c.step = 1;
    c.defaultValue = def;
    c.value = def;
    c.hasAuto = hasAuto;
    c.automatic = hasAuto;
    return c;
}

}  // namespace

// ---------------------------------------------------------------- rendering

void renderVirtualFrame(std::uint8_t* bgrx, int w, int h, int stride, std::uint64_t n,
                        int brightness, int contrast, int exposureMilli, bool detailed) {
    // One lookup table applies contrast around 128, exposure as a factor in thousandths and
    // brightness at twice its value, then clamps. For example, with contrast 50, exposure 1000 and
    // brightness 10, v maps to v + 20, so 250 clips to 255.
    std::uint8_t lut[256];
    for (int v = 0; v < 256; ++v) {
        int x = ((v - 128) * contrast) / 50 + 128;
        x = x * exposureMilli / 1000 + brightness * 2;
        lut[v] = static_cast<std::uint8_t>(std::clamp(x, 0, 255));
    }
    // Fills a half-open rectangle, clipped to the picture, with the colour passed through the
    // lookup table.
    auto put = [&](int x0, int y0, int x1, int y1, int b, int g, int r) {
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w, x1), y1 = std::min(h, y1);
        const std::uint32_t px = lut[b] | (lut[g] << 8) | (lut[r] << 16) | 0xFF000000u;
        for (int y = y0; y < y1; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(bgrx + static_cast<std::size_t>(y) * stride);
            std::fill(row + x0, row + x1, px);
        }
    };
    put(0, 0, w / 2, h / 2, 0, 0, 255);      // top-left red
    put(w / 2, 0, w, h / 2, 0, 255, 0);      // top-right green
    put(0, h / 2, w / 2, h, 255, 0, 0);      // bottom-left blue
    put(w / 2, h / 2, w, h, 128, 128, 128);  // bottom-right grey
    if (detailed) {
        // Fine structure as a specimen shows it: ripples a few pixels long in both
        // directions and a weak grain from a hash of the position; the quarters keep
        // their colours on average.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = bgrx + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                std::uint32_t k = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
                k ^= k >> 15;
                k *= 0x2C1B3C6Du;
                k ^= k >> 12;
                const int ripple = ((x * 5 + y * 3) % 23) - 11 + ((x * 2 - y * 7) % 17) - 8;
                for (int c = 0; c < 3; ++c) {
                    // Grain of -3..3 per channel, from a different byte of the position hash for
                    // each channel.
                    const int grain = int((k >> (8 * c)) % 7) - 3;
                    row[x * 4 + c] = static_cast<std::uint8_t>(
                        std::clamp(row[x * 4 + c] + ripple + grain, 0, 255));
                }
            }
        }
    }
    // A square moving along the bottom of the grey quarter, so the picture visibly runs.
    const int sq = std::max(4, h / 16);
    const int span = std::max(1, w / 2 - sq);
    const int sx = w / 2 + static_cast<int>((n * 8) % static_cast<std::uint64_t>(span));
    put(sx, h - sq - sq / 2, sx + sq, h - sq / 2, 255, 255, 255);
    const BarGeometry g = barGeometry(w, h);
    // Cell c in 1..16 shows bit 16-c of n, so cell 1 is bit 15 and cell 16 is bit 0; e.g. n = 5
    // whitens cells 14 and 16. Only the low 16 bits of n show.
    for (int c = 0; c < kCells; ++c) {
        bool white;
        if (c == 0)
            white = true;
        else if (c == kCells - 1)
            white = false;
        else
            white = (n >> (kBits - c)) & 1u;
        const int v = white ? 255 : 0;
        put(g.x0 + c * g.cellW, g.y0, g.x0 + (c + 1) * g.cellW, g.y0 + g.cellH, v, v, v);
    }
}

// ---------------------------------------------------------------- shared MJPG frames

namespace {
// The encoded frames of the last few (size, controls, texture) settings; a setting's
// frames are encoded the first time a stream asks for them.
struct FrameStore {
    // Everything that changes the encoded picture.
    struct Key {
        int w, h, br, ct, ex;
        bool detailed;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames;
    };
    // Adding a fifth setting evicts the oldest one added, not the least used.
    static constexpr std::size_t kSettingsKept = 4;
    std::mutex m;
    std::vector<Entry> entries;  // most recently added last

    // Null when the setting is unknown or its slot is not encoded yet.
    std::shared_ptr<const std::vector<std::uint8_t>> find(const Key& k, std::size_t slot) {
        std::lock_guard lock(m);
        for (const Entry& e : entries)
            if (e.key == k) return e.frames[slot];
        return nullptr;
    }
    // Keeps f unless another stream stored this frame first, and returns the frame kept:
    // a later find could miss it when other settings evicted the entry meanwhile.
    std::shared_ptr<const std::vector<std::uint8_t>> add(
        const Key& k, std::size_t slot, std::shared_ptr<const std::vector<std::uint8_t>> f) {
        std::lock_guard lock(m);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.key == k; });
        if (it == entries.end()) {
            // Evicting drops only the store's references; streams keep the frames they already
            // hold.
            if (entries.size() >= kSettingsKept) entries.erase(entries.begin());
            entries.push_back({k, std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>(
                                      VirtualCamera::mjpgCycle)});
            it = entries.end() - 1;
        }
        // The first frame stored for a slot wins, so every stream shares the same bytes.
        if (!it->frames[slot]) it->frames[slot] = std::move(f);
        return it->frames[slot];
    }
};

FrameStore& frameStore() {
    static FrameStore store;
    return store;
}
}  // namespace

// Frames repeat with period mjpgCycle: frame n is rendered with number n % mjpgCycle, so its bar
// shows the slot rather than n.
std::shared_ptr<const std::vector<std::uint8_t>> virtualMjpgFrame(int width, int height,
                                                                  std::uint64_t n, int brightness,
                                                                  int contrast, int exposureMilli,
                                                                  bool detailed) {
    if (width <= 0 || height <= 0) return nullptr;
    const FrameStore::Key key{width, height, brightness, contrast, exposureMilli, detailed};
    const std::size_t slot = n % VirtualCamera::mjpgCycle;
    // Served from the store when this setting and slot were encoded before.
    if (auto f = frameStore().find(key, slot)) return f;
    // Encoded outside the store's lock; two streams asking at once both encode, one keeps it.
    const int stride = width * 4;
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(stride) * height);
    renderVirtualFrame(bgrx.data(), width, height, stride, slot, brightness, contrast,
                       exposureMilli, detailed);
    std::vector<std::uint8_t> jpg = encodeJpeg(bgrx.data(), width, height, stride);
    // A failed encode returns null and stores nothing.
    if (jpg.empty()) return nullptr;
    return frameStore().add(key, slot,
                            std::make_shared<const std::vector<std::uint8_t>>(std::move(jpg)));
}

namespace {
template <typename Luma>
int readBar(int w, int h, Luma luma) {
    // Pictures smaller than 36x20 are not read, and -1 is returned.
    if (w < kCells * 2 || h < 20) return -1;
    const BarGeometry g = barGeometry(w, h);
    // Averages luma over the central half of a cell in each direction, away from its edges.
    auto cell = [&](int c) {
        const int cx = g.x0 + c * g.cellW + g.cellW / 2, cy = g.y0 + g.cellH / 2;
        int sum = 0, count = 0;
        for (int dy = -g.cellH / 4; dy <= g.cellH / 4; ++dy)
            for (int dx = -g.cellW / 4; dx <= g.cellW / 4; ++dx)
                sum += luma(cx + dx, cy + dy), ++count;
        return sum / std::max(1, count);
    };
    const int hi = cell(0), lo = cell(kCells - 1);
    // The start and stop cells must differ by at least 40 levels; otherwise there is no readable
    // bar, and -1 is returned.
    if (hi - lo < 40) return -1;
    // A bit is 1 when its cell is brighter than the midpoint between the start and stop cells.
    const int threshold = (hi + lo) / 2;
    int value = 0;
    for (int c = 1; c <= kBits; ++c) value = (value << 1) | (cell(c) > threshold ? 1 : 0);
    return value;
}
}  // namespace

int readFrameNumber(const Image24& image) {
    // Luma is the plain average of R, G and B.
    return readBar(image.width(), image.height(), [&](int x, int y) {
        const Colour c = image.pixel(x, y);
        return (colourRed(c) + colourGreen(c) + colourBlue(c)) / 3;
    });
}

int readFrameNumber(const Frame& frame) {
    // Same reading as for a picture, sampling the frame's pixels.
    return readBar(frame.width(), frame.height(), [&](int x, int y) {
        const Colour c = frame.pixel(x, y);
        return (colourRed(c) + colourGreen(c) + colourBlue(c)) / 3;
    });
}

// ---------------------------------------------------------------- camera model

VirtualCameraImpl::VirtualCameraImpl(const VirtualCameraSpec& spec, int number) : spec_(spec) {
    // An empty format list gets the defaults, and the first format becomes current.
    if (spec_.formats.empty()) spec_.formats = defaultFormats();
    info_.node = QStringLiteral("virtual:%1").arg(number);
    info_.usbId = QStringLiteral("virtual-%1").arg(number);
    info_.vendorId = spec_.vendorId;
    info_.productId = spec_.productId;
    info_.friendlyName =
        spec_.friendlyName.isEmpty() ? QStringLiteral("USB Video Device") : spec_.friendlyName;
    info_.devicePath = makeDevicePath(spec_.vendorId, spec_.productId, info_.usbId, info_.node);
    // The button node reuses the camera's own node when the spec has a still button, and is empty
    // otherwise.
    info_.buttonNode = spec_.hasStillButton ? info_.node : QString();
    info_.isVirtual = true;
    current_ = spec_.formats.front();
    controls_.push_back(
        makeControl(ControlId::Brightness, V4L2_CID_BRIGHTNESS, "Brightness", -64, 64, 0, false));
    controls_.push_back(
        makeControl(ControlId::Contrast, V4L2_CID_CONTRAST, "Contrast", 0, 100, 50, false));
    // Exposure, 1..1000 with default 250, is added only when the spec asks for it, and starts
    // automatic.
    if (spec_.hasExposure)
        controls_.push_back(makeControl(ControlId::Exposure, V4L2_CID_EXPOSURE_ABSOLUTE,
                                        "Exposure (Absolute)", 1, 1000, 250, true));
}

std::vector<VideoFormat> VirtualCameraImpl::formats() const {
    return spec_.formats;
}

VideoFormat VirtualCameraImpl::currentFormat() const {
    std::lock_guard lock(m_);
    return current_;
}

bool VirtualCameraImpl::setFormat(const VideoFormat& f) {
    // Refused while unplugged, while every change is refused, or for the one refused mode.
    // Otherwise the listed format with the same mode becomes current, keeping only the first
    // requested rate.
    if (refuseFormat_ || !plugged_) return false;
    {
        std::lock_guard lock(m_);
        if (refusedOne_ && refusedOne_->sameMode(f)) return false;
    }
    for (const VideoFormat& o : spec_.formats) {
        if (o.sameMode(f)) {
            std::lock_guard lock(m_);
            current_ = o;
            if (!f.rates.empty()) current_.rates = {f.rates.front()};
            return true;
        }
    }
    return false;
}

std::vector<ControlInfo> VirtualCameraImpl::controls() const {
    std::lock_guard lock(m_);
    return controls_;
}

bool VirtualCameraImpl::setControlValue(std::uint32_t key, int value) {
    if (!plugged_) return false;
    std::lock_guard lock(m_);
    for (ControlInfo& c : controls_) {
        if (c.key != key) continue;
        // Out-of-range values are refused. A set value turns the control to manual and bumps
        // generation_, which makes MJPG streams drop their cached frames.
        if (value < c.minimum || value > c.maximum) return false;
        c.value = value;
        c.automatic = false;
        ++generation_;
        return true;
    }
    return false;
}

bool VirtualCameraImpl::setControlAuto(ControlId id, bool automatic) {
    if (!plugged_) return false;
    std::lock_guard lock(m_);
    for (ControlInfo& c : controls_) {
        if (c.id != id) continue;
        if (!c.hasAuto) return false;
        c.automatic = automatic;
        // Switching the mode changes the rendered exposure, so generation_ is bumped as for a
        // value.
        ++generation_;
        return true;
    }
    return false;
}

// Reads the rendering levels under the lock. Exposure scales around its default: for example, 500
// with default 250 gives 2000 thousandths, doubling the picture; while automatic it stays at 1000.
void VirtualCameraImpl::levels(int& brightness, int& contrast, int& exposureMilli,
                               std::uint64_t& generation) const {
    std::lock_guard lock(m_);
    brightness = 0, contrast = 50, exposureMilli = 1000;
    for (const ControlInfo& c : controls_) {
        if (c.id == ControlId::Brightness) brightness = c.value;
        if (c.id == ControlId::Contrast) contrast = c.value;
        if (c.id == ControlId::Exposure && !c.automatic)
            exposureMilli = c.value * 1000 / std::max(1, c.defaultValue);
    }
    generation = generation_;
}

std::shared_ptr<VirtualStream> VirtualCameraImpl::startStream(GstElement* appsrc) {
    // The stream starts with the current format; expired entries are pruned here, so streams_ does
    // not grow with finished streams.
    auto s = std::make_shared<VirtualStream>(this, appsrc, currentFormat());
    std::lock_guard lock(m_);
    std::erase_if(streams_, [](const std::weak_ptr<VirtualStream>& w) { return w.expired(); });
    streams_.push_back(s);
    return s;
}

int VirtualCameraImpl::addStillListener(std::function<void()> fn) {
    std::lock_guard lock(m_);
    // Listener ids come from a counter and are not reused.
    stillListeners_[nextListener_] = std::move(fn);
    return nextListener_++;
}

void VirtualCameraImpl::removeStillListener(int id) {
    std::lock_guard lock(m_);
    stillListeners_.erase(id);
}

void VirtualCameraImpl::pressStillButton() {
    if (!spec_.hasStillButton || !plugged_) return;
    // Listeners are copied under the lock and called outside it, so a listener may add or remove
    // listeners without deadlock.
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard lock(m_);
        for (auto& [id, fn] : stillListeners_) fns.push_back(fn);
    }
    for (auto& fn : fns) fn();
}

void VirtualCameraImpl::unplug() {
    // exchange lets only the first unplug act; live streams are collected under the lock and told
    // outside it.
    if (!plugged_.exchange(false)) return;
    std::vector<std::shared_ptr<VirtualStream>> live;
    {
        std::lock_guard lock(m_);
        for (auto& w : streams_)
            if (auto s = w.lock()) live.push_back(s);
    }
    for (auto& s : live) s->lose();
}

// ---------------------------------------------------------------- stream

VirtualStream::VirtualStream(VirtualCameraImpl* cam, GstElement* appsrc, VideoFormat f)
    : cam_(cam), appsrc_(GST_ELEMENT(gst_object_ref(appsrc))), format_(std::move(f)) {
    // A format without rates runs at VirtualCamera::frameRate frames per second.
    const int rate = format_.rates.empty() ? VirtualCamera::frameRate : format_.rates.front().num;
    const int den = format_.rates.empty() ? 1 : format_.rates.front().den;
    GstCaps* caps =
        format_.isMjpg()
            ? gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, format_.width, "height",
                                  G_TYPE_INT, format_.height, "framerate", GST_TYPE_FRACTION, rate,
                                  den, nullptr)
            : gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width",
                                  G_TYPE_INT, format_.width, "height", G_TYPE_INT, format_.height,
                                  "framerate", GST_TYPE_FRACTION, rate, den, nullptr);
    // Live and timestamped on push, holding at most 4 buffers.
    g_object_set(appsrc_, "caps", caps, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp",
                 TRUE, "max-buffers", guint64(4), "leaky-type", 2 /* downstream: drop old */,
                 nullptr);
    gst_caps_unref(caps);
    // The stream keeps exactly the rate it runs at.
    format_.rates = {{rate, den}};
    mjpgCache_.assign(VirtualCamera::mjpgCycle, nullptr);
    // Frame period from the rate: 30/1 gives 33,333,333 ns and 15/1 gives 66,666,666 ns.
    period_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(1000000000LL * den / std::max(1, rate)));
    // The first frame is due at once.
    next_ = Clock::now();
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &VirtualStream::needData;
    // need-data runs on the source's streaming thread, and each call pushes at most one frame.
    gst_app_src_set_callbacks(GST_APP_SRC(appsrc_), &callbacks, this, nullptr);
}

VirtualStream::~VirtualStream() {
    stop();
    // The pipeline has left the playing state (its streaming thread is joined): no call
    // reaches this object any more once the source forgets it.
    GstAppSrcCallbacks none{};
    gst_app_src_set_callbacks(GST_APP_SRC(appsrc_), &none, nullptr, nullptr);
    for (GstBuffer* b : mjpgCache_)
        if (b) gst_buffer_unref(b);
    gst_object_unref(appsrc_);
}

void VirtualStream::stop() {
    // Wakes a pushNext waiting on the condition variable, so it returns without waiting for the
    // next due time.
    std::lock_guard lock(m_);
    stop_ = true;
    cv_.notify_all();
}

void VirtualStream::lose() {
    std::lock_guard lock(m_);
    lost_ = true;
    cv_.notify_all();
}

GstBuffer* VirtualStream::makeBuffer(std::uint64_t n) {
    int br, ct, ex;
    std::uint64_t gen;
    // Levels are read for every frame, so a control change shows on the next frame.
    cam_->levels(br, ct, ex, gen);
    const int w = format_.width, h = format_.height, stride = w * 4;
    auto render = [&](std::uint64_t number) {
        scratch_.resize(static_cast<std::size_t>(stride) * h);
        renderVirtualFrame(scratch_.data(), w, h, stride, number, br, ct, ex,
                           cam_->spec().detailed);
    };
    if (format_.isMjpg()) {
        // A new generation means the levels changed, so the stream's cached buffers, which show
        // the old levels, are dropped.
        if (gen != cacheGeneration_) {
            for (GstBuffer*& b : mjpgCache_)
                if (b) gst_buffer_unref(b), b = nullptr;
            cacheGeneration_ = gen;
        }
        // Cached per slot: once every slot is filled, MJPG buffers come from this cache without
        // encoding.
        const std::size_t slot = n % VirtualCamera::mjpgCycle;
        if (!mjpgCache_[slot]) {
            auto jpg = virtualMjpgFrame(w, h, slot, br, ct, ex, cam_->spec().detailed);
            if (!jpg) return nullptr;
            // The buffer shows the shared bytes and keeps them alive while it lives.
            auto* keep = new std::shared_ptr<const std::vector<std::uint8_t>>(jpg);
            // The buffer's destroy notify deletes the heap copy of the shared pointer, releasing
            // its hold on the bytes.
            mjpgCache_[slot] = gst_buffer_new_wrapped_full(
                GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(jpg->data()), jpg->size(), 0,
                jpg->size(), keep, [](gpointer p) {
                    delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(p);
                });
        }
        return gst_buffer_copy(mjpgCache_[slot]);  // shares the memory; own timestamps
    }
    // YUY2 is rendered for every frame with the full frame number and converted into a freshly
    // allocated w*h*2 buffer.
    render(n);
    GstBuffer* buf = gst_buffer_new_allocate(nullptr, static_cast<gsize>(w) * h * 2, nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(buf, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buf);
        return nullptr;
    }
    bgrxToYuy2(scratch_.data(), w, h, stride, map.data);
    gst_buffer_unmap(buf, &map);
    return buf;
}

void VirtualStream::needData(GstAppSrc*, guint, gpointer self) {
    static_cast<VirtualStream*>(self)->pushNext();
}

void VirtualStream::pushNext() {
    // A frame that cannot be made is skipped, the next one is due a period later: the
    // source gets a frame before this returns, or none at all once stopped or lost (it then
    // waits for a flush, and the pipeline is being closed).
    for (;;) {
        {
            std::unique_lock lock(m_);
            // Sleeps until the frame is due, waking early for stop or lose.
            cv_.wait_until(lock, next_, [this] { return stop_ || lost_; });
            if (stop_) return;
            if (lost_) {
                // The loss is reported as an element error once; later calls push nothing.
                if (lostTold_) return;
                lostTold_ = true;
                lock.unlock();
                // Posted outside the lock; the error reaches the pipeline's bus.
                GST_ELEMENT_ERROR(appsrc_, RESOURCE, NOT_FOUND, ("Device lost"),
                                  ("The camera was unplugged while streaming"));
                return;
            }
        }
        next_ += period_;
        // Do not burst after a stall (the pipeline started late or was held up).
        if (Clock::now() > next_ + period_ * 4) next_ = Clock::now();
        GstBuffer* buf = makeBuffer(frame_++);
        // A failed frame still uses up its number, and the loop waits for the next due time.
        if (!buf) continue;
        // Counts frames handed to the source, readable through framesProduced().
        cam_->produced.fetch_add(1);
        // Flushing or at its end, the source drops the frame; it asks again when it runs.
        gst_app_src_push_buffer(GST_APP_SRC(appsrc_), buf);
        // gst_app_src_push_buffer takes ownership of buf, so it is not unreffed here.
        return;
    }
}

// ---------------------------------------------------------------- handle

namespace {
// The simulated bridge belongs to the virtual camera: it is there while a virtual camera is.
void followBridgePlug() {
    // Reads the registry under its lock, then plugs the simulated bridge only while any virtual
    // camera remains; nothing happens when the bridge library is not the simulated one.
    bool any = false;
    {
        std::lock_guard lock(registryMutex);
        any = !registry.empty();
    }
    if (auto* simulated =
            dynamic_cast<ravo::bridge::SimulatedBridge*>(&ravo::bridge::bridgeLibrary()))
        simulated->setPlugged(any);
}
}  // namespace

VirtualCamera VirtualCamera::plug(const VirtualCameraSpec& spec) {
    initialize();
    std::shared_ptr<VirtualCameraImpl> impl;
    {
        std::lock_guard lock(registryMutex);
        // Constructed under the registry lock, so each camera takes a distinct number.
        impl = std::make_shared<VirtualCameraImpl>(spec, nextNumber++);
        registry.push_back(impl);
    }
    followBridgePlug();
    notifyChanged();
    return VirtualCamera(impl);
}

std::vector<VirtualCamera> VirtualCamera::plugged() {
    // Handles to every camera plugged now; each shares its camera with the registry.
    std::lock_guard lock(registryMutex);
    std::vector<VirtualCamera> out;
    for (auto& i : registry) out.push_back(VirtualCamera(i));
    return out;
}

std::optional<VirtualCamera> VirtualCamera::byPath(const QString& devicePath) {
    std::lock_guard lock(registryMutex);
    // Device paths compare without regard to case.
    for (auto& i : registry)
        if (i->info().devicePath.compare(devicePath, Qt::CaseInsensitive) == 0)
            return VirtualCamera(i);
    return std::nullopt;
}

void VirtualCamera::unplugAll() {
    // Iterates a copy, because unplug() erases from the registry under its lock.
    for (VirtualCamera& c : plugged()) c.unplug();
}

bool VirtualCamera::isPlugged() const {
    // A handle stays usable after unplug and then reports unplugged.
    return impl_ && impl_->plugged();
}
DeviceInfo VirtualCamera::info() const {
    return impl_ ? impl_->info() : DeviceInfo{};
}
VirtualCameraSpec VirtualCamera::spec() const {
    return impl_ ? impl_->spec() : VirtualCameraSpec{};
}

void VirtualCamera::unplug() {
    if (!impl_) return;
    // Removed from the registry under its lock, then unplugged outside it. Only a removal updates
    // the bridge and notifies, so a second unplug of the same camera changes nothing visible.
    bool removed = false;
    {
        std::lock_guard lock(registryMutex);
        auto it = std::find(registry.begin(), registry.end(), impl_);
        if (it != registry.end()) registry.erase(it), removed = true;
    }
    impl_->unplug();
    if (removed) followBridgePlug();
    if (removed) notifyChanged();
}

void VirtualCamera::pressStillButton() {
    if (impl_) impl_->pressStillButton();
}

void VirtualCamera::setRefuseFormat(bool refuse) {
    if (impl_) impl_->setRefuseFormat(refuse);
}

void VirtualCamera::refuseOneFormat(const VideoFormat& format) {
    if (impl_) impl_->refuseOneFormat(format);
}

std::uint64_t VirtualCamera::framesProduced() const {
    return impl_ ? impl_->produced.load() : 0;
}

// ---------------------------------------------------------------- choice at start

std::optional<QString> virtualCameraRequest(const QStringList& args) {
    // The first matching argument wins, and the environment variable is read only when no argument
    // matches. A bare flag gives an empty spec, and "--virtual-camera=X" gives X; the prefix is 17
    // characters.
    for (const QString& a : args) {
        if (a == QLatin1String("--virtual-camera")) return QString();
        if (a.startsWith(QLatin1String("--virtual-camera="))) return a.mid(17);
    }
    if (const char* env = std::getenv("RAVO_VIRTUAL_CAMERA")) return QString::fromUtf8(env);
    return std::nullopt;
}

bool plugVirtualCameraIfRequested(const QStringList& args) {
    const std::optional<QString> spec = virtualCameraRequest(args);
    if (!spec) return false;
    VirtualCameraSpec s;
    const QString model = spec->trimmed();
    // "none", in any case, plugs a camera without a head model; the trimmed text is stored as the
    // request even then.
    s.headModel =
        model.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QString() : model;
    {
        std::lock_guard lock(registryMutex);
        requestedSpec = model;
    }
    VirtualCamera::plug(s);
    return true;
}

QString virtualCameraHeadSpec() {
    std::lock_guard lock(registryMutex);
    return requestedSpec;
}

VirtualDeviceNotifier* VirtualDeviceNotifier::instance() {
    // Created once, safely from any thread, on first use, and never deleted.
    static VirtualDeviceNotifier* n = [] {
        auto* created = new VirtualDeviceNotifier;
        // Notices are delivered on the UI thread whichever thread plugged first.
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return n;
}

}  // namespace ravo::media
