// Builders of crafted table files for tests: zip archives with members of our choosing
// (.xlsx whose XML no writer of ours would produce) and BIFF8 workbook streams made of
// chosen records (.xls cells our writer never writes).
#pragma once

#include <minizip/zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/spreadsheet/Spreadsheet.h"

namespace ravo::test {

// A zip archive (deflated members) holding the given (name, bytes) members.
inline QByteArray zipArchive(const std::vector<std::pair<const char*, QByteArray>>& members) {
    QTemporaryFile temp;
    if (!temp.open()) return {};
    const QByteArray name = QFile::encodeName(temp.fileName());
    temp.close();
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    for (const auto& [member, bytes] : members) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, member, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile f(temp.fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An .xlsx whose first sheet holds the given <sheetData> content.
inline QByteArray xlsxWithSheetData(const QByteArray& sheetData) {
    return zipArchive({{"xl/worksheets/sheet1.xml",
                        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats."
                        "org/spreadsheetml/2006/main\"><sheetData>" +
                            sheetData + "</sheetData></worksheet>"}});
}

// ---- BIFF8 ----

inline void le16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void le32(QByteArray& b, quint32 v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
inline QByteArray biffRecord(quint16 id, const QByteArray& data) {
    QByteArray r;
    le16(r, id);
    le16(r, quint32(data.size()));
    return r + data;
}
inline QByteArray biffBof(quint16 kind) {
    QByteArray d;
    le16(d, 0x0600);
    le16(d, kind);
    d.append(QByteArray(12, '\0'));
    return biffRecord(0x0809, d);
}
// Row, column and format index, the start of every cell record.
inline QByteArray biffCell(int row, int col) {
    QByteArray d;
    le16(d, quint32(row));
    le16(d, quint32(col));
    le16(d, 15);
    return d;
}
inline QByteArray biffDouble(double v) {
    QByteArray d(8, '\0');
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) d[i] = char((bits >> (8 * i)) & 0xFF);
    return d;
}

// A workbook stream: globals (with the given extra records, e.g. an SST) and one
// worksheet holding the given cell records.
inline QByteArray biffWorkbook(const QByteArray& globalsExtra, const QByteArray& sheetRecords) {
    QByteArray g = biffBof(0x0005) + globalsExtra;
    const int boundAt = int(g.size()) + 4;
    QByteArray bound;
    le32(bound, 0);
    bound.append(char(0)).append(char(0));
    bound.append(char(6)).append(char(0)).append("Sheet1");
    g += biffRecord(0x0085, bound);
    g += biffRecord(0x000A, {});
    const quint32 sheetAt = quint32(g.size());
    for (int i = 0; i < 4; ++i) g[boundAt + i] = char((sheetAt >> (8 * i)) & 0xFF);
    return g + biffBof(0x0010) + sheetRecords + biffRecord(0x000A, {});
}

inline QByteArray xlsWith(const QByteArray& globalsExtra, const QByteArray& sheetRecords) {
    return ravo::sheet::compoundDocument(biffWorkbook(globalsExtra, sheetRecords));
}

}  // namespace ravo::test
