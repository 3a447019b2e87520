// Ruler scale records, the scale file, the ruler layout and the magnification, and the monitor
// size from EDID data: toolkit-free, on exact figures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "measure/core/MonitorSize.h"
#include "measure/core/RecordingCanvas.h"
#include "measure/core/RulerDraw.h"
#include "measure/core/RulerScale.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/monitors/MonitorEdid.h"

using namespace ravo::ruler;
using ravo::measure::RecordingCanvas;

namespace {

PresetWords englishWords() {
    return {QStringLiteral("High"), QStringLiteral("Low"), QStringLiteral("Current"),
            QStringLiteral("Non-contact")};
}

std::string narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// The texts drawn, with their top-left corners, in order.
std::vector<std::string> texts(const RecordingCanvas& c) {
    std::vector<std::string> out;
    for (const auto& call : c.calls)
        if (call.kind == RecordingCanvas::Kind::Text)
            out.push_back(narrow(call.text) + "@" + std::to_string(call.args[0]) + "," +
                          std::to_string(call.args[1]));
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

RulerScaleControl scaleMm(float w, float h, int hpos, int hor, int vpos, int vor) {
    RulerScaleControl s;
    s.ScaleUnit = RulerUnitMm;
    s.StoredWidthMm = static_cast<int>(w * 100 + 0.5f);
    s.StoredHeightMm = static_cast<int>(h * 100 + 0.5f);
    updateFromStoredMm(s);
    s.HorizontalPos = hpos;
    s.HorizontalOrigin = hor;
    s.VerticalPos = vpos;
    s.VerticalOrigin = vor;
    s.RulerColor = 255;
    s.DisplayMagnification = false;
    return s;
}

}  // namespace

// ---- Records and units ----

TEST(RulerScaleUnits, MillimetreIntegersGiveEveryUnit) {
    RulerScaleControl s;
    s.StoredWidthMm = 2900;
    s.StoredHeightMm = 2175;
    s.ScaleUnit = RulerUnitInch;
    updateFromStoredMm(s);
    EXPECT_FLOAT_EQ(s.WidthMm, 29.0f);
    EXPECT_EQ(s.StoredWidthUm, 29000);
    // 29 mm is 1.141732 in: 11417 steps of 1/10000 inch, and 1141.73 mil rounds to 1142.
    EXPECT_EQ(s.StoredWidthInch, 11417);
    EXPECT_EQ(s.StoredWidthMil, 1142);
    EXPECT_FLOAT_EQ(s.ViewWidth, 1.1417f);  // the view size in the scale's own unit
    // A source unit keeps its integers even where float steps would lose one.
    s.StoredWidthMm = 67;
    s.StoredHeightMm = 50;
    s.ScaleUnit = RulerUnitMm;
    updateFromStoredMm(s);
    EXPECT_EQ(s.StoredWidthMm, 67);
}

// A size set in any unit goes into the record's size lines and comes back, read from them, as
// the value that was set; the other units hold the nearest step of theirs.
TEST(RulerScaleUnits, EveryUnitReadsBackAsSet) {
    struct Case {
        int unit;
        std::int32_t w, h;          // the unit's integers, as typed
        const char *lineW, *lineH;  // the file's lines 3 and 4, in 1/100 mm
        std::int32_t mmW, umW, inchW, milW;
    } cases[] = {
        {RulerUnitUm, 960, 720, "96", "72", 96, 960, 378, 38},
        {RulerUnitUm, 965, 723, "96.5", "72.3", 97, 965, 380, 38},
        {RulerUnitUm, 16500000, 12375000, "1650000", "1237500", 1650000, 16500000, 6496063, 649606},
        {RulerUnitInch, 10000, 7500, "2540", "1905", 2540, 25400, 10000, 1000},
        {RulerUnitInch, 10001, 1, "2540.254", "0.254", 2540, 25403, 10001, 1000},
        {RulerUnitMil, 1000, 750, "2540", "1905", 2540, 25400, 10000, 1000},
        {RulerUnitMil, 1, 3, "2.54", "7.62", 3, 25, 10, 1},
        {RulerUnitMm, 2900, 2175, "2900", "2175", 2900, 29000, 11417, 1142},
        {RulerUnitMm, 67, 50, "67", "50", 67, 670, 264, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + ": " + std::to_string(c.w));
        RulerScaleControl s;
        s.ScaleUnit = std::int16_t(c.unit);
        storedWidth(s, c.unit) = c.w;
        storedHeight(s, c.unit) = c.h;
        updateFromStoredUnit(s);
        EXPECT_EQ(s.StoredWidthMm, c.mmW);
        EXPECT_EQ(s.StoredWidthUm, c.umW);
        EXPECT_EQ(s.StoredWidthInch, c.inchW);
        EXPECT_EQ(s.StoredWidthMil, c.milW);
        EXPECT_DOUBLE_EQ(s.ViewWidth, static_cast<float>(c.w * storedStep(c.unit)));
        const auto lines = recordLines(s);
        EXPECT_EQ(lines[3], c.lineW);
        EXPECT_EQ(lines[4], c.lineH);

        ScaleData d;
        d.append(s);
        RulerScaleControl back;
        ASSERT_TRUE(readRecord(d.lines, 0, back));
        updateFromStoredUnit(back);
        EXPECT_EQ(storedWidth(back, c.unit), c.w);
        EXPECT_EQ(storedHeight(back, c.unit), c.h);
        EXPECT_EQ(back.StoredWidthMm, c.mmW);
        EXPECT_EQ(back.StoredWidthInch, c.inchW);
        EXPECT_EQ(back.ViewWidth, s.ViewWidth);
    }
    // Whole runs: every multiple of 10 um up to 20,000 is a whole number of hundredths of a mm,
    // and every whole inch and every 1000 mil a whole number of steps of the other.
    for (std::int32_t um = 10; um <= 20000; um += 10) {
        RulerScaleControl s;
        s.ScaleUnit = RulerUnitUm;
        s.StoredWidthUm = s.StoredHeightUm = um;
        updateFromStoredUnit(s);
        ASSERT_EQ(s.StoredWidthMm, um / 10) << um;
        ASSERT_EQ(recordLines(s)[3], QString::number(um / 10)) << um;
    }
    for (std::int32_t in = 1; in <= 100; ++in) {
        RulerScaleControl s;
        s.ScaleUnit = RulerUnitInch;
        s.StoredWidthInch = s.StoredHeightInch = in * 10000;
        updateFromStoredUnit(s);
        ASSERT_EQ(s.StoredWidthMm, in * 2540) << in;
        ASSERT_EQ(s.StoredWidthMil, in * 1000) << in;
    }
}

// A size line written with a comma by hand, or with more decimals than a unit has, reads as
// the nearest step; anything else as 0. A damaged file's records with decimal sizes survive.
TEST(RulerScaleUnits, SizeLinesReadLeniently) {
    ScaleData d;
    RulerScaleControl s;
    s.ScaleName = "mine";
    s.ScaleUnit = RulerUnitUm;
    d.append(s);
    struct Case {
        const char* line;
        std::int32_t um, mm;
    } cases[] = {{"96,5", 965, 97}, {"96.54", 965, 97}, {" 96 ", 960, 96}, {"x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        d.lines[3] = QString::fromLatin1(c.line);
        RulerScaleControl r;
        ASSERT_TRUE(readRecord(d.lines, 0, r));
        EXPECT_EQ(r.StoredWidthUm, c.um);
        EXPECT_EQ(r.StoredWidthMm, c.mm);
    }
    d.lines[3] = "96.5";
    EXPECT_EQ(readableUserRecords(QStringList{"junk"} + d.lines).size(), 1);
}

// ---- Scale file ----

// A fresh scale file, as written and read back: six records the program treats as presets,
// named in the user's language with their distances, fields of view that narrow as the
// magnification grows, and heights that keep the picture's shape.
TEST(RulerScaleFile, FreshPresetsAreSixMarkedRecordsInTheUsersLanguage) {
    const PresetWords german{QStringLiteral("Hoch"), QStringLiteral("Niedrig"),
                             QStringLiteral("Aktuell"), QString::fromUtf8("Ber\u00fchrungslos")};
    QTemporaryDir dir;
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "16:9" : "4:3");
        RulerScaleControl s;
        ScaleData built;
        built.buildPresets(s, german, wide);
        const QString path = scaleFilePath(dir.path() + "/");
        ASSERT_TRUE(writeScaleFile(path, built.lines));
        ScaleData d;
        ASSERT_TRUE(readScaleFile(path, d.lines));
        ASSERT_EQ(d.recordCount(), kPresetCount);

        const char* distances[] = {"24.1cm", "2.13cm", "10.5mm", "6.64mm", nullptr, "0.00mm"};
        int previousWidth = 1 << 30;
        for (int i = 0; i < kPresetCount; ++i) {
            SCOPED_TRACE(i);
            const QString name = d.recordName(i);
            EXPECT_FALSE(d.presetMarkLost(i)) << name.toStdString();
            EXPECT_TRUE(name.startsWith('@'));
            EXPECT_TRUE(name.endsWith(german.NonContact + ']')) << name.toStdString();
            for (const char* english : {"High", "Low", "Current", "Non-contact"})
                EXPECT_FALSE(name.contains(QLatin1String(english))) << name.toStdString();
            if (distances[i]) {
                EXPECT_TRUE(name.contains('[' + QLatin1String(distances[i]) + ','))
                    << name.toStdString();
            }
            RulerScaleControl r;
            ASSERT_TRUE(readRecord(d.lines, i, r));
            EXPECT_EQ(r.RecordNumber, i + 1);
            EXPECT_EQ(r.StoredHeightMm, static_cast<int>(r.StoredWidthMm * (wide ? 0.5625 : 0.75)));
            // Millimetres, rulers at the centre with the origin there, red, both
            // magnifications shown.
            EXPECT_EQ(r.ScaleUnit, RulerUnitMm);
            EXPECT_EQ(r.HorizontalPos, 2);
            EXPECT_EQ(r.VerticalOrigin, 1);
            EXPECT_EQ(r.RulerColor, 255);
            EXPECT_TRUE(r.DisplayMagnification);
            EXPECT_EQ(r.MagnificationDisplayMode, 3);
            if (i < 4) {  // the two objectives at low and high zoom: ever narrower fields
                EXPECT_GT(r.StoredWidthMm, 0);
                EXPECT_LT(r.StoredWidthMm, previousWidth);
                previousWidth = r.StoredWidthMm;
            }
        }
        // The first preset: the 4X objective at low zoom sees 29 mm.
        RulerScaleControl first;
        ASSERT_TRUE(readRecord(d.lines, 0, first));
        EXPECT_EQ(first.StoredWidthMm, 2900);
        EXPECT_EQ(first.StoredHeightMm, wide ? 1631 : 2175);
        EXPECT_TRUE(d.recordName(0).contains(german.Low));
        EXPECT_TRUE(d.recordName(1).contains(german.High));
    }
}

