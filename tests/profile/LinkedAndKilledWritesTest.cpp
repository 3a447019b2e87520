// Writes of files the program owns, where the file is a symbolic link the user made, and
// where the writer is killed half-way: a link stays a link and its file gets the bytes, a
// link that leads nowhere is reported and left, and a killed writer leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <vector>

#include "core/AtomicFile.h"
#include "core/BmpFile.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/profile/ProfileFile.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "tests/support/Wait.h"

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QStringList everything(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

enum class Leads { ToAFile, ToALinkToAFile, Nowhere, InALoop, ToAPipe };
struct LinkCase {
    const char* name;
    Leads leads;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkedFileTest : public ::testing::TestWithParam<LinkCase> {};

// The link in the user's folder, the file it names in another folder.
TEST_P(LinkedFileTest, IsWrittenThroughOrReportedAndLeft) {
    QTemporaryDir mine, theirs;
    ASSERT_TRUE(mine.isValid() && theirs.isValid());
    const QString link = mine.filePath(QStringLiteral("UserSysInfo.ini"));
    const QString target = theirs.filePath(QStringLiteral("settings.ini"));
    const QString middle = theirs.filePath(QStringLiteral("middle.ini"));
    auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const bool leadsToAFile =
        GetParam().leads == Leads::ToAFile || GetParam().leads == Leads::ToALinkToAFile;
    if (leadsToAFile) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    switch (GetParam().leads) {
        case Leads::ToAFile:
        case Leads::Nowhere:
            ASSERT_TRUE(symlink(target, link));
            break;
        case Leads::ToALinkToAFile:
            ASSERT_TRUE(symlink(target, middle) && symlink(middle, link));
            break;
        case Leads::InALoop:
            ASSERT_TRUE(symlink(middle, link) && symlink(link, middle));
            break;
        case Leads::ToAPipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            ASSERT_TRUE(symlink(target, link));
            break;
    }
    const QStringList theirsBefore = everything(theirs.path());

    const ravo::files::WriteResult r = ravo::files::replaceFile(link, "new");
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(everything(mine.path()), QStringList{QStringLiteral("UserSysInfo.ini")});
    EXPECT_EQ(everything(theirs.path()), theirsBefore) << "something was left or replaced";
    if (leadsToAFile) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(readBytes(target), "new");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the rights the user gave it";
        if (GetParam().leads == Leads::ToALinkToAFile) {
            EXPECT_TRUE(isLink(middle));
        }
    } else if (GetParam().leads == Leads::ToAPipe) {
        // Not a file to write through: the pipe stays a pipe, the link a link.
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("no regular file"))) << r.error.toStdString();
        EXPECT_TRUE(ravo::test::isNamedPipe(target));
    } else {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("leads nowhere"))) << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedFileTest,
                         ::testing::Values(LinkCase{"ToAFile", Leads::ToAFile},
                                           LinkCase{"ToALinkToAFile", Leads::ToALinkToAFile},
                                           LinkCase{"Nowhere", Leads::Nowhere},
                                           LinkCase{"InALoop", Leads::InALoop},
                                           LinkCase{"ToAPipe", Leads::ToAPipe}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every writer of a file the program owns goes through the same writer, so each keeps a
// link a link; an oversized settings file's clean replacement included.
TEST(LinkedFileWritersTest, EveryWriterKeepsTheLink) {
    QTemporaryDir mine, theirs;
    ASSERT_TRUE(mine.isValid() && theirs.isValid());
    struct Writer {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    const std::vector<Writer> writers{
        {"settings key",
         [](const QString& p) { return ravo::profile::ProfileFile(p).writeString("S", "K", "v"); }},
        {"settings batch from nothing",
         [](const QString& p) {
             ravo::profile::ProfileFile f(p, ravo::profile::ProfileFile::Mode::Batch);
             f.discardContent();
             return f.writeString("S", "K", "v") && f.commit();
         }},
        {"scale file",
         [](const QString& p) {
             return ravo::ruler::writeScaleFile(p, {"@a", "1", "0"});
         }},
        {"picture",
         [](const QString& p) {
             return ravo::writeBmpFile(QFile::encodeName(p).toStdString(), ravo::Image24(4, 3),
                                       ravo::files::ExistingFile::Replace);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString link = mine.filePath(QString::fromLatin1(w.name));
        const QString target = theirs.filePath(QString::fromLatin1(w.name));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old\r\n") == 5);
        }
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0);
        EXPECT_TRUE(w.write(link));
        EXPECT_TRUE(isLink(link));
        EXPECT_NE(readBytes(target), "old\r\n");
    }
    EXPECT_EQ(everything(theirs.path()).size(), int(writers.size())) << "something left beside";
}

// A writer killed half-way through a large file, in a folder chosen through a save dialog
// (no start-up sweep looks there): nothing of it is left, however often it happens.
TEST(KilledWriterLeavesNothingTest, AKillHalfWayLeavesTheFolderAsItWas) {
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const std::string path =
        QFile::encodeName(chosen.filePath(QStringLiteral("Large.bmp"))).toStdString();
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Pieces of one buffer, so the writer's memory stays small however long it writes.
            static std::vector<std::uint8_t> block(std::size_t(1) << 20, 0x5A);
            const std::vector<ravo::files::ByteSpan> pieces(4096, {block.data(), block.size()});
            for (;;)
                ravo::files::writeFileAtomically(path, pieces, ravo::files::ExistingFile::Replace,
                                                 nullptr, nullptr,
                                                 ravo::files::Durability::Deferred);
        }
        // Killed once it has written a good part.
        auto written = [&] {
            QFile io(QStringLiteral("/proc/%1/io").arg(child));
            if (!io.open(QIODevice::ReadOnly)) return qint64(0);
            for (const QByteArray& line : io.readAll().split('\n'))
                if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
            return qint64(0);
        };
        const bool wrote = ravo::test::waitFor([&] { return written() > (qint64(64) << 20); });
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(wrote);
        EXPECT_EQ(everything(chosen.path()), QStringList()) << "after kill " << kill + 1;
    }
}

