#include "platform/profile/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdint>

namespace ravo::profile {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].isSpace()) ++b;
    while (e > b && s[e - 1].isSpace()) --e;
    return s.mid(b, e - b);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The section name of a header line ("[name]"), or nothing for any other line.
std::optional<QStringView> sectionName(QStringView line) {
    QStringView t = trimmed(line);
    if (t.isEmpty() || t[0] != u'[') return std::nullopt;
    t = t.mid(1);
    const qsizetype close = t.indexOf(u']');
    if (close >= 0) t = t.left(close);
    return trimmed(t);
}

// The key of a "key=value" line, or nothing for a line without '='.
std::optional<QStringView> keyOf(QStringView line, QStringView* valueOut = nullptr) {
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
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > kMaxValueLength) v = v.left(kMaxValueLength);
    return v.toString();
}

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
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n) return std::nullopt;
    std::uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        std::int64_t v = std::int32_t(std::uint32_t(value));
        if (negative) v = -v;
        return int(std::int32_t(std::uint32_t(std::uint64_t(v))));
    }
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + std::uint64_t(u - u'0');
        if (value > 0x80000000ull) return std::nullopt;
    }
    if (!negative && value > 0x7FFFFFFFull) return std::nullopt;
    return negative ? int(-std::int64_t(value)) : int(value);
}

QString integerConversionError(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString decodeProfileText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(bytes.mid(2, (bytes.size() - 2) & ~qsizetype(1)));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringDecoder::Utf8);
        return dec(bytes.mid(3));
    }
    QStringDecoder dec(QStringDecoder::Utf8);
    QString text = dec(bytes);
    if (dec.hasError()) return QString::fromLatin1(bytes);
    return text;
}

ProfileFile::ProfileFile(QString path, Mode mode) : path_(std::move(path)), mode_(mode) {}

bool ProfileFile::exists() const {
    return loadLines().has_value();
}

std::optional<QStringList> ProfileFile::loadLines() const {
    if (mode_ == Mode::Snapshot && loaded_) return snapshot_;
    std::optional<QStringList> lines;
    QFile file(path_);
    if (QFileInfo(path_).isFile() && file.open(QIODevice::ReadOnly))
        lines = splitLines(decodeProfileText(file.readAll()));
    if (mode_ == Mode::Snapshot) {
        snapshot_ = lines;
        loaded_ = true;
    }
    return lines;
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key) const {
    const std::optional<QStringList> lines = loadLines();
    if (!lines) return std::nullopt;
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& line : *lines) {
        if (auto name = sectionName(line)) {
            if (inSection) return std::nullopt;  // only the first matching section counts
            inSection = !sectionSeen && sameName(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        QStringView raw;
        if (auto k = keyOf(line, &raw); k && sameName(*k, key)) return cleanValue(raw);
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
    return toInteger(*v).value_or(def);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    lastError_.clear();
    QStringList lines;
    if (QFileInfo::exists(path_)) {
        // Never replace a file we could not read: its other lines would be lost.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            lastError_ = QStringLiteral("cannot read %1: %2").arg(path_, file.errorString());
            return false;
        }
        lines = splitLines(decodeProfileText(file.readAll()));
    }

    const QString newLine = key + u'=' + oneLine(value);
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i]); name && sameName(*name, section)) {
            sectionAt = i;
            break;
        }
    }
    if (sectionAt < 0) {
        lines.append(u'[' + section + u']');
        lines.append(newLine);
    } else {
        qsizetype lastContent = sectionAt;
        qsizetype found = -1;
        for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
            if (sectionName(lines[i])) break;
            if (auto k = keyOf(lines[i]); k && sameName(*k, key)) {
                found = i;
                break;
            }
            if (!trimmed(lines[i]).isEmpty()) lastContent = i;
        }
        if (found >= 0)
            lines[found] = newLine;
        else
            lines.insert(lastContent + 1, newLine);
    }

    QString text = lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    QStringEncoder enc(QStringEncoder::Utf16LE);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(QByteArray(enc(text)));

    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        lastError_ = QStringLiteral("cannot write %1: %2").arg(path_, out.errorString());
        out.cancelWriting();
        return false;
    }
    loaded_ = false;
    snapshot_.reset();
    return true;
}

bool ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace ravo::profile
