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
    if (overlay.size() == view)
        return ravo::media::makePreviewLayer(overlay, opacity, flipMode, view.width(),
                                             view.height());
    // Another size: the overlay scaled over the whole view, drawn only where its bands
    // fall once scaled (a view pixel wider all round, so every pixel it shows is inside),
    // at its opacity: the painter's scaled drawing rounds the opacity its own way, and the
    // layer keeps the pixels it gives.
    QImage scaled(view, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        const qreal sx = qreal(view.width()) / overlay.width();
        const qreal sy = qreal(view.height()) / overlay.height();
        QRegion region;
        for (const QRect& r : bands)
            region += QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy)
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1);
        QPainter painter(&scaled);
        painter.setClipRegion(region);
        painter.setOpacity(std::clamp(opacity, 0.0f, 1.0f));
        painter.drawImage(QRect(QPoint(0, 0), view), overlay);
    }
    return ravo::media::makePreviewLayer(scaled, 1.0f, flipMode, view.width(), view.height());
}

}  // namespace ravo::camera
