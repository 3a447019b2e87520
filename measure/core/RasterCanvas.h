// RasterCanvas: a Canvas that paints straight into an Image24.
//
// Used for the drawing layer, for burning figures into a full-resolution copy
// of a picture and in tests. Every primitive is clipped to the picture before
// it is rasterised, so figures far larger than the picture (a nearly straight
// three-point circle) cost no more than the picture's size. Text uses a built-in
// 5 x 7 pixel font (printable ASCII plus the degree, theta and superscript-two
// signs), scaled up for larger point sizes.
#pragma once

#include "measure/core/Canvas.h"

namespace ravo::measure {

// Size of text in the built-in font; the recording canvas uses the same metrics.
int rasterTextWidth(const Font& font, const std::u16string& text);
int rasterTextHeight(const Font& font);

class RasterCanvas : public Canvas {
public:
    explicit RasterCanvas(Image24& target) : image_(target) {}

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void line(int x1, int y1, int x2, int y2) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void arc(int left, int top, int right, int bottom, int sx, int sy, int ex, int ey) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void textOut(int x, int y, const std::u16string& text) override;
    int textWidth(const std::u16string& text) override { return rasterTextWidth(font, text); }
    int textHeight(const std::u16string&) override { return rasterTextHeight(font); }

private:
    void plot(int x, int y, long long patternPos);
    void fillSpan(int y, int x1, int x2, Colour c);
    void curve(int left, int top, int right, int bottom, bool partial, double a0, double span);

    Image24& image_;
};

}  // namespace ravo::measure