// A spreadsheet save killed half-way (its library writes the file by name first) leaves
// nothing in the temporary folder; what it leaves beside the table is a temporary file of
// the writer's, which the next write into that folder removes.
TEST(KilledWriterLeavesNothingTest, KilledSpreadsheetSavesLeaveNothingForLong) {
    QTemporaryDir chosen, temp;
    ASSERT_TRUE(chosen.isValid() && temp.isValid());
    const QString path = chosen.filePath(QStringLiteral("Table.xlsx"));
    ravo::sheet::Grid cells;
    for (int r = 0; r < 60000; ++r)
        cells.push_back({QStringLiteral("[%1]").arg(r), QStringLiteral("Line"),
                         QStringLiteral("Length(L)"), QString::number(r * 0.125, 'f', 3),
                         QStringLiteral("mm")});
    const auto hidden = [&] {
        return QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(
            QRegularExpression(QStringLiteral("^\\.")));
    };
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            qputenv("TMPDIR", QFile::encodeName(temp.path()));
            for (;;)
                ravo::sheet::writeSpreadsheet(path, ravo::sheet::Format::Xlsx, cells, nullptr);
        }
        const bool started = ravo::test::waitFor([&] { return !hidden().isEmpty(); });
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(started) << "after kill " << kill + 1;
    }
    EXPECT_EQ(everything(temp.path()), QStringList());
    ASSERT_TRUE(ravo::files::replaceFile(chosen.filePath(QStringLiteral("Other.txt")), "x"));
    EXPECT_EQ(hidden(), QStringList());
}

