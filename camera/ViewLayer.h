// The camera view's see-through overlay as the layer each shown frame is composed with
// (ravo::media::PreviewLayer): the overlay laid over the view's whole picture, scaled to
// the view as the painter scales it (no smoothing), at the overlay's opacity, with the
// view's flip.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

#include "platform/media/PreviewLayer.h"

namespace ravo::camera {

// Bands of rows that hold every pixel of a premultiplied overlay that is not transparent:
// each as wide as its rows' spans from the first to the last such pixel. A row joins the
// band above it while that leaves few transparent pixels in the band, so the bands stay few.
std::vector<QRect> overlayBands(const QImage& overlay);

// The layer of a view of size view: overlay (premultiplied; null for none) with its bands,
// drawn over the whole view at opacity, and the view's flip (VideoFlipMode coding).
std::shared_ptr<const ravo::media::PreviewLayer> makeViewLayer(const QImage& overlay,
                                                              const std::vector<QRect>& bands,
                                                              QSize view, float opacity,
                                                              int flipMode);

}  // namespace ravo::camera