TEST(RulerScaleFile, RoundTripThroughTheFileKeepsEveryLine) {
    QTemporaryDir dir;
    const QString path = scaleFilePath(dir.path() + "/");
    RulerScaleControl s;
    ScaleData d;
    d.buildPresets(s, englishWords(), false);
    s.ScaleName = QString::fromUtf8("Probe \u00b5m \u523b\u5ea6");  // not Latin-1
    s.RecordNumber = 7;
    s.SavedMonitorWidth = 34.57f;
    s.ScaleUnit = RulerUnitUm;
    d.append(s);
    ASSERT_TRUE(writeScaleFile(path, d.lines));  // creates DATA/

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));               // UTF-16LE with BOM
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));  // CR LF after the last line

    QStringList back;
    ASSERT_TRUE(readScaleFile(path, back));
    EXPECT_EQ(back, d.lines);
    RulerScaleControl r;
    ASSERT_TRUE(readRecord(back, 6, r));
    EXPECT_EQ(r.ScaleName, s.ScaleName);
    EXPECT_EQ(r.ScaleUnit, RulerUnitUm);
    EXPECT_FLOAT_EQ(r.SavedMonitorWidth, 34.57f);
}

TEST(RulerScaleFile, BadContentNeverBreaksReading) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/x.txt";
    QStringList lines;
    EXPECT_FALSE(readScaleFile(path, lines));  // missing
    EXPECT_TRUE(lines.isEmpty());

    // UTF-8 without BOM, LF ends, a comma as decimal separator and garbled numbers.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("name\nx\n9\n12a\n300\n1\n1\n0\n0\n255\n1\n30,5\n1\n7\n3\n");
    f.close();
    ASSERT_TRUE(readScaleFile(path, lines));
    ASSERT_EQ(lines.size(), 15);
    RulerScaleControl r;
    ASSERT_TRUE(readRecord(lines, 0, r));
    EXPECT_EQ(r.RecordNumber, 0);
    EXPECT_EQ(r.ScaleUnit, 0);  // unit 9 does not exist
    EXPECT_EQ(r.StoredWidthMm, 0);
    EXPECT_EQ(r.StoredHeightMm, 300);
    EXPECT_FLOAT_EQ(r.SavedMonitorWidth, 30.5f);
    EXPECT_TRUE(r.DisplayMagnification);
    EXPECT_FALSE(readRecord(lines, 1, r));  // a record that is not there
}

