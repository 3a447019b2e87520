// A clip that another writer is writing (a conversion of this program, a recording of another
// copy of it) is neither recorded over nor deleted, whoever asks: Record with the save dialog
// answered with its name is refused and the file stays the writer's; Delete File leaves it
// where its writer goes on writing. A note whose writer is gone, or whose process number now
// names another process, holds nothing back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "core/Image24.h"
#include "platform/avi/ClipNotes.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/AviWriterHandle.h"

namespace {

class ClipOfAnotherWriterTest : public ravo::test::WindowTest {
protected:
    int told(const QString& words) const {
        int n = 0;
        for (const auto& q : script().asked()) n += q.text.contains(words);
        return n;
    }
    static std::uint64_t inode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    static bool writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Delete File on the clip tab's entry for `clip`, answered OK if asked.
    void deleteFromClipTab(const QString& clip) {
        MainForm->FileList(2);
        for (int slot = 1; slot <= 12; ++slot) {
            MainForm->ListImageContextPopup(2, slot);
            if (QFileInfo(ravo::stills::ui::listPopupPath()).fileName() ==
                QFileInfo(clip).fileName())
                break;
        }
        ASSERT_EQ(QFileInfo(ravo::stills::ui::listPopupPath()).fileName(),
                  QFileInfo(clip).fileName());
        script().push(1);
        MainForm->DeleteFile1Click();
        ASSERT_TRUE(ravo::test::waitForJobs());
    }
};

TEST_F(ClipOfAnotherWriterTest, AClipBeingWrittenIsNeitherRecordedOverNorDeleted) {
    openWindowsWithCamera();
    const QString folder = home.filePath(QStringLiteral("Video"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ravo::stills::ui::setListFolder(CaptureAvi, folder);
    connectAndWaitForFrames();
    MainForm->Stills().SetAutoSave(false);
    const QString beingWritten = ravo::lang::languageText("ClipBeingWritten_MsgBox", "-");
    const QString beingRecorded = QStringLiteral("is being recorded");

    // Another copy of the program, still running, records into its clip.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    const std::int64_t otherPid = other.processId();
    const std::uint64_t otherStart = ravo::avi::processStartTime(otherPid);
    ASSERT_NE(otherStart, 0u);
    struct Case {
        const char* name;
        std::uint64_t started;  // the start the note gives the writer's process number
        bool held;              // the clip is the writer's
    };
    const Case cases[] = {
        {"another copy's recording", otherStart, true},
        {"a note whose number now names another process", otherStart + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = folder + QStringLiteral("/") + c.name + QStringLiteral(".avi");
        const QByteArray bytes = QByteArray("RIFF the other copy's clip ") + c.name;
        ASSERT_TRUE(writeBytes(clip, bytes));
        ravo::avi::ClipNote note;
        note.path = clip;
        note.pid = otherPid;
        note.started = c.started;
        note.source = ravo::avi::ClipSource::Recording;
        note.tagged = true;
        ASSERT_TRUE(ravo::avi::updateClipNotes(nullptr, {note}));
        EXPECT_EQ(ravo::avi::clipBeingWritten(clip), c.held);
        if (!c.held) continue;

        const int refusals = told(beingWritten);
        script().pushFile(clip, 1);
        MainForm->RecordVideo_BtnClick();
        EXPECT_FALSE(Globals.VideoRecording);
        EXPECT_EQ(told(beingWritten), refusals + 1);
        EXPECT_EQ(bytesOf(clip), bytes);

        const int kept = told(beingRecorded);
        ASSERT_NO_FATAL_FAILURE(deleteFromClipTab(clip));
        EXPECT_EQ(told(beingRecorded), kept + 1);
        EXPECT_EQ(bytesOf(clip), bytes);
    }

    // A video being made from pictures by this program: its file is not the recording's.
    const QString video = folder + QStringLiteral("/from pictures.avi");
    AviWriterHandle* conversion = AviWriter_Open(video.toStdString(), 200);
    ASSERT_NE(conversion, nullptr);
    ravo::Image24 picture(64, 48);
    ASSERT_EQ(AviWriter_AddFrame(conversion, &picture), AVIERR_OK);
    const std::uint64_t made = inode(video);
    const int refusals = told(beingWritten);
    script().pushFile(video, 1);
    MainForm->RecordVideo_BtnClick();
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_EQ(told(beingWritten), refusals + 1);
    EXPECT_EQ(inode(video), made);
    const int kept = told(beingRecorded);
    ASSERT_NO_FATAL_FAILURE(deleteFromClipTab(video));
    EXPECT_EQ(told(beingRecorded), kept + 1);
    ASSERT_EQ(AviWriter_AddFrame(conversion, &picture), AVIERR_OK);
    ASSERT_EQ(AviWriter_Close(conversion, nullptr), AVIERR_OK);
    EXPECT_EQ(inode(video), made);
    EXPECT_GT(QFileInfo(video).size(), 2 * 64 * 48 / 8) << "the conversion's frames are there";

    // The writer ended: its note no longer holds the clip.
    other.kill();
    ASSERT_TRUE(other.waitForFinished());
    const QString clip = folder + QStringLiteral("/") + cases[0].name + QStringLiteral(".avi");
    EXPECT_FALSE(ravo::avi::clipBeingWritten(clip));
    ASSERT_NO_FATAL_FAILURE(deleteFromClipTab(clip));
    EXPECT_FALSE(QFileInfo::exists(clip));
}

}  // namespace
