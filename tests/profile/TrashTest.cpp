// Where the shell's delete puts a file: the trash at the top of the file's own file system
// when the file is not on the home trash's, made as desktops expect it, with a record whose
// path is relative to that top folder; the home trash otherwise. The top folder comes from
// an injected lookup, so a temporary folder plays another file system's top.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "platform/system/Shell.h"
#include "platform/system/Trash.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct TrashPlaceCase {
    const char* what;
    std::function<void(const QString& top)> prepare;
    bool sameFileSystemAsHome;
    const char* trash;  // under the top folder ("{uid}" for the user id), or "" for the home trash
};

}  // namespace

TEST(TrashTest, AFileGoesToTheTrashOfItsOwnFileSystem) {
    const QString uid = QString::number(::getuid());
    auto makeDir = [](const QString& path, int mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const TrashPlaceCase cases[] = {
        {"a top folder without a trash", [](const QString&) {}, false, ".Trash-{uid}"},
        {"a shared trash with the sticky bit",
         [&](const QString& top) { makeDir(top + "/.Trash", 01777); }, false, ".Trash/{uid}"},
        {"a shared trash without the sticky bit",
         [&](const QString& top) { makeDir(top + "/.Trash", 0777); }, false, ".Trash-{uid}"},
        {"a shared trash that is a link",
         [&](const QString& top) {
             makeDir(top + "/elsewhere", 01777);
             ASSERT_TRUE(QFile::link(top + "/elsewhere", top + "/.Trash"));
         },
         false, ".Trash-{uid}"},
        {"a top folder where no trash can be made",
         [&](const QString& top) {
             QFile f(top + "/.Trash-" + uid);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false, ""},
        {"the home trash's own file system", [](const QString&) {}, true, ""},
    };
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    for (const TrashPlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString top = dir.filePath("top");
        const QString home = dir.filePath("data/Trash");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        ASSERT_TRUE(QDir().mkpath(top + "/sub dir"));
        ASSERT_NO_FATAL_FAILURE(c.prepare(top));
        const QString file = top + "/sub dir/pic #1.bmp";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("picture");
        }
        const bool same = c.sameFileSystemAsHome;
        ravo::sys::setTopFolderLookup(
            [&](const QString& path) { return same || !path.startsWith(top) ? QString() : top; });
        const ravo::sys::DeleteResult r = ravo::sys::deleteFile(file, true);
        ravo::sys::setTopFolderLookup(nullptr);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(QFile::exists(file));

        const QString trash =
            *c.trash ? top + "/" + QString::fromLatin1(c.trash).replace("{uid}", uid) : home;
        EXPECT_EQ(readAll(trash + "/files/pic #1.bmp"), "picture");
        const QByteArray info = readAll(trash + "/info/pic #1.bmp.trashinfo");
        const QByteArray path =
            *c.trash ? QByteArray("sub%20dir/pic%20%231.bmp") : QUrl::toPercentEncoding(file, "/");
        EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + path + "\nDeletionDate="))
            << info.constData();
        if (*c.trash) {
            // Made by us, for this user alone; the home trash was not touched.
            for (const QString& f : {trash, trash + "/files", trash + "/info"})
                EXPECT_EQ(modeOf(f), 0700) << f.toStdString();
            EXPECT_FALSE(QDir(home).exists());
            EXPECT_FALSE(QFile::exists(top + "/elsewhere/" + uid));
            EXPECT_FALSE(QFile::exists(top + "/.Trash/" + uid) && trash != top + "/.Trash/" + uid);
        }
    }
    qputenv("XDG_DATA_HOME", savedData);
}

// A name taken in the trash, by an earlier file of that name or by a file that came without
// a record, is never replaced: the file gets the next free name.
TEST(TrashTest, ANameTakenInTheTrashIsNeverReplaced) {
    QTemporaryDir dir;
    const QString top = dir.filePath("top");
    ASSERT_TRUE(QDir().mkpath(top));
    const QString trash = top + "/.Trash-" + QString::number(::getuid());
    ravo::sys::setTopFolderLookup([&](const QString&) { return top; });
    for (const char* bytes : {"first", "second"}) {
        QFile f(top + "/a.jpg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_TRUE(ravo::sys::deleteFile(top + "/a.jpg", true).ok);
    }
    {
        QFile stray(trash + "/files/a (3).jpg");  // no record of its own
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("stray");
    }
    QFile f(top + "/a.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("third");
    f.close();
    EXPECT_TRUE(ravo::sys::deleteFile(top + "/a.jpg", true).ok);
    ravo::sys::setTopFolderLookup(nullptr);
    EXPECT_EQ(readAll(trash + "/files/a.jpg"), "first");
    EXPECT_EQ(readAll(trash + "/files/a (2).jpg"), "second");
    EXPECT_EQ(readAll(trash + "/files/a (3).jpg"), "stray");
    EXPECT_EQ(readAll(trash + "/files/a (4).jpg"), "third");
    EXPECT_TRUE(QFile::exists(trash + "/info/a (4).jpg.trashinfo"));
    EXPECT_FALSE(QFile::exists(trash + "/info/a (3).jpg.trashinfo"));
}
