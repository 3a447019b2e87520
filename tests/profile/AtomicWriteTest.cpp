// Files the program owns are replaced whole or not at all: a full disk (here a lowered
// file-size limit) never leaves an empty or half-written file, and a damaged settings
// file is kept as a copy before it is first replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "core/AtomicFile.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/profile/ProfileFile.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "tests/support/FileSizeLimit.h"

using ravo::profile::ProfileFile;

namespace {

QByteArray encoded(const QString& text, QStringEncoder::Encoding e) {
    QStringEncoder enc(e);
    return QByteArray(enc(text));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kSettings = QStringLiteral(
    "[Setting]\r\nDefData.AutoSave=1\r\nDefData.MJPG_2M=1\r\n[PhotoNumber]\r\n"
    "DefData.BmpNumber=41\r\nDefData.JpgNumber=1234\r\n[CSD_Setting]\r\n"
    "DefData.CSD_ComportIndex=7\r\n");

class AtomicWriteTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Every writer of a file the program owns, on a full disk: the call reports the failure,
// the old file keeps every byte and no scratch file is left beside it.
TEST_F(AtomicWriteTest, EveryWriterKeepsTheOldFileOnAFullDisk) {
    const QByteArray big(64 * 1024, 'x');
    struct Writer {
        const char* name;
        std::function<bool(const QString&, QString*)> write;
    };
    const Writer writers[] = {
        {"settings.ini",
         [&](const QString& p, QString* why) {
             ProfileFile ini(p);
             const bool ok = ini.writeString("Setting", "Big", QString::fromLatin1(big));
             *why = ini.lastError();
             return ok;
         }},
        {"settings-batch.ini",
         [&](const QString& p, QString* why) {
             ProfileFile ini(p, ProfileFile::Mode::Batch);
             ini.writeString("Setting", "Big", QString::fromLatin1(big));
             const bool ok = ini.commit();
             *why = ini.lastError();
             EXPECT_TRUE(ini.diskFull());
             return ok;
         }},
        {"ScaleData_Temp.txt",
         [&](const QString& p, QString* why) {
             return ravo::ruler::writeScaleFile(p, {QString::fromLatin1(big)}, why);
         }},
        {"table.xls",
         [&](const QString& p, QString* why) {
             return ravo::sheet::writeSpreadsheet(p, ravo::sheet::Format::Xls,
                                                  {{QString::fromLatin1(big)}}, why);
         }},
        {"table.xlsx",
         [&](const QString& p, QString* why) {
             ravo::sheet::Grid g;
             for (int r = 0; r < 400; ++r)
                 g.push_back({QString::number(r * 7919) + QString::fromLatin1(big.left(200))});
             return ravo::sheet::writeSpreadsheet(p, ravo::sheet::Format::Xlsx, g, why);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = file(w.name);
        const QByteArray old =
            QByteArray("\xFF\xFE", 2) + encoded(kSettings, QStringEncoder::Utf16LE);
        writeBytes(path, old);
        QString why;
        bool ok = true;
        {
            ravo::test::FileSizeLimit full(4096);
            ok = w.write(path, &why);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(folder().size(), 1) << folder().join(u' ').toStdString();
        QFile::remove(path);
    }
}

TEST_F(AtomicWriteTest, FullDiskIsToldApartFromOtherFailures) {
    const QString path = file("x.ini");
    {
        ravo::test::FileSizeLimit full(16);
        const ravo::files::WriteResult r = ravo::files::replaceFile(path, QByteArray(100, 'a'));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.diskFull);
    }
    const ravo::files::WriteResult r =
        ravo::files::replaceFile(file("no/such/folder/x.ini"), QByteArray(100, 'a'));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.diskFull);
    EXPECT_TRUE(ravo::files::replaceFile(path, "abc"));
    EXPECT_EQ(readBytes(path), "abc");
}

// Settings written by other programs: UTF-16 in either byte order, with or without BOM.
TEST_F(AtomicWriteTest, ReadsUtf16InEitherByteOrderWithOrWithoutBom) {
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"le-bom", QByteArray("\xFF\xFE", 2) + encoded(kSettings, QStringEncoder::Utf16LE)},
        {"be-bom", QByteArray("\xFE\xFF", 2) + encoded(kSettings, QStringEncoder::Utf16BE)},
        {"le", encoded(kSettings, QStringEncoder::Utf16LE)},
        {"be", encoded(kSettings, QStringEncoder::Utf16BE)},
        {"utf8", kSettings.toUtf8()},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        writeBytes(file(f.name), f.bytes);
        ProfileFile ini(file(f.name));
        EXPECT_EQ(ini.state(), ProfileFile::State::Whole);
        EXPECT_TRUE(ini.readBool("Setting", "DefData.AutoSave", false));
        EXPECT_EQ(ini.readInteger("PhotoNumber", "DefData.JpgNumber", 0), 1234);
        EXPECT_EQ(ini.readInteger("CSD_Setting", "DefData.CSD_ComportIndex", 0), 7);
    }
}

// A file cut short is read as far as it goes; before the first write replaces it, its
// bytes are kept beside it, and the file is whole again afterwards.
TEST_F(AtomicWriteTest, DamagedFileIsKeptAsACopyBeforeTheFirstWrite) {
    const QByteArray whole =
        QByteArray("\xFF\xFE", 2) + encoded(kSettings, QStringEncoder::Utf16LE);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in a line", whole.left(whole.indexOf(encoded("1234", QStringEncoder::Utf16LE)) + 4)},
        {"half a character", whole.left(whole.size() - 3)},
        {"zero block", whole + QByteArray(512, '\0')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("UserSysInfo.ini");
        for (const QString& f : folder()) QFile::remove(dir.filePath(f));
        writeBytes(path, c.bytes);
        ProfileFile ini(path, ProfileFile::Mode::Batch);
        EXPECT_EQ(ini.state(), ProfileFile::State::Damaged);
        if (c.bytes.size() > 20) {
            EXPECT_TRUE(ini.readBool("Setting", "DefData.AutoSave", false));
        }
        ASSERT_TRUE(ini.writeString("Setting", "DefData.AutoSave", "0"));
        ASSERT_TRUE(ini.commit());
        EXPECT_EQ(ini.damagedCopy(), path + ".damaged");
        EXPECT_EQ(readBytes(path + ".damaged"), c.bytes);
        EXPECT_EQ(ProfileFile(path).state(), ProfileFile::State::Whole);
        EXPECT_FALSE(ProfileFile(path).readBool("Setting", "DefData.AutoSave", true));
    }
    // A file that cannot be read at all is never replaced.
    QDir(dir.path()).mkdir("folder.ini");
    ProfileFile unreadable(file("folder.ini"), ProfileFile::Mode::Batch);
    EXPECT_EQ(unreadable.state(), ProfileFile::State::Unreadable);
    EXPECT_FALSE(unreadable.writeString("S", "K", "v"));
    EXPECT_TRUE(QFileInfo(file("folder.ini")).isDir());
}

// A batch of writes reads the file once and replaces it once.
TEST_F(AtomicWriteTest, BatchWritesTheFileOnceAtCommit) {
    const QString path = file("UserSysInfo.ini");
    writeBytes(path, QByteArray("\xFF\xFE", 2) + encoded(kSettings, QStringEncoder::Utf16LE));
    const auto before = ravo::files::replaceCount(path);
    ProfileFile ini(path, ProfileFile::Mode::Batch);
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(ini.writeInteger("PhotoNumber", QString("K%1").arg(i), i));
    EXPECT_EQ(ravo::files::replaceCount(path), before);
    EXPECT_EQ(ProfileFile(path).readString("PhotoNumber", "K3", "none"), "none");
    EXPECT_EQ(ini.readInteger("PhotoNumber", "K3", 0), 3);
    ASSERT_TRUE(ini.commit());
    EXPECT_TRUE(ini.commit());  // nothing more to write
    EXPECT_EQ(ravo::files::replaceCount(path), before + 1);
    ProfileFile back(path);
    EXPECT_EQ(back.readInteger("PhotoNumber", "K18", 0), 18);
    EXPECT_EQ(back.readInteger("PhotoNumber", "DefData.JpgNumber", 0), 1234);
}

}  // namespace
