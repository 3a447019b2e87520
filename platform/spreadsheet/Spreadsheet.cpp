#include "platform/spreadsheet/Spreadsheet.h"

#include <minizip/unzip.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/AtomicFile.h"
#include "platform/spreadsheet/SheetCells.h"

namespace ravo::sheet {

// The decimals a number format shows when it is a plain fixed-decimal format ("0.000",
// "#,##0.00"); -1 for every other format (General, dates, percentages, scientific ...).
int formatDecimals(const QString& code) {
    const QString first = code.section(u';', 0, 0).trimmed();
    const qsizetype dot = first.indexOf(u'.');
    const QString whole = dot < 0 ? first : first.left(dot);
    const QString fraction = dot < 0 ? QString() : first.mid(dot + 1);
    if (whole.isEmpty() || !whole.endsWith(u'0')) return -1;
    for (QChar c : whole)
        if (c != u'0' && c != u'#' && c != u',') return -1;
    if (dot >= 0 && fraction.isEmpty()) return -1;
    for (QChar c : fraction)
        if (c != u'0') return -1;
    return int(fraction.size());
}

// The text a number cell shows under a format of `decimals` decimals (-1: its shortest form).
QString numberText(double value, int decimals) {
    return decimals >= 0 ? QString::number(value, 'f', decimals) : QString::number(value, 'g', 15);
}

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

// ---- Numbers ------------------------------------------------------------------------------

// Decimals a number cell may show; each count has its own number format ("0", "0.0", ...).
constexpr int kMaxDecimals = 15;

// A cell text that is a plain decimal number ("12", "-0.125"): its value and the decimals it
// shows. Texts such as "[01]", "007", "1e3" or " 5" stay texts.
bool plainNumber(const QString& text, double& value, int& decimals) {
    int i = 0;
    const int n = int(text.size());
    if (i < n && text[i] == u'-') ++i;
    const int intStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    const int intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == u'0')) return false;
    decimals = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i, ++decimals;
        if (decimals == 0) return false;
    }
    if (i != n || decimals > kMaxDecimals || intDigits > 15) return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// The number format showing `decimals` decimals.
QByteArray decimalFormat(int decimals) {
    return decimals == 0 ? QByteArray("0") : QByteArray("0.") + QByteArray(decimals, '0');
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

QByteArray xfRecord(bool style, quint16 numberFormat = 0) {
    QByteArray d;
    put16(d, 0);                        // font
    put16(d, numberFormat);             // 0: General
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

// Number formats of the cells: "0" is built in (1); "0.0" ... get the ids from 164 on.
quint16 decimalFormatId(int decimals) {
    return decimals == 0 ? 1 : quint16(163 + decimals);
}

// XF 16 holds the texts, XF 17 + d the numbers of d decimals.
constexpr quint16 kTextXf = 16;

QByteArray workbookStream(const Grid& cells) {
    // Strings of the shared table, one entry per distinct text; numbers are cells of their own.
    std::vector<QString> strings;
    std::map<QString, quint32> index;
    quint32 refs = 0;
    int columns = 0;
    for (const auto& row : cells) {
        columns = std::max(columns, int(row.size()));
        for (const QString& text : row) {
            double value;
            int decimals;
            if (text.isEmpty() || plainNumber(text, value, decimals)) continue;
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
    for (int d = 1; d <= kMaxDecimals; ++d) {
        QByteArray f;
        const QByteArray code = decimalFormat(d);
        put16(f, decimalFormatId(d));
        put16(f, quint16(code.size()));
        f.append(char(0));  // 8-bit characters
        f.append(code);
        record(g, 0x041E, f);  // FORMAT
    }
    for (int i = 0; i < 16; ++i) record(g, 0x00E0, xfRecord(true));
    record(g, 0x00E0, xfRecord(false));  // XF 16: the texts
    for (int d = 0; d <= kMaxDecimals; ++d)
        record(g, 0x00E0, xfRecord(false, decimalFormatId(d)));  // XF 17 + d: numbers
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
            double value;
            int decimals;
            if (plainNumber(cells[r][c], value, decimals)) {
                put16(d, quint16(kTextXf + 1 + decimals));
                quint64 bits;
                std::memcpy(&bits, &value, sizeof bits);
                put32(d, quint32(bits & 0xFFFFFFFFu));
                put32(d, quint32(bits >> 32));
                record(s, 0x0203, d);  // NUMBER
                continue;
            }
            put16(d, kTextXf);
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

QByteArray compoundDocumentOf(const QByteArray& stream) {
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
    // libxlsxwriter writes by name: it writes a scratch file beside the target, whose bytes
    // then replace the target through the program's checked atomic write, so a failure
    // anywhere leaves the old file. The scratch file is one of the atomic writer's
    // temporary files: one that a kill leaves is removed by its sweep.
    std::string why;
    const std::string scratchName = ravo::files::makeScratchFile(
        QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(), &why);
    if (scratchName.empty()) {
        if (error) *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    struct Scratch {
        const std::string& name;
        ~Scratch() { ::unlink(name.c_str()); }
    } scratchGoes{scratchName};
    const QString tempName = QFile::decodeName(QByteArray::fromStdString(scratchName));
    lxw_workbook* book = workbook_new(scratchName.c_str());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    if (!sheet) {
        if (book) workbook_close(book);
        if (error) *error = QStringLiteral("The spreadsheet could not be created.");
        return false;
    }
    // Numbers are numbers (a sum over them works), shown with the decimals of their text.
    std::map<int, lxw_format*> numberFormats;
    // A cell the sheet cannot hold (a text beyond 32,767 characters, a place beyond the
    // sheet's rows or columns) fails the whole write: it is never left out silently.
    lxw_error cellResult = LXW_NO_ERROR;
    for (std::size_t r = 0; r < cells.size() && cellResult == LXW_NO_ERROR; ++r)
        for (std::size_t c = 0; c < cells[r].size() && cellResult == LXW_NO_ERROR; ++c) {
            const QString& text = cells[r][c];
            if (text.isEmpty()) continue;
            double value;
            int decimals;
            if (plainNumber(text, value, decimals)) {
                lxw_format*& format = numberFormats[decimals];
                if (!format) {
                    format = workbook_add_format(book);
                    format_set_num_format(format, decimalFormat(decimals).constData());
                }
                cellResult =
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, format);
            } else {
                cellResult = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                    text.toUtf8().constData(), nullptr);
            }
        }
    if (cellResult != LXW_NO_ERROR) {
        workbook_close(book);
        if (error) *error = QStringLiteral("The table is too large for a .xlsx file.");
        return false;
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    QFile scratch(tempName);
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

QString tooLargeText(const QString& path) {
    return QStringLiteral("The table is too large: ") + path;
}

// minizip reads the archive from memory through these.
struct MemoryZip {
    const QByteArray* bytes;
    qint64 pos = 0;
};

voidpf ZCALLBACK zipOpen(voidpf opaque, const void*, int) {
    return opaque;
}
uLong ZCALLBACK zipRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* m = static_cast<MemoryZip*>(stream);
    const qint64 left = std::max<qint64>(0, m->bytes->size() - m->pos);
    const qint64 n = std::min<qint64>(left, qint64(size));
    if (n > 0) std::memcpy(buf, m->bytes->constData() + m->pos, std::size_t(n));
    m->pos += n;
    return uLong(n);
}
uLong ZCALLBACK zipWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T ZCALLBACK zipTell(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<MemoryZip*>(stream)->pos);
}
long ZCALLBACK zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<MemoryZip*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = m->pos;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = m->bytes->size();
    if (offset > ZPOS64_T(m->bytes->size()) || base + qint64(offset) > m->bytes->size()) return -1;
    m->pos = base + qint64(offset);
    return 0;
}
int ZCALLBACK zipClose(voidpf, voidpf) {
    return 0;
}
int ZCALLBACK zipError(voidpf, voidpf) {
    return 0;
}

// One member of the archive, or nothing when it is missing, damaged or larger unpacked
// than `limit` bytes.
std::optional<QByteArray> zipMember(unzFile zip, const char* name, std::int64_t limit) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK) return std::nullopt;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    if (info.uncompressed_size > quint64(limit)) return std::nullopt;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return std::nullopt;
    QByteArray out(qsizetype(info.uncompressed_size), '\0');
    const int got = out.isEmpty() ? 0 : unzReadCurrentFile(zip, out.data(), unsigned(out.size()));
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (got != out.size() || !crcOk) return std::nullopt;
    return out;
}

// "B3" -> row 2, column 1. Numbers beyond the format's grid (column XFD, row
// 1,048,576) stop growing just past it, so a reference of any length never overflows
// and a cell out there makes the table too large rather than a huge grid.
bool cellReference(QStringView ref, std::int64_t& row, std::int64_t& col) {
    constexpr std::int64_t kPastColumns = 16'385, kPastRows = 1'048'577;
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const char16_t ch = ref[i++].toUpper().unicode();
        if (ch < u'A' || ch > u'Z') return false;
        col = std::min(kPastColumns, col * 26 + (ch - u'A' + 1));
    }
    const QStringView digits = ref.mid(i);
    if (i == 0 || digits.isEmpty()) return false;
    row = 0;
    for (QChar d : digits) {
        if (d < u'0' || d > u'9') return false;
        row = std::min(kPastRows, row * 10 + (d.unicode() - u'0'));
    }
    if (row < 1) return false;
    --row;
    --col;
    return true;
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

// Decimals shown by each cell style of an .xlsx (-1: shortest form), from xl/styles.xml.
std::vector<int> xlsxStyleDecimals(const QByteArray& stylesXml) {
    std::map<int, QString> codes = {{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    std::vector<int> decimals;
    QXmlStreamReader xml(stylesXml);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            const auto a = xml.attributes();
            codes[a.value(QStringLiteral("numFmtId")).toInt()] =
                a.value(QStringLiteral("formatCode")).toString();
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf") {
            const auto it = codes.find(xml.attributes().value(QStringLiteral("numFmtId")).toInt());
            decimals.push_back(it == codes.end() ? -1 : formatDecimals(it->second));
        }
    }
    return decimals;
}

ReadFailure readXlsx(const QByteArray& bytes, const ReadLimits& limits, CellCollector& cells) {
    MemoryZip memory{&bytes};
    zlib_filefunc64_def io{};
    io.zopen64_file = zipOpen;
    io.zread_file = zipRead;
    io.zwrite_file = zipWrite;
    io.ztell64_file = zipTell;
    io.zseek64_file = zipSeek;
    io.zclose_file = zipClose;
    io.zerror_file = zipError;
    io.opaque = &memory;
    unzFile zip = unzOpen2_64("memory", &io);
    if (!zip) return ReadFailure::Damaged;
    const bool sheetPresent = unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) == UNZ_OK;
    const std::optional<QByteArray> sheetXml =
        zipMember(zip, "xl/worksheets/sheet1.xml", limits.maxFileBytes);
    const bool sharedPresent = unzLocateFile(zip, "xl/sharedStrings.xml", 0) == UNZ_OK;
    const std::optional<QByteArray> sharedXml =
        zipMember(zip, "xl/sharedStrings.xml", limits.maxFileBytes);
    // A member that is there but bigger than the bound makes the table too large.
    auto oversized = [&](const char* name) {
        unz_file_info64 info;
        return unzLocateFile(zip, name, 0) == UNZ_OK &&
               unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
               info.uncompressed_size > quint64(limits.maxFileBytes);
    };
    const bool stylesPresent = unzLocateFile(zip, "xl/styles.xml", 0) == UNZ_OK;
    const std::optional<QByteArray> stylesXml =
        zipMember(zip, "xl/styles.xml", limits.maxFileBytes);
    const bool tooBig = (sheetPresent && !sheetXml && oversized("xl/worksheets/sheet1.xml")) ||
                        (sharedPresent && !sharedXml && oversized("xl/sharedStrings.xml")) ||
                        (stylesPresent && !stylesXml && oversized("xl/styles.xml"));
    unzClose(zip);
    const std::vector<int> styleDecimals =
        stylesXml ? xlsxStyleDecimals(*stylesXml) : std::vector<int>();
    if (tooBig) return ReadFailure::TooLarge;
    if (!sheetXml || (sharedPresent && !sharedXml)) return ReadFailure::Damaged;

    std::vector<QString> shared;
    if (sharedXml) {
        QXmlStreamReader xml(*sharedXml);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                // A table never needs more distinct strings than it may have cells.
                if (std::int64_t(shared.size()) >= limits.maxArea) return ReadFailure::TooLarge;
                shared.push_back(textPieces(xml, u"si"));
            }
        }
        if (xml.hasError()) return ReadFailure::Damaged;
    }

    QXmlStreamReader xml(*sheetXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c") continue;
        std::int64_t row = 0, col = 0;
        const QStringView ref = xml.attributes().value(QStringLiteral("r"));
        const bool placed = cellReference(ref, row, col);
        if (!placed && !ref.isEmpty()) return ReadFailure::Damaged;
        const QString type = xml.attributes().value(QStringLiteral("t")).toString();
        const int style = xml.attributes().value(QStringLiteral("s")).toInt();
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
        } else if ((type.isEmpty() || type == u"n") && !value.isEmpty()) {
            // A number shows as its style formats it.
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (ok)
                value = numberText(v, style >= 0 && style < int(styleDecimals.size())
                                          ? styleDecimals[std::size_t(style)]
                                          : -1);
        }
        if (placed && !cells.add(row, col, value)) return ReadFailure::TooLarge;
    }
    if (xml.hasError()) return ReadFailure::Damaged;
    return ReadFailure::None;
}

}  // namespace

