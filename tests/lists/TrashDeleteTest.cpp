// Deleting without holding the window: a still on another file system goes to that file
// system's own trash by a rename; one that must be copied into the home trash is copied off
// the UI thread while a progress window shows; Delete All over a whole folder runs off the UI
// thread too, and a failure is told and keeps the files. Driven through the delete button and
// the list pop-up, with /dev/shm as the other file system where it is one.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "ListsTestSupport.h"
#include "platform/system/DeleteWithProgress.h"
#include "platform/system/Trash.h"
#include "platform/system/WorkWithProgress.h"
#include "stills/StillsController.h"
#include "tests/support/UiTurns.h"

using namespace lists_test;

namespace {

bool sameDevice(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

using ravo::test::UiTurns;

class TrashDeleteTest : public ListsTest {
protected:
    // A folder on a file system other than the profile's (and so the home trash's).
    bool makeOtherFileSystemFolder() {
        other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/ravo-trash-XXXXXX"));
        return other->isValid() && !sameDevice(other->path(), home.path());
    }
    void TearDown() override {
        ravo::sys::setTopFolderLookup(nullptr);
        ListsTest::TearDown();
    }
    std::unique_ptr<QTemporaryDir> other;
};

}  // namespace

TEST_F(TrashDeleteTest, AStillOnAnotherFileSystemGoesToThatFileSystemsOwnTrash) {
    if (!makeOtherFileSystemFolder()) GTEST_SKIP() << "no second file system at /dev/shm";
    const QString stem = QFileInfo(other->path()).fileName();  // unique in the shared trash
    const QString path = other->path() + "/" + stem + ".jpg";
    writeJpeg(path, 1);
    ASSERT_TRUE(form->Stills().OpenJpgFileCom(path));
    script().push(1);
    form->DelViewVideo_BtnClick();

    const QString trash = "/dev/shm/.Trash-" + QString::number(::getuid());
    const QString trashed = trash + "/files/" + stem + ".jpg";
    const QString record = trash + "/info/" + stem + ".jpg.trashinfo";
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_TRUE(readAll(record).startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(stem) +
                                           "/" + QUrl::toPercentEncoding(stem) + ".jpg\n"))
        << readAll(record).constData();
    EXPECT_TRUE(QDir(trashFiles()).isEmpty()) << "nothing was copied into the home trash";
    EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty());
    QFile::remove(trashed);
    QFile::remove(record);
    for (const QString& d : {trash + "/files", trash + "/info", trash})
        QDir().rmdir(d);  // if empty
}

TEST_F(TrashDeleteTest, AStillCopiedIntoTheHomeTrashIsCopiedWhileTheWindowIsServed) {
    if (!makeOtherFileSystemFolder()) GTEST_SKIP() << "no second file system at /dev/shm";
    // That file system's top folder cannot take a trash: the file is copied home.
    const QString top = other->path() + "/top";
    ASSERT_TRUE(QDir().mkpath(top));
    writeBytes(top + "/.Trash-" + QString::number(::getuid()), "in the way");
    ravo::sys::setTopFolderLookup(
        [&](const QString& p) { return p.startsWith(top + "/") ? top : QString(); });
    const QString path = top + "/big.jpg";
    writeJpeg(path, 1);
    ASSERT_TRUE(form->Stills().OpenJpgFileCom(path));
    {
        QFile f(path);  // a large file, so the copy takes a while
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(24 << 20, '\x5a'));
    }
    const qint64 size = QFileInfo(path).size();
    script().push(1);
    UiTurns turns;
    turns.during([&] { form->DelViewVideo_BtnClick(); });

    EXPECT_GT(turns.ticks, 0) << "the window was held while the file was copied";
    EXPECT_TRUE(turns.sawProgressWindow);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(trashFiles() + "/big.jpg").size(), size);
    EXPECT_TRUE(readAll(home.path() + "/xdg/Trash/info/big.jpg.trashinfo")
                    .contains("\nPath=" + QUrl::toPercentEncoding(path, "/") + "\n"));
    EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty());
}

