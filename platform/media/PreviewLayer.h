// PreviewLayer: what a view lays over each preview frame it shows (its flip and its
// see-through overlay), made once on the UI thread whenever they change, and applied to
// each frame on the streaming thread that decodes it at the view's size, so the view
// paints one opaque picture.
//
// The overlay is held as premultiplied ARGB pixels of the view's size with the overlay's
// opacity already applied, and as runs of the pixels that are not transparent; a frame is
// composed with them in place. The blend is the toolkit painter's source-over of such
// pixels onto an opaque picture, pixel for pixel: the composed frame is the very picture
// the view would paint by drawing the frame and then the overlay at its opacity.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ravo::media {

struct PreviewLayer {
    int width = 0, height = 0;  // the view's size: only frames decoded at it are composed
    int flipMode = 3;           // VideoFlipMode coding: 0 mirror, 1 turned, 2 upside down, 3 none
    // Premultiplied ARGB pixels (width x height, opacity applied); empty when no overlay.
    std::vector<std::uint32_t> pixels;
    struct Run {
        int y = 0, x = 0, length = 0;
    };
    std::vector<Run> runs;  // the pixels that are not transparent, row by row
    std::uint64_t number = 0;  // tells one layer from another; never 0

    // Nothing to do: no flip and no overlay.
    bool plain() const { return flipMode == 3 && runs.empty(); }
};

// The layer for a view of overlay's size: overlay is premultiplied ARGB (transparent where
// nothing shows, or null for none), drawn at opacity (0..1) as the painter draws it.
std::shared_ptr<const PreviewLayer> makePreviewLayer(const QImage& overlay, float opacity,
                                                    int flipMode, int width, int height);

// Blends the layer's overlay into B G R X rows of its size (already flipped).
void blendPreviewLayer(const PreviewLayer& layer, std::uint8_t* rows, std::ptrdiff_t stride);

}  // namespace ravo::media
