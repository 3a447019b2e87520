// Profile-string files: the settings file "UserSysInfo.ini" and the language files
// "Lang/<name>.ini". A profile file is a list of sections ("[name]") holding
// "key=value" lines.
//
// Reading follows the rules the program's files were written for:
//  - sections and keys match case-insensitively; the first match wins;
//  - a value is trimmed, one pair of surrounding quotes (" or ') is removed and the
//    result is cut to 2047 UTF-16 units;
//  - a missing file, section or key gives the caller's default;
//  - files are accepted as UTF-16 with BOM in either byte order, UTF-16 without BOM in
//    either byte order (told apart by where the zero bytes of the ASCII characters lie),
//    UTF-8 with BOM, and without a BOM as UTF-8 (falling back to Latin-1 when the bytes
//    are not valid UTF-8).
//
// Writing always produces UTF-16LE with BOM and CR LF line ends. A key is updated in
// place, otherwise appended to its section, otherwise the section is appended; every
// other line is kept as it was. The file is replaced atomically (core/AtomicFile), so a
// failed write leaves the previous file untouched and is reported through the result.
//
// A file that exists but cannot be read whole (cut short, half a UTF-16 character, zero
// bytes in the text) is never silently overwritten: before the first write replaces it,
// its bytes are kept as a copy beside it (damagedCopy() names the copy). A file that
// cannot be read at all is never replaced. The size is checked before any read: of a file
// over its limit only the first bytes are read, and it is not written over either.
//
// By default every read goes to the file (nothing is cached between calls). A
// snapshot object parses the file once, on its first read, and answers every later
// read from that copy; the re-labelling uses one for its few hundred reads of a file
// the program never writes. A batch object also reads the file once, applies its writes
// to that copy and replaces the file once, at commit(): a read-and-write sequence of
// many keys costs one read and one write of the file, however large it is.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace ravo::profile {

// Longest value a read returns (the reader's buffer holds 2048 units with the terminator).
inline constexpr int kMaxValueLength = 2047;

// Converts text to a 32-bit integer the way the class library's string-to-integer
// conversion does: leading blanks, an optional sign, then decimal digits, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X". Nothing may follow the digits. Decimal values
// must fit a signed 32-bit integer; hexadecimal values up to FFFFFFFF wrap around.
// Returns nothing when the text is not such a number.
std::optional<int> toInteger(QStringView text);

// The class library's error text for a failed conversion: "'abc' is not a valid integer value".
QString integerConversionError(const QString& text);

// Decodes the bytes of a profile file (BOM detection as described above). `whole`, when
// given, is set false when the bytes do not hold a complete text: an odd number of bytes
// in UTF-16, zero characters in the text, or a last line without its line end.
QString decodeProfileText(const QByteArray& bytes, bool* whole = nullptr);

class ProfileFile {
public:
    enum class Mode { Direct, Snapshot, Batch };

    // How the last read found the file.
    // Oversized: larger than the file's limit; only its first bytes were read (the lines up
    // to the last whole one), and it is not written over (see discardContent).
    enum class State { Missing, Whole, Damaged, Unreadable, Oversized };

    // The largest file read whole: a profile file holds a few hundred keys at most.
    static constexpr qint64 kDefaultMaxBytes = qint64(4) << 20;

    explicit ProfileFile(QString path, Mode mode = Mode::Direct,
                         qint64 maxBytes = kDefaultMaxBytes);

    const QString& path() const { return path_; }

    // True when the file exists and could be read.
    bool exists() const;
    // Reads the file (in Direct mode again) and tells how it was found.
    State state() const;
    // Batch mode: the writes start from an empty file instead of the file's lines, and
    // commit() replaces the file (an oversized or damaged one included) with them alone.
    void discardContent();
    // The reason a file could not be read, for State::Unreadable and State::Oversized.
    QString readError() const { return readError_; }

    // The raw (trimmed, unquoted, length-limited) value, or nothing when the file,
    // section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // A missing key or a value that is not an integer gives def.
    int readInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero integer is true; a missing or non-integer value gives def.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Each write returns false (and leaves the file as it was) when the file could not
    // be replaced. lastError() then describes why. In Batch mode a write only changes the
    // copy in memory (false when the file could not be read) and commit() writes.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Batch mode: replaces the file once with every write made since the last commit.
    // True when there was nothing to write or the file was replaced.
    bool commit();

    QString lastError() const { return lastError_; }
    // True when the last failed write failed for a full disk or a file-size limit.
    bool diskFull() const { return diskFull_; }
    // True when the last failed write found a file no write replaces (a link that leads
    // nowhere or is not followed, something that is no regular file): it stays so all run.
    bool leftAlone() const { return leftAlone_; }
    // The copy kept of a damaged file before it was first replaced; empty when none.
    QString damagedCopy() const { return damagedCopy_; }

private:
    // Lines of the file, or nothing when it cannot be read.
    std::optional<QStringList> loadLines() const;
    // Where each section starts: header line number and section name, in file order.
    using SectionIndex = std::vector<std::pair<qsizetype, QString>>;
    static SectionIndex indexSections(const QStringList& lines);
    // The index of the kept copy (Snapshot and Batch), made once per load.
    const SectionIndex& keptIndex() const;
    // Changes `lines` (and its index) so that the key holds the value.
    static void setValue(QStringList& lines, SectionIndex& index, const QString& section,
                         const QString& key, const QString& value);
    // Keeps a damaged file's copy (once), then replaces the file with `lines`.
    bool replaceWith(const QStringList& lines);

    QString path_;
    Mode mode_;
    qint64 maxBytes_;
    bool discarded_ = false;
    mutable bool loaded_ = false;
    mutable std::optional<QStringList> snapshot_;
    mutable SectionIndex index_;
    mutable bool indexed_ = false;
    mutable State state_ = State::Missing;
    mutable QByteArray damagedBytes_;
    mutable QString readError_;
    bool dirty_ = false;
    bool diskFull_ = false;
    bool leftAlone_ = false;
    QString lastError_;
    QString damagedCopy_;
};

}  // namespace ravo::profile
