/*
 * Reads and writes profile files as lists of lines. loadLines reads at most maxBytes_ through
 * files::readFileStart, decodes the bytes by their byte-order mark, splits them into lines and
 * records the file's State. Reads find the first section with a matching name through an index of
 * header lines, then its first matching key. Writes change the lines with setValue and replace the
 * file through replaceWith. Direct mode reloads on every call; Snapshot and Batch keep snapshot_
 * and index_ until a reload, and Batch applies writes to that copy until commit().
 */
#include "platform/profile/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/TextEncoding.h"

namespace ravo::profile {
namespace {

// Only space and tab count here, unlike trimmed, which takes every QChar::isSpace character.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].isSpace()) ++b;
    while (e > b && s[e - 1].isSpace()) --e;
    return s.mid(b, e - b);
}

// Returns -1 for a non-hex character, which makes toInteger reject the text.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The section name of a header line ("[name]"), or nothing for any other line.
std::optional<QStringView> sectionName(QStringView line) {
    // A header without ']' still names a section, and text after ']' is ignored: "[abc" gives
    // "abc", "[ a ] x" gives "a".
    QStringView t = trimmed(line);
    if (t.isEmpty() || t[0] != u'[') return std::nullopt;
    t = t.mid(1);
    const qsizetype close = t.indexOf(u']');
    if (close >= 0) t = t.left(close);
    return trimmed(t);
}

// The key of a "key=value" line, or nothing for a line without '='.
std::optional<QStringView> keyOf(QStringView line, QStringView* valueOut = nullptr) {
    // Splits at the first '=', so a value may hold more: "a=b=c" gives key "a" and value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    if (valueOut) *valueOut = line.mid(eq + 1);
    return trimmed(line.left(eq));
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString cleanValue(QStringView raw) {
    QStringView v = trimmed(raw);
    // Quotes go only when both ends hold the same one: "'x'" gives x, but "'x\"" and a lone quote
    // stay as they are.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    // The cut comes after unquoting, so up to 2047 units of the value itself survive.
    if (v.size() > kMaxValueLength) v = v.left(kMaxValueLength);
    return v.toString();
}

// CR, LF and CR LF each end one line, with CR LF counted once. "a\r\nb" gives ["a","b"], and
// "a\n\n" gives ["a",""]; a final line end adds no empty line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

// Keeps a written value on one line, whatever the caller passed.
QString oneLine(QString s) {
    // A line end in a value would otherwise start a new line of the file, which could be read as a
    // header or another key.
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

}  // namespace

std::optional<int> toInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    // A single "$", "x" or "X" marks hex as well as "0x"; a lone "0" stays decimal because its
    // second character is missing.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it ("-", "0x") is not a number.
    if (i >= n) return std::nullopt;
    std::uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            // The check after each digit keeps value within 32 bits, so nine significant hex
            // digits fail.
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        // Hex wraps through int32 before the sign is applied: "$FFFFFFFF" gives -1, "-$FFFFFFFF"
        // gives 1, and "-$80000000" negates to 2147483648, which wraps back to -2147483648.
        std::int64_t v = std::int32_t(std::uint32_t(value));
        if (negative) v = -v;
        return int(std::int32_t(std::uint32_t(std::uint64_t(v))));
    }
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + std::uint64_t(u - u'0');
        // The limit allows 2147483648 so that "-2147483648" converts; the next check refuses it
        // without a sign.
        if (value > 0x80000000ull) return std::nullopt;
    }
    if (!negative && value > 0x7FFFFFFFull) return std::nullopt;
    return negative ? int(-std::int64_t(value)) : int(value);
}

