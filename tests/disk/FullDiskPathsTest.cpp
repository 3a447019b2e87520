// Every path that writes a file, met on a full disk as the user meets it: the start-up,
// timed stills and clips, a recording that never got a frame on disk, pictures to video
// and the measurement table. A failure names the file, is never told as a success, keeps
// what was there and is not repeated on every tick of a running schedule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Log.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::FileSizeLimit;
using ravo::test::waitFor;

class FullDiskPathsTest : public ravo::test::WindowTest {
protected:
    FullDiskPathsTest() : WindowTest({.bridgeProduct = "none"}) {}
    QStringList messages() const { return script().askedTexts(); }
    QString all() const { return messages().join("\n---\n"); }
};

// The boxes of a start on a full disk come while the main window is still being built:
// each is a real box whose button says what it does, and each names its file.
TEST_F(FullDiskPathsTest, StartOnAFullDiskShowsLabelledBoxesThatNameTheFiles) {
    script().enable(false);
    QStringList buttons, texts;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        buttons << box->OKBtn->text();
        texts << box->TntMessage_Text->text();
        box->OKBtn->click();
    });
    answer.start();
    {
        FileSizeLimit full(100);
        ravo::app::createWindows();
    }
    answer.stop();
    LogoForm->LogoTimer->stop();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].contains(home.path() + "/Microscope/RAVO/UserSysInfo.ini"))
        << texts.join('\n').toStdString();
    for (const QString& b : buttons) EXPECT_EQ(b, "OK");
}

// Timed stills that meet a full disk: the schedule keeps counting, the user hears of it
// once, and the stills written before stay as they were.
TEST_F(FullDiskPathsTest, TimedStillsOnAFullDiskAreReportedOncePerRun) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->TC_StartTime_LE->setText("0");
    d->TC_IntervalTime_LE->setText("1");
    d->TC_FilesNumber_LE->setText("6");
    d->TC_FileType_RG.setItemIndex(0);
    d->TC_FileType_RGClick();
    d->TC_Execute_BtnClick();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock
    MainForm->TimingCapture_TimerTimer();
    MainForm->TimingCapture_TimerTimer();
    const QString folder = QString::fromStdString(ravo::tools::TimingCapSettings.SavePath);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(before.size(), 2);
    {
        FileSizeLimit full(1000);
        for (int tick = 0; tick < 8 && ravo::tools::TimingCapWork.Running; ++tick)
            MainForm->TimingCapture_TimerTimer();
    }
    // A tick's message comes once the tick has returned, from the event loop.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    EXPECT_EQ(ravo::tools::TimingCapWork.Running, 0) << "the schedule ran to its end";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    int pictureMessages = 0;
    for (const QString& text : messages())
        if (text.contains(folder)) {
            ++pictureMessages;
            EXPECT_TRUE(text.contains("No space left") || text.contains("too large"))
                << text.toStdString();
        }
    EXPECT_EQ(pictureMessages, 1) << all().toStdString();
}

// Auto Save on a full disk: the capture that could not be written is told, and stays the
// user's to save. It counts as modified, so the Save button offers it and Open asks
// before replacing it; once there is room, the Save button writes it.
TEST_F(FullDiskPathsTest, AnAutoSavedCaptureThatCouldNotBeWrittenStaysUnsaved) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    ASSERT_TRUE(waitFor([] { return view()->FilterGraph->frameNumber() > 1; }));
    MainForm->AutoSaveClick();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    const QString folder = ravo::stills::ui::listFolder(Globals.ActiveListTab);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    {
        FileSizeLimit full(1000);
        MainForm->CaptureImage_BtnClick();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    QStringList told;
    for (const QString& text : messages())
        if (text.startsWith(ravo::stills::ui::messageText("SaveImageFailed_MsgBox")) &&
            text.contains(folder))
            told << text;
    EXPECT_EQ(told.size(), 1) << all().toStdString();
    ASSERT_FALSE(MainForm->ViewImage_RW->pixmap().isNull()) << "the capture is shown";
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->SaveImage_Btn->isHidden()) << "the Save button offers the still";

    // Open asks first (answered Don't Save), then the file dialog is cancelled.
    script().reset();
    script().push(MsgBoxDontSave);
    script().pushText(QString());
    MainForm->OpenFileClick();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages()[0], ravo::stills::ui::messageText("WhetherSaveImage_MsgBox"));

    // With room again, the Save button writes the still.
    script().reset();
    MainForm->SaveImage_BtnClick();
    QStringList added = QDir(folder).entryList(QDir::Files);
    for (const QString& name : before) added.removeAll(name);
    ASSERT_EQ(added.size(), 1) << all().toStdString();
    EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), QDir(folder).filePath(added[0]));
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->SaveImage_Btn->isHidden()) << "a saved still is not modified";
}