TEST(RulerScaleFile, DeleteRenumbersLaterRecords) {
    RulerScaleControl s;
    ScaleData d;
    d.buildPresets(s, englishWords(), false);
    for (int n = 7; n <= 9; ++n) {
        s.ScaleName = QString("user %1").arg(n);
        s.RecordNumber = n;
        d.append(s);
    }
    d.remove(7);  // record 8 of 9
    ASSERT_EQ(d.recordCount(), 8);
    EXPECT_EQ(d.recordName(7), "user 9");
    EXPECT_EQ(d.lines[7 * 15 + 1], "8");
    EXPECT_FALSE(d.presetMarkLost(0));
    d.setName(2, "plain");
    EXPECT_TRUE(d.presetMarkLost(2));
    EXPECT_FALSE(d.presetMarkLost(7));  // only presets carry the mark
}

TEST(RulerScaleFile, LensPresetNames) {
    EXPECT_EQ(lensPresetName(0, 24.13f, englishWords()), "@4X Current[24.1cm,Non-contact]");
    EXPECT_EQ(lensPresetName(1, 6.6f, englishWords()), "@10X Current[6.60mm,Non-contact]");
    EXPECT_EQ(lensPresetName(2, 12.0f, englishWords()), "@FL Current[12.0mm,Non-contact]");
}

