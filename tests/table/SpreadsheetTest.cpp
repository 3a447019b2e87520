// The spreadsheet layer: .xlsx and .xls written by us read back through our reader (which
// tells the format by content, not by name), replacing a file, and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
