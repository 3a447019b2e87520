// The spreadsheet layer: .xlsx and .xls written by us read back through our reader (which
// tells the format by content, not by name), replacing a file, and damaged files.
#include <freexl.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "platform/spreadsheet/Spreadsheet.h"
#include "tests/support/CraftedFiles.h"

using ravo::sheet::Format;
using ravo::sheet::Grid;

namespace {

Grid sampleGrid(int dataRows) {
    Grid g = {{"1"}, {"Arial"}, {"No.", "Type", "Item", "Value", "Unit"}};
    for (int i = 0; i < dataRows; ++i)
        g.push_back({QStringLiteral("[%1]").arg(i + 1, 2, 10, QLatin1Char('0')),
                     QString::fromUtf16(u"直線 Line"), "Length(L)",
                     QString::number(i * 1.25, 'f', 3), QString::fromUtf16(u"\u00B5m")});
    return g;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(Spreadsheet, RoundTripsInBothFormatsAndSizes) {
    QTemporaryDir dir;
    // A small table lives in the container's mini stream, a large one in regular sectors
    // (and its shared strings spill over several records); a long cell crosses a record.
    Grid large = sampleGrid(900);
    large.push_back({"[99]", QString(5000, QChar(u'\u00E9')), "", "7", "mm"});
    const struct {
        const char* name;
        Grid cells;
    } tables[] = {{"small", sampleGrid(2)}, {"large", large}};
    for (const auto& t : tables)
        for (Format f : {Format::Xls, Format::Xlsx}) {
            SCOPED_TRACE(std::string(t.name) + (f == Format::Xls ? " xls" : " xlsx"));
            // The name does not decide the reader: the .xls goes under a .xlsx name too.
            const QString path =
                dir.filePath(QString::fromLatin1(t.name) + (f == Format::Xls ? ".xlsx" : ".xls"));
            QString error;
            ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, t.cells, &error))
                << error.toStdString();
            const auto back = ravo::sheet::readSpreadsheet(path, &error);
            ASSERT_TRUE(back) << error.toStdString();
            ASSERT_EQ(back->size(), t.cells.size());
            for (std::size_t r = 0; r < t.cells.size(); ++r) {
                std::vector<QString> want = t.cells[r];
                while (!want.empty() && want.back().isEmpty()) want.pop_back();
                std::vector<QString> got = (*back)[r];
                while (!got.empty() && got.back().isEmpty()) got.pop_back();
                ASSERT_EQ(got, want) << "row " << r;
            }
        }
}

// Beyond what a sheet holds (a text longer than a cell takes, more rows or columns than a
// .xls sheet has) the write is refused with a message and the old file is kept: it never
// becomes a damaged file, nor one with the cell silently left out.
TEST(Spreadsheet, ATableBeyondTheSheetLimitsIsRefusedAndTheOldFileKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xls");
    ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, Format::Xls, sampleGrid(2), nullptr));
    Grid longText = sampleGrid(1);
    longText.push_back({"[99]", QString(70000, QLatin1Char('x'))});
    Grid manyColumns = sampleGrid(1);
    manyColumns.push_back(std::vector<QString>(300, QStringLiteral("a")));
    Grid manyRows(70000, std::vector<QString>{QStringLiteral("1")});
    for (const Grid* g : {&longText, &manyColumns, &manyRows}) {
        QString error;
        EXPECT_FALSE(ravo::sheet::writeSpreadsheet(path, Format::Xls, *g, &error));
        EXPECT_EQ(error, QStringLiteral("The table is too large for a .xls file."));
        const auto back = ravo::sheet::readSpreadsheet(path, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), sampleGrid(2).size());
    }
    const QString xlsx = dir.filePath("t.xlsx");
    ASSERT_TRUE(ravo::sheet::writeSpreadsheet(xlsx, Format::Xlsx, sampleGrid(2), nullptr));
    QString error;
    EXPECT_FALSE(ravo::sheet::writeSpreadsheet(xlsx, Format::Xlsx, longText, &error));
    EXPECT_EQ(error, QStringLiteral("The table is too large for a .xlsx file."));
    const auto back = ravo::sheet::readSpreadsheet(xlsx, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), sampleGrid(2).size());
    // The longest text a cell takes goes through both formats whole.
    Grid longest = sampleGrid(1);
    longest.push_back({"[99]", QString(32767, QChar(u'\u00E9'))});
    for (Format f : {Format::Xls, Format::Xlsx}) {
        const QString p = f == Format::Xls ? dir.filePath("l.xls") : dir.filePath("l.xlsx");
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(p, f, longest, &error)) << error.toStdString();
        const auto got = ravo::sheet::readSpreadsheet(p, nullptr);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->back().at(1), longest.back()[1]);
    }
}