// ---- Ruler layout ----

TEST(RulerDraw, TopLeftHorizontalRulerOnItsFigures) {
    // 12.8 mm x 9.6 mm on 640 x 480: 1.28 major intervals of 500 pixels.
    RulerScaleControl s = scaleMm(12.8f, 9.6f, 1, 0, 0, 0);
    RecordingCanvas c(640, 480);
    DrawScale(c, s, {false, false, 640});
    std::vector<std::string> lines;
    for (const auto& call : c.calls)
        if (call.kind == RecordingCanvas::Kind::Line) lines.push_back(call.describe());
    std::vector<std::string> expected{"line 0 0 640 0"};
    for (int x : {0, 500})
        expected.push_back("line " + std::to_string(x) + " 0 " + std::to_string(x) + " 40");
    for (int x : {0, 250, 500})
        expected.push_back("line " + std::to_string(x) + " 0 " + std::to_string(x) + " 20");
    for (int x = 0; x <= 600; x += 50)
        expected.push_back("line " + std::to_string(x) + " 0 " + std::to_string(x) + " 10");
    EXPECT_EQ(lines, expected);

    const int w0 = c.textWidth(u"0");
    const int t = c.textHeight(u"0");
    const int ch = 11;
    const auto drawn = texts(c);
    const std::vector<std::string> want{
        "1@" + std::to_string(500 - w0 / 2) + "," + std::to_string(40 - ch + t), "0@20,20",
        "H=1.280cm@1," + std::to_string(40 + t)};
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(c.calls.front().pen.colour, 255u);
}

