#include "platform/spreadsheet/Spreadsheet.h"

#include <freexl.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/AtomicFile.h"

namespace ravo::sheet {

namespace {

// ---- Little-endian byte building ----------------------------------------------------

void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// ---- BIFF8 workbook stream ---------------------------------------------------------------

constexpr int kMaxRecordData = 8224;

void record(QByteArray& out, quint16 id, const QByteArray& data) {
    put16(out, id);
    put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray bof(quint16 kind) {
    QByteArray d;
    put16(d, 0x0600);  // BIFF8
    put16(d, kind);    // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB);  // build
    put16(d, 0x07CC);  // year
    put32(d, 0);       // file history
    put32(d, 0x06);    // lowest version that can read it
    return d;
}

// ShortXLUnicodeString with 8-bit characters (names of fonts and sheets are ASCII).
QByteArray shortAscii(const char* s) {
    QByteArray d;
    d.append(char(std::strlen(s)));
    d.append(char(0));
    d.append(s);
    return d;
}

QByteArray fontRecord() {
    QByteArray d;
    put16(d, 200);     // 10 pt
    put16(d, 0);       // attributes
    put16(d, 0x7FFF);  // automatic colour
    put16(d, 400);     // normal weight
    put16(d, 0);       // no super/subscript
    d.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    d.append(shortAscii("Arial"));
    return d;
}

QByteArray xfRecord(bool style) {
    QByteArray d;
    put16(d, 0);                        // font
    put16(d, 0);                        // number format General
    put16(d, style ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent
    d.append(char(0x20));               // bottom aligned
    d.append(char(0)).append(char(0)).append(char(0));
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0);  // pattern colours: automatic
    return d;
}

// The shared string table, split over CONTINUE records where it grows past a record's
// size; a string cut in two starts its continuation with its option byte again.
void sstRecords(QByteArray& out, const std::vector<QString>& strings, quint32 totalRefs) {
    QByteArray cur;
    put32(cur, totalRefs);
    put32(cur, quint32(strings.size()));
    quint16 id = 0x00FC;
    auto flush = [&] {
        record(out, id, cur);
        cur.clear();
        id = 0x003C;
    };
    for (const QString& s : strings) {
        // The header (length and option byte) never splits.
        if (cur.size() + 3 + 2 > kMaxRecordData) flush();
        put16(cur, quint16(s.size()));
        cur.append(char(0x01));  // UTF-16 characters
        for (int i = 0; i < s.size(); ++i) {
            if (cur.size() + 2 > kMaxRecordData) {
                flush();
                cur.append(char(0x01));
            }
            put16(cur, s.at(i).unicode());
        }
    }
    flush();
}

QByteArray workbookStream(const Grid& cells) {
    // Strings of the shared table, one entry per distinct text.
    std::vector<QString> strings;
    std::map<QString, quint32> index;
    quint32 refs = 0;
    int columns = 0;
    for (const auto& row : cells) {
        columns = std::max(columns, int(row.size()));
        for (const QString& text : row) {
            if (text.isEmpty()) continue;
            ++refs;
            if (index.emplace(text, quint32(strings.size())).second) strings.push_back(text);
        }
    }

    QByteArray g;
    record(g, 0x0809, bof(0x0005));
    {
        QByteArray d;
        put16(d, 0x04B0);  // code page: UTF-16
        record(g, 0x0042, d);
    }
    {
        QByteArray d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x3000);
        put16(d, 0x2000);
        put16(d, 0x0038);
        put16(d, 0);
        put16(d, 0);
        put16(d, 1);
        put16(d, 0x0258);
        record(g, 0x003D, d);  // WINDOW1
    }
    for (int i = 0; i < 4; ++i) record(g, 0x0031, fontRecord());
    for (int i = 0; i < 16; ++i) record(g, 0x00E0, xfRecord(true));
    record(g, 0x00E0, xfRecord(false));  // XF 16: the cells
    {
        QByteArray d;
        put16(d, 0x8000);  // built-in style "Normal" on XF 0
        d.append(char(0)).append(char(0xFF));
        record(g, 0x0293, d);
    }
    const int boundSheetAt = g.size() + 4;  // offset field inside BOUNDSHEET
    {
        QByteArray d;
        put32(d, 0);  // patched below
        d.append(char(0)).append(char(0));
        d.append(shortAscii("Sheet1"));
        record(g, 0x0085, d);
    }
    sstRecords(g, strings, refs);
    record(g, 0x000A, QByteArray());
    set32(g, boundSheetAt, quint32(g.size()));

    QByteArray s;
    record(s, 0x0809, bof(0x0010));
    {
        QByteArray d;
        put32(d, 0);
        put32(d, quint32(cells.size()));
        put16(d, 0);
        put16(d, quint16(columns));
        put16(d, 0);
        record(s, 0x0200, d);  // DIMENSIONS
    }
    {
        QByteArray d;
        put16(d, 0x06B6);
        put16(d, 0);
        put16(d, 0);
        put32(d, 64);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        record(s, 0x023E, d);  // WINDOW2
    }
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            if (cells[r][c].isEmpty()) continue;
            QByteArray d;
            put16(d, quint16(r));
            put16(d, quint16(c));
            put16(d, 16);
            put32(d, index[cells[r][c]]);
            record(s, 0x00FD, d);  // LABELSST
        }
    record(s, 0x000A, QByteArray());
    return g + s;
}

// ---- Compound document (version 3, 512-byte sectors) -------------------------------------

constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD;
constexpr int kSector = 512, kMini = 64, kMiniCutoff = 4096;

QByteArray dirEntry(const QString& name, int type, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    if (type == 0) {
        set32(e, 68, kFree);
        set32(e, 72, kFree);
        set32(e, 76, kFree);
        return e;
    }
    for (int i = 0; i < name.size(); ++i) {
        e[2 * i] = char(name.at(i).unicode() & 0xFF);
        e[2 * i + 1] = char(name.at(i).unicode() >> 8);
    }
    e[64] = char((name.size() + 1) * 2);
    e[66] = char(type);
    e[67] = char(1);  // black
    set32(e, 68, kFree);
    set32(e, 72, kFree);
    set32(e, 76, child);
    set32(e, 116, start);
    set32(e, 120, size);
    return e;
}

QByteArray compoundDocument(const QByteArray& stream) {
    const bool mini = stream.size() < kMiniCutoff;
    // Regular-sector payloads in file order after the FAT: directory, mini FAT, data.
    QByteArray miniFat, data;
    if (mini) {
        const int n = (stream.size() + kMini - 1) / kMini;
        for (int i = 0; i < n; ++i) put32(miniFat, i + 1 < n ? quint32(i + 1) : kEnd);
        while (miniFat.size() % kSector) put32(miniFat, kFree);
        data = stream;
        data.append(QByteArray(n * kMini - stream.size(), '\0'));
    } else {
        data = stream;
    }
    while (data.size() % kSector) data.append('\0');
    const int dirSectors = 1, miniFatSectors = miniFat.size() / kSector,
              dataSectors = data.size() / kSector;
    int fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + dirSectors + miniFatSectors + dataSectors)
        ++fatSectors;
    if (fatSectors > 109) return {};  // beyond the header's FAT list; tables never get there