// Timed clips on a disk that is full from the start: no clip gets a frame, so no empty
// clip is left in the list folder, and the one message says why and names the file.
TEST_F(FullDiskPathsTest, TimedClipsOnAFullDiskLeaveNoEmptyFilesAndAreReportedOnce) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();
    d->TC_StartTime_LE->setText("0");
    d->TC_FilesNumber_LE->setText("2");
    d->TC_IntervalTime_LE->setText("2");
    d->TC_FileType_RG.setItemIndex(2);
    d->TC_FileType_RGClick();
    d->TC_RecordTime_LE->setText("1");
    d->TC_Execute_Btn->click();
    const QString folder = QString::fromStdString(ravo::tools::TimingCapSettings.SavePath);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    QStringList clips;
    {
        FileSizeLimit full(0);
        for (int tick = 0; tick < 12 && ravo::tools::TimingCapWork.Running; ++tick) {
            MainForm->TimingCapture_TimerTimer();
            if (Globals.VideoRecording) {
                clips << MainForm->Camera().SaveDialog1FileName;
                ASSERT_TRUE(waitFor([] { return !Globals.VideoRecording; }, 10000));
            }
        }
    }
    EXPECT_EQ(ravo::tools::TimingCapWork.Running, 0);
    ASSERT_EQ(clips.size(), 2) << all().toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty())
        << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
    QStringList clipMessages;
    for (const QString& text : messages())
        if (text.contains(folder)) clipMessages << text;
    ASSERT_EQ(clipMessages.size(), 1) << all().toStdString();
    EXPECT_TRUE(clipMessages[0].contains("disk is full")) << clipMessages[0].toStdString();
    EXPECT_TRUE(clipMessages[0].contains(clips[0])) << clipMessages[0].toStdString();
    EXPECT_FALSE(clipMessages[0].contains("kept in")) << clipMessages[0].toStdString();
}

// Pictures to video on a full disk: the frames written before the disk filled stay a
// finished video, the status does not say "Finished", and the message names the video
// instead of saying that a recording could not be started. A video that never got a frame
// is not kept.
TEST_F(FullDiskPathsTest, PicturesToVideoOnAFullDiskKeepsWhatWasWrittenAndNamesTheFile) {
    ravo::app::createWindows();
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 12; ++k) {
        ravo::Image24 img(160, 120);
        img.fill(ravo::makeColour(static_cast<std::uint8_t>(k * 20), 100, 200));
        ASSERT_TRUE(ravo::writeBmpFile(
            QStringLiteral("%1/p%2.bmp").arg(pics).arg(k, 2, 10, QChar('0')).toStdString(), img));
    }
    struct Case {
        rlim_t limit;
        bool kept;
    };
    for (const Case c : {Case{5 * 160 * 120 * 3, true}, Case{100, false}}) {
        SCOPED_TRACE(c.limit);
        script().reset();
        script().enable(true);
        TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
        d->I2V_FileType_RG.setItemIndex(0);
        d->I2V_SetSourceFolder(pics);
        d->I2V_SelectAll_BitBtnClick();
        d->I2V_Compression_RG.setItemIndex(0);
        ASSERT_TRUE(d->I2V_Execute_BtnClick());
        MainForm->Tools().PicturesToVideo().TickTimer->stop();
        const QString video =
            QString::fromStdString(MainForm->Tools().PicturesToVideo().Info.SaveFolder) + "/" +
            MainForm->Tools().PicturesToVideo().Info.FileName;
        {
            FileSizeLimit full(c.limit);
            for (int n = 0; MainForm->Tools().PicturesToVideo().Info.Running && n < 100; ++n)
                MainForm->Tools().PicturesToVideo().Step();
            // The video is finished off the UI thread, still on the full disk.
            ASSERT_TRUE(waitFor(
                [&] { return MainForm->Tools().PicturesToVideo().Info.Running == 0; }, 60000));
        }
        EXPECT_FALSE(
            MainForm->Tools().StatusWindow()->TIIV_Status_Lab->text().startsWith("Finished"))
            << MainForm->Tools().StatusWindow()->TIIV_Status_Lab->text().toStdString();
        ASSERT_EQ(messages().size(), 1) << all().toStdString();
        EXPECT_TRUE(messages()[0].contains(video)) << messages()[0].toStdString();
        EXPECT_FALSE(messages()[0].contains("could not be started")) << messages()[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(video), c.kept);
        if (c.kept) {
            ravo::media::MediaDetector det;
            ASSERT_TRUE(det.open(video)) << det.errorText().toStdString();
            EXPECT_GT(det.frameCount(), 0);
            EXPECT_LT(det.frameCount(), 12);
        }
    }
}

// A measurement table that cannot be written, in each of its formats: the old file keeps
// its bytes and the message says what failed before it names the file; without an old file
// the message says that none was made.
TEST_F(FullDiskPathsTest, MeasurementTableOnAFullDiskSaysItWasNotSaved) {
    ravo::app::createWindows();
    MeasInfoForm->MI_WithInfoSelect->setChecked(true);
    const QString base = home.filePath("table");
    const char* extensions[] = {".txt", ".xls", ".xlsx"};
    for (int format = 0; format < 3; ++format) {
        for (const bool earlier : {true, false}) {
            const QString path = base + extensions[format];
            SCOPED_TRACE(path.toStdString() + (earlier ? " over an earlier table" : " new"));
            QFile::remove(path);
            if (earlier) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("an earlier table");
            }
            script().reset();
            script().enable(true);
            // (Replacing the earlier table was agreed to before the picture was written.)
            MeasInfoForm->setOutputFormat(format);
            {
                FileSizeLimit full(64);
                MainForm->Measure().SaveMeasureTable(base);
            }
            ASSERT_EQ(messages().size(), 1) << all().toStdString();
            EXPECT_TRUE(messages().last().contains(path)) << all().toStdString();
            if (earlier) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), QByteArray("an earlier table"));
                EXPECT_TRUE(messages().last().startsWith(
                    "The measurement table could not be saved. A file of that name keeps its "
                    "earlier content:"))
                    << all().toStdString();
            } else {
                EXPECT_FALSE(QFileInfo::exists(path));
                EXPECT_TRUE(messages().last().startsWith(
                    "The measurement table could not be saved. No table file was created:"))
                    << all().toStdString();
            }
        }
    }
}

}  // namespace
