/*
 * Tests the INI-style profile reader and writer. Reads must work in UTF-16LE with a byte-order
 * mark and in UTF-8 with or without one, and every lookup, integer and boolean rule is traced
 * through tables of cases. Writes must turn the whole file into UTF-16LE with CRLF lines while
 * keeping unrelated lines, and the tests also cover snapshot against direct reading, malformed
 * bytes and an oversized file. The helpers write raw bytes and read them back, and the fixture
 * gives each test its own temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "platform/profile/ProfileFile.h"

using ravo::profile::ProfileFile;
using ravo::profile::toInteger;

namespace {

// Puts the little-endian byte-order mark before the UTF-16LE bytes, the same form the writer
// produces, so whole-file byte comparisons can use it.
QByteArray utf16le(const QString& text) {
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

// ASSERT_TRUE in a void helper leaves only the helper on failure, so the calling test keeps
// running. The QFile closes when it goes out of scope, so the bytes are on disk before a
// ProfileFile opens the path.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// EXPECT rather than ASSERT, so a failed open is recorded and an empty array comes back.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class ProfileFileTest : public ::testing::Test {
protected:
    // Each test gets a new fixture, so every TEST_F starts in an empty folder that is removed with
    // its contents afterwards.
    QTemporaryDir dir;
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

// The same content in each accepted encoding reads the same values.
TEST_F(ProfileFileTest, ReadsEveryAcceptedEncoding) {
    // The German section uses CRLF line ends and the Japanese one LF, so every encoding is also
    // checked with both line endings.
    const QString text = QStringLiteral(
        "[German]\r\nFont->Name=DejaVu Sans\r\nConnect_Btn->Caption=Verbinden \u00fcber USB\r\n"
        "[Japanese]\nFont->Name=WenQuanYi Micro Hei\nExit->Caption=\u7d42\u4e86\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } encodings[] = {
        {"utf16.ini", utf16le(text)},
        {"utf8bom.ini", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf8.ini", text.toUtf8()},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        writeBytes(file(e.name), e.bytes);
        ProfileFile ini(file(e.name));
        EXPECT_EQ(ini.readString("German", "Connect_Btn->Caption", "x"),
                  QStringLiteral("Verbinden \u00fcber USB"));
        EXPECT_EQ(ini.readString("Japanese", "Exit->Caption", "x"), QStringLiteral("\u7d42\u4e86"));
        EXPECT_EQ(ini.readString("Japanese", "Font->Name", ""), "WenQuanYi Micro Hei");
    }
}

// Traced rules: "Unbalanced" keeps its lone quote because only a matching pair is stripped; "dup"
// and "DUP" match the same key, so the first line wins; "Later" sits in a second "[setting]" and
// is never seen; a line without '=' defines nothing.
TEST_F(ProfileFileTest, LookupRules) {
    writeBytes(file("a.ini"), utf16le("; comment\r\n"
                                      "[Setting]\r\n"
                                      "  DefData.AutoSave  =   1   \r\n"
                                      "Quoted=\"  spaced  \"\r\n"
                                      "Single='x'\r\n"
                                      "Unbalanced=\"abc\r\n"
                                      "Empty=\r\n"
                                      "dup=first\r\n"
                                      "DUP=second\r\n"
                                      "NoEquals\r\n"
                                      "[setting]\r\n"
                                      "Later=in second copy\r\n"
                                      "[Other]\r\n"
                                      "Quoted=other\r\n"));
    ProfileFile ini(file("a.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Setting", "DefData.AutoSave", "1"},
        {"SETTING", "defdata.autosave", "1"},  // case-insensitive section and key
        {"Setting", "Quoted", "  spaced  "},   // one pair of quotes removed, inside kept
        {"Setting", "Single", "x"},
        {"Setting", "Unbalanced", "\"abc"},
        {"Setting", "Empty", ""},
        {"Setting", "Dup", "first"},        // first match wins
        {"Setting", "Later", "<default>"},  // only the first matching section is read
        {"Setting", "NoEquals", "<default>"},
        {"Other", "Quoted", "other"},
        {"Missing", "Quoted", "<default>"},
        {"Setting", "Missing", "<default>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected));
    }
    // A path that does not exist reports exists() as false, and every read returns the caller's
    // default.
    ProfileFile missing(file("nothing.ini"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.readString("Setting", "Quoted", "def"), "def");
    EXPECT_EQ(missing.readInteger("Setting", "Quoted", 7), 7);
}

TEST_F(ProfileFileTest, LongValueIsCutTo2047Units) {
    // Each of the 5000 characters is one UTF-16 unit, so a value of 5000 units comes back cut to
    // its first 2047.
    const QString longValue(5000, u'\u4e2d');
    writeBytes(file("long.ini"), utf16le("[S]\r\nK=" + longValue + "\r\n"));
    EXPECT_EQ(ProfileFile(file("long.ini")).readString("S", "K", "").size(), 2047);
}

// The table shows that '$', 'x', 'X', '0x' and '0X' start hexadecimal and a sign may come before
// '$'. "$FFFFFFFF" wraps to -1, but decimal 2147483648 and anything over 32 bits of hex give
// nullopt. Leading spaces are skipped, a trailing space is rejected, and a prefix with no digits
// is rejected.
TEST(ProfileIntegerTest, ConvertsLikeTheClassLibrary) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"136", 136},
        {"  -12", -12},
        {"+7", 7},
        {"$ff", 255},
        {"x10", 16},
        {"X1A", 26},
        {"0x80", 128},
        {"0XfF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"\xef\xbc\x91", std::nullopt},  // full-width digit one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toInteger(QString::fromUtf8(c.text)), c.value);
    }
    EXPECT_EQ(ravo::profile::integerConversionError("abc"), "'abc' is not a valid integer value");
}

// Booleans are read as integers: any nonzero value such as 2 or -3 is true and 0 is false. "yes"
// is not a number, so the caller's default comes back either way.
TEST_F(ProfileFileTest, IntegersAndBooleansFromFile) {
    writeBytes(file("n.ini"),
               "[N]\nHex=0x10\nBad=ten\nNeg=-3\nBoolTwo=2\nBoolZero=0\nBoolText=yes\n");
    ProfileFile ini(file("n.ini"));
    EXPECT_EQ(ini.readInteger("N", "Hex", 0), 16);
    EXPECT_EQ(ini.readInteger("N", "Bad", 10), 10);
    EXPECT_EQ(ini.readInteger("N", "Neg", 0), -3);
    EXPECT_TRUE(ini.readBool("N", "BoolTwo", false));
    EXPECT_TRUE(ini.readBool("N", "Neg", false));
    EXPECT_FALSE(ini.readBool("N", "BoolZero", true));
    EXPECT_TRUE(ini.readBool("N", "BoolText", true));  // not a number: the default
    EXPECT_FALSE(ini.readBool("N", "BoolText", false));
}

// Traced: the key is matched ignoring case and the line takes the spelling the caller used; a new
// key goes after the section's last key, before its blank line; an unknown section is added at the
// end. Every line becomes CRLF.
TEST_F(ProfileFileTest, WritesUtf16InPlaceAndKeepsOtherLines) {
    // An existing UTF-8 file with comments, blank lines and an unrelated section.
    writeBytes(file("s.ini"),
               "; keep me\n[ListPath]\nDefData.BmpPath=/old\n\n[Language]\n"
               "DefData.Language=English\n\n[Extra]\nfoo = bar\n");
    ProfileFile ini(file("s.ini"));
    ASSERT_TRUE(ini.writeString("listpath", "DEFDATA.BMPPATH", "/new/\u00e9t\u00e9"));  // in place
    ASSERT_TRUE(ini.writeString("Language", "DefData.Extra", "x"));   // appended to section
    ASSERT_TRUE(ini.writeBool("Setting", "DefData.AutoSave", true));  // new section
    ASSERT_TRUE(ini.writeInteger("Setting", "DefData.Number", -5));

    const QByteArray bytes = readBytes(file("s.ini"));
    // The rewrite is UTF-16LE even though the file was UTF-8 before.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(ravo::profile::decodeProfileText(bytes),
              QStringLiteral("; keep me\r\n[ListPath]\r\nDEFDATA.BMPPATH=/new/\u00e9t\u00e9\r\n\r\n"
                             "[Language]\r\nDefData.Language=English\r\nDefData.Extra=x\r\n\r\n"
                             "[Extra]\r\nfoo = bar\r\n"
                             "[Setting]\r\nDefData.AutoSave=1\r\nDefData.Number=-5\r\n"));
    EXPECT_EQ(ini.readString("ListPath", "DefData.BmpPath", ""),
              QStringLiteral("/new/\u00e9t\u00e9"));
    EXPECT_TRUE(ini.readBool("Setting", "DefData.AutoSave", false));
    EXPECT_EQ(ini.readInteger("Setting", "DefData.Number", 0), -5);
}

// Writing to a missing path creates the file. A newline inside a value is turned into a space, so
// the stored line and the read-back value are both "two lines".
TEST_F(ProfileFileTest, WriteCreatesFileAndKeepsValuesOnOneLine) {
    ProfileFile ini(file("new.ini"));
    ASSERT_TRUE(ini.writeString("S", "K", "two\nlines"));
    EXPECT_EQ(ini.readString("S", "K", ""), "two lines");
    EXPECT_EQ(ravo::profile::decodeProfileText(readBytes(file("new.ini"))),
              "[S]\r\nK=two lines\r\n");
}

// Once the snapshot has read the file it keeps that content after the file is rewritten, while the
// direct reader sees the new value.
TEST_F(ProfileFileTest, SnapshotReadsOnceDirectReadsEveryTime) {
    writeBytes(file("l.ini"), "[English]\nA=1\n");
    ProfileFile snap(file("l.ini"), ProfileFile::Mode::Snapshot);
    ProfileFile direct(file("l.ini"));
    EXPECT_EQ(snap.readString("English", "A", ""), "1");
    writeBytes(file("l.ini"), "[English]\nA=2\n");
    EXPECT_EQ(snap.readString("English", "A", ""), "1");
    EXPECT_EQ(direct.readString("English", "A", ""), "2");
}

TEST_F(ProfileFileTest, GarbageNeverCrashes) {
    QByteArray garbage;
    // 4096 bytes built from the low byte of i times 7919, with no byte-order mark. The inserted
    // text has newlines on both sides, so the section and key stand on their own lines within the
    // noise.
    for (int i = 0; i < 4096; ++i) garbage.append(char((i * 7919) & 0xFF));
    garbage.insert(100, "\n[Setting]\nDefData.AutoSave=1\n");
    writeBytes(file("g.ini"), garbage);
    ProfileFile ini(file("g.ini"));
    EXPECT_TRUE(ini.readBool("Setting", "DefData.AutoSave", false));
    EXPECT_EQ(ini.readInteger("Nope", "x", 3), 3);
    // A write into such a file succeeds and is read back, so the noise does not stop the rewrite.
    EXPECT_TRUE(ini.writeString("Setting", "DefData.AutoSave", "0"));
    EXPECT_FALSE(ini.readBool("Setting", "DefData.AutoSave", true));

    // The UTF-16 mark comes before an odd number of bytes. Reading must fall back to the default
    // rather than fail.
    writeBytes(file("odd.ini"), QByteArray("\xFF\xFE[\0S\0]", 7));  // odd byte count
    EXPECT_EQ(ProfileFile(file("odd.ini")).readString("S", "K", "d"), "d");
}

// A file grown far past its limit (here a sparse 2 GiB one, its keys at the start): its
// size is checked before the read, only the first part is read, and it is not written
// over unless the caller starts a clean file on purpose.
TEST_F(ProfileFileTest, AnOversizedFileIsReadOnlyInPartAndNotWrittenOver) {
    const QString path = file("UserSysInfo.ini");
    writeBytes(path, utf16le(QStringLiteral("[S]\r\nK=v\r\nCut=the end of this line")));
    // The file grows to 2 GiB while the limit given below is 1 MiB, so it is 2048 times over. The
    // key sits in the first part, so it can still be read.
    const qint64 huge = qint64(2) << 30;
    ASSERT_TRUE(QFile::resize(path, huge));
    // In both modes the state and the error report the size, the write is refused and the file
    // keeps its huge size.
    for (const auto mode : {ProfileFile::Mode::Direct, ProfileFile::Mode::Batch}) {
        ProfileFile f(path, mode, qint64(1) << 20);
        EXPECT_EQ(f.state(), ProfileFile::State::Oversized);
        EXPECT_TRUE(f.readError().contains(QStringLiteral("too large")));
        EXPECT_EQ(f.readString("S", "K", "d"), "v");
        EXPECT_FALSE(f.writeString("S", "K", "w"));
        EXPECT_EQ(QFileInfo(path).size(), huge);
    }

    // Only discardContent followed by commit writes over it, and the result is exactly the new
    // UTF-16 text, so the file shrinks to that.
    ProfileFile clean(path, ProfileFile::Mode::Batch, qint64(1) << 20);
    clean.discardContent();
    ASSERT_TRUE(clean.writeString("S", "K", "w"));
    ASSERT_TRUE(clean.commit());
    EXPECT_EQ(readBytes(path), utf16le(QStringLiteral("[S]\r\nK=w\r\n")));
}

}  // namespace