    const quint32 dirStart = fatSectors;
    const quint32 miniFatStart = dirStart + dirSectors;
    const quint32 dataStart = miniFatStart + miniFatSectors;

    std::vector<quint32> fat(std::size_t(fatSectors) * (kSector / 4), kFree);
    for (int i = 0; i < fatSectors; ++i) fat[i] = kFatSect;
    fat[dirStart] = kEnd;
    auto chain = [&](quint32 start, int count) {
        for (int i = 0; i < count; ++i) fat[start + i] = i + 1 < count ? start + i + 1 : kEnd;
    };
    chain(miniFatStart, miniFatSectors);
    chain(dataStart, dataSectors);

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);  // directory sectors (always 0 in version 3)
    put32(header, fatSectors);
    put32(header, dirStart);
    put32(header, 0);
    put32(header, kMiniCutoff);
    put32(header, miniFatSectors ? miniFatStart : kEnd);
    put32(header, miniFatSectors);
    put32(header, kEnd);  // no extra FAT list sectors
    put32(header, 0);
    for (int i = 0; i < 109; ++i) put32(header, i < fatSectors ? quint32(i) : kFree);

    QByteArray out = header;
    for (quint32 v : fat) put32(out, v);
    // Root entry (owns the mini stream when there is one), then the workbook stream.
    out.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, mini ? dataStart : kEnd,
                        mini ? quint32(data.size()) : 0));
    out.append(dirEntry(QStringLiteral("Workbook"), 2, kFree, mini ? 0 : dataStart,
                        quint32(stream.size())));
    out.append(dirEntry(QString(), 0, 0, 0, 0));
    out.append(dirEntry(QString(), 0, 0, 0, 0));
    out.append(miniFat);
    out.append(data);
    return out;
}

