// Files the program owns are replaced whole or not at all: a full disk (here a lowered
// file-size limit), a folder that refuses writes or a name taken by something else never
// leaves an empty or half-written file, and a damaged settings file is kept as a copy
// before it is first replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "core/AtomicFile.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/profile/ProfileFile.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RefusingFolder.h"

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

// A noisy picture: its BMP and JPEG files are far larger than the lowered size limit.
ravo::Image24 noise(int w, int h) {
    ravo::Image24 img(w, h);
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) {
            state = state * 1103515245u + 12345u;
            img.row(y)[x] = std::uint8_t(state >> 24);
        }
    return img;
}

// Every writer of a file the program owns, wherever the write is refused: the call reports
// the failure with a reason, an old file keeps every byte, and nothing is left beside it.
TEST_F(AtomicWriteTest, EveryWriterReportsARefusedWriteAndKeepsTheOldFile) {
    const QByteArray big(64 * 1024, 'x');
    const ravo::Image24 picture = noise(160, 120);
    struct Writer {
        const char* name;
        // Writes the file; why gets the reason of a failure, diskFull (where the writer
        // tells) whether the disk was full.
        std::function<bool(const QString&, QString* why, std::optional<bool>* diskFull)> write;
    };
    const Writer writers[] = {
        {"settings.ini",
         [&](const QString& p, QString* why, std::optional<bool>* diskFull) {
             ProfileFile ini(p);
             const bool ok = ini.writeString("Setting", "Big", QString::fromLatin1(big));
             *why = ini.lastError();
             *diskFull = ini.diskFull();
             return ok;
         }},
        {"settings-batch.ini",
         [&](const QString& p, QString* why, std::optional<bool>* diskFull) {
             ProfileFile ini(p, ProfileFile::Mode::Batch);
             // As the program does: every write of the batch and the commit are checked.
             const bool written = ini.writeString("Setting", "Big", QString::fromLatin1(big));
             const bool ok = ini.commit() && written;
             *why = ini.lastError();
             *diskFull = ini.diskFull();
             return ok;
         }},
        {"ScaleData_Temp.txt",
         [&](const QString& p, QString* why, std::optional<bool>*) {
             return ravo::ruler::writeScaleFile(p, {QString::fromLatin1(big)}, why);
         }},
        {"table.xls",
         [&](const QString& p, QString* why, std::optional<bool>*) {
             return ravo::sheet::writeSpreadsheet(p, ravo::sheet::Format::Xls,
                                                  {{QString::fromLatin1(big)}}, why);
         }},
        {"table.xlsx",
         [&](const QString& p, QString* why, std::optional<bool>*) {
             ravo::sheet::Grid g;
             for (int r = 0; r < 400; ++r)
                 g.push_back({QString::number(r * 7919) + QString::fromLatin1(big.left(200))});
             return ravo::sheet::writeSpreadsheet(p, ravo::sheet::Format::Xlsx, g, why);
         }},
        {"Bmp_20261212_00001.bmp",
         [&](const QString& p, QString* why, std::optional<bool>*) {
             std::string error;
             const bool ok = ravo::writeBmpFile(p.toStdString(), picture,
                                                        ravo::files::ExistingFile::Replace, &error);
             *why = QString::fromStdString(error);
             return ok;
         }},
        {"Jpg_20261212_00001.jpg",
         [&](const QString& p, QString* why, std::optional<bool>*) {
             std::string error;
             const bool ok = ravo::writeJpegFile(
                 p.toStdString(), picture, 95, ravo::files::ExistingFile::Replace, &error);
             *why = QString::fromStdString(error);
             return ok;
         }},
    };
    enum class Place {
        FullDisk,        // the disk fills up during the write (a lowered file-size limit)
        RefusingFolder,  // the folder's file system takes no writes (see RefusingFolder.h)
        FolderInTheWay,  // a folder has the file's name
        FileInTheWay,    // a plain file has the name of the file's folder
        MissingFolder,   // the file's folder does not exist
    };
    const struct {
        Place place;
        const char* name;
    } places[] = {
        {Place::FullDisk, "full disk"},
        {Place::RefusingFolder, "refusing folder"},
        {Place::FolderInTheWay, "folder in the way"},
        {Place::FileInTheWay, "file in the way"},
        {Place::MissingFolder, "missing folder"},
    };
    const QByteArray old = QByteArray("\xFF\xFE", 2) + encoded(kSettings, QStringEncoder::Utf16LE);
    for (const auto& where : places) {
        SCOPED_TRACE(where.name);
        for (const Writer& w : writers) {
            SCOPED_TRACE(w.name);
            QTemporaryDir root;
            const QString dirPath = root.filePath("place");
            ASSERT_TRUE(QDir().mkpath(dirPath));
            QString path = dirPath + '/' + QString::fromLatin1(w.name);
            QString why;
            std::optional<bool> diskFull;
            bool fullDiskExpected = where.place == Place::FullDisk;
            bool ok = true;
            switch (where.place) {
                case Place::FullDisk: {
                    writeBytes(path, old);
                    ravo::test::FileSizeLimit full(4096);
                    ok = w.write(path, &why, &diskFull);
                    break;
                }
                case Place::RefusingFolder: {
                    writeBytes(path, old);
                    ravo::test::RefusingFolder refusing(dirPath);
                    SCOPED_TRACE(refusing.how());
                    ok = w.write(path, &why, &diskFull);
                    fullDiskExpected = refusing.refusesLikeAFullDisk();
                    EXPECT_EQ(readBytes(path), old);  // also while the folder refuses
                    break;
                }
                case Place::FolderInTheWay:
                    ASSERT_TRUE(QDir().mkpath(path));
                    ok = w.write(path, &why, &diskFull);
                    EXPECT_TRUE(QFileInfo(path).isDir());
                    break;
                case Place::FileInTheWay:
                    writeBytes(dirPath + "/blocked", old);
                    path = dirPath + "/blocked/" + QString::fromLatin1(w.name);
                    ok = w.write(path, &why, &diskFull);
                    EXPECT_EQ(readBytes(dirPath + "/blocked"), old);
                    break;
                case Place::MissingFolder:
                    path = dirPath + "/missing/" + QString::fromLatin1(w.name);
                    ok = w.write(path, &why, &diskFull);
                    break;
            }
            if (where.place == Place::MissingFolder &&
                QString::fromLatin1(w.name) == "ScaleData_Temp.txt") {
                // The scale file makes its own folder (DATA/ in the user's folder).
                EXPECT_TRUE(ok) << why.toStdString();
                EXPECT_TRUE(QFileInfo::exists(path));
                continue;
            }
            EXPECT_FALSE(ok);
            EXPECT_FALSE(why.isEmpty());
            if (diskFull) {
                EXPECT_EQ(*diskFull, fullDiskExpected);
            }
            const QStringList left =
                QDir(dirPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            switch (where.place) {
                case Place::FullDisk:
                case Place::RefusingFolder:
                    EXPECT_EQ(readBytes(path), old);
                    EXPECT_EQ(left, QStringList{QString::fromLatin1(w.name)});
                    break;
                case Place::FolderInTheWay:
                    EXPECT_EQ(left, QStringList{QString::fromLatin1(w.name)});
                    EXPECT_TRUE(QDir(path).isEmpty());
                    break;
                case Place::FileInTheWay:
                    EXPECT_EQ(left, QStringList{"blocked"});
                    break;
                case Place::MissingFolder:
                    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
                    break;
            }
        }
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
