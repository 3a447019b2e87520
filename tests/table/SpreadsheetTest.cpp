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

TEST(Spreadsheet, AWriteReplacesTheFileAndAFailedOneLeavesNothingBehind) {
    QTemporaryDir dir;
    for (Format f : {Format::Xls, Format::Xlsx}) {
        const QString path = dir.filePath(f == Format::Xls ? "t.xls" : "t.xlsx");
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(3), nullptr));
        ASSERT_TRUE(ravo::sheet::writeSpreadsheet(path, f, sampleGrid(1), nullptr));
        EXPECT_EQ(ravo::sheet::readSpreadsheet(path, nullptr)->size(), 4u);

        QString error;
        EXPECT_FALSE(
            ravo::sheet::writeSpreadsheet(dir.filePath("missing/x.xls"), f, sampleGrid(1), &error));
        EXPECT_FALSE(error.isEmpty());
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