// Where the file system offers no unnamed files, a killed writer's named temporary is
// removed by the next write into that folder, whatever folder it is.
TEST(KilledWriterLeavesNothingTest, TheNextWriteIntoAFolderRemovesAKilledWritersTemporary) {
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString stale = chosen.filePath(QStringLiteral(".Jpg_0001.jpg.tmp%1-0-ff").arg(gone));
    const QString notOurs = chosen.filePath(QStringLiteral(".Jpg_0001.jpg.tmp%1").arg(gone));
    // Under such names, what is no regular file or is another user's is not ours either.
    const QString pipe = chosen.filePath(QStringLiteral(".Jpg_0003.jpg.tmp%1-0-ff").arg(gone));
    const QString othersFile =
        chosen.filePath(QStringLiteral(".Jpg_0004.jpg.tmp%1-0-ff").arg(gone));
    for (const QString& p : {stale, notOurs, othersFile}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(othersFile).constData(), 4321, 4321), 0);
    }
    ASSERT_TRUE(ravo::files::replaceFile(chosen.filePath(QStringLiteral("Jpg_0002.jpg")), "x"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_TRUE(ravo::test::isNamedPipe(pipe));
    EXPECT_EQ(QFileInfo::exists(othersFile), asRoot);
}

// A link in a folder every user may write into (sticky, as /tmp) is followed only when it is
// the user's own or the folder owner's, or when the folder is not shared so: a link another
// user put there never leads a write of the user's into the user's own file. The program
// keeps to that whatever the system's own setting is.
TEST(SharedFolderLinkTest, AnotherUsersLinkIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs files of other users";
    const uid_t me = ::geteuid(), owner = 4321, third = 4322;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t linkOwner;
        bool linkToAFolder;
        bool followed;
    };
    const Case cases[] = {
        {"a third user's link", 01777, third, false, false},
        {"a third user's link to a folder", 01777, third, true, false},
        {"the folder owner's link", 01777, owner, false, true},
        {"the user's own link", 01777, me, false, true},
        {"a folder that is not sticky", 0777, third, false, true},
        {"a sticky folder only its owner writes", 01755, third, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir shared, mine;
        ASSERT_TRUE(shared.isValid() && mine.isValid());
        const QString privateFile = mine.filePath(QStringLiteral("private.jpg"));
        {
            QFile f(privateFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("private") == 7);
        }
        const QString link = shared.filePath(c.linkToAFolder ? QStringLiteral("folder")
                                                             : QStringLiteral("private.jpg"));
        const QByteArray l = QFile::encodeName(link);
        ASSERT_EQ(::symlink(QFile::encodeName(c.linkToAFolder ? mine.path() : privateFile)
                                .constData(),
                            l.constData()),
                  0);
        ASSERT_EQ(::lchown(l.constData(), c.linkOwner, c.linkOwner), 0);
        const QByteArray folder = QFile::encodeName(shared.path());
        ASSERT_EQ(::chown(folder.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);

        const ravo::files::WriteResult r = ravo::files::replaceFile(
            c.linkToAFolder ? link + QStringLiteral("/private.jpg") : link, "written");
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(everything(shared.path()), QStringList{QFileInfo(link).fileName()});
        EXPECT_EQ(everything(mine.path()), QStringList{QStringLiteral("private.jpg")});
        if (c.followed) {
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(readBytes(privateFile), "written");
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.leftAlone);
            EXPECT_TRUE(r.error.contains(QStringLiteral("not followed"))) << r.error.toStdString();
            EXPECT_EQ(readBytes(privateFile), "private");
        }
    }
}

// A file replaced keeps the rights the user gave it, but never set-user-ID or set-group-ID:
// the new file is the writer's (root's, when root writes over another user's file).
TEST(ReplacedFileRightsTest, SetUserAndGroupIdAreNotCarriedOver) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tool.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
    }
    const QByteArray p = QFile::encodeName(path);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(p.constData(), 4321, 4321), 0);
    }
    ASSERT_EQ(::chmod(p.constData(), 06754), 0);
    ASSERT_TRUE(ravo::files::replaceFile(path, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(p.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace
