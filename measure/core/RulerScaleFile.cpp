#include "measure/core/RulerScaleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/TextEncoding.h"

namespace ravo::ruler {

namespace {

struct PresetDef {
    const char* lens;
    int level;  // 0 none, 1 Low, 2 High, 3 Current
    float distance;
    const char* unit;  // nullptr: no distance
    int width;
};

constexpr std::array<PresetDef, kPresetCount> kPresets{{
    {"4X ", 1, 24.1f, "cm", 2900},
    {"4X ", 2, 2.13f, "cm", 234},
    {"10X ", 1, 10.5f, "mm", 154},
    {"10X ", 2, 6.64f, "mm", 67},
    {"FL ", 0, 0.0f, nullptr, 0},
    {" ", 3, 0.0f, "mm", 0},
}};

// "%2.1f%s" from 10 up, else "%1.2f%s".
QString distanceText(float distance, const char* unit) {
    const QString number = distance >= 10.0f ? QString::asprintf("%2.1f", distance)
                                             : QString::asprintf("%1.2f", distance);
    return number + QString::fromLatin1(unit);
}

// Text to integer; anything that is not a whole number reads as 0.
int toInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The manual monitor width is written with a '.', and read with either separator so that a
// file written under another locale still reads.
float toFloat(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float v = t.toFloat(&ok);
    return ok ? v : 0.0f;
}

// Lines 3 and 4 hold a size in 1/100 mm. A scale set in micrometres, inches or mils can fall
// between two hundredths, so the line carries the decimals that the scale's own unit needs
// (at most three: a step of 1/10000 inch is 0.254 hundredths) and a whole number otherwise.
// Sizes are handled here in thousandths of a hundredth, where every unit's step is whole.
long long thousandthsPerStep(int unit) {
    switch (unit) {
        case RulerUnitInch:
            return 254;
        case RulerUnitUm:
            return 100;
        case RulerUnitMil:
            return 2540;
        default:
            return 1000;
    }
}

QString sizeText(std::int32_t steps, int unit) {
    const long long t = static_cast<long long>(steps) * thousandthsPerStep(unit);
    const long long mag = t < 0 ? -t : t;
    QString text = (t < 0 ? QStringLiteral("-") : QString()) + QString::number(mag / 1000);
    long long frac = mag % 1000;
    if (frac == 0) return text;
    int digits = 3;
    while (frac % 10 == 0) frac /= 10, --digits;
    return text + QLatin1Char('.') + QStringLiteral("%1").arg(frac, digits, 10, QLatin1Char('0'));
}

// A size line in thousandths of a hundredth; anything that is not a number reads as 0.
long long sizeThousandths(const QString& text) {
    bool ok = false;
    const long long whole = text.trimmed().toLongLong(&ok);
    if (ok) return whole > 1000000000000LL || whole < -1000000000000LL ? 0 : whole * 1000;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1.0e12) return 0;
    return std::llround(v * 1000.0);
}

std::int32_t toSteps(long long thousandths, long long perStep) {
    const long long steps = std::llround(static_cast<double>(thousandths) / double(perStep));
    return static_cast<std::int32_t>(std::clamp<long long>(steps, INT32_MIN, INT32_MAX));
}

}  // namespace

QString presetName(int index, const PresetWords& words) {
    if (index < 0 || index >= kPresetCount) return {};
    const PresetDef& p = kPresets[static_cast<std::size_t>(index)];
    QString name = QStringLiteral("@") + QString::fromLatin1(p.lens);
    if (!p.unit) return name + QStringLiteral("[") + words.NonContact + QStringLiteral("]");
    const QString level = p.level == 1 ? words.Low : p.level == 2 ? words.High : words.Current;
    return name + level + QStringLiteral("[") + distanceText(p.distance, p.unit) +
           QStringLiteral(",") + words.NonContact + QStringLiteral("]");
}

QString lensPresetName(int lensType, float distance, const PresetWords& words) {
    const char* lens = lensType == 0 ? "4X " : lensType == 1 ? "10X " : "FL ";
    const char* unit = lensType == 0 ? "cm" : "mm";
    return QStringLiteral("@") + QString::fromLatin1(lens) + words.Current + QStringLiteral("[") +
           distanceText(distance, unit) + QStringLiteral(",") + words.NonContact +
           QStringLiteral("]");
}

int presetWidth(int index) {
    return index >= 0 && index < kPresetCount ? kPresets[static_cast<std::size_t>(index)].width : 0;
}

int presetHeight(int index, bool wideVideo) {
    return static_cast<int>(presetWidth(index) * (wideVideo ? 0.5625 : 0.75));
}

void setPresetDefaults(RulerScaleControl& s) {
    s.ScaleUnit = RulerUnitMm;
    s.HorizontalPos = 2;
    s.VerticalPos = 2;
    s.HorizontalOrigin = 1;
    s.VerticalOrigin = 1;
    s.RulerColor = 255;
    s.MonitorSizeMode = 0;
    s.SavedMonitorSizeMode = 0;
    s.SavedMonitorWidth = 0;
    s.ManualMonitorWidth = 0;
    s.MonitorUnit = 0;
    s.DisplayMagnification = true;
    s.MagnificationDisplayMode = 3;
}

std::array<QString, kLinesPerRecord> recordLines(const RulerScaleControl& s) {
    auto n = [](long long v) { return QString::number(v); };
    return {s.ScaleName,
            n(s.RecordNumber),
            n(s.ScaleUnit),
            sizeText(storedWidth(s, s.ScaleUnit), s.ScaleUnit),
            sizeText(storedHeight(s, s.ScaleUnit), s.ScaleUnit),
            n(s.HorizontalPos),
            n(s.VerticalPos),
            n(s.HorizontalOrigin),
            n(s.VerticalOrigin),
            n(s.RulerColor),
            n(s.MonitorSizeMode),
            QString::number(static_cast<double>(s.SavedMonitorWidth), 'g', 7),
            n(s.MonitorUnit),
            s.DisplayMagnification ? QStringLiteral("1") : QStringLiteral("0"),
            n(s.MagnificationDisplayMode)};
}

bool readRecord(const QStringList& lines, int index, RulerScaleControl& s) {
    const int first = index * kLinesPerRecord;
    if (index < 0 || first + kLinesPerRecord > lines.size()) return false;
    auto at = [&](int i) { return lines.at(first + i); };
    s.ScaleName = at(0);
    s.RecordNumber = toInt(at(1));
    const int unit = toInt(at(2));
    s.ScaleUnit = static_cast<std::int16_t>(unit >= 0 && unit <= 3 ? unit : 0);
    // The millimetre integers, and the scale's own unit exactly as it was set.
    const long long w = sizeThousandths(at(3)), h = sizeThousandths(at(4));
    s.StoredWidthMm = toSteps(w, 1000);
    s.StoredHeightMm = toSteps(h, 1000);
    storedWidth(s, s.ScaleUnit) = toSteps(w, thousandthsPerStep(s.ScaleUnit));
    storedHeight(s, s.ScaleUnit) = toSteps(h, thousandthsPerStep(s.ScaleUnit));
    s.HorizontalPos = toInt(at(5));
    s.VerticalPos = toInt(at(6));
    s.HorizontalOrigin = toInt(at(7));
    s.VerticalOrigin = toInt(at(8));
    s.RulerColor = toInt(at(9));
    s.MonitorSizeMode = toInt(at(10));
    s.SavedMonitorWidth = toFloat(at(11));
    s.MonitorUnit = toInt(at(12));
    s.DisplayMagnification = toInt(at(13)) != 0;
    s.MagnificationDisplayMode = toInt(at(14));
    return true;
}

QString ScaleData::recordName(int index) const {
    const int i = index * kLinesPerRecord;
    return index >= 0 && i < lines.size() ? lines.at(i) : QString();
}

QStringList ScaleData::names() const {
    QStringList out;
    for (int i = 0; i < recordCount(); ++i) out << recordName(i);
    return out;
}

void ScaleData::append(const RulerScaleControl& s) {
    for (const QString& l : recordLines(s)) lines << l;
}

void ScaleData::replace(int index, const RulerScaleControl& s) {
    if (index < 0 || index >= recordCount()) return;
    const auto r = recordLines(s);
    for (int i = 0; i < kLinesPerRecord; ++i) lines[index * kLinesPerRecord + i] = r[i];
}

void ScaleData::remove(int index) {
    if (index < 0 || index >= recordCount()) return;
    for (int i = 0; i < kLinesPerRecord; ++i) lines.removeAt(index * kLinesPerRecord);
    for (int r = index; r < recordCount(); ++r)
        lines[r * kLinesPerRecord + 1] = QString::number(r + 1);
}

void ScaleData::setName(int index, const QString& name) {
    if (index >= 0 && index < recordCount()) lines[index * kLinesPerRecord] = name;
}

void ScaleData::buildPresets(RulerScaleControl& s, const PresetWords& words, bool wideVideo) {
    lines.clear();
    setPresetDefaults(s);
    for (int i = 0; i < kPresetCount; ++i) {
        s.ScaleName = presetName(i, words);
        s.RecordNumber = i + 1;
        s.StoredWidthMm = presetWidth(i);
        s.StoredHeightMm = presetHeight(i, wideVideo);
        append(s);
    }
}