TEST_F(TrashDeleteTest, DeleteAllRunsOffTheWindowsThreadAndTellsAFailure) {
    const int count = 300;
    writeJpeg(folder(1) + "/p_0000.jpg", 1, 16, 12);
    const QByteArray picture = readAll(folder(1) + "/p_0000.jpg");
    for (int i = 1; i < count; ++i)
        writeBytes(folder(1) + QString::asprintf("/p_%04d.jpg", i), picture);
    writeBytes(folder(1) + "/p_0000.txt", "table");
    form->FileList(1);
    form->ListImageContextPopup(1, 1);

    // No trash can be made: told, logged, every file stays and the list still shows them.
    writeBytes(home.path() + "/xdg/Trash", "in the way");
    script().push(1);
    form->DeleteAllFile1Click();
    ASSERT_TRUE(ravo::test::waitForJobs());
    EXPECT_EQ(files(1).size(), count);
    EXPECT_TRUE(QFileInfo::exists(folder(1) + "/p_0000.txt"));
    EXPECT_TRUE(logHas("Exception Error at DeleteAllFile1Click"));
    ASSERT_EQ(script().asked().size(), 2u) << script().askedTexts().join('\n').toStdString();
    EXPECT_TRUE(script().asked()[1].text.contains(folder(1) + "/p_0000.jpg"))
        << script().asked()[1].text.toStdString();
    EXPECT_EQ(form->ListImage[1][0]->toolTip(), folder(1) + "/p_0000.jpg");

    // With a trash: every picture and the table go to it while the window is served; the
    // list is empty once all are done.
    QFile::remove(home.path() + "/xdg/Trash");
    form->ListImageContextPopup(1, 1);
    script().reset();
    script().push(1);
    UiTurns turns;
    turns.during([&] { form->DeleteAllFile1Click(); });
    EXPECT_GT(turns.ticks, 0) << "the window was held while the files were deleted";
    EXPECT_TRUE(turns.sawProgressWindow);
    EXPECT_TRUE(files(1).isEmpty());
    EXPECT_EQ(QDir(trashFiles()).entryList(QDir::Files).size(), count + 1);
    EXPECT_TRUE(form->ListImage[1][0]->toolTip().isEmpty());
    EXPECT_EQ(script().asked().size(), 1u) << script().askedTexts().join('\n').toStdString();
}

namespace {

// Work that breaks off with an exception ends as failed, never as done: the job says so
// (and logs it), and a Delete All that breaks off is a failure naming the file it was on,
// keeps the files after it and lists only what went.
TEST_F(TrashDeleteTest, WorkThatBreaksOffIsToldAsFailedNeverAsDone) {
    const std::pair<const char*, std::function<void()>> throws[] = {
        {"a standard exception", [] { throw std::runtime_error("out of room"); }},
        {"anything else", [] { throw 7; }},
    };
    for (const auto& thrown : throws) {
        SCOPED_TRACE(thrown.first);
        const std::function<void()>& fail = thrown.second;
        ravo::sys::Job job;
        std::optional<ravo::sys::JobEnd> end;
        ASSERT_TRUE(job.start(
            "Breaking job", [&](ravo::sys::WorkProgress&) { fail(); },
            [&](ravo::sys::JobEnd how) { end = how; }));
        ASSERT_TRUE(ravo::test::waitForJobs());
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(*end, ravo::sys::JobEnd::Failed);
        EXPECT_TRUE(logHas("Job failed: Breaking job"));
    }

    QStringList files;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
        writeBytes(folder(1) + "/" + n, "picture");
        files << folder(1) + "/" + n;
    }
    ravo::sys::Job job;
    std::optional<ravo::sys::DeleteAllResult> result;
    ASSERT_TRUE(ravo::sys::deleteAllWithProgress(
        job, "Delete All Files", [&] { return files; },
        [&](const QString& path) -> QStringList {
            if (path.endsWith("b.jpg")) throw std::bad_alloc();
            return {};
        },
        true, [&](const ravo::sys::DeleteAllResult& r) { result = r; }));
    ASSERT_TRUE(ravo::test::waitForJobs());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, QDir::toNativeSeparators(files[1]));
    EXPECT_EQ(result->deleted, (std::vector<QString>{files[0], files[1]}));
    EXPECT_FALSE(result->cancelled);
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(QFileInfo::exists(files[2])) << "the run stopped where it broke off";
}

}  // namespace
