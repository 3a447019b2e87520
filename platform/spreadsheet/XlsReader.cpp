// Reading .xls files: a compound document (the container) holding the "Workbook"
// stream of BIFF8 records. Only what a table needs is read: the shared strings, the
// first worksheet's position, and its text, number, RK, formula-result and boolean
// cells. Every length and position in the file is checked against the bytes that are
// really there before it is used, and every sector chain is bounded by the file's
// sector count, so a damaged or crafted file ends the read instead of the program.
#include <QByteArray>
#include <cstring>
#include <map>

#include "platform/spreadsheet/SheetCells.h"

namespace ravo::sheet {

// Negative positions and empty texts are dropped but still count as success, so the read goes on.
// Otherwise the grid size is computed as if this cell were kept, and the cell is refused if that
// size passes the limits. The single-dimension checks come before the product, so the product is
// taken only of bounded values. For example, with maxArea 1,000,000, a cell at (999, 999) makes
// 1000 x 1000 and passes, while a later one at row 1000 makes 1001 x 1000 and fails. After one
// refusal, tooLarge_ stays set and every later add fails at once.
bool CellCollector::add(std::int64_t row, std::int64_t col, QString text) {
    if (tooLarge_) return false;
    if (row < 0 || col < 0) return true;
    if (text.isEmpty()) return true;
    const std::int64_t rows = std::max(rows_, row + 1);
    const std::int64_t columns = std::max(columns_, col + 1);
    if (columns > limits_.maxColumns || rows > limits_.maxArea ||
        rows * columns > limits_.maxArea || std::int64_t(cells_.size()) >= limits_.maxArea) {
        tooLarge_ = true;
        return false;
    }
    rows_ = rows;
    columns_ = columns;
    cells_.push_back({int(row), int(col), std::move(text)});
    return true;
}

// Only rows_ empty rows are made, and each is widened just to its rightmost cell, so a row with no
// cells stays empty and rows differ in length.
Grid CellCollector::grid() const {
    Grid g(static_cast<std::size_t>(rows_));
    for (const Cell& c : cells_) {
        auto& row = g[std::size_t(c.row)];
        if (int(row.size()) <= c.col) row.resize(std::size_t(c.col) + 1);
        row[std::size_t(c.col)] = c.text;  // a later cell at the same place wins
    }
    return g;
}

namespace {

// All numbers in the file are little-endian; bytes are taken as unsigned so high bytes do not
// sign-extend.
quint16 get16(const char* p) {
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
quint32 get32(const char* p) {
    return quint32(get16(p)) | (quint32(get16(p + 2)) << 16);
}
// The eight bytes are assembled low byte first into the bit pattern of a double and copied, so the
// value does not depend on the host's byte order.
double getDouble(const char* p) {
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | quint8(p[i]);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- Compound document --------------------------------------------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Ids above this are markers rather than sector numbers, so a chain that reaches one, other than
// end of chain, is damaged.
constexpr quint32 kMaxRegular = 0xFFFFFFFA;

// Holds only a reference to the caller's bytes, which must outlive it; each stream() call parses
// the header and the FAT again before walking the directory.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes) : f_(bytes) {}

    // The named stream's bytes, or false when the container is damaged or lacks it.
    bool stream(const char16_t* name, QByteArray& out);

private:
    bool readHeader();
    bool sectorAt(quint32 id, const char*& p) const;
    // Follows a chain of the given table from start; ids holds the visited sectors.
    bool chain(const std::vector<quint32>& table, quint32 start, quint64 limit,
               std::vector<quint32>& ids) const;
    bool readChain(quint32 start, quint64 size, QByteArray& out) const;

    const QByteArray& f_;
    quint32 sectorSize_ = 512;
    quint32 miniSectorSize_ = 64;
    quint32 miniCutoff_ = 4096;
    // A trailing partial sector is not counted, so every id below this count addresses a whole
    // sector inside the bytes.
    quint32 sectorCount_ = 0;  // whole sectors after the header
    std::vector<quint32> fat_;
    bool v4_ = false;
};

// The header takes the space of one sector, so sector id starts at (id + 1) sectors; with 512-byte
// sectors, id 3 is at byte 2048.
bool CompoundFile::sectorAt(quint32 id, const char*& p) const {
    if (id >= sectorCount_) return false;
    p = f_.constData() + (quint64(id) + 1) * sectorSize_;
    return true;
}

// The length bound turns a looping chain into a failure instead of an endless walk; ids that are
// markers or lie past the table also fail.
bool CompoundFile::chain(const std::vector<quint32>& table, quint32 start, quint64 limit,
                         std::vector<quint32>& ids) const {
    ids.clear();
    quint32 id = start;
    while (id != kEndOfChain) {
        if (id > kMaxRegular || id >= table.size() || ids.size() >= limit) return false;
        ids.push_back(id);
        id = table[id];
    }
    return true;
}

// Whole sectors are copied and the last one only in part; a 1300-byte stream in 512-byte sectors
// takes 512, 512 and 276 bytes. Both the file's sector count and the chain's length must be able
// to hold size before anything is copied.
bool CompoundFile::readChain(quint32 start, quint64 size, QByteArray& out) const {
    std::vector<quint32> ids;
    if (size > quint64(sectorCount_) * sectorSize_) return false;
    if (!chain(fat_, start, sectorCount_, ids)) return false;
    if (quint64(ids.size()) * sectorSize_ < size) return false;
    out.clear();
    out.reserve(qsizetype(size));
    for (quint32 id : ids) {
        const char* p = nullptr;
        if (!sectorAt(id, p)) return false;
        const quint64 take = std::min<quint64>(sectorSize_, size - quint64(out.size()));
        out.append(p, qsizetype(take));
        if (quint64(out.size()) == size) break;
    }
    return true;
}

// The signature, byte-order mark, sector shift (9 for 512-byte sectors, 12 for 4096 in version 4)
// and mini sector shift are checked before any offset is trusted.
bool CompoundFile::readHeader() {
    if (f_.size() < 512) return false;
    const char* h = f_.constData();
    if (std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
    if (get16(h + 0x1C) != 0xFFFE) return false;
    const quint16 shift = get16(h + 0x1E);
    if (shift != 9 && shift != 12) return false;
    v4_ = shift == 12;
    sectorSize_ = 1u << shift;
    if (get16(h + 0x20) != 6) return false;
    miniSectorSize_ = 64;
    miniCutoff_ = get32(h + 0x38);
    if (quint64(f_.size()) < sectorSize_) return false;
    // A 5120-byte file with 512-byte sectors has 9 sectors after the header.
    sectorCount_ = quint32((quint64(f_.size()) - sectorSize_) / sectorSize_);

    // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
    const quint32 fatSectors = get32(h + 0x2C);
    // The FAT cannot span more sectors than the file has, which bounds fatIds before anything is
    // followed.
    if (fatSectors > sectorCount_) return false;
    std::vector<quint32> fatIds;
    // Up to 109 FAT sector ids sit in the header from offset 0x4C.
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(get32(h + 0x4C + 4 * i));
    quint32 difat = get32(h + 0x44);
    // Each DIFAT sector holds ids in all but its last word, which links to the next DIFAT sector;
    // that is 127 ids for 512-byte sectors.
    const quint32 perDifat = sectorSize_ / 4 - 1;
    quint32 visited = 0;
    while (fatIds.size() < fatSectors) {
        const char* p = nullptr;
        // The visited count ends a DIFAT chain that loops.
        if (difat > kMaxRegular || !sectorAt(difat, p) || ++visited > sectorCount_) return false;
        for (quint32 i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(get32(p + 4 * i));
        difat = get32(p + 4 * perDifat);
    }
    fat_.clear();
    // Each FAT sector holds sectorSize / 4 entries, 128 for 512-byte sectors.
    fat_.reserve(std::size_t(fatSectors) * (sectorSize_ / 4));
    for (quint32 id : fatIds) {
        const char* p = nullptr;
        if (!sectorAt(id, p)) return false;
        for (quint32 i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(get32(p + 4 * i));
    }
    return true;
}

bool CompoundFile::stream(const char16_t* name, QByteArray& out) {
    if (!readHeader()) return false;
    const char* h = f_.constData();
    QByteArray dir;
    {
        std::vector<quint32> ids;
        // The header gives no directory size, so the chain is walked first and its whole length is
        // then read.
        if (!chain(fat_, get32(h + 0x30), sectorCount_, ids)) return false;
        if (!readChain(get32(h + 0x30), quint64(ids.size()) * sectorSize_, dir)) return false;
    }
    // Directory entries are 128 bytes; entry 0 is the root and is skipped in the search.
    const int entries = int(dir.size() / 128);
    if (entries < 1) return false;
    const QString wanted = QString::fromUtf16(name);
    int found = -1;
    for (int i = 1; i < entries && found < 0; ++i) {
        const char* e = dir.constData() + 128 * i;
        const int nameBytes = get16(e + 64);
        // Only stream entries (type 2) with an even name length of 2 to 64 bytes, terminating null
        // included, are compared.
        if (e[66] != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2) continue;
        QString entryName;
        // The last UTF-16 unit, the terminating null, is left out of the name.
        for (int k = 0; k + 2 < nameBytes; k += 2) entryName.append(QChar(get16(e + k)));
        if (entryName.compare(wanted, Qt::CaseInsensitive) == 0) found = i;
    }
    if (found < 0) return false;
    const char* e = dir.constData() + 128 * found;
    const quint32 start = get32(e + 116);
    const quint64 size =
        v4_ ? (quint64(get32(e + 120)) | (quint64(get32(e + 124)) << 32)) : quint64(get32(e + 120));
    if (size > quint64(f_.size())) return false;
    // A stream at or above the cutoff lies in regular sectors; a smaller one lies in the mini
    // stream.
    if (size >= miniCutoff_) return readChain(start, size, out);

    // A small stream lives in the mini stream (the root entry's data), 64-byte sectors.
    const char* root = dir.constData();
    // The root entry (type 5) owns the mini stream, stored as an ordinary sector chain.
    if (root[66] != 5) return false;
    QByteArray ministream;
    if (!readChain(get32(root + 116), quint64(get32(root + 120)), ministream)) return false;
    QByteArray miniFatBytes;
    {
        std::vector<quint32> ids;
        // The mini FAT's length is also taken from its chain, like the directory.
        if (!chain(fat_, get32(h + 0x3C), sectorCount_, ids)) return false;
        if (!readChain(get32(h + 0x3C), quint64(ids.size()) * sectorSize_, miniFatBytes))
            return false;
    }
    std::vector<quint32> miniFat(std::size_t(miniFatBytes.size() / 4));
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        miniFat[i] = get32(miniFatBytes.constData() + 4 * i);
    std::vector<quint32> ids;
    // Only whole 64-byte mini sectors count; the count bounds both the chain's length and each id
    // used.
    const quint64 miniSectors = quint64(ministream.size()) / miniSectorSize_;
    if (!chain(miniFat, start, miniSectors, ids)) return false;
    if (quint64(ids.size()) * miniSectorSize_ < size) return false;
    out.clear();
    for (quint32 id : ids) {
        // The mini chain checks ids only against the mini FAT's length, so each id is checked
        // again against the mini stream.
        if (id >= miniSectors) return false;
        const quint64 take = std::min<quint64>(miniSectorSize_, size - quint64(out.size()));
        out.append(ministream.constData() + quint64(id) * miniSectorSize_, qsizetype(take));
        if (quint64(out.size()) == size) break;
    }
    return true;
}

// ---- BIFF8 records -------------------------------------------------------------------

struct Record {
    quint16 id = 0;
    const char* data = nullptr;
    int size = 0;
};

// Walks records, each a 16-bit id and a 16-bit size followed by that many bytes. A copy keeps its
// own position, so it can look ahead without moving the original.
class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : s_(&stream), pos_(from) {}
    // The next record; false at the end of the stream or at a record cut short.
    bool next(Record& r) {
        if (pos_ < 0 || pos_ + 4 > s_->size()) return false;
        const char* p = s_->constData() + pos_;
        r.id = get16(p);
        r.size = get16(p + 2);
        // A record whose data would run past the stream ends the walk; the data pointer points
        // into the stream, which must outlive the Record.
        if (pos_ + 4 + r.size > s_->size()) return false;
        r.data = p + 4;
        pos_ += 4 + r.size;
        return true;
    }

private:
    const QByteArray* s_;
    qsizetype pos_;
};

// Reads over the pieces of a record and its CONTINUE records as one sequence, where a
// string's characters that go on in the next piece start with a fresh option byte.
class PieceReader {
public:
    explicit PieceReader(std::vector<Record> pieces) : pieces_(std::move(pieces)) {}

    bool atEnd() const { return piece_ >= pieces_.size(); }

    // A null out only advances; the read crosses piece boundaries and fails once the pieces run
    // out.
    bool bytes(char* out, int n) {
        while (n > 0) {
            if (!settle()) return false;
            const Record& r = pieces_[piece_];
            const int take = std::min(n, r.size - offset_);
            if (out) {
                std::memcpy(out, r.data + offset_, std::size_t(take));
                out += take;
            }
            offset_ += take;
            n -= take;
        }
        return true;
    }
    bool skip(quint64 n) {
        while (n > 0) {
            if (!settle()) return false;
            const quint64 take = std::min<quint64>(n, quint64(pieces_[piece_].size - offset_));
            offset_ += int(take);
            n -= take;
        }
        return true;
    }
    bool u8(quint8& v) {
        char c;
        if (!bytes(&c, 1)) return false;
        v = quint8(c);
        return true;
    }
    bool u16(quint16& v) {
        char b[2];
        if (!bytes(b, 2)) return false;
        v = get16(b);
        return true;
    }
    bool u32(quint32& v) {
        char b[4];
        if (!bytes(b, 4)) return false;
        v = get32(b);
        return true;
    }

    // A string of the shared-string table (XLUnicodeRichExtendedString).
    bool sharedString(QString& out) {
        quint16 count = 0;
        quint8 flags = 0;
        if (!u16(count) || !u8(flags)) return false;
        quint16 runs = 0;
        quint32 ext = 0;
        if ((flags & 0x08) && !u16(runs)) return false;
        if ((flags & 0x04) && !u32(ext)) return false;
        bool wide = flags & 0x01;
        out.clear();
        out.reserve(count);
        for (int i = 0; i < count; ++i) {
            // When the current piece is used up before the string ends, the next piece opens with
            // its own option byte, and the width may change. For example, after 3 of 5 wide
            // characters, a CONTINUE starting with 0x00 gives the last 2 characters as single
            // bytes.
            if (piece_ < pieces_.size() && offset_ >= pieces_[piece_].size) {
                // The characters go on in the next piece, after a new option byte.
                ++piece_;
                offset_ = 0;
                quint8 option = 0;
                if (!u8(option)) return false;
                wide = option & 0x01;
            }
            if (wide) {
                quint16 ch = 0;
                if (!u16(ch)) return false;
                out.append(QChar(ch));
            } else {
                quint8 ch = 0;
                if (!u8(ch)) return false;
                out.append(QChar(ch));
            }
        }
        // Each rich run takes 4 bytes.
        return skip(quint64(runs) * 4) && skip(ext);
    }

private:
    // Moves past exhausted pieces; false at the end of the data.
    bool settle() {
        while (piece_ < pieces_.size() && offset_ >= pieces_[piece_].size) {
            ++piece_;
            offset_ = 0;
        }
        return piece_ < pieces_.size();
    }

    std::vector<Record> pieces_;
    std::size_t piece_ = 0;
    int offset_ = 0;
};

// A string inside one record (XLUnicodeString, 16-bit count): LABEL, RSTRING, STRING.
bool recordString(const Record& r, int at, QString& out) {
    if (at + 3 > r.size) return false;
    const int count = get16(r.data + at);
    const quint8 flags = quint8(r.data[at + 2]);
    const bool wide = flags & 0x01;
    const int bytes = count * (wide ? 2 : 1);
    if (at + 3 + bytes > r.size) return false;
    const char* p = r.data + at + 3;
    out.clear();
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.append(QChar(wide ? get16(p + 2 * i) : quint8(p[i])));
    return true;
}

// An RK number: 30 bits of an integer or of a double's top, optionally divided by 100.
double rkValue(quint32 rk) {
    const bool hundredths = rk & 0x01;
    if (rk & 0x02) {
        const qint32 i = qint32(rk) >> 2;
        return hundredths ? i / 100.0 : double(i);
    }
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return hundredths ? v / 100.0 : v;
}

constexpr quint16 kFormat = 0x041E, kXf = 0x00E0;
constexpr quint16 kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kSst = 0x00FC,
                  kBoundSheet = 0x0085, kLabelSst = 0x00FD, kLabel = 0x0204, kRString = 0x00D6,
                  kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205,
                  kFormula = 0x0006, kString = 0x0207;

// A BOF whose version word is 0x0600 marks BIFF8; other versions are not read.
bool isBiff8Bof(const Record& r) {
    return r.id == kBof && r.size >= 4 && get16(r.data) == 0x0600;
}

}  // namespace

// The globals are read from the start of the stream to their EOF, gathering the formats, the cell
// styles, the shared strings and the first worksheet's offset. The worksheet is then read from
// that offset. False means damaged or refused; a refusal is left in the collector.
bool readXlsBytes(const QByteArray& bytes, CellCollector& cells) {
    QByteArray stream;
    CompoundFile file(bytes);
    if (!file.stream(u"Workbook", stream)) return false;

    // Workbook globals: the shared strings and where the first worksheet starts.
    Records globals(stream, 0);
    Record r;
    if (!globals.next(r) || !isBiff8Bof(r)) return false;
    std::vector<QString> shared;
    // Number formats by index (the built-in fixed-decimal ones, then the file's) and the
    // format of each cell style, so a number shows the decimals its cell shows.
    std::map<int, QString> formats = {{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    std::vector<int> styleFormat;
    qint64 sheetAt = -1;
    bool ended = false;
    while (!ended && globals.next(r)) {
        if (r.id == kEof) {
            ended = true;
        } else if (r.id == kFormat && r.size >= 5) {
            QString code;
            if (!recordString(r, 2, code)) return false;
            formats[get16(r.data)] = code;
        } else if (r.id == kXf && r.size >= 4) {
            // The style list is capped at maxArea; a cell whose style lies past the cap gets no
            // known decimals.
            if (std::int64_t(styleFormat.size()) < cells.limits().maxArea)
                styleFormat.push_back(get16(r.data + 2));
        } else if (r.id == kBoundSheet) {
            // Only the first sheet whose type byte is 0 is kept.
            if (r.size >= 6 && sheetAt < 0 && quint8(r.data[5]) == 0) sheetAt = get32(r.data);
        } else if (r.id == kSst) {
            // The SST and the CONTINUE records after it are read as one. globals moves past each
            // CONTINUE only, so the first other record is read next by the main loop.
            std::vector<Record> pieces{r};
            Records ahead = globals;
            Record c;
            while (ahead.next(c) && c.id == kContinue) {
                pieces.push_back(c);
                globals = ahead;
            }
            PieceReader reader(std::move(pieces));
            quint32 total = 0, unique = 0;
            if (!reader.u32(total) || !reader.u32(unique)) return false;
            // Strings are read until the unique count or until the pieces run out.
            for (quint32 i = 0; i < unique && !reader.atEnd(); ++i) {
                // A table never needs more distinct strings than it may have cells.
                if (std::int64_t(shared.size()) >= cells.limits().maxArea) {
                    cells.refuse();
                    return false;
                }
                QString s;
                if (!reader.sharedString(s)) return false;
                shared.push_back(std::move(s));
            }
        }
    }
    // The globals must end with EOF and give a worksheet offset inside the stream.
    if (!ended || sheetAt < 0 || sheetAt >= stream.size()) return false;

    std::map<int, int> decimalsOfFormat;
    // Decimals are worked out once per format, not once per cell.
    for (const auto& [index, code] : formats) decimalsOfFormat[index] = formatDecimals(code);
    // A number in the format of the cell style `style`.
    auto number = [&](quint16 style, double v) {
        int decimals = -1;
        if (style < styleFormat.size())
            if (const auto it = decimalsOfFormat.find(styleFormat[style]);
                it != decimalsOfFormat.end())
                decimals = it->second;
        return numberText(v, decimals);
    };

    // The first worksheet's cells.
    Records sheet(stream, qsizetype(sheetAt));
    if (!sheet.next(r) || !isBiff8Bof(r)) return false;
    // A formula whose result is a string leaves its position here, and the STRING record after it
    // gives the text.
    int formulaRow = -1, formulaCol = -1;  // a string result follows in a STRING record
    while (sheet.next(r)) {
        // A sheet that reaches EOF after a refusal still fails, so a refused file is never
        // returned in part.
        if (r.id == kEof) return !cells.tooLarge();
        // Records shorter than 4 bytes get 0 here; every cell case checks its own minimum size
        // before using row or col.
        const int row = r.size >= 4 ? get16(r.data) : 0;
        const int col = r.size >= 4 ? get16(r.data + 2) : 0;
        bool ok = true;
        switch (r.id) {
            case kLabelSst:
                if (r.size < 10) return false;
                // A shared-string index past the table gives no cell, and the read goes on.
                if (const quint32 i = get32(r.data + 6); i < shared.size())
                    ok = cells.add(row, col, shared[i]);
                break;
            case kLabel:
            case kRString: {
                QString s;
                if (!recordString(r, 6, s)) return false;
                ok = cells.add(row, col, s);
                break;
            }
            case kNumber:
                if (r.size < 14) return false;
                // Bytes 4–5 hold the style and bytes 6–13 the value.
                ok = cells.add(row, col, number(get16(r.data + 4), getDouble(r.data + 6)));
                break;
            case kRk:
                if (r.size < 10) return false;
                ok = cells.add(row, col, number(get16(r.data + 4), rkValue(get32(r.data + 6))));
                break;
            case kMulRk: {
                if (r.size < 6) return false;
                // The record is row, first column, the 6-byte pairs, then a 2-byte last column. A
                // 24-byte record gives (24 - 6) / 6 = 3 pairs, at offsets 4, 10 and 16.
                const int n = (r.size - 6) / 6;
                // (style, RK) pairs follow the first column.
                for (int i = 0; ok && i < n; ++i) {
                    const char* pair = r.data + 4 + 6 * i;
                    ok = cells.add(row, col + i, number(get16(pair), rkValue(get32(pair + 2))));
                }
                break;
            }
            case kBoolErr:
                if (r.size < 8) return false;
                // A zero byte 7 marks a boolean, written as 0 or 1; error values give no cell.
                if (r.data[7] == 0) ok = cells.add(row, col, QString::number(quint8(r.data[6])));
                break;
            case kFormula:
                if (r.size < 14) return false;
                formulaRow = -1;
                // The result takes bytes 6–13. When bytes 12–13 are not 0xFFFF it is a double;
                // otherwise byte 6 gives its kind: 0 a string in the next STRING record, 1 a
                // boolean in byte 8. Other kinds give no cell.
                if (get16(r.data + 12) != 0xFFFF) {
                    ok = cells.add(row, col, number(get16(r.data + 4), getDouble(r.data + 6)));
                } else if (r.data[6] == 0) {
                    formulaRow = row;
                    formulaCol = col;
                } else if (r.data[6] == 1) {
                    ok = cells.add(row, col, QString::number(quint8(r.data[8])));
                }
                break;
            case kString:
                // A STRING record with no formula waiting for it is ignored.
                if (formulaRow >= 0) {
                    QString s;
                    if (!recordString(r, 0, s)) return false;
                    ok = cells.add(formulaRow, formulaCol, s);
                    formulaRow = -1;
                }
                break;
            default:
                break;
        }
        // A refused cell ends the read at once.
        if (!ok) return false;
    }
    return false;  // the worksheet has no end
}

}  // namespace ravo::sheet