void ScaleData::resetPresets(const PresetWords& words, bool wideVideo) {
    ScaleData presets;
    RulerScaleControl s;
    presets.buildPresets(s, words, wideVideo);
    const int keepFrom = std::min<int>(kMinimumLines, int(lines.size()));
    const QStringList kept = lines.mid(keepFrom);
    lines = presets.lines + kept;
}

int ScaleData::appendRecovered(const QStringList& damagedLines) {
    const QList<QStringList> found = readableUserRecords(damagedLines);
    for (QStringList record : found) {
        record[1] = QString::number(recordCount() + 1);
        lines += record;
    }
    return int(found.size());
}

bool ScaleData::presetMarkLost(int index) const {
    return index >= 0 && index < kPresetCount && index < recordCount() &&
           !recordName(index).contains(QLatin1Char('@'));
}

bool readScaleFile(const QString& path, QStringList& lines, bool* whole, QByteArray* read,
                   QString* unreadable) {
    lines.clear();
    if (whole) *whole = true;
    if (read) read->clear();
    if (unreadable) unreadable->clear();
    // Only a regular file is read (a link to one is followed): a named pipe would wait for a
    // writer for ever and a device such as /dev/zero never ends. The open does not wait.
    // At most kScaleFileLimit bytes are read; a longer file is not whole.
    using ravo::files::FileStart;
    FileStart start = ravo::files::readFileStart(path, kScaleFileLimit);
    if (start.outcome == FileStart::Outcome::Missing) return false;
    if (start.outcome == FileStart::Outcome::OpenFailed) {
        // There but closed to this user.
        if (unreadable) *unreadable = QString::fromLocal8Bit(std::strerror(start.error));
        return false;
    }
    if (start.outcome == FileStart::Outcome::NotRegular) {
        // Not a file of ours (a pipe, a device, a folder): left as it is, as an unreadable one.
        if (whole) *whole = false;
        if (unreadable) *unreadable = QStringLiteral("not a regular file");
        return false;
    }
    const bool failed = start.outcome == FileStart::Outcome::ReadFailed;
    // A regular file that fails half-way is not trusted in part: it is unreadable.
    if (failed && unreadable) {
        *unreadable = QString::fromLocal8Bit(std::strerror(start.error));
        if (whole) *whole = false;
        return false;
    }
    const QByteArray bytes = std::move(start.bytes);
    if (whole && (failed || start.fileSize > kScaleFileLimit)) *whole = false;
    if (read) *read = bytes;
    // The encodings the settings file is read in. A file cut short in half a UTF-16
    // character, or holding zero characters (blocks a crash left unwritten, a file read in
    // the wrong byte order), is not whole.
    bool complete = true;
    QString text = ravo::text::decodeTextFile(bytes, &complete);
    if (whole && (!complete || text.contains(QChar(0)))) *whole = false;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty()) return true;
    lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return true;
}

namespace {

bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

bool isDecimalNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// Lines first .. first + 14 hold a record: a name, then whole numbers except the size of lines
// 3 and 4 and the monitor width of line 11, which may carry decimals.
bool recordAt(const QStringList& lines, int first) {
    if (first < 0 || first + kLinesPerRecord > lines.size()) return false;
    if (lines.at(first).trimmed().isEmpty()) return false;
    for (int i = 1; i < kLinesPerRecord; ++i) {
        const QString& line = lines.at(first + i);
        const bool decimals = i == 3 || i == 4 || i == 11;
        if (!(decimals ? isDecimalNumber(line) : isWholeNumber(line))) return false;
    }
    return true;
}

}  // namespace

QList<QStringList> readableUserRecords(const QStringList& lines) {
    QList<QStringList> out;
    for (int i = 0; i + kLinesPerRecord <= lines.size();) {
        if (!recordAt(lines, i)) {
            ++i;
            continue;
        }
        if (!lines.at(i).startsWith(QLatin1Char('@'))) out << lines.mid(i, kLinesPerRecord);
        i += kLinesPerRecord;
    }
    return out;
}

bool writeScaleFile(const QString& path, const QStringList& lines, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text;
    for (const QString& l : lines) text += l + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    const ravo::files::WriteResult result = ravo::files::replaceFile(path, bytes);
    if (!result && error) *error = result.error;
    return result.ok;
}

QString scaleFilePath(const QString& userDataDir) {
    return userDataDir + QStringLiteral("DATA/ScaleData_Temp.txt");
}

QString defScaleMarkerPath(const QString& programFolder) {
    return programFolder + QStringLiteral("Sys/DefScaleData.ini");
}

}  // namespace ravo::ruler