TEST(RulerDraw, UnitRowsChooseLabelAndCount) {
    struct Row {
        int unit;
        float width;
        const char* label;
        int numbers;  // numbered major ticks besides the "0"
    } rows[] = {
        {RulerUnitInch, 0.5f, "H=500.0mil", 5},   {RulerUnitUm, 2500.0f, "H=2.500mm", 2},
        {RulerUnitMm, 0.8f, "H=0.80mm", 0},       {RulerUnitMm, 150.0f, "H=15.00cm", 1},
        {RulerUnitMil, 25000.0f, "H=25.00in", 2}, {RulerUnitInch, 3.0f, "H=3.0000in", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        RulerScaleControl s;
        s.ScaleUnit = static_cast<short>(r.unit);
        s.ViewWidth = r.width;
        s.ViewHeight = r.width * 0.75f;
        s.HorizontalPos = 1;  // Top, origin Left
        RecordingCanvas c(640, 480);
        DrawScale(c, s, {false, false, 640});
        const auto drawn = texts(c);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back().substr(0, drawn.back().find('@')), r.label);
        EXPECT_EQ(static_cast<int>(drawn.size()), r.numbers + 2);  // numbers, "0", total
    }
}

TEST(RulerDraw, LayoutsPlaceZerosAndTotals) {
    const int W = 640, H = 480;
    RecordingCanvas probe(W, H);
    probe.font.size = 8;
    probe.font.bold = true;
    const int w0 = probe.textWidth(u"0"), w3 = probe.textWidth(u"000");
    const int t = probe.textHeight(u"0");
    const int wl = probe.textWidth(u"vh0.00mm");

    {  // Top/Left and Left/Top: totals move to the far edges, one "0" only.
        RecordingCanvas c(W, H);
        DrawScale(c, scaleMm(12.8f, 9.6f, 1, 0, 1, 0), {false, false, W});
        const auto d = texts(c);
        // The label is wider than its template: moved in from the rule's W - wl - 1 so it
        // shows whole.
        const int wh = probe.textWidth(u"H=1.280cm");
        ASSERT_GT(wh, wl);
        EXPECT_TRUE(
            has(d, "H=1.280cm@" + std::to_string(W - wh - 1) + "," + std::to_string(40 + t)));
        EXPECT_TRUE(has(d, "V=0.960cm@" + std::to_string(40 + w3) + "," + std::to_string(H - t)));
        EXPECT_EQ(std::count(d.begin(), d.end(), "0@20,20"), 1);
    }
    {  // Top/Left on a 1280 x 960 layer one centimetre wide: the last number stands at the
       // right end and the label at the right edge; both are kept inside the picture whole.
        const int w = 1280, h = 960;
        RecordingCanvas c(w, h);
        DrawScale(c, scaleMm(10.0f, 7.5f, 1, 0, 1, 0), {false, false, w});
        const int wh = probe.textWidth(u"H=1.000cm");
        for (const auto& call : c.calls) {
            if (call.kind != RecordingCanvas::Kind::Text) continue;
            EXPECT_LE(call.args[0] + probe.textWidth(call.text), w - 1) << call.describe();
            EXPECT_LE(call.args[1] + t, h) << call.describe();
        }
        const auto d = texts(c);
        EXPECT_TRUE(
            has(d, "H=1.000cm@" + std::to_string(w - wh - 1) + "," + std::to_string(40 + t)));
        EXPECT_TRUE(has(d, "1@" + std::to_string(w - w0 - 1) + "," + std::to_string(40 - 11 + t)));
    }
    {  // Both centred with centred origins: the horizontal "0" left of the centre, no vertical 0.
        RecordingCanvas c(W, H);
        DrawScale(c, scaleMm(12.8f, 9.6f, 2, 1, 2, 1), {false, false, W});
        const auto d = texts(c);
        const int y0 = (H + 20) / 2 - 11 + t;
        EXPECT_TRUE(has(d, "0@" + std::to_string(W / 2 - w3) + "," + std::to_string(y0)));
        EXPECT_EQ(std::count_if(d.begin(), d.end(),
                                [](const std::string& s) { return s.rfind("0@", 0) == 0; }),
                  1);
        EXPECT_TRUE(has(d, "V=0.960cm@" + std::to_string(W / 2 + 10 + w3) + ",1"));
    }
    {  // Vertical Center/Top (2) with horizontal Center/Left (2): codes equal, no vertical "0".
        RecordingCanvas c(W, H);
        DrawScale(c, scaleMm(12.8f, 9.6f, 2, 0, 2, 0), {false, false, W});
        const auto d = texts(c);
        EXPECT_TRUE(has(d, "0@20," + std::to_string((H + 40 - t) / 2)));
        EXPECT_FALSE(has(d, "0@" + std::to_string((W + 40) / 2) + ",20"));
    }
    {  // Right origin, bottom position: ticks from the right edge upward.
        RecordingCanvas c(W, H);
        DrawScale(c, scaleMm(12.8f, 9.6f, 3, 2, 0, 0), {false, false, W});
        EXPECT_EQ(c.calls[0].describe(), "line 0 479 640 479");
        EXPECT_EQ(c.calls[1].describe(), "line 639 480 639 440");
        EXPECT_EQ(c.calls[2].describe(), "line 139 480 139 440");
        const auto d = texts(c);
        EXPECT_TRUE(has(d, "0@" + std::to_string(W - 21) + "," + std::to_string(H - 20 - t)));
        EXPECT_TRUE(
            has(d, "1@" + std::to_string(W - 500 - w0 / 2) + "," + std::to_string(H - 40 - t)));
    }
    {  // Vertical Right/Center: ticks on both sides of the middle, pointing left.
        RecordingCanvas c(W, H);
        DrawScale(c, scaleMm(12.8f, 9.6f, 0, 0, 3, 1), {false, false, W});
        EXPECT_EQ(c.calls[0].describe(), "line 639 0 639 480");
        EXPECT_EQ(c.calls[1].describe(), "line 640 240 600 240");  // major tick at the centre
        const auto d = texts(c);
        EXPECT_TRUE(has(d, "0@" + std::to_string(W - 40 - w0) + "," + std::to_string(240 - 6)));
    }
}

