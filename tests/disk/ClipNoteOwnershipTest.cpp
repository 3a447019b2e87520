// The start-up repair finishes only the file its note was made for, and only once nobody
// writes it: a video made from pictures whose run was killed and whose file the user then
// deleted names, by device and inode, whatever file is given that inode next; a file another
// program holds open for writing is left to a later start. A record of notes that cannot be
// used is told to the user once, without the start waiting on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <string>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/LanguageText.h"
#include "platform/avi/ClipNotes.h"
#include "tests/support/KilledClips.h"
#include "tests/support/WindowTest.h"

namespace {

using namespace ravo::test;

class ClipNoteOwnershipTest : public WindowTest {
protected:
    ClipNoteOwnershipTest() : WindowTest({.bridgeProduct = "none"}) {}
    QStringList start() { return startAndAwaitClipRepair(); }
    QString record() const { return home.filePath("Microscope/RAVO/ClipsBeingWritten.txt"); }

    // A killed clip without the recorder's tag, as another program or a conversion leaves it.
    QByteArray untaggedKilledClip() {
        const QString made = home.filePath("made.avi");
        if (!launchToFile({"videotestsrc", "num-buffers=20", "!",
                           "video/x-raw,width=64,height=48,framerate=30/1", "!", "jpegenc", "!",
                           "avimux"},
                          made))
            return {};
        const QByteArray whole = fileBytes(made);
        const MoviChunk cut = indexedChunks(whole)[12];
        return killedAt(whole, cut.at + 8 + cut.size / 2);
    }

    // The note a conversion makes of the file at `path`, as the program writes it, left by
    // a run that was killed.
    void noteKilledConversion(const QString& path) {
        const QString previous = ravo::avi::clipNotesFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(record()).path()));
        ravo::avi::setClipNotesFile(record());
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ravo::avi::noteClipCreated(path, fd, ravo::avi::ClipSource::Conversion, false);
        ::close(fd);
        QProcess gone;
        gone.start("true", {});
        ASSERT_TRUE(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        ASSERT_TRUE(gone.waitForFinished());
        ASSERT_TRUE(ravo::avi::rewriteClipNotes([&](std::vector<ravo::avi::ClipNote>& notes) {
            for (auto& n : notes)
                if (n.path == path) n.pid = deadPid;
            return true;
        }));
        ravo::avi::setClipNotesFile(previous);
    }
    static std::uint64_t inode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(ClipNoteOwnershipTest, AConversionsNoteTakesNoFileButItsOwnNorOneBeingWritten) {
    const QByteArray foreign = untaggedKilledClip();
    ASSERT_FALSE(foreign.isEmpty());
    ASSERT_TRUE(QDir().mkpath(home.filePath("Desktop")));
    const QString videos = ravo::lang::languageText("VideosRepaired_MsgBox", "-");

    // The conversion's video, deleted by the user; another program's clip then takes the
    // name, and the inode where the file system gives it again.
    const QString reused = home.filePath("Desktop/reused.avi");
    ASSERT_TRUE(writeBytes(reused, "the conversion's first bytes"));
    ASSERT_NO_FATAL_FAILURE(noteKilledConversion(reused));
    const std::uint64_t first = inode(reused);
    ASSERT_TRUE(QFile::remove(reused));
    ASSERT_TRUE(writeBytes(reused, foreign));
    if (inode(reused) != first) {
        // This file system gave another inode: the note is made to name the new one, as
        // one that gives it again would.
        const QString previous = ravo::avi::clipNotesFile();
        ravo::avi::setClipNotesFile(record());
        ASSERT_TRUE(ravo::avi::rewriteClipNotes([&](std::vector<ravo::avi::ClipNote>& notes) {
            for (auto& n : notes)
                if (n.path == reused) n.ino = inode(reused);
            return true;
        }));
        ravo::avi::setClipNotesFile(previous);
    }

    // The conversion's very file, which another program now holds open for writing.
    const QString held = home.filePath("Desktop/held open.avi");
    ASSERT_TRUE(writeBytes(held, foreign));
    ASSERT_NO_FATAL_FAILURE(noteKilledConversion(held));
    QProcess writer;
    writer.setStandardOutputFile(held, QIODevice::Append);
    writer.start("sleep", {"60"});
    ASSERT_TRUE(writer.waitForStarted());

    QStringList told = start();
    EXPECT_EQ(fileBytes(reused), foreign);
    EXPECT_EQ(fileBytes(held), foreign);
    for (const QString& t : told) {
        EXPECT_FALSE(t.contains(QDir::toNativeSeparators(reused))) << t.toStdString();
        EXPECT_FALSE(t.contains(QDir::toNativeSeparators(held))) << t.toStdString();
    }

    // Once nobody writes it, the next start finishes the conversion's video.
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
    told = start();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(told[0].startsWith(videos + "\n" + QDir::toNativeSeparators(held)))
        << told[0].toStdString();
    EXPECT_NE(fileBytes(held), foreign);
    EXPECT_EQ(fileBytes(reused), foreign);
}

TEST_F(ClipNoteOwnershipTest, ARecordThatCannotBeUsedIsToldOnceAtStart) {
    const QString heading = ravo::lang::languageText("ClipNotesUnusable_MsgBox", "-");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(record()).path()));
    const QByteArray name = QFile::encodeName(record());
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a folder", [&] { return QDir().mkdir(record()); }},
        {"a named pipe", [&] { return ::mkfifo(name.constData(), 0644) == 0; }},
        {"a link to nothing",
         [&] { return QFile::link(home.filePath("gone.txt"), record()); }},
        {"a link to a device", [&] { return QFile::link("/dev/zero", record()); }},
        {"a file that cannot be read",
         [&] { return writeBytes(record(), "") && ::chmod(name.constData(), 0) == 0; }},
        {"a file of 2 GB",
         [&] { return writeBytes(record(), "") && ::truncate(name.constData(), 2ll << 30) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is closed to the superuser.
        if (::getuid() == 0 && std::string(c.name) == "a file that cannot be read") continue;
        if (!c.make()) {
            ADD_FAILURE() << "could not make the case";
            continue;
        }
        const QStringList told = start();
        int times = 0;
        for (const QString& t : told) times += int(t.count(heading));
        EXPECT_EQ(times, 1) << told.join("\n---\n").toStdString();
        if (MainForm) ravo::app::destroyWindows();
        ::chmod(name.constData(), 0644);
        if (!QFile::remove(record())) QDir(record()).removeRecursively();
        ::unlink(name.constData());
    }
    // A record that is simply not there yet is nothing to tell of.
    for (const QString& t : start()) EXPECT_FALSE(t.contains(heading)) << t.toStdString();
}

}  // namespace
