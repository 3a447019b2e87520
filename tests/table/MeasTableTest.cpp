// The measurement table model: rows of finished figures, the three summary rows, deleting
// a figure's rows, and the text table file's exact bytes and its reading.
#include <gtest/gtest.h>

#include "measure/core/MeasTable.h"

using ravo::measure::MeasTable;

namespace {

// Builds one row from five texts, in the header's column order (No., Type, Item, Value, Unit); the
// unit defaults to mm so most callers give only four.
MeasureRowTexts row(const char16_t* tag, const char16_t* tool, const char16_t* info,
                    const char16_t* value, const char16_t* unit = u"mm") {
    return MeasureRowTexts{{tag, tool, info, value, unit}};
}

// Makes a Line length row tagged by figure number, so tests can add consecutive figures of the
// same tool and item.
MeasureRowTexts line(int n, const char16_t* value) {
    // Pads with a leading zero below ten and keeps only the last digit, e.g. n=3 gives [03]; every
    // caller here passes n from 1 to 9.
    const std::u16string tag = u"[" + std::u16string(n < 10 ? u"0" : u"") +
                               std::u16string(1, char16_t(u'0' + n % 10)) + u"]";
    return MeasureRowTexts{{tag, u"Line", u"Length(L)", value, u"mm"}};
}

// Every test starts from the same five-column header, summary titles and three decimals; the
// summary box is ticked only when extra is true.
MeasTable makeTable(bool extra) {
    MeasTable t;
    t.setHeader({"No.", "Type", "Item", "Value", "Unit"});
    t.setSummaryTitles("Sum", "Mean", "Std. Dev.");
    t.setDecimals(3);
    if (extra) t.setExtraInfo(true);
    return t;
}

// cell takes the column first and the row second, so this walks every row of one column, header
// included.
QStringList column(const MeasTable& t, int col) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << t.cell(col, r);
    return out;
}

}  // namespace

// A fresh table already has two rows, the header and one empty data row, which the first
// measurement overwrites instead of appending.
TEST(MeasTable, FirstMeasurementFillsTheEmptyRowAndTheNextAppends) {
    MeasTable t = makeTable(false);
    EXPECT_EQ(t.rowCount(), 2);
    t.addMeasurement(line(1, u"1.000"));
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.cell(3, 1), "1.000");
    t.addMeasurement(line(2, u"2.000"));
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[01]", "[02]"}));
    EXPECT_FALSE(t.extraInfo());
}

// The summary needs at least two data rows of the same tool and item, so it appears only with the
// second Line row.
TEST(MeasTable, SummaryRowsFollowEveryMatchingMeasurement) {
    MeasTable t = makeTable(true);
    t.addMeasurement(line(1, u"1.000"));
    EXPECT_EQ(t.rowCount(), 2);  // one data row: no summary yet
    t.addMeasurement(line(2, u"2.000"));
    ASSERT_EQ(t.rowCount(), 6);
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[01]", "[02]", "[ST]", "[AA]", "[SD]"}));
    // Sum 1+2=3 and mean 1.5; the spread divides by the count, not count minus one: deviations of
    // 0.5 give sqrt(0.25)=0.5.
    EXPECT_EQ(t.cell(3, 3), "3.000");
    EXPECT_EQ(t.cell(3, 4), "1.500");
    EXPECT_EQ(t.cell(3, 5), "0.500");
    EXPECT_EQ(t.cell(1, 3), "Sum");
    // The summary's Item cell joins the tool and the item with a comma.
    EXPECT_EQ(t.cell(2, 3), "Line,Length(L)");
    EXPECT_EQ(t.cell(4, 5), "mm");

    // A third one goes directly above the summary, which is recomputed.
    t.addMeasurement(line(3, u"3.000"));
    ASSERT_EQ(t.rowCount(), 7);
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[01]", "[02]", "[03]", "[ST]", "[AA]", "[SD]"}));
    // Mean of 1, 2, 3 is 2; squared deviations sum to 2, divided by 3 gives 0.667, whose root
    // rounds to 0.816.
    EXPECT_EQ(column(t, 3),
              (QStringList{"Value", "1.000", "2.000", "3.000", "6.000", "2.000", "0.816"}));
    // Selection follows the newly added data row, not the summary below it.
    EXPECT_EQ(t.selectedRow(), 3);

    // Unticking removes the three rows; ticking again brings them back.
    t.setExtraInfo(false);
    EXPECT_EQ(t.rowCount(), 4);
    t.setExtraInfo(true);
    EXPECT_EQ(column(t, 3),
              (QStringList{"Value", "1.000", "2.000", "3.000", "6.000", "2.000", "0.816"}));
}