TEST(RulerDraw, NothingForZeroSizeOrHiddenRuler) {
    RecordingCanvas c(640, 480);
    RulerScaleControl s = scaleMm(0, 0, 1, 0, 1, 0);
    auto u = DrawScale(c, s, {false, false, 640});
    EXPECT_TRUE(c.calls.empty());
    EXPECT_EQ(u.menuCaption.value_or("?"), "0.0X");
    EXPECT_FALSE(u.storeAsMagnificationCaption);

    s = scaleMm(12.8f, 9.6f, 1, 0, 1, 0);
    u = DrawScale(c, s, {true, false, 640});
    EXPECT_TRUE(c.calls.empty());
    EXPECT_FALSE(u.menuCaption.has_value());
}

// ---- Magnification ----

TEST(RulerMagnification, CaptionsAndSavedForms) {
    RulerScaleControl s = scaleMm(12.8f, 9.6f, 0, 0, 0, 0);  // both rulers None
    s.DisplayMagnification = true;
    s.ScreenMmPerPixel = 0.25f;
    {  // Live: "%0.1fX" of S = 640 / 12.8 x 0.25.
        RecordingCanvas c(640, 480);
        const auto u = DrawScale(c, s, {false, false, 640});
        const auto d = texts(c);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].substr(0, d[0].find('@')), "12.5X");
        EXPECT_EQ(u.menuCaption.value_or(""), "12.5X");
        EXPECT_TRUE(u.storeAsMagnificationCaption);
        EXPECT_EQ(c.calls[0].kind, RecordingCanvas::Kind::Rectangle);  // the black box
        EXPECT_EQ(c.calls[1].font.colour, 0x00FFFFu);
        EXPECT_EQ(c.calls[1].font.size, 16);
    }
    {  // Saved with mode 3: S above P, both right-aligned.
        s.MagnificationDisplayMode = 3;
        RecordingCanvas c(1280, 960);
        DrawScale(c, s, {false, true, 640});
        const auto d = texts(c);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].substr(0, d[0].find('@')), "S:25.0X");
        EXPECT_EQ(d[1].substr(0, d[1].find('@')), "P:26.5X");
        const int wS = c.textWidth(u"S:25.0X");
        EXPECT_EQ(d[0].substr(d[0].find('@')), "@" + std::to_string(1280 - wS) + ",0");
        EXPECT_NE(d[1].substr(d[1].find(',') + 1), "0");
    }
    {  // Saved with mode 0: no text, caption unchanged.
        s.MagnificationDisplayMode = 0;
        RecordingCanvas c(640, 480);
        const auto u = DrawScale(c, s, {false, true, 640});
        EXPECT_TRUE(c.calls.empty());
        EXPECT_FALSE(u.menuCaption.has_value());
    }
    {  // Display off: caption empty.
        s.DisplayMagnification = false;
        RecordingCanvas c(640, 480);
        const auto u = DrawScale(c, s, {false, false, 640});
        EXPECT_TRUE(texts(c).empty());
        EXPECT_EQ(u.menuCaption.value_or("?"), "");
    }
}

