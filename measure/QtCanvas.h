// QtCanvas: the measuring engine's Canvas painted with QPainter straight into an
// Image24 (a BGR888 QImage over the picture's own bytes, no copy).
//
// Painting is aliased, text included: the drawing layer is laid over the video
// with pure white as the transparent key, so a blended edge pixel would show as a
// pale fringe. Boxes keep the Canvas convention (right and bottom edges
// exclusive); arcs run counter-clockwise on the screen from the start ray to the
// end ray.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "core/Image24.h"
#include "measure/core/Canvas.h"

namespace ravo::measure {

class QtCanvas : public Canvas {
public:
    explicit QtCanvas(Image24& target);
    ~QtCanvas() override;

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void line(int x1, int y1, int x2, int y2) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void arc(int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void textOut(int x, int y, const std::u16string& text) override;
    int textWidth(const std::u16string& text) override;
    int textHeight(const std::u16string& text) override;

    // The font a Canvas font maps to: its name and point size at 96 dots per inch, unblended.
    static QFont qtFont(const Font& font);

private:
    void applyPen();
    void applyBrush();

    QImage image_;
    QPainter painter_;
};

// A picture's bytes seen as a QImage (no copy; valid while the picture is not resized).
QImage imageView(Image24& picture);
QImage imageView(const Image24& picture);
// A copy of the picture as ARGB32 with every pixel of the key colour made transparent.
QImage keyedImage(const Image24& picture, Colour key);

}  // namespace ravo::measure