// Each case rebuilds a table and checks the three summary cells at the chosen number of decimals.
TEST(MeasTable, SummaryValuesForSeveralFigures) {
    struct Case {
        std::vector<const char16_t*> values;
        int decimals;
        QString sum, mean, sd;
    } cases[] = {
        {{u"0.000", u"0.000"}, 3, "0.000", "0.000", "0.000"},
        {{u"0.0", u"0.0", u"0.0"}, 1, "0.0", "0.0", "0.0"},
        {{u"-1.000", u"1.000"}, 3, "0.000", "0.000", "1.000"},  // a zero sum still spreads
        {{u"2.50", u"3.50", u"4.50", u"5.50"}, 2, "16.00", "4.00", "1.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum.toStdString() + " " + c.sd.toStdString());
        MeasTable t = makeTable(true);
        t.setDecimals(c.decimals);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            t.addMeasurement(line(int(i) + 1, c.values[i]));
        // The three summary rows are always the last three rows, so they are addressed from the
        // end.
        const int last = t.rowCount() - 1;
        EXPECT_EQ(t.cell(3, last - 2), c.sum);
        EXPECT_EQ(t.cell(3, last - 1), c.mean);
        EXPECT_EQ(t.cell(3, last), c.sd);
    }
}

// A row of a different tool and item cannot share the summary, so the summary rows go and the box
// is both unticked and disabled.
TEST(MeasTable, AnotherToolUnticksTheSummaryOrDisablesTheBox) {
    MeasTable t = makeTable(true);
    t.addMeasurement(line(1, u"1.000"));
    t.addMeasurement(line(2, u"2.000"));
    ASSERT_EQ(t.rowCount(), 6);
    t.addMeasurement(row(u"[03]", u"Circle", u"Area(A)", u"9.000", u"mm2"));
    EXPECT_FALSE(t.extraInfo());
    EXPECT_FALSE(t.extraInfoEnabled());
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[01]", "[02]", "[03]"}));
    EXPECT_EQ(t.cell(1, 3), "Circle");

    // Without the summary a mismatch only disables the box; clearing enables it again.
    MeasTable u = makeTable(false);
    u.addMeasurement(line(1, u"1.000"));
    u.addMeasurement(row(u"[02]", u"Circle", u"Area(A)", u"9.000"));
    EXPECT_FALSE(u.extraInfoEnabled());
    // Clearing returns to the header plus one empty data row and lifts the tool mismatch.
    u.ClearTable();
    EXPECT_TRUE(u.extraInfoEnabled());
    EXPECT_EQ(u.rowCount(), 2);
    EXPECT_EQ(u.cell(0, 0), "No.");
    EXPECT_EQ(u.cell(0, 1), "");
}

// Consecutive rows with the same tag form one figure; here [02] spans three rows, so the table
// holds header, five data rows and three summary rows.
TEST(MeasTable, DeletingAFigureRemovesAllItsRowsAndRecomputes) {
    MeasTable t = makeTable(true);
    t.addMeasurement(line(1, u"1.000"));
    for (const char16_t* v : {u"2.000", u"4.000", u"6.000"})  // one figure, three segments
        t.addMeasurement(row(u"[02]", u"Line", u"Length(L)", v));
    t.addMeasurement(line(3, u"5.000"));
    ASSERT_EQ(t.rowCount(), 9);

    EXPECT_FALSE(t.rowDeletable(0, false));                 // header
    EXPECT_FALSE(t.rowDeletable(t.rowCount() - 1, false));  // a summary row
    EXPECT_FALSE(t.rowDeletable(3, true));                  // overlap mode
    ASSERT_TRUE(t.rowDeletable(3, false));
    // Deleting from a figure's middle row removes all three [02] rows and returns the figure's
    // first row; the remaining 1 and 5 sum to 6.
    EXPECT_EQ(t.deleteFigureRows(3), 2);  // the figure's first row
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[01]", "[03]", "[ST]", "[AA]", "[SD]"}));
    EXPECT_EQ(t.cell(3, 3), "6.000");

    // Down to a single data row the summary rows are still summary rows, not data.
    t.deleteFigureRows(1);
    EXPECT_EQ(column(t, 0), (QStringList{"No.", "[03]", "[ST]", "[AA]", "[SD]"}));
    // With one value of 5 the sum and mean are both 5 and the spread is 0.
    EXPECT_EQ(column(t, 3), (QStringList{"Value", "5.000", "5.000", "5.000", "0.000"}));
}

// The file is UTF-16 little-endian with a byte order mark: charset number, font name, then each
// row with every cell followed by a tab and each line ending in CRLF.
TEST(MeasTable, TextFileBytesAreExact) {
    MeasTable t = makeTable(false);
    t.addMeasurement(row(u"[01]", u"Line", u"Length(L)", u"8.700", u"\u00B5m"));
    const QByteArray bytes = ravo::measure::measTableText(1, "Arial", t.cells());
    const QString expected = QString::fromUtf16(
        u"1\r\nArial\r\nNo.\tType\tItem\tValue\tUnit\t\r\n[01]\tLine\tLength(L)\t8."
        u"700\t\u00B5m\t\r\n");
    // The expected bytes are built by hand, low byte before high byte, so the check does not lean
    // on the code under test.
    QByteArray want("\xFF\xFE", 2);
    for (QChar c : expected) {
        want.append(char(c.unicode() & 0xFF));
        want.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(bytes.toHex(' '), want.toHex(' '));
}

TEST(MeasTable, TextFileReadsBackInEveryEncodingAndRejectsABadFirstLine) {
    MeasTable t = makeTable(true);
    t.addMeasurement(line(1, u"1.000"));
    t.addMeasurement(line(2, u"3.000"));
    // Charset 134 and the font name round-trip through the first two lines.
    const QByteArray utf16 = ravo::measure::measTableText(134, "SimSun", t.cells());
    const QString plain = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(utf16.constData() + 2), (utf16.size() - 2) / 2);
    QByteArray utf16be("\xFE\xFF", 2);
    // Swaps each unit's bytes to form the big-endian variant behind its own order mark.
    for (QChar c : plain) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    // Four inputs: UTF-16 LE, UTF-16 BE, UTF-8 with its three-byte mark, and UTF-8 without any
    // mark.
    for (const QByteArray& bytes :
         {utf16, utf16be, QByteArray("\xEF\xBB\xBF") + plain.toUtf8(), plain.toUtf8()}) {
        QString error;
        const auto loaded = ravo::measure::parseMeasTableText(bytes, &error);
        ASSERT_TRUE(loaded) << error.toStdString();
        EXPECT_EQ(loaded->charset, 134);
        EXPECT_EQ(loaded->fontName, "SimSun");
        EXPECT_EQ(loaded->cells, t.cells());
        MeasTable back = makeTable(false);
        back.loadCells(loaded->cells);
        EXPECT_TRUE(back.extraInfo());  // the loaded rows end with the summary
        EXPECT_EQ(back.cells(), t.cells());
        // Loading selects the first data row.
        EXPECT_EQ(back.CurrentRow, 1);
    }

    // An empty cell is lost and the following cells move left.
    const auto shifted = ravo::measure::parseMeasTableText(
        QByteArray("1\r\nArial\r\na\tb\t\r\n[01]\t\tLength\t2.0\t\r\n"), nullptr);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->cells[1], (std::vector<QString>{"[01]", "Length", "2.0"}));

    QString error;
    // Swapped first lines fail because the charset line is not a number, and the error text names
    // the offending line.
    EXPECT_FALSE(ravo::measure::parseMeasTableText(QByteArray("Arial\r\n1\r\n"), &error));
    EXPECT_TRUE(error.contains("Arial"));
    EXPECT_FALSE(ravo::measure::parseMeasTableText(QByteArray(), &error));
}

