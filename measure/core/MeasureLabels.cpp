// The measuring engine's labels and table rows: the texts written beside a finished figure
// (lengths, radii, angles, areas in the scale's unit) and the rows handed to the
// measurement table.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "measure/core/DrawFunction.h"
#include "measure/core/MeasureEngine.h"
#include "measure/core/MeasureEngineDetail.h"
#include "measure/core/MeasureFormat.h"

namespace ravo::measure {

using detail::clampCount;

namespace {

PointF midpoint(PointF a, PointF b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

std::u16string numberTag(int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "[%02d]", n);
    return toU16(buf);
}

}  // namespace

void MeasureEngine::DrawTextA(Canvas& c, int x, int y, double value, int decimals, int unitCode,
                              const std::u16string& text) {
    if (unitCode == 70) {
        c.textOut(x, y, text);
        return;
    }
    std::u16string s = text;
    if (!s.empty()) s.push_back(u'=');
    s += toU16(formatMeasureValue(value, decimals));
    c.font.size = 8;
    bool squaredUnit = false;
    if (unitCode == 60) {
        c.font.size = 10;
        s.push_back(u'\u00B0');
    } else {
        const std::string unit = GetUnitStr(unitCode);
        s += toU16(unit);
        squaredUnit = !unit.empty();
    }
    c.textOut(x, y, s);
    // Areas get a superscript 2 after their unit; without a unit there is nothing to square.
    if (squaredUnit && text.find(u'A') != std::u16string::npos) {
        const int up = truncToInt(y - c.textHeight(u"m") / 2.0);
        c.textOut(x + c.textWidth(s), up, u"2");
    }
}

void MeasureEngine::MeasureInfoTextout(double value, int decimals, int unitCode,
                                       const std::string& letters) {
    rowTexts_.cells[3] = toU16(formatMeasureValue(value, decimals));
    if (!letters.empty()) {
        rowTexts_.cells[2].append(u"(").append(toU16(letters)).append(u")");
    }
    const std::string unit = GetUnitStr(unitCode);
    rowTexts_.cells[4] = toU16(unit + (letters == "A" && !unit.empty() ? "2" : ""));
    if (ObjectJustCompleted) MeasureTextEditorMode(1);
}

void MeasureEngine::MeasureTextEditorMode(int mode) {
    if (mode == 1) {
        if (rec_.ReplayingHistory || d().DrawToOutputImage) return;
        table_.addTableRow(rowTexts_);
    } else if (mode == 3) {
        table_.clearTable();
    }
}

void MeasureEngine::label(Canvas& c, int x, int y, double value, int decimals, int unitCode,
                          bool kindNone, const std::u16string& drawLetters,
                          const std::string& tableLetters, MeasureTexts::Word word) {
    const std::u16string tag = numberTag(info().ObjectNumber);
    if (kindNone) {
        // The figure shows its tag only; its row carries the caption and the unit.
        DrawTextA(c, x, y, 0.0f, decimals, 70, tag);
        rowTexts_.cells[2].clear();
        rowTexts_.cells[3].clear();
        rowTexts_.cells[4] = toU16(GetUnitStr(unitCode));
        if (ObjectJustCompleted) MeasureTextEditorMode(1);
        return;
    }
    std::u16string text = tag;
    text.append(drawLetters);
    DrawTextA(c, x, y, value, decimals, unitCode, text);
    rowTexts_.cells[2] = texts_.words[word];
    MeasureInfoTextout(value, decimals, unitCode, tableLetters);
}

void MeasureEngine::ShowDrawInfo(Canvas& c, float placeX, float placeY) {
    DrawObjectData& D = d();
    const MeasureInfoData& M = info();
    if (ObjectJustCompleted) {
        replaceRowsOfLayer();
        rowTexts_.cells[0] = numberTag(M.ObjectNumber);
    }
    const int tool = std::clamp(D.Tool, 0, 15);
    rowTexts_.cells[1] = texts_.toolCaptions[tool == 2 ? 1 : tool];

    if (!IsSamePoint(D.P1, D.P2)) {
        // Units per layer pixel: the points are in layer pixels whatever the canvas.
        const PixelScale ps = GetPixelScale(0, 0, scale_.ViewWidth, scale_.ViewHeight, viewWidth_,
                                            viewHeight_, imageWidth_, imageHeight_, false);
        const double sx = ps.sx, sy = ps.sy;
        const int unit = GetUnitCode(M.DisplayUnit, scale_.ScaleUnit);
        const int angleUnit = GetUnitCode(M.DisplayUnit, 5);
        const int prec = M.Precision;
        c.font.colour = static_cast<Colour>(M.TextColor) & 0xFFFFFF;
        c.font.bold = true;
        // A layer position in the canvas.
        auto place = [&](PointF p) { return PointF{p.x * placeX, p.y * placeY}; };
        auto at4 = [&](PointF p, int& x, int& y) {
            const PointF q = place(p);
            x = truncToInt(q.x) + 4;
            y = truncToInt(q.y) + 4;
        };
        int x = 0, y = 0;
        using W = MeasureTexts::Word;
        // What a figure's label shows for each value of its info setting, from 1 on.
        struct Shown {
            int value;  // the index in the figure's values
            const char16_t* drawLetters;
            const char* tableLetters;
            W word;
        };
        // Labels the value that `choice` picks; 0 or a choice beyond the list labels the figure
        // with its tag alone. An angle is given with one decimal in the angle unit.
        auto labelChoice = [&](int choice, const auto& values, std::initializer_list<Shown> shown) {
            if (choice < 1 || choice > int(shown.size())) {
                label(c, x, y, 0.0f, prec, unit, true, u"", "", shown.begin()->word);
                return;
            }
            const Shown& s = shown.begin()[choice - 1];
            const bool angle = s.word == W::Angle;
            label(c, x, y, values[std::size_t(s.value)], angle ? 1 : prec, angle ? angleUnit : unit,
                  false, s.drawLetters, s.tableLetters, s.word);
        };
        switch (tool) {
            case 1:
            case 2:
                at4(midpoint(D.P1, D.P2), x, y);
                if (scale_.CalibrationMode)  // the calibration line: real length, no tag, no row
                    DrawTextA(c, x, y, D.CalibrationRealLength, prec, unit, u"L");
                else
                    label(c, x, y, CalcLineLength(D.P1, D.P2, sx, sy), prec, unit, M.LineInfo != 1,
                          u"L", "L", W::Length);
                break;
            case 3: {
                at4(D.P2, x, y);
                const double len = CalcPolylineLength(D.NodeLineList.points.data(),
                                                      clampCount(D.NodeLineList.count), sx, sy);
                label(c, x, y, len, prec, unit, M.LineInfo != 1, u"L", "L", W::Length);
                break;
            }
            case 4: {
                const int n = clampCount(D.MultiLineList.count);
                const PointF* pts = D.MultiLineList.points.data();
                CalcSegmentLengths(pts, D.SegmentLengths.data(), n, sx, sy);
                if (M.LineInfo != 1) {
                    at4(midpoint(pts[0], pts[1]), x, y);
                    label(c, x, y, 0.0f, prec, unit, true, u"L", "L", W::Length);
                    break;
                }
                const int h = c.textHeight(u"0") + 8;
                for (int i = 0; i < n; ++i) {
                    if (D.SegmentLengths[i] == 0.0) break;
                    const PointF a = place(pts[i]), b = place(pts[i + 1]);
                    const PointF m = midpoint(a, b);
                    x = truncToInt(m.x);
                    y = truncToInt(m.y);
                    if (std::abs(truncToInt(a.y - b.y)) <= h && i % 2 == 0) y -= h;
                    label(c, x + 4, y + 4, D.SegmentLengths[i], prec, unit, false, u"L", "L",
                          W::Length);
                }
                break;
            }
            case 5:
            case 6: {
                PointF centre;
                if (tool == 5) {
                    const float r = GetDistance(D.P1, D.P2) / 2.0f;
                    const float a = std::atan2(D.P2.y - D.P1.y, D.P2.x - D.P1.x);
                    centre = {D.P1.x + r * std::cos(a), D.P1.y + r * std::sin(a)};
                } else if (!CircleCentre3Points(D.P1, D.P2, D.P4, centre)) {
                    break;  // no circle through three points on a line: no label, no row
                }
                const CircleValues v = CalcCircleValues(centre, D.P1, sx, sy);
                at4(tool == 5 ? D.P2 : D.P4, x, y);
                labelChoice(M.CircleInfo, v,
                            {{0, u"C", "C", W::Circumference},
                             {1, u"A", "A", W::Area},
                             {2, u"R", "R", W::Radius},
                             {3, u"D", "D", W::Diameter}});
                break;
            }
            case 7: {
                const ArcValues v = CalcArcValues(D.P1, D.P2, D.P4, sx, sy);
                at4(midpoint(D.P1, D.P2), x, y);
                labelChoice(M.ArcInfo, v,
                            {{0, u"L", "L", W::ArcLength},
                             {1, u"P", "P", W::Perimeter},
                             {2, u"A", "A", W::Area},
                             {3, u"R", "R", W::Radius},
                             {4, u"\u03B8", "Ag", W::Angle}});
                break;
            }
            case 8: {
                const ArchValues v = CalcArchValues(D.P1, D.P2, D.P4, sx, sy);
                at4(midpoint(D.P1, D.P2), x, y);
                labelChoice(M.ArchInfo, v, {{2, u"P", "P", W::Perimeter}, {3, u"A", "A", W::Area}});
                break;
            }
            case 9: {
                const EllipseValues v = CalcEllipseValues(D.P1, D.P2, sx, sy);
                const PointF m = place(midpoint(D.P1, D.P2));
                x = truncToInt(m.x);
                y = truncToInt(m.y);
                const PointF centre{D.P1.x + (D.P2.x - D.P1.x) / 2.0f,
                                    D.P1.y + (D.P2.y - D.P1.y) / 2.0f};
                switch (M.EllipseInfo) {
                    case 3:
                    case 4: {
                        const bool radius = M.EllipseInfo == 3;
                        at4(centre, x, y);
                        label(c, x, y, radius ? v[2] : v[4], prec, unit, false,
                              radius ? u"sR" : u"sD", radius ? "sR" : "sD",
                              radius ? W::ShortRadius : W::ShortDiameter);
                        label(c, x, y + c.textHeight(u"0"), radius ? v[3] : v[5], prec, unit, false,
                              radius ? u"lR" : u"lD", radius ? "lR" : "lD",
                              radius ? W::LongRadius : W::LongDiameter);
                        break;
                    }
                    default:
                        labelChoice(M.EllipseInfo, v,
                                    {{0, u"C", "C", W::Circumference}, {1, u"A", "A", W::Area}});
                        break;
                }
                break;
            }
            case 12:
            case 13:
            case 14: {
                const float v = CalcAngleValue(D.P1, D.P2, D.P3, D.P4, tool);
                at4(midpoint(D.P3, D.P4), x, y);
                label(c, x, y, v, 1, angleUnit, false, u"\u03B8", "Ag", W::Angle);
                break;
            }
            case 10:
            case 11:
            case 15: {
                PolygonValues v;
                PointF m;
                if (tool == 10) {
                    v = CalcSquareValues(D.P1, D.P2, sx, sy);
                    m = midpoint(D.P1, D.P2);
                } else if (tool == 11) {
                    v = CalcRectangleValues(D.P1, D.P2, sx, sy);
                    m = midpoint(D.P1, D.P2);
                } else {
                    v = CalcPolygonValues(D.PolygonList.points.data(),
                                          clampCount(D.PolygonList.count), sx, sy);
                    m = midpoint(D.PolygonList.points[0], D.P2);
                }
                m = place(m);
                x = truncToInt(m.x);
                y = truncToInt(m.y);
                labelChoice(M.PolygonInfo, v,
                            {{0, u"P", "P", W::Perimeter}, {1, u"A", "A", W::Area}});
                break;
            }
            default:
                break;
        }
    }
    ObjectJustCompleted = false;
}

}  // namespace ravo::measure
