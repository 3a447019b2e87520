// Canvas: the small drawing surface the measuring engine paints figures,
// guides and labels on.
//
// Coordinates are integer pixels of the target picture (x to the right, y
// downward). Boxes follow the usual raster convention: the right and bottom
// edges are exclusive, so the box (x-3, y-3)-(x+4, y+4) covers seven pixels
// centred on (x, y). A box may come with its corners in either order (a figure
// dragged up or to the left); it is the same box either way. Pen, brush and font are plain state read by the drawing
// calls; an implementation (raster into an Image24, a recorder for tests, a
// QPainter adapter in the UI layer) only has to honour them.
#pragma once

#include <string>

#include "core/Image24.h"

namespace ravo::measure {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot };

struct Pen {
    Colour colour = 0;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

struct Brush {
    bool clear = false;  // hollow figures: only the outline is drawn
    Colour colour = 0x00FFFFFF;
    bool operator==(const Brush&) const = default;
};

struct Font {
    std::string name = "DejaVu Sans";
    int size = 8;  // points
    bool bold = false;
    Colour colour = 0;
    bool operator==(const Font&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    Pen pen;
    Brush brush;
    Font font;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // A straight line including both end pixels, in the current pen.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Ellipse inscribed in the box: filled with the brush unless it is clear, outlined with the
    // pen.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    // Part of the outline of the ellipse inscribed in the box, counter-clockwise as seen on the
    // screen, from the ray (centre -> (sx, sy)) to the ray (centre -> (ex, ey)). Equal rays give
    // the whole outline.
    virtual void arc(int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) = 0;
    // Rectangle outline (and fill unless the brush is clear).
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    // Text with its top-left corner at (x, y), in the font's colour on a transparent background.
    virtual void textOut(int x, int y, const std::u16string& text) = 0;
    virtual int textWidth(const std::u16string& text) = 0;
    virtual int textHeight(const std::u16string& text) = 0;
};

}  // namespace ravo::measure