QString integerConversionError(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString decodeProfileText(const QByteArray& bytes, bool* whole) {
    QString text;
    bool complete = true;
    // An odd count drops the last byte and marks the text incomplete: "FF FE" followed by five
    // bytes decodes four of them.
    auto utf16 = [&](QStringDecoder::Encoding e, qsizetype skip) {
        const qsizetype size = bytes.size() - skip;
        complete = size % 2 == 0;
        QStringDecoder dec(e);
        text = dec(bytes.mid(skip, size & ~qsizetype(1)));
        complete = complete && !dec.hasError();
    };
    if (bytes.startsWith("\xFF\xFE")) {
        utf16(QStringDecoder::Utf16LE, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        utf16(QStringDecoder::Utf16BE, 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringDecoder::Utf8);
        text = dec(bytes.mid(3));
    } else if (auto e = ravo::text::utf16WithoutBom(bytes)) {
        utf16(*e, 0);
    } else {
        QStringDecoder dec(QStringDecoder::Utf8);
        text = dec(bytes);
        // Bytes that are not valid UTF-8 are read as Latin-1, which accepts every byte.
        if (dec.hasError()) text = QString::fromLatin1(bytes);
    }
    if (whole) {
        // A file cut short loses its last line end (every writer ends each line); zero
        // characters come from blocks a crash left unwritten.
        const bool ended = text.isEmpty() || text.back() == u'\n' || text.back() == u'\r';
        *whole = complete && !text.isEmpty() && ended && !text.contains(QChar(0));
    }
    return text;
}

ProfileFile::ProfileFile(QString path, Mode mode, qint64 maxBytes)
    : path_(std::move(path)), mode_(mode), maxBytes_(maxBytes) {}

// Only Batch mode can discard. An empty loaded copy means the file is not read again. discarded_
// lets writes pass an Oversized state and skips the damaged-file copy.
void ProfileFile::discardContent() {
    if (mode_ != Mode::Batch) return;
    snapshot_.emplace();
    loaded_ = true;
    indexed_ = false;
    discarded_ = true;
}

// Damaged and Oversized files count as existing, since some lines were read.
bool ProfileFile::exists() const {
    return loadLines().has_value();
}

ProfileFile::State ProfileFile::state() const {
    loadLines();
    return state_;
}

std::optional<QStringList> ProfileFile::loadLines() const {
    // Once loaded, a kept copy answers without touching the file, including a failed load kept as
    // nothing.
    if (mode_ != Mode::Direct && loaded_) return snapshot_;
    std::optional<QStringList> lines;
    damagedBytes_.clear();
    readError_.clear();
    // The size is checked before a byte is read: a file grown to gigabytes is never read
    // whole, only its first maxBytes_. The open does not wait (a named pipe in the file's
    // place would wait for a writer), and only a regular file is read.
    using files::FileStart;
    const FileStart start = files::readFileStart(path_, maxBytes_);
    if (start.outcome == FileStart::Outcome::Missing) {
        state_ = State::Missing;  // a link that leads nowhere included
    } else if (start.outcome == FileStart::Outcome::OpenFailed) {
        state_ = State::Unreadable;
        readError_ = QString::fromLocal8Bit(std::strerror(start.error));
    } else if (start.outcome == FileStart::Outcome::NotRegular) {
        state_ = State::Unreadable;
        readError_ = QStringLiteral("not a file");
    } else {
        // fileSize is the file's own size, while bytes holds at most its first maxBytes_.
        const bool oversized = start.fileSize > maxBytes_;
        const QByteArray& bytes = start.bytes;
        const int failed = start.outcome == FileStart::Outcome::ReadFailed ? start.error : 0;
        if (failed) {
            // Nothing of a file that fails half-way is trusted, nor written over.
            state_ = State::Unreadable;
            readError_ = QString::fromLocal8Bit(std::strerror(failed));
        } else {
            bool whole = false;
            QString text = decodeProfileText(bytes, &whole);
            text.remove(QChar(0));  // blocks a crash left unwritten hold no lines
            // A byte-order mark inside the text (a damaged file's, after zero blocks)
            // is no character of a line; the file is written with one mark at its
            // start only, so reading past it now keeps what is read and written alike.
            text.remove(QChar(0xFEFF));
            lines = splitLines(text);
            // For example, if the first maxBytes_ bytes end in "x=1\r\ny=2", the partial "y=2"
            // line is dropped and "x=1" stays.
            if (oversized) {
                // What was read of it ends inside a line: that line is not trusted.
                if (!text.isEmpty() && text.back() != u'\n' && text.back() != u'\r' &&
                    !lines->isEmpty())
                    lines->removeLast();
                state_ = State::Oversized;
                readError_ = QStringLiteral("the file is too large (%1 bytes, at most %2)")
                                 .arg(qint64(start.fileSize))
                                 .arg(maxBytes_);
            } else {
                state_ = whole ? State::Whole : State::Damaged;
                // Only a Damaged load keeps its bytes, for the copy replaceWith makes before the
                // first write.
                if (!whole) damagedBytes_ = bytes;
            }
        }
    }
    if (mode_ != Mode::Direct) {
        snapshot_ = lines;
        loaded_ = true;
        indexed_ = false;
    }
    return lines;
}

ProfileFile::SectionIndex ProfileFile::indexSections(const QStringList& lines) {
    SectionIndex index;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (auto name = sectionName(lines[i])) index.emplace_back(i, name->toString());
    return index;
}

const ProfileFile::SectionIndex& ProfileFile::keptIndex() const {
    if (!indexed_) {
        index_ = snapshot_ ? indexSections(*snapshot_) : SectionIndex{};
        indexed_ = true;
    }
    return index_;
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key) const {
    const std::optional<QStringList> lines = loadLines();
    if (!lines) return std::nullopt;
    SectionIndex local;
    const SectionIndex& index =
        mode_ == Mode::Direct ? (local = indexSections(*lines)) : keptIndex();
    // Only the first matching section counts; it ends at the next header.
    for (std::size_t s = 0; s < index.size(); ++s) {
        if (!sameName(index[s].second, section)) continue;
        const qsizetype end = s + 1 < index.size() ? index[s + 1].first : lines->size();
        for (qsizetype i = index[s].first + 1; i < end; ++i) {
            QStringView raw;
            if (auto k = keyOf((*lines)[i], &raw); k && sameName(*k, key)) return cleanValue(raw);
        }
        // When the first matching section lacks the key, later sections of the same name are not
        // searched.
        return std::nullopt;
    }
    return std::nullopt;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& def) const {
    return value(section, key).value_or(def);
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const {
    const std::optional<QString> v = value(section, key);
    if (!v) return def;
    // A value such as "abc" or an empty one gives def, as a missing key does.
    return toInteger(*v).value_or(def);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const {
    // def passes through as 1 or 0, so "2" reads true and "x" gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::setValue(QStringList& lines, SectionIndex& index, const QString& section,
                           const QString& key, const QString& value) {
    const QString newLine = key + u'=' + oneLine(value);
    std::size_t s = 0;
    while (s < index.size() && !sameName(index[s].second, section)) ++s;
    // A missing section is appended at the end; its index entry takes the line number before the
    // header is appended.
    if (s == index.size()) {
        index.emplace_back(lines.size(), section);
        lines.append(u'[' + section + u']');
        lines.append(newLine);
        return;
    }
    const qsizetype sectionAt = index[s].first;
    const qsizetype end = s + 1 < index.size() ? index[s + 1].first : lines.size();
    // The new key goes after the section's last non-blank line, so blank lines before the next
    // header stay there. With ["[a]","x=1","","[b]"], setting a.y inserts at 2, and [b]'s index
    // entry moves from 3 to 4.
    qsizetype lastContent = sectionAt;
    for (qsizetype i = sectionAt + 1; i < end; ++i) {
        if (auto k = keyOf(lines[i]); k && sameName(*k, key)) {
            lines[i] = newLine;
            return;
        }
        if (!trimmed(lines[i]).isEmpty()) lastContent = i;
    }
    lines.insert(lastContent + 1, newLine);
    for (std::size_t later = s + 1; later < index.size(); ++later) ++index[later].first;
}

bool ProfileFile::replaceWith(const QStringList& lines) {
    // The copy is made once per object and only before the write. If it cannot be made, nothing is
    // written.
    if (state_ == State::Damaged && !discarded_ && damagedCopy_.isEmpty()) {
        damagedCopy_ = ravo::files::keepCopyBeside(path_, damagedBytes_);
        if (damagedCopy_.isEmpty()) {
            lastError_ = QStringLiteral("cannot keep a copy of the damaged file %1").arg(path_);
            return false;
        }
    }
    // Every line, the last included, ends in CR LF, which decodeProfileText's whole check requires
    // on the next read.
    QString text = lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    QStringEncoder enc(QStringEncoder::Utf16LE);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(QByteArray(enc(text)));
    const ravo::files::WriteResult result = ravo::files::replaceFile(path_, bytes);
    // On failure state_ and the damaged bytes stay as they were, so a later write retries, copy
    // included.
    if (!result) {
        lastError_ = QStringLiteral("cannot write %1: %2").arg(path_, result.error);
        diskFull_ = result.diskFull;
        leftAlone_ = result.leftAlone;
        return false;
    }
    state_ = State::Whole;
    damagedBytes_.clear();
    discarded_ = false;
    return true;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    lastError_.clear();
    diskFull_ = false;
    leftAlone_ = false;
    std::optional<QStringList> lines = loadLines();
    // Never replace a file we could not read (whole): its other lines would be lost.
    if (state_ == State::Unreadable || (state_ == State::Oversized && !discarded_)) {
        lastError_ = QStringLiteral("cannot read %1: %2").arg(path_, readError_);
        return false;
    }
    if (mode_ == Mode::Batch) {
        lines.reset();  // the kept copy is changed in place, not copied
        if (!snapshot_) snapshot_.emplace();
        // Builds index_ for the kept copy first, so setValue updates both together.
        keptIndex();
        setValue(*snapshot_, index_, section, key, value);
        dirty_ = true;
        return true;
    }
    if (!lines) lines.emplace();
    SectionIndex index = indexSections(*lines);
    setValue(*lines, index, section, key, value);
    if (!replaceWith(*lines)) return false;
    // Drops any kept copy so the next read sees the file just written.
    loaded_ = false;
    indexed_ = false;
    snapshot_.reset();
    return true;
}

bool ProfileFile::commit() {
    if (!dirty_) return true;
    lastError_.clear();
    diskFull_ = false;
    leftAlone_ = false;
    // A dirty object without a kept copy reports "cannot read".
    if (!snapshot_ || !replaceWith(*snapshot_)) {
        if (lastError_.isEmpty()) lastError_ = QStringLiteral("cannot read %1").arg(path_);
        return false;
    }
    // After a failure dirty_ stays set, so a later commit() tries again with the same copy.
    dirty_ = false;
    return true;
}

bool ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    // "1" and "0" read back through readBool as true and false.
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace ravo::profile