// What a .xls sheet can hold: 65,536 rows of 256 columns, texts of up to 32,767
// characters (the file's 16-bit fields would wrap beyond, giving a damaged file).
bool fitsXls(const Grid& cells) {
    if (cells.size() > 65536) return false;
    for (const auto& row : cells) {
        if (row.size() > 256) return false;
        for (const QString& text : row)
            if (text.size() > 32767) return false;
    }
    return true;
}

QByteArray xlsBytes(const Grid& cells) {
    if (!fitsXls(cells)) return {};
    return compoundDocumentOf(workbookStream(cells));
}

QByteArray compoundDocument(const QByteArray& workbookStream) {
    return compoundDocumentOf(workbookStream);
}

bool writeSpreadsheet(const QString& path, Format format, const Grid& cells, QString* error) {
    return format == Format::Xlsx ? writeXlsx(path, cells, error) : writeXls(path, cells, error);
}

std::optional<Grid> readSpreadsheetBytes(const QByteArray& bytes, const QString& path,
                                         QString* error, const ReadLimits& limits,
                                         ReadFailure* failure) {
    auto fail = [&](ReadFailure why) -> std::optional<Grid> {
        if (failure) *failure = why;
        if (error) *error = why == ReadFailure::TooLarge ? tooLargeText(path) : damaged(path);
        return std::nullopt;
    };
    if (failure) *failure = ReadFailure::None;
    if (bytes.size() > limits.maxFileBytes) return fail(ReadFailure::TooLarge);
    CellCollector cells(limits);
    if (bytes.startsWith("PK\x03\x04")) {
        const ReadFailure why = readXlsx(bytes, limits, cells);
        if (why != ReadFailure::None) return fail(why);
    } else if (bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        if (!readXlsBytes(bytes, cells))
            return fail(cells.tooLarge() ? ReadFailure::TooLarge : ReadFailure::Damaged);
    } else {
        return fail(ReadFailure::Damaged);
    }
    return cells.grid();
}

std::optional<Grid> readSpreadsheet(const QString& path, QString* error, const ReadLimits& limits,
                                    ReadFailure* failure) {
    // The size is checked before anything is read, so a huge file costs nothing; a pipe or
    // a device in the file's place is refused without a wait.
    std::vector<std::uint8_t> read;
    bool tooLarge = false;
    if (!ravo::files::readWholeFile(QFile::encodeName(path).toStdString(), read,
                                    std::size_t(std::max<std::int64_t>(limits.maxFileBytes, 0)),
                                    nullptr, &tooLarge)) {
        if (failure) *failure = tooLarge ? ReadFailure::TooLarge : ReadFailure::Unreadable;
        if (error)
            *error = tooLarge ? tooLargeText(path)
                              : QStringLiteral("The file cannot be opened: ") + path;
        return std::nullopt;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(read.data()), qsizetype(read.size()));
    return readSpreadsheetBytes(bytes, path, error, limits, failure);
}

}  // namespace ravo::sheet
