#include "camera/ViewLayer.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace ravo::camera {

std::vector<QRect> overlayBands(const QImage& overlay) {
    std::vector<QRect> bands;
    int previousRow = -2;
    for (int y = 0; y < overlay.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        int first = 0, last = overlay.width() - 1;
        while (first <= last && qAlpha(line[first]) == 0) ++first;
        while (last >= first && qAlpha(line[last]) == 0) --last;
        if (first > last) continue;
        const QRect row(first, y, last - first + 1, 1);
        if (previousRow == y - 1) {
            QRect& band = bands.back();
            const QRect joined = band.united(row);
            const qint64 area = qint64(joined.width()) * joined.height();
            if (area * 4 <= (qint64(band.width()) * band.height() + row.width()) * 5) {
                band = joined;
                previousRow = y;
                continue;
            }
        }
        bands.push_back(row);
        previousRow = y;
    }
    return bands;
}

std::shared_ptr<const ravo::media::PreviewLayer> makeViewLayer(const QImage& overlay,
                                                              const std::vector<QRect>& bands,
                                                              QSize view, float opacity,
                                                              int flipMode) {
    if (overlay.isNull() || bands.empty() || view.isEmpty())
        return ravo::media::makePreviewLayer(QImage(), opacity, flipMode, view.width(),
                                             view.height());
    // The overlay drawn by the painter at its opacity onto a transparent layer, as it
    // would be drawn onto the frame (its own rounding of the opacity kept): of the view's
    // size, its bands; of another size, scaled over the whole view and drawn only where
    // its bands fall once scaled (a view pixel wider all round, so every pixel it shows
    // is inside).
    QImage layer(view, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setOpacity(std::clamp(opacity, 0.0f, 1.0f));
        if (overlay.size() == view) {
            for (const QRect& band : bands) painter.drawImage(band.topLeft(), overlay, band);
        } else {
            const qreal sx = qreal(view.width()) / overlay.width();
            const qreal sy = qreal(view.height()) / overlay.height();
            QRegion region;
            for (const QRect& r : bands)
                region += QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy)
                              .toAlignedRect()
                              .adjusted(-1, -1, 1, 1);
            painter.setClipRegion(region);
            painter.drawImage(QRect(QPoint(0, 0), view), overlay);
        }
    }
    return ravo::media::makePreviewLayer(layer, 1.0f, flipMode, view.width(), view.height());
}

}  // namespace ravo::camera