// ---- Writing -----------------------------------------------------------------------------

bool writeXlsx(const QString& path, const Grid& cells, QString* error) {
    // libxlsxwriter writes by name: it writes a scratch file in the temporary folder, whose
    // bytes then replace the target through the program's checked atomic write, so a
    // failure anywhere leaves the old file.
    QTemporaryFile temp;
    if (!temp.open()) {
        if (error) *error = temp.errorString();
        return false;
    }
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    lxw_workbook* book = workbook_new(tempName.constData());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    if (!sheet) {
        if (book) workbook_close(book);
        if (error) *error = QStringLiteral("The spreadsheet could not be created.");
        return false;
    }
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            if (!cells[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       cells[r][c].toUtf8().constData(), nullptr);
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    QFile scratch(temp.fileName());
    const QByteArray bytes = scratch.open(QIODevice::ReadOnly) ? scratch.readAll() : QByteArray();
    // A complete .xlsx ends with the zip directory's end record.
    if (bytes.size() < 22 ||
        !bytes.right(qMin<qsizetype>(bytes.size(), 65557)).contains("PK\x05\x06")) {
        if (error) *error = QStringLiteral("The spreadsheet could not be written completely.");
        return false;
    }
    const ravo::files::WriteResult written = ravo::files::replaceFile(path, bytes);
    if (!written && error) *error = written.error;
    return written.ok;
}

bool writeXls(const QString& path, const Grid& cells, QString* error) {
    const QByteArray bytes = xlsBytes(cells);
    if (bytes.isEmpty()) {
        if (error) *error = QStringLiteral("The table is too large for a .xls file.");
        return false;
    }
    const ravo::files::WriteResult written = ravo::files::replaceFile(path, bytes);
    if (!written && error) *error = written.error;
    return written.ok;
}

// ---- Reading -----------------------------------------------------------------------------

QString damaged(const QString& path) {
    return QStringLiteral("The file is not a readable spreadsheet: ") + path;
}

void place(Grid& g, int r, int c, const QString& text) {
    if (r < 0 || c < 0 || text.isEmpty()) return;
    if (int(g.size()) <= r) g.resize(r + 1);
    if (int(g[r].size()) <= c) g[r].resize(c + 1);
    g[r][c] = text;
}

std::optional<Grid> readXls(const QString& path, QString* error) {
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        if (error) *error = damaged(path);
        return std::nullopt;
    }
    Grid g;
    unsigned int rows = 0;
    unsigned short columns = 0;
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
              freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
    for (unsigned int r = 0; ok && r < rows; ++r)
        for (unsigned short c = 0; ok && c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                ok = false;
                break;
            }
            switch (v.type) {
                case FREEXL_CELL_INT:
                    place(g, int(r), c, QString::number(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    place(g, int(r), c, QString::number(v.value.double_value, 'g', 15));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    place(g, int(r), c, QString::fromUtf8(v.value.text_value));
                    break;
                default:
                    break;
            }
        }
    freexl_close(handle);
    if (!ok) {
        if (error) *error = damaged(path);
        return std::nullopt;
    }
    return g;
}

// One member of the archive, or nothing when it is missing or damaged.
std::optional<QByteArray> zipMember(unzFile zip, const char* name) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK) return std::nullopt;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    if (info.uncompressed_size > 256u * 1024u * 1024u) return std::nullopt;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return std::nullopt;
    QByteArray out(qsizetype(info.uncompressed_size), '\0');
    const int got = unzReadCurrentFile(zip, out.data(), unsigned(out.size()));
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (got != out.size() || !crcOk) return std::nullopt;
    return out;
}