// A text table is refused as too large when its rows, padded to the widest row, would
// pass the load bound, however few bytes it has; one within the bound loads.
TEST(MeasTable, TextTablesBeyondTheLoadBoundAreRefused) {
    using ravo::measure::kMaxLoadCells;
    using ravo::measure::kMaxLoadColumns;
    // Builds a table whose header line has widestRow cells and whose other rows-1 lines hold one
    // cell each, so its size in bytes stays small while rows times width grows.
    auto table = [](int rows, int widestRow) {
        QByteArray t = "0\r\nArial\r\n";
        // Every x becomes a cell a followed by a tab.
        t += QByteArray(widestRow, 'x').replace("x", "a\t") + "\r\n";
        for (int r = 1; r < rows; ++r) t += "b\r\n";
        return t;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"one wide row of 20,000 cells, 20,000 rows", table(20000, 20000), false},
        {"more columns than the window takes", table(2, int(kMaxLoadColumns) + 1), false},
        {"rows times widest row just past the bound", table(int(kMaxLoadCells / 5) + 1, 5), false},
        {"empty lines beyond the bound",
         "0\r\nArial\r\n" + QByteArray(int(kMaxLoadCells) + 5, '\n'), false},
        {"rows times widest row at the bound", table(int(kMaxLoadCells / 5), 5), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool tooLarge = !c.loads;
        QString error;
        // The third argument reports a refusal for size apart from the error text.
        const auto loaded = ravo::measure::parseMeasTableText(c.bytes, &error, &tooLarge);
        EXPECT_EQ(loaded.has_value(), c.loads) << error.toStdString();
        EXPECT_EQ(tooLarge, !c.loads);
    }
}
