/*
 * Builds a PreviewLayer from an overlay and an opacity, and blends it into frames.
 * makePreviewLayer scales the premultiplied overlay by the opacity once and records, row by row,
 * runs of pixels that are not fully transparent. blendPreviewLayer then walks only those runs and
 * does source-over onto opaque BGRx rows with the same per-channel arithmetic.
 */
#include "platform/media/PreviewLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ravo::media {

namespace {

// The painter's multiplication of the four 8-bit channels of x by a (0..255), with its
// rounding.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    // Spreads the four 8-bit channels into 16-bit lanes of a 64-bit word, two in place and two
    // shifted up by 24, so one multiply scales all four by a.
    std::uint64_t t = ((std::uint64_t(x) | (std::uint64_t(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    // Rounded division by 255 in each lane: t + t/256 + 128, then divided by 256. For example,
    // channel 255 times 255 gives 255, and 0 times any a gives 0.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    // Folds the upper two lanes back into their byte positions.
    return std::uint32_t(t) | std::uint32_t(t >> 24);
}

// Source of layer numbers: the pre-increment from 0 makes the first number 1, so a layer's number
// is never 0.
std::atomic<std::uint64_t> layerNumbers{0};

}  // namespace

std::shared_ptr<const PreviewLayer> makePreviewLayer(const QImage& overlay, float opacity,
                                                    int flipMode, int width, int height) {
    auto layer = std::make_shared<PreviewLayer>();
    layer->width = width;
    layer->height = height;
    layer->flipMode = flipMode;
    layer->number = ++layerNumbers;
    // The painter's opacity: 1/256 steps, as 0..255 for its blend.
    const int intOpacity = int(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 256));
    // A null overlay, one not of the view's size, or zero opacity yields a layer with only the
    // flip.
    if (overlay.isNull() || overlay.width() != width || overlay.height() != height ||
        intOpacity == 0)
        return layer;
    const QImage pm = overlay.format() == QImage::Format_ARGB32_Premultiplied
                          ? overlay
                          : overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Maps 0..256 onto the 0..255 factor; e.g. 128 gives 127. At 256 the pixels are copied
    // unscaled.
    const std::uint32_t alpha = std::uint32_t(intOpacity * 255) >> 8;
    layer->pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(pm.constScanLine(y));
        std::uint32_t* dst = layer->pixels.data() + std::size_t(y) * width;
        int runStart = -1;
        // x runs one step past the row, where s is 0, so a run that reaches the row's end is
        // closed. For example, the row [0, p, q] yields the run {y, 1, 2}.
        for (int x = 0; x <= width; ++x) {
            std::uint32_t s = 0;
            if (x < width) {
                s = src[x];
                if (intOpacity != 256) s = byteMul(s, alpha);
                dst[x] = s;
            }
            if (s != 0 && runStart < 0) runStart = x;
            if (s == 0 && runStart >= 0) {
                layer->runs.push_back({y, runStart, x - runStart});
                runStart = -1;
            }
        }
    }
    // A fully transparent overlay keeps no pixels, and the layer is plain() when flipMode is 3.
    if (layer->runs.empty()) layer->pixels.clear();
    return layer;
}

// Only the recorded runs are touched. rows must hold the layer's height, each row at least width
// pixels, stride bytes apart.
void blendPreviewLayer(const PreviewLayer& layer, std::uint8_t* rows, std::ptrdiff_t stride) {
    for (const PreviewLayer::Run& r : layer.runs) {
        const std::uint32_t* src = layer.pixels.data() + std::size_t(r.y) * layer.width + r.x;
        auto* dst = reinterpret_cast<std::uint32_t*>(rows + r.y * stride) + r.x;
        for (int i = 0; i < r.length; ++i) {
            const std::uint32_t s = src[i];
            // A fully opaque source pixel replaces the destination; otherwise the result is the
            // source plus the destination scaled by 255 minus the source alpha. The X byte is
            // forced to 0xff first, so the destination counts as opaque and so does the result.
            dst[i] = s >= 0xff000000u ? s : s + byteMul(dst[i] | 0xff000000u, 255 - (s >> 24));
        }
    }
}

}  // namespace ravo::media