// A refused write keeps the old table: see the writers' table in AtomicWriteTest.
TEST(Spreadsheet, AWriteReplacesTheFileAndLeavesNothingBehind) {
    QTemporaryDir dir;
    for (Format f : {Format::Xls, Format::Xlsx}) {
        const QString path = dir.filePath(f == Format::Xls ? "t.xls" : "t.xlsx");
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(3), nullptr));
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(1), nullptr));
        EXPECT_EQ(ravo::sheet::readSpreadsheet(path, nullptr)->size(), 4u);
    }
    // Only the two tables: no temporary files are left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(Spreadsheet, DamagedFilesGiveAClearMessage) {
    QTemporaryDir dir;
    const QByteArray xls = ravo::sheet::xlsBytes(sampleGrid(2));
    QByteArray xlsx;
    {
        const QString p = dir.filePath("good.xlsx");
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(p, Format::Xlsx, sampleGrid(2), nullptr));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xlsx = f.readAll();
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("1\r\nArial\r\n")},
        {"xls cut short", xls.left(600)},
        {"xls sectors scrambled", xls.left(512) + QByteArray(xls.size() - 512, '\x5A')},
        {"xlsx cut short", xlsx.left(xlsx.size() / 2)},
        {"xlsx garbage after signature", QByteArray("PK\x03\x04") + QByteArray(300, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("bad.xls");
        writeBytes(path, c.bytes);
        QString error;
        EXPECT_FALSE(ravo::sheet::readSpreadsheet(path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(ravo::sheet::readSpreadsheet(dir.filePath("none.xls"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

using ravo::sheet::ReadFailure;

// Reads crafted bytes through the file reader, as the measurement window does.
std::optional<Grid> readCrafted(const QByteArray& bytes, ReadFailure& failure, QString& error,
                                const ravo::sheet::ReadLimits& limits = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("crafted.xls");
    writeBytes(path, bytes);
    auto grid = ravo::sheet::readSpreadsheet(path, &error, limits, &failure);
    if (!grid) {
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    return grid;
}

// What another reader makes of each cell of the first sheet: 'n' a number, 't' a text, by
// row and column. FreeXL reads the .xls; the .xlsx sheet's XML is read as it stands.
std::vector<std::string> cellKinds(const QString& path, Format format) {
    std::vector<std::string> kinds;
    auto mark = [&](int r, int c, char k) {
        if (int(kinds.size()) <= r) kinds.resize(r + 1);
        if (int(kinds[r].size()) <= c) kinds[r].resize(c + 1, ' ');
        kinds[r][c] = k;
    };
    if (format == Format::Xls) {
        const void* h = nullptr;
        if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) return {};
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_select_active_worksheet(h, 0);
        freexl_worksheet_dimensions(h, &rows, &cols);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                freexl_get_cell_value(h, r, c, &v);
                if (v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE) mark(r, c, 'n');
                if (v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT) mark(r, c, 't');
            }
        freexl_close(h);
        return kinds;
    }
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip || unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray xmlBytes;
    char buf[4096];
    for (int got; (got = unzReadCurrentFile(zip, buf, sizeof buf)) > 0;) xmlBytes.append(buf, got);
    unzCloseCurrentFile(zip);
    unzClose(zip);
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c") continue;
        const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
        const QString t = xml.attributes().value(QStringLiteral("t")).toString();
        const int col = ref.at(0).unicode() - 'A';
        const int row = ref.mid(1).toInt() - 1;
        mark(row, col, t.isEmpty() || t == u"n" ? 'n' : 't');
    }
    return kinds;
}

}  // namespace

// A tiny file that names a far-away cell is refused as too large: the reader keeps
// the cells it met and never builds the grid their addresses would span.
TEST(Spreadsheet, FarAwayCellsMakeATableTooLargeNotAHugeGrid) {
    using ravo::test::biffCell;
    using ravo::test::biffRecord;
    const QByteArray inlineX = "t=\"inlineStr\"><is><t>x</t></is></c>";
    QByteArray farLabel = biffCell(65535, 255);
    farLabel += QByteArray("\x01\x00\x00", 3) + "x";
    const struct {
        const char* name;
        QByteArray bytes;
        ReadFailure want;
    } cases[] = {
        {"xlsx row 50,000,000",
         ravo::test::xlsxWithSheetData("<row><c r=\"A50000000\" " + inlineX + "</row>"),
         ReadFailure::TooLarge},
        {"xlsx last cell XFD1048576",
         ravo::test::xlsxWithSheetData("<row><c r=\"XFD1048576\" " + inlineX + "</row>"),
         ReadFailure::TooLarge},
        {"xlsx fourteen-letter column",
         ravo::test::xlsxWithSheetData("<row><c r=\"ABCDEFGHIJKLMN1\" " + inlineX + "</row>"),
         ReadFailure::TooLarge},
        {"xlsx twenty-digit row",
         ravo::test::xlsxWithSheetData("<row><c r=\"A99999999999999999999\" " + inlineX + "</row>"),
         ReadFailure::TooLarge},
        {"xlsx reference that is no reference",
         ravo::test::xlsxWithSheetData("<row><c r=\"1A\" " + inlineX + "</row>"),
         ReadFailure::Damaged},
        {"xls label at the last row and column",
         ravo::test::xlsWith({}, biffRecord(0x0204, farLabel)), ReadFailure::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFailure failure = ReadFailure::None;
        QString error;
        EXPECT_FALSE(readCrafted(c.bytes, failure, error));
        EXPECT_EQ(failure, c.want);
    }

    // The same bounds hold for the number of cells, not only their addresses: a sheet
    // of many small cells beyond the caller's area stops at the bound.
    QByteArray many;
    for (int r = 1; r <= 300; ++r)
        many += "<row><c r=\"A" + QByteArray::number(r) + "\" " + inlineX + "</row>";
    ReadFailure failure = ReadFailure::None;
    QString error;
    EXPECT_FALSE(
        readCrafted(ravo::test::xlsxWithSheetData(many), failure, error, {200, 10, 1 << 20}));
    EXPECT_EQ(failure, ReadFailure::TooLarge);
    EXPECT_TRUE(
        readCrafted(ravo::test::xlsxWithSheetData(many), failure, error, {300, 10, 1 << 20}));
}

// Cells of the kinds other programs write: numbers (plain, RK, several RKs in one
// record), a text cell with its own string, formula results (number and text) and a
// shared string whose characters go on in a CONTINUE record.
TEST(Spreadsheet, XlsCellsOfEveryKindOurReaderMeets) {
    using namespace ravo::test;
    QByteArray sst;
    le32(sst, 2);
    le32(sst, 2);
    le16(sst, 3);
    sst.append(char(0)).append("abc");
    le16(sst, 6);  // "defghi": three characters here, three in the CONTINUE record
    sst.append(char(0)).append("def");
    QByteArray cont;
    cont.append(char(1));  // the rest in 16-bit characters
    for (char ch : QByteArray("ghi")) le16(cont, quint8(ch));
    const QByteArray globals = biffRecord(0x00FC, sst) + biffRecord(0x003C, cont);

    QByteArray sheet;
    {
        QByteArray d = biffCell(0, 0);
        le32(d, 1);
        sheet += biffRecord(0x00FD, d);  // LABELSST "defghi"
    }
    sheet += biffRecord(0x0203, biffCell(0, 1) + biffDouble(2.5));  // NUMBER
    {
        QByteArray d = biffCell(1, 0);
        le32(d, (quint32(-7) << 2) | 0x02);  // RK integer -7
        sheet += biffRecord(0x027E, d);
    }
    {
        QByteArray d;
        le16(d, 2);
        le16(d, 1);
        le16(d, 15);
        le32(d, (1234u << 2) | 0x03);  // 12.34 (integer, hundredths)
        le16(d, 15);
        le32(d, 0x3FF00000u);            // 1.0 as the top of a double
        le16(d, 2);                      // last column
        sheet += biffRecord(0x00BD, d);  // MULRK
    }
    {
        QByteArray d = biffCell(3, 0);
        d.append("\x03\x00\x01", 3);
        le16(d, u'\u00B5');
        le16(d, 'm');
        le16(d, 'm');
        sheet += biffRecord(0x0204, d);  // LABEL "µmm"
    }
    {
        QByteArray d = biffCell(3, 1) + biffDouble(0.125) + QByteArray(6, '\0');
        sheet += biffRecord(0x0006, d);  // FORMULA with a number result
        QByteArray s = biffCell(3, 2);
        s += QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + QByteArray(6, '\0');
        sheet += biffRecord(0x0006, s);  // FORMULA with a text result ...
        QByteArray t;
        le16(t, 2);
        t.append(char(0)).append("ok");
        sheet += biffRecord(0x0207, t);  // ... in the STRING record after it
    }

    ReadFailure failure = ReadFailure::None;
    QString error;
    const auto grid = readCrafted(xlsWith(globals, sheet), failure, error);
    ASSERT_TRUE(grid) << error.toStdString();
    const Grid want = {{"defghi", "2.5"},
                       {"-7"},
                       {"", "12.34", "1"},
                       {QString::fromUtf16(u"\u00B5mm"), "0.125", "ok"}};
    EXPECT_EQ(*grid, want);
}

// Containers that lie about themselves: chains that loop or leave the file, a
// worksheet that starts past the stream, a shared-string table that claims more
// strings than it holds. Each is refused as damaged.
TEST(Spreadsheet, XlsContainersThatLieAreDamaged) {
    using namespace ravo::test;
    const QByteArray good = xlsWith({}, biffRecord(0x0203, biffCell(0, 0) + biffDouble(1)));
    auto patched32 = [&](int at, quint32 v) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray sst;
    le32(sst, 1000000);
    le32(sst, 1000000);
    le16(sst, 60000);  // a string longer than what follows
    sst.append(char(0)).append("abc");
    QByteArray bound;
    le32(bound, 0x7FFFFFF0);
    bound.append(char(0)).append(char(0)).append(char(1)).append(char(0)).append("S");
    const QByteArray pastEnd = ravo::sheet::compoundDocument(
        biffBof(0x0005) + biffRecord(0x0085, bound) + biffRecord(0x000A, {}));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"directory chain loops", patched32(512 + 4 * 1, 1)},
        {"directory starts past the file", patched32(0x30, 5000)},
        {"FAT sector count beyond the file", patched32(0x2C, 100000)},
        {"worksheet past the stream", pastEnd},
        {"shared strings claim more than they hold",
         xlsWith(biffRecord(0x00FC, sst), biffRecord(0x0203, biffCell(0, 0) + biffDouble(1)))},
        {"BIFF5 workbook",
         [&] {
             QByteArray s = biffWorkbook({}, {});
             s[4] = 0x00;
             s[5] = 0x05;
             return ravo::sheet::compoundDocument(s);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFailure failure = ReadFailure::None;
        QString error;
        EXPECT_FALSE(readCrafted(c.bytes, failure, error));
        EXPECT_EQ(failure, ReadFailure::Damaged);
    }
    ReadFailure failure = ReadFailure::None;
    QString error;
    EXPECT_TRUE(readCrafted(good, failure, error));
}

// A sum over a column of the table works in a spreadsheet: numbers are written as numbers
// (shown with the decimals of their text), everything else as text.
TEST(Spreadsheet, NumbersAreNumbersAndTextsAreTexts) {
    QTemporaryDir dir;
    const Grid table = {{"1"},
                        {"DejaVu Sans"},
                        {"No.", "Type", "Item", "Value", "Unit"},
                        {"[01]", "Line", "Length(L)", "2.900", "mm"},
                        {"[02]", "Line", "Length(L)", "-0.125", "mm2"},
                        {"[03]", "007", "1e3", "12", "0.5 mm"},
                        {"[ST]", "Sum", "Line,Length(L)", "14.775", "mm"}};
    const std::vector<std::string> kinds = {"n", "t", "ttttt", "tttnt", "tttnt", "tttnt", "tttnt"};
    for (Format f : {Format::Xls, Format::Xlsx}) {
        SCOPED_TRACE(f == Format::Xls ? "xls" : "xlsx");
        const QString path = dir.filePath(f == Format::Xls ? "m.xls" : "m.xlsx");
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, table, nullptr));
        EXPECT_EQ(cellKinds(path, f), kinds);
        // Read back, each number shows as it was written.
        const auto back = ravo::sheet::readSpreadsheet(path, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, table);
    }
}

// Every table file is made like any file the user writes: its mode is what the umask leaves
// of rw-rw-rw-, and a table written over an older one keeps that one's mode.
TEST(Spreadsheet, FilesFollowTheUsersUmask) {
    QTemporaryDir dir;
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const mode_t before = ::umask(mask);
        for (Format f : {Format::Xls, Format::Xlsx}) {
            SCOPED_TRACE(std::to_string(mask) + (f == Format::Xls ? " xls" : " xlsx"));
            const QString path = dir.filePath(QStringLiteral("u%1.").arg(mask) +
                                              (f == Format::Xls ? "xls" : "xlsx"));
            ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(1), nullptr));
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(2), nullptr));
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        ::umask(before);
    }
}