TEST(RulerMagnification, SameFieldGivesSamePrintingInEveryUnit) {
    const Magnification mm = magnification(RulerUnitMm, 1.0f, 640, 0);
    const Magnification um = magnification(RulerUnitUm, 1000.0f, 640, 0);
    char a[32], b[32];
    std::snprintf(a, sizeof a, "P:%0.1fX", mm.printing);
    std::snprintf(b, sizeof b, "P:%0.1fX", um.printing);
    EXPECT_STREQ(a, "P:169.3X");
    EXPECT_STREQ(b, "P:169.3X");
    EXPECT_EQ(mm.screen, 0.0);  // no monitor size known
}

// ---- Monitor size ----

namespace {

// A VESA EDID 1.3 base block: header, maximum image size in cm, and the first detailed timing
// descriptor (bytes 54..71) with its image size in mm; checksum in the last byte.
std::vector<std::uint8_t> edidBlock(int maxCmW, int maxCmH, int mmW, int mmH) {
    std::vector<std::uint8_t> e(128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, e.begin());
    e[18] = 1;
    e[19] = 3;
    e[21] = static_cast<std::uint8_t>(maxCmW);
    e[22] = static_cast<std::uint8_t>(maxCmH);
    e[54] = 0x02;  // pixel clock 148.5 MHz, 1920 x 1080
    e[55] = 0x3A;
    e[56] = 0x80;
    e[58] = 0x71;
    e[59] = 0x38;
    e[66] = static_cast<std::uint8_t>(mmW & 0xFF);
    e[67] = static_cast<std::uint8_t>(mmH & 0xFF);
    e[68] = static_cast<std::uint8_t>(((mmW >> 8) << 4) | (mmH >> 8));
    int sum = 0;
    for (int i = 0; i < 127; ++i) sum += e[i];
    e[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return e;
}

void writeConnector(const QString& root, const QString& name, const char* status,
                    const std::vector<std::uint8_t>& edid) {
    const QString dir = root + "/class/drm/" + name;
    QDir().mkpath(dir);
    std::ofstream(QString(dir + "/status").toStdString()) << status << "\n";
    std::ofstream out(QString(dir + "/edid").toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(edid.data()),
              static_cast<std::streamsize>(edid.size()));
}

}  // namespace

TEST(MonitorSize, DetailedTimingSizeWinsOverMaximumSize) {
    RulerScaleControl s;
    // Bytes 66..68 = 0x3C, 0x0E, 0x21: 572 x 270 mm.
    auto e = edidBlock(60, 34, 572, 270);
    ASSERT_EQ(e[66], 0x3C);
    ASSERT_EQ(e[68], 0x21);
    DisplayWithDeviceInfo(s, e);
    EXPECT_FLOAT_EQ(s.EdidWidthMm, 572);
    EXPECT_FLOAT_EQ(s.EdidHeightMm, 270);
    EXPECT_FLOAT_EQ(s.EdidWidthCm, 57.2f);
    CaclculateScreenSize(s, 1920);
    EXPECT_FLOAT_EQ(s.ScreenMmPerPixel, 0.29791667f);

    s.MonitorSizeMode = 1;  // manual width in whole mm: 345
    s.ManualMonitorWidth = 34.57f;
    CaclculateScreenSize(s, 1280);
    EXPECT_FLOAT_EQ(s.ScreenMmPerPixel, 0.26953125f);
    CaclculateScreenSize(s, 0);
    EXPECT_EQ(s.ScreenMmPerPixel, 0.0f);

    RulerScaleControl z;  // size 0 in the detailed timing: cm fields end as 0
    DisplayWithDeviceInfo(z, edidBlock(60, 34, 0, 0));
    EXPECT_EQ(z.EdidWidthCm, 0.0f);
    RulerScaleControl shortBlock;  // data that ends before byte 68 keeps the maximum size
    auto cut = edidBlock(48, 27, 572, 270);
    cut.resize(60);
    DisplayWithDeviceInfo(shortBlock, cut);
    EXPECT_FLOAT_EQ(shortBlock.EdidWidthCm, 48);
}

TEST(MonitorSize, ConnectedOutputsOfAFakeSysfsInOrder) {
    QTemporaryDir root;
    writeConnector(root.path(), "card0-DP-1", "disconnected", edidBlock(50, 30, 500, 300));
    writeConnector(root.path(), "card0-HDMI-A-1", "connected", edidBlock(60, 34, 597, 336));
    writeConnector(root.path(), "card0-eDP-1", "connected", edidBlock(34, 19, 344, 194));
    writeConnector(root.path(), "card0-VGA-1", "connected", {});  // no EDID
    QDir().mkpath(root.path() + "/class/drm/card0");              // the card itself

    const auto edids = ravo::monitors::connectedMonitorEdids(root.path().toStdString());
    ASSERT_EQ(edids.size(), 2u);
    RulerScaleControl s;
    EXPECT_EQ(EnumMonitorDevices(s, edids), 2);
    // The first connector (by name) that supplies a size keeps it.
    EXPECT_FLOAT_EQ(s.EdidWidthMm, 597);
    EXPECT_FLOAT_EQ(s.EdidHeightMm, 336);
    EXPECT_FLOAT_EQ(s.EdidWidthCm, 59.7f);

    EXPECT_TRUE(ravo::monitors::connectedMonitorEdids(root.path().toStdString() + "/none").empty());
}

TEST(MonitorSize, LaterMonitorFillsOnlyEmptyFields) {
    RulerScaleControl s;
    // The first monitor reports a width but no height.
    EnumMonitorDevices(s, {edidBlock(0, 0, 400, 0), edidBlock(0, 0, 500, 300)});
    EXPECT_FLOAT_EQ(s.EdidWidthMm, 400);
    EXPECT_FLOAT_EQ(s.EdidHeightMm, 300);
}