// "B3" -> row 2, column 1.
bool cellReference(QStringView ref, int& row, int& col) {
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --col;
    return ok && col >= 0 && row >= 0 && i > 0;
}

// The text of an element, joining its <t> pieces (rich text runs), until its end.
QString textPieces(QXmlStreamReader& xml, QStringView endName) {
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == endName) break;
        if (xml.isStartElement() && xml.name() == u"t") text += xml.readElementText();
        if (xml.isStartElement() && xml.name() == u"rPh") xml.skipCurrentElement();
    }
    return text;
}

std::optional<Grid> readXlsx(const QString& path, QString* error) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        if (error) *error = damaged(path);
        return std::nullopt;
    }
    const std::optional<QByteArray> sheetXml = zipMember(zip, "xl/worksheets/sheet1.xml");
    const std::optional<QByteArray> sharedXml = zipMember(zip, "xl/sharedStrings.xml");
    const bool sharedPresent = unzLocateFile(zip, "xl/sharedStrings.xml", 0) == UNZ_OK;
    unzClose(zip);
    if (!sheetXml || (sharedPresent && !sharedXml)) {
        if (error) *error = damaged(path);
        return std::nullopt;
    }

    std::vector<QString> shared;
    if (sharedXml) {
        QXmlStreamReader xml(*sharedXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                shared.push_back(textPieces(xml, u"si"));
        }
        if (xml.hasError()) {
            if (error) *error = damaged(path);
            return std::nullopt;
        }
    }

    Grid g;
    QXmlStreamReader xml(*sheetXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c") continue;
        int row = 0, col = 0;
        const bool placed = cellReference(xml.attributes().value(QStringLiteral("r")), row, col);
        const QString type = xml.attributes().value(QStringLiteral("t")).toString();
        QString value;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c") break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is")
                value = textPieces(xml, u"is");
        }
        if (type == u"s") {
            bool ok = false;
            const int i = value.toInt(&ok);
            value = ok && i >= 0 && i < int(shared.size()) ? shared[std::size_t(i)] : QString();
        }
        if (placed) place(g, row, col, value);
    }
    if (xml.hasError()) {
        if (error) *error = damaged(path);
        return std::nullopt;
    }
    return g;
}

}  // namespace

QByteArray xlsBytes(const Grid& cells) {
    return compoundDocument(workbookStream(cells));
}

bool writeSpreadsheet(const QString& path, Format format, const Grid& cells, QString* error) {
    return format == Format::Xlsx ? writeXlsx(path, cells, error) : writeXls(path, cells, error);
}

std::optional<Grid> readSpreadsheet(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("The file cannot be opened: ") + path;
        return std::nullopt;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04")) return readXlsx(path, error);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return readXls(path, error);
    if (error) *error = damaged(path);
    return std::nullopt;
}

}  // namespace ravo::sheet
