/*
 * Draws a horizontal and a vertical ruler, their numbers and total labels, and a magnification box
 * onto a Canvas, using a RulerScaleControl. DrawScale checks the view size and the layout codes
 * and sets the ruler colour and font. It picks a unit row that turns the view width and height
 * into counts of major intervals, then draws the axis lines, the three tick series, and the
 * numbers and labels through drawValue. It finishes with DrawMagnification. DrawMagnification
 * changes pen, brush and font for its boxes, and DrawScale then puts the ruler pen and font back.
 * Both return a CaptionUpdate for the magnification menu caption.
 */
#include "measure/core/RulerDraw.h"

#include <algorithm>
#include <cstdio>

#include "measure/core/DrawFunction.h"
#include "measure/core/MeasureFormat.h"
#include "measure/core/MeasureTypes.h"

namespace ravo::ruler {

using ravo::measure::Canvas;
using ravo::measure::formatMeasureValue;
using ravo::measure::toU16;
using ravo::measure::truncToInt;

namespace {

// These are the lengths of the three tick series. A ruler on the far edge passes them negated so
// that its ticks grow inward.
constexpr int kMajor = 40, kHalf = 20, kTenth = 10;
// A garbled scale could ask for millions of ticks; nobody can see more than this many.
constexpr int kMaxTicks = 100000;

// Only the upper end is capped. A negative count passes through and makes every loop that uses it
// run zero times.
int clampCount(int n) {
    return std::min(n, kMaxTicks);
}

// Height in pixels of a font of `points` at 96 dots per inch (11 for 8 points).
int charHeight(int points) {
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points gives 804 / 72, which is 11.
    return (points * 96 + 36) / 72;
}

// Used on layout codes to test a ruler's position: codes 1, 4 and 7 have position 1, and codes 2,
// 5 and 8 have position 2.
bool inSet(int code, int a, int b, int c) {
    return code == a || code == b || code == c;
}

// The label drawer: a value alone ("%.0f" form for 0 decimals) without label and unit, or
// "H=" / "V=" + value + unit text.
void drawValue(Canvas& c, int x, int y, float value, int decimals, int unitCode,
               const char* label) {
    std::string s;
    // The label and its '=' appear only for a non-empty label. Numbers pass "", so they are drawn
    // bare.
    if (label && *label) {
        s = label;
        s += '=';
    }
    s += formatMeasureValue(value, decimals);
    s += GetUnitStr(unitCode);
    // The size is set before measuring so that w and h describe the text actually drawn.
    c.font.size = 8;
    // A text placed by the layout rules partly past an edge (the last number at the right
    // end of the ruler, a total label longer than its template) is moved in so it shows whole.
    const std::u16string text = toU16(s);
    const int w = c.textWidth(text);
    const int h = c.textHeight(text);
    // The right and bottom edges are clamped first and the left and top edges last, so text wider
    // than the canvas starts at 0. For example, with width 100, w 30 and x 80, the text ends at
    // 110, which is past 99, so x becomes 69.
    if (x + w > c.width() - 1) x = c.width() - 1 - w;
    if (y + h > c.height()) y = c.height() - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    c.textOut(x, y, text);
}

std::string caption(const char* prefix, double v) {
    char buf[64];
    // Gives one decimal and an X suffix; for example "S:" and 12.34 give "S:12.3X".
    std::snprintf(buf, sizeof buf, "%s%0.1fX", prefix, v);
    return buf;
}

}  // namespace

int rulerLayoutCode(int position, int origin) {
    if (position < 1 || position > 3) return 0;
    // A position outside 1..3 hides the ruler, but an origin outside 0..2 falls back to 0. For
    // example, position 3 with origin 2 gives 9.
    if (origin < 0 || origin > 2) origin = 0;
    return position + 3 * origin;
}

// factor keeps the count of major intervals (width x factor) in a small range, labelFactor moves
// the total label into a larger or smaller unit, and decimals sets its precision. For example, 250
// mm gives factor 0.01, which is 2.5 intervals, and a label of 25 with 2 decimals in unit 10.
RulerUnitRow rulerUnitRow(int scaleUnit, float w) {
    RulerUnitRow r;
    switch (scaleUnit) {
        case RulerUnitInch:
            r.templ = "vh00.0000in";
            // Under one inch the label uses unit 50 at 1000 times the value. The factor rises
            // tenfold per decade, so 0.05 in gives factor 100, which is 5 intervals.
            if (w < 1.0f) {
                r.labelUnit = 50;
                r.labelFactor = 1000;
                r.decimals = 1;
                r.factor = w < 0.001f ? 10000 : w < 0.01f ? 1000 : w < 0.1f ? 100 : 10;
            } else {
                r.labelUnit = 40;
                r.decimals = 4;
                r.factor = w < 10.0f ? 1 : w < 100.0f ? 0.1 : 0.01;
            }
            break;
        case RulerUnitUm:
        case RulerUnitMil: {
            const bool um = scaleUnit == RulerUnitUm;
            r.templ = um ? "vh00.00um" : "vh00.00mil";
            // Below 1000 the ruler counts in the unit itself. Above that, the label is in unit 20
            // or 40 at a thousandth of the value. For example, 5000 um gives factor 0.001, which
            // is 5 intervals, and a label of 5.000 in unit 20.
            if (w < 1000.0f) {
                r.labelUnit = um ? 30 : 50;
                r.decimals = 0;
                r.factor = w < 10.0f ? 1 : w < 100.0f ? 0.1 : 0.01;
            } else {
                r.labelUnit = um ? 20 : 40;
                r.labelFactor = 0.001;
                r.decimals = w < 10000.0f ? 3 : w < 100000.0f ? 2 : 1;
                r.factor = w < 10000.0f ? 0.001 : w < 100000.0f ? 0.0001 : 0.00001;
            }
            break;
        }
        default:
            r.templ = "vh0.00mm";
            // Under 10 mm the factor is 1, so there is one major interval per millimetre and the
            // label stays in unit 20.
            if (w < 10.0f) {
                r.labelUnit = 20;
                r.decimals = 2;
                r.factor = 1;
            } else {
                r.labelUnit = 10;
                r.labelFactor = 0.1;
                r.decimals = w < 100.0f ? 3 : w < 1000.0f ? 2 : 1;
                r.factor = w < 100.0f ? 0.1 : w < 1000.0f ? 0.01 : 0.001;
            }
            break;
    }
    return r;
}

// position and start both go through truncToInt. A negative length draws the line backwards from
// start.
void DrawHV(Canvas& c, int direction, float position, float start, int length) {
    const int p = truncToInt(position);
    const int s = truncToInt(start);
    if (direction == 0)
        c.line(s, p, s + length, p);
    else if (direction == 1)
        c.line(p, s, p, s + length);
}

Magnification magnification(int unit, float wu, int p, float mmPerPixel) {
    Magnification m;
    if (wu == 0.0f) return m;
    // base is picture pixels per unit of view width. For example, 1280 pixels over 12.8 mm gives
    // 100.
    const double base = p / static_cast<double>(wu);
    switch (unit) {
        case RulerUnitInch:
            // Screen multiplies base by the monitor's pixel size converted into the unit (0.03937
            // inch per mm). Printing uses one pixel at 96 dpi, which is 1/96 inch or 25.4/96 mm.
            m.screen = base * mmPerPixel * 0.03937;
            m.printing = base * 0.010416667;
            break;
        case RulerUnitUm:
            m.screen = base * mmPerPixel * 1000.0;
            m.printing = base * 0.26458332 * 1000.0;
            break;
        case RulerUnitMil:
            m.screen = base * mmPerPixel * 39.37;
            m.printing = base * 0.010416667 * 1000.0;
            break;
        default:
            m.screen = base * mmPerPixel;
            m.printing = base * 0.26458332;
            break;
    }
    return m;
}

CaptionUpdate DrawMagnification(Canvas& c, const RulerScaleControl& s,
                                const RulerDrawContext& ctx) {
    CaptionUpdate out;
    // When the display is off, the caption is set to an empty string and nothing is drawn.
    if (!s.DisplayMagnification) {
        out.menuCaption = std::string();
        return out;
    }
    // The size comes from the width field for the scale unit, not from ViewWidth.
    const float wu = s.ScaleUnit == RulerUnitInch  ? s.WidthInch
                     : s.ScaleUnit == RulerUnitUm  ? s.WidthUm
                     : s.ScaleUnit == RulerUnitMil ? s.WidthMil
                                                   : s.WidthMm;
    // A zero width draws nothing and shows "0.0X" rather than dividing by zero in magnification.
    if (wu == 0.0f) {
        out.menuCaption = std::string("0.0X");
        return out;
    }
    int mode = -1;  // the live form
    int p = ctx.panelWidth;
    // For a full-resolution copy, the stored display mode decides what is drawn. Mode 0 returns
    // with no caption change, and the copy's own width becomes the pixel count.
    if (ctx.drawToOutputImage) {
        mode = s.MagnificationDisplayMode;
        if (mode == 0) return out;
        p = c.width();
    }
    // The box's right edge is the canvas edge unless the canvas is wider than the panel. In that
    // case it is p, which in the live form is the panel width, so the box stays inside the visible
    // panel.
    const int xr = c.width() <= ctx.panelWidth ? c.width() : p;

    // Only pen and brush are restored at the end. The font keeps this colour and bold, and only
    // its size goes back to 8.
    const ravo::measure::Brush oldBrush = c.brush;
    const ravo::measure::Pen oldPen = c.pen;
    c.brush.clear = false;
    c.brush.colour = 0;
    c.font.colour = 0x00FFFF;
    c.font.size = 16;
    c.font.bold = true;

    const Magnification m = magnification(s.ScaleUnit, wu, p, s.ScreenMmPerPixel);
    // Text in a black box, right-aligned at xr.
    auto boxed = [&](const std::string& text, int y) {
        const std::u16string t = toU16(text);
        const int w = c.textWidth(t);
        const int h = c.textHeight(t);
        // The rectangle is drawn with the opaque black brush set above, then the text is drawn
        // over it. The lambda returns the text height.
        c.pen = {0, 1, ravo::measure::PenStyle::Solid};
        c.rectangle(xr - w, y, xr, y + h);
        c.textOut(xr - w, y, t);
        return h;
    };
    switch (mode) {
        case -1:
            boxed(caption("", m.screen), 0);
            break;
        case 1:
            boxed(caption("S:", m.screen), 0);
            break;
        case 2:
            boxed(caption("P:", m.printing), 0);
            break;
        case 3: {
            boxed(caption("S:", m.screen), 0);
            const std::u16string pText = toU16(caption("P:", m.printing));
            // The P box starts at the height of its own text, which puts it directly under the S
            // box when both texts measure the same height.
            boxed(caption("P:", m.printing), c.textHeight(pText));
            break;
        }
        // Other modes draw no box but still fall through to the caption update.
        default:
            break;
    }
    // Whatever the mode, the caption is always the screen value with no prefix.
    out.menuCaption = caption("", m.screen);
    out.storeAsMagnificationCaption = true;
    c.pen = oldPen;
    c.brush = oldBrush;
    // The brush is left clear rather than as it was before the call.
    c.brush.clear = true;
    c.font.size = 8;
    return out;
}

CaptionUpdate DrawScale(Canvas& c, const RulerScaleControl& s, const RulerDrawContext& ctx) {
    CaptionUpdate out;
    // 1, 2.
    if (s.ViewHeight == 0.0f || s.ViewWidth == 0.0f) {
        out.menuCaption = std::string("0.0X");
        return out;
    }
    // Hidden rulers leave the caption unchanged, with menuCaption unset.
    if (ctx.rulerHidden) return out;
    // 3.
    const int hc = rulerLayoutCode(s.HorizontalPos, s.HorizontalOrigin);
    const int vc = rulerLayoutCode(s.VerticalPos, s.VerticalOrigin);
    // With both rulers off, only the magnification is drawn.
    if (hc == 0 && vc == 0) return DrawMagnification(c, s, ctx);

    // 4.
    const ravo::Colour colour = static_cast<ravo::Colour>(s.RulerColor) & 0xFFFFFF;
    // The colour is masked to its low 24 bits before it sets the pen and font.
    c.brush.clear = true;
    c.pen = {colour, 1, ravo::measure::PenStyle::Solid};
    c.font.colour = colour;
    c.font.size = 8;
    c.font.bold = true;
    // w0 centres numbers on their ticks and w3 offsets the "0" and the labels. t is the measured
    // text height and ch the height from the point size; the layout uses both.
    const int w0 = c.textWidth(u"0");
    const int w3 = c.textWidth(u"000");
    const int t = c.textHeight(u"0");
    const int ch = charHeight(8);

    // 5.
    const RulerUnitRow row = rulerUnitRow(s.ScaleUnit, s.ViewWidth);
    // The counts are single-precision products of the width and the row's factor.
    const float sw = static_cast<float>(static_cast<double>(s.ViewWidth) * row.factor);
    const float sh = static_cast<float>(static_cast<double>(s.ViewHeight) * row.factor);
    // For example, ViewWidth 12.8 mm takes the row with factor 0.1 and labelFactor 0.1, so sw is
    // 1.28 and the label reads 1.280 in unit 10 with 3 decimals.
    const float labelW = static_cast<float>(s.ViewWidth * row.labelFactor);
    const float labelH = static_cast<float>(s.ViewHeight * row.labelFactor);
    // wl reserves room for the longest total label, so the H label can be placed from the right
    // edge.
    const int wl = c.textWidth(toU16(row.templ));

    // 6.
    const int W = c.width(), H = c.height();
    const int cx = W / 2, cy = H / 2;
    // Mx is pixels per major interval; for example, 1280 px over 1.28 intervals is 1000.
    const float Mx = static_cast<float>(W) / sw;
    const float My = static_cast<float>(H) / sh;

    struct Series {
        int m;
        float part;
        int len;
    };
    // Each series has a multiplier of the count, a step as a fraction of M, and a tick length. The
    // tenth series draws up to ten times as many ticks at a tenth of the spacing.
    const Series series[3] = {{1, 1.0f, kMajor}, {2, 0.5f, kHalf}, {10, 0.1f, kTenth}};

    // 7. Ticks. `along` is the length of the ruler's axis, `count` its scaled count, `M` its
    // major step, `centre` its half; `tickAt` maps a coordinate along the axis to a tick.
    auto ticks = [&](int origin, float count, float M, int centre, int along, auto tickAt) {
        // A centred origin walks both sides from the centre, each side covering half the count, so
        // the tick at k = 0 is drawn twice.
        for (int side = 0; side < (origin == 1 ? 2 : 1); ++side) {
            for (const Series& se : series) {
                const float step = se.part * M;
                // For example, sw 1.28 from origin 0 gives a tenth-series bound of 12.8 before
                // truncToInt and the clamp.
                const float bound = origin == 1 ? static_cast<float>(se.m) * count * 0.5f
                                                : static_cast<float>(se.m) * count;
                const int upper = clampCount(truncToInt(bound));
                for (int k = 0; k <= upper; ++k) {
                    const float ks = static_cast<float>(k) * step;
                    float pos;
                    // Origin 2 mirrors from the far edge, and the -1 puts k = 0 on the last pixel.
                    if (origin == 0)
                        pos = ks;
                    else if (origin == 2)
                        pos = static_cast<float>(along) - ks - 1.0f;
                    else
                        pos = side == 0 ? static_cast<float>(centre) + ks
                                        : static_cast<float>(centre) - ks;
                    tickAt(pos, se.len);
                }
            }
        }
    };

    if (hc != 0) {
        const int pos = s.HorizontalPos;
        if (pos == 1)
            c.line(0, 0, W, 0);
        else if (pos == 2)
            c.line(0, cy, W, cy);
        else
            c.line(0, H - 1, W, H - 1);
        // Position 1 hangs ticks down from y = 0, position 2 centres them on the middle line, and
        // position 3 raises them from H with a negative length.
        ticks(s.HorizontalOrigin, sw, Mx, cx, W, [&](float x, int L) {
            if (pos == 1)
                DrawHV(c, 1, x, 0.0f, L);
            else if (pos == 2)
                DrawHV(c, 1, x, static_cast<float>((H - L) / 2), L);
            else
                DrawHV(c, 1, x, static_cast<float>(H), -L);
        });
    }
    if (vc != 0) {
        const int pos = s.VerticalPos;
        if (pos == 1)
            c.line(0, 0, 0, H);
        else if (pos == 2)
            c.line(cx, 0, cx, H);
        else
            c.line(W - 1, 0, W - 1, H);
        // The vertical ruler does the same along x: from the left edge, centred on cx, or back
        // from W.
        ticks(s.VerticalOrigin, sh, My, cy, H, [&](float y, int L) {
            if (pos == 1)
                DrawHV(c, 0, y, 0.0f, L);
            else if (pos == 2)
                DrawHV(c, 0, y, static_cast<float>((W - L) / 2), L);
            else
                DrawHV(c, 0, y, static_cast<float>(W), -L);
        });
    }

    // 8. Numbers, "0" and total labels.
    auto number = [&](int x, int y, int n) { drawValue(c, x, y, static_cast<float>(n), 0, 0, ""); };
    // The 40 offsets put the numbers clear of the 40-px major ticks, below a top ruler and above a
    // bottom one.
    if (hc != 0) {
        const int pos = s.HorizontalPos;
        const int y = pos == 1 ? 40 - ch + t : pos == 2 ? (H + 40) / 2 - ch + t : H - 40 - t;
        const int origin = s.HorizontalOrigin;
        // half is used only for a centred origin, where each side shows half the count.
        const int half = clampCount(truncToInt(0.5f * sw));
        if (origin == 0 || origin == 2) {
            const int upper = clampCount(truncToInt(sw));
            for (int n = 1; n <= upper; ++n) {
                const float nx = static_cast<float>(n) * Mx;
                // Subtracting half a digit width centres each number on its tick. Origin 2 counts
                // back from the right edge.
                const float x = origin == 0
                                    ? nx - static_cast<float>(w0 / 2)
                                    : static_cast<float>(W) - nx - static_cast<float>(w0 / 2);
                number(truncToInt(x), y, n);
            }
            // The "0" stands 20 px in from the origin edge. W - 21 mirrors 20 measured from the
            // last column.
            const int x0 = origin == 0 ? 20 : W - 21;
            const int y0 = pos == 1 ? 20 : pos == 2 ? (H + 40 - t) / 2 : H - 20 - t;
            number(x0, y0, 0);
        } else {
            // When the vertical ruler stands at cx (codes 2, 5 and 8), no number is drawn at n =
            // 0. Instead the "0" goes left of the line at cx - w3, at its own height.
            const bool verticalCentred = inSet(vc, 2, 5, 8);
            for (int n = verticalCentred ? 1 : 0; n <= half; ++n)
                number(truncToInt(static_cast<float>(cx) + static_cast<float>(n) * Mx -
                                  static_cast<float>(w0 / 2)),
                       y, n);
            // This loop starts at 1 so the centre number is not drawn twice.
            for (int n = 1; n <= half; ++n)
                number(truncToInt(static_cast<float>(cx) - static_cast<float>(n) * Mx -
                                  static_cast<float>(w0 / 2)),
                       y, n);
            if (verticalCentred) {
                const int y0 = pos == 1   ? 20 - ch + t
                               : pos == 2 ? (H + 20) / 2 - ch + t
                                          : H - 20 - t;
                number(cx - w3, y0, 0);
            }
        }
        // The H label moves to the right end when the vertical ruler is on the left edge (position
        // 1); otherwise it starts at x = 1.
        const int lx = inSet(vc, 1, 4, 7) ? W - wl - 1 : 1;
        const int ly = pos == 1 ? 40 + t : pos == 2 ? (H + 40) / 2 + t : H - 40 - t - ch;
        drawValue(c, lx, ly, labelW, row.decimals, row.labelUnit, "H");
    }
    if (vc != 0) {
        const int pos = s.VerticalPos;
        // Numbers stand beside the 40-px ticks: right of them for the left and middle rulers, and
        // one digit width left of them on the right edge.
        const int x = pos == 1 ? 40 : pos == 2 ? (W + 40) / 2 : W - 40 - w0;
        const int origin = s.VerticalOrigin;
        // Raising each number by half of ch plus one centres it roughly on its tick.
        const float lift = static_cast<float>(ch / 2) + 1.0f;
        const int half = clampCount(truncToInt(0.5f * sh));
        if (origin == 0 || origin == 2) {
            const int upper = clampCount(truncToInt(sh));
            for (int n = 1; n <= upper; ++n) {
                const float ny = static_cast<float>(n) * My;
                const float y = origin == 0 ? ny - lift : static_cast<float>(H) - ny - lift;
                number(x, truncToInt(y), n);
            }
            // For example, with vc 1 and hc 1 the horizontal ruler has already drawn its "0" at
            // (20, 20).
            if (origin == 0) {
                // Left out where the horizontal ruler has the same layout code.
                if (vc == 1 && hc != 1) number(20, 20, 0);
                if (vc == 2 && hc != 2) number((W + 40) / 2, 20, 0);
                if (vc == 3 && hc != 3) number(W - 20 - w0, 20, 0);
            } else {
                // The bottom origin's "0" mirrors the top one, kept inside the picture, and is
                // left out where the horizontal ruler's "0" stands in the same corner.
                const int y0 = H - 20 - t;
                // Here vc 7 meets hc 3, whose "0" is at (20, H - 20 - t), the same place. Code 8
                // is drawn whatever the horizontal ruler shows.
                if (vc == 7 && hc != 3) number(20, y0, 0);
                if (vc == 8) number((W + 40) / 2, y0, 0);
                if (vc == 9 && hc != 9) number(W - 20 - w0, y0, 0);
            }
        } else {
            // When the horizontal ruler runs along cy, n = 0 is skipped, and unlike the horizontal
            // case no separate "0" is drawn.
            const bool horizontalCentred = inSet(hc, 2, 5, 8);
            for (int n = horizontalCentred ? 1 : 0; n <= half; ++n)
                number(x, truncToInt(static_cast<float>(cy) + static_cast<float>(n) * My - lift),
                       n);
            for (int n = 1; n <= half; ++n)
                number(x, truncToInt(static_cast<float>(cy) - static_cast<float>(n) * My - lift),
                       n);
        }
        // The V label goes to the bottom when the horizontal ruler is at the top, and otherwise
        // sits at y = 1.
        const int ly = inSet(hc, 1, 4, 7) ? H - t : 1;
        int lx;
        // The label sits three digits past the vertical ruler's numbers. On the right edge it is
        // moved left by the template width as well.
        if (inSet(vc, 1, 4, 7))
            lx = 40 + w3;
        else if (vc == 2 || vc == 8)
            lx = (W + 40) / 2 + w3;
        else if (vc == 5)
            lx = cx + 10 + w3;
        else
            lx = W - (40 + wl + w3);
        drawValue(c, lx, ly, labelH, row.decimals, row.labelUnit, "V");
    }

    // 9.
    const CaptionUpdate mag = DrawMagnification(c, s, ctx);
    // The canvas is left in the ruler's pen and font for whoever draws next.
    c.brush.clear = true;
    // These settings replace the colour, size and bold that DrawMagnification left on the font.
    c.pen = {colour, 1, ravo::measure::PenStyle::Solid};
    c.font.colour = colour;
    c.font.size = 8;
    c.font.bold = true;
    return mag;
}

}  // namespace ravo::ruler
