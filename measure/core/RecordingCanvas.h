// RecordingCanvas: a Canvas that keeps a list of the calls made on it, with the
// pen, brush and font in force at each call. Tests compare the list against the
// figure they expect; text metrics match RasterCanvas.
#pragma once

#include <string>
#include <vector>

#include "measure/core/Canvas.h"

namespace ravo::measure {

class RecordingCanvas : public Canvas {
public:
    enum class Kind { Line, Ellipse, Arc, Rectangle, Text };
    struct Call {
        Kind kind;
        std::vector<int>
            args;  // line: x1 y1 x2 y2; ellipse/rectangle: box; arc: box and rays; text: x y
        std::u16string text;
        Pen pen;
        Brush brush;
        Font font;
        std::string describe() const;  // e.g. "line 10 5 20 5"
    };

    RecordingCanvas(int width = 640, int height = 480) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    void line(int x1, int y1, int x2, int y2) override { add(Kind::Line, {x1, y1, x2, y2}); }
    void ellipse(int l, int t, int r, int b) override { add(Kind::Ellipse, {l, t, r, b}); }
    void arc(int l, int t, int r, int b, int sx, int sy, int ex, int ey) override {
        add(Kind::Arc, {l, t, r, b, sx, sy, ex, ey});
    }
    void rectangle(int l, int t, int r, int b) override { add(Kind::Rectangle, {l, t, r, b}); }
    void textOut(int x, int y, const std::u16string& text) override;
    int textWidth(const std::u16string& text) override;
    int textHeight(const std::u16string& text) override;

    std::vector<Call> calls;
    // The calls described one per entry, for compact comparisons in tests.
    std::vector<std::string> described() const;
    void reset() { calls.clear(); }

private:
    void add(Kind k, std::vector<int> args);
    int width_, height_;
};

}  // namespace ravo::measure
