// The conversions and the timed capture side by side, and what they leave on the disk:
// a schedule keeps its folder while a conversion runs, no picture or video is replaced,
// unreadable pictures and failures are told, typed names stay in their folder, every
// recording compressor makes a clip that plays, and long schedules show their length.
#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>

#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "common/LanguageText.h"
#include "platform/media/Compressors.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/AviWriterHandle.h"

namespace {

QString failedWord() {
    return ravo::lang::languageText("ToolFailed_Status", "Failed");
}

// count JPEG pictures p00.jpg ... of w x h in a folder "pics" of home.
QString writePictures(const QString& home, int count, int w = 16, int h = 12) {
    const QString pics = home + "/pics";
    QDir().mkpath(pics);
    for (int k = 0; k < count; ++k)
        EXPECT_TRUE(ravo::writeJpegFile(
            QStringLiteral("%1/p%2.jpg").arg(pics).arg(k, 2, 10, QLatin1Char('0')).toStdString(),
            numbered(w, h, k % 12), 90));
    return pics;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A schedule of stills started through its dialog (start 0, interval 1 s); the test is
// the clock.
QString startTimedStills(int files) {
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();
    d->TC_StartTime_LE->setText("0");
    d->TC_IntervalTime_LE->setText("1");
    d->TC_FilesNumber_LE->setText(QString::number(files));
    d->TC_FileType_RG.setItemIndex(1);
    d->TC_FileType_RGClick();
    d->TC_Execute_Btn->click();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    return QString::fromStdString(TimingCapSettings.SavePath);
}

// Stills of a running schedule go into its folder while Video to Pictures writes JPEG
// pictures elsewhere and the list shows the conversion's folder.
TEST_F(ToolsWindowTest, TimedStillsKeepTheirFolderWhileVideoToPicturesRuns) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const QString schedule = startTimedStills(4);
    MainForm->TimingCapture_TimerTimer();
    MainForm->TimingCapture_TimerTimer();
    ASSERT_EQ(filesIn(schedule, "*.jpg").size(), 2);

    TVid2ImgDlg* v = MainForm->Tools().VideoToPicturesDialog();
    v->show();
    v->V2I_OpenVideo(makeVideo("clip.avi"));
    v->V2I_IntervalTime_LE->setText("25");
    v->V2I_FileType_RG.setItemIndex(1);
    v->V2I_FileType_RGClick();
    ASSERT_TRUE(v->V2I_Execute_BtnClick());
    v->hide();
    v2iRun().TickTimer->stop();
    const QString converted = QString::fromStdString(v2iRun().Info.SaveFolder);
    ASSERT_NE(converted, schedule);
    EXPECT_EQ(ravo::stills::ui::listFolder(1), converted);
    for (int tick = 0; tick < 3; ++tick) {
        v2iRun().Step();
        MainForm->TimingCapture_TimerTimer();
    }
    runSteps([&] { return v2iRun().Info.Running != 0; }, [&] { v2iRun().Step(); });
    MainForm->TimingCapture_TimerTimer();
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    EXPECT_EQ(filesIn(schedule, "*.jpg").size(), 4) << "every still of the schedule";
    EXPECT_EQ(filesIn(converted, "Jpg_*.jpg"), QStringList()) << "no still among the pictures";
    EXPECT_EQ(filesIn(converted, "clip_*.jpg").size(), 10);
}

// A clip of a running AVI schedule goes into its folder although Pictures to Video moved
// the AVI list to its own folder.
TEST_F(ToolsWindowTest, TimedClipsKeepTheirFolderWhilePicturesToVideoRuns) {
    TTimingCapDlg* d = timedClipsDialog("2", "1", "1");
    ASSERT_TRUE(Globals.CameraConnected);
    d->TC_Execute_Btn->click();
    const QString schedule = QString::fromStdString(TimingCapSettings.SavePath);
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    MainForm->TimingCapture_TimerTimer();  // the first clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();  // and ends

    TImg2VidDlg* i = MainForm->Tools().PicturesToVideoDialog();
    i->I2V_SetSourceFolder(writePictures(home.path(), 3));
    i->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(i->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    const QString converted = QString::fromStdString(i2vRun().Info.SaveFolder);
    ASSERT_NE(converted, schedule);
    EXPECT_EQ(ravo::stills::ui::listFolder(2), converted);

    MainForm->TimingCapture_TimerTimer();  // the second clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    EXPECT_TRUE(MainForm->Camera().SaveDialog1FileName.startsWith(schedule + "/"))
        << MainForm->Camera().SaveDialog1FileName.toStdString();
    MainForm->TimingCapture_TimerTimer();
    MainForm->TimingCapture_TimerTimer();
    EXPECT_FALSE(Globals.TimingCapVideoRunning);
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    EXPECT_EQ(filesIn(schedule, "*.avi").size(), 2);
    EXPECT_EQ(filesIn(converted, "Avi_*.avi"), QStringList());
}

// Converting the same clip twice into the same folder ("Key in" with the default name)
// keeps the pictures of the first run, edited ones included; the second run's pictures
// take the next free names.
TEST_F(ToolsWindowTest, VideoToPicturesNeverReplacesAPicture) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    d->show();
    d->V2I_FolderGenerateMode_RG.setItemIndex(1);
    d->V2I_FolderGenerateMode_RGClick();
    d->V2I_OpenVideo(makeVideo("clip.avi"));
    d->V2I_IntervalTime_LE->setText("25");
    d->V2I_FileType_RG.setItemIndex(1);
    d->V2I_FileType_RGClick();
    auto convert = [&] {
        EXPECT_TRUE(d->V2I_Execute_BtnClick());
        v2iRun().TickTimer->stop();
        runSteps([&] { return v2iRun().Info.Running != 0; }, [&] { v2iRun().Step(); });
        return QString::fromStdString(v2iRun().Info.SaveFolder);
    };
    const QString folder = convert();
    ASSERT_TRUE(folder.endsWith("/V2Ijpg")) << folder.toStdString();
    ASSERT_EQ(filesIn(folder, "*.jpg").size(), 10);
    ASSERT_TRUE(ravo::writeJpegFile((folder + "/clip_0.jpg").toStdString(), numbered(8, 8, 9), 90));
    const QByteArray edited = readAll(folder + "/clip_0.jpg");

    d->show();
    d->V2I_FolderGenerateMode_RGClick();
    EXPECT_EQ(convert(), folder);
    EXPECT_EQ(readAll(folder + "/clip_0.jpg"), edited) << "the edited picture is kept";
    const QStringList all = filesIn(folder, "*.jpg");
    EXPECT_EQ(all.size(), 20);
    EXPECT_TRUE(all.contains("clip_0_1.jpg") && all.contains("clip_9_1.jpg"))
        << all.join(' ').toStdString();
    EXPECT_TRUE(statusWindow()->TIVI_Status_Lab->text().startsWith("Finished 100%(10/10)"));
}

// Pictures that cannot be read give no frame: the status counts the frames written, the
// user learns which pictures are missing, and when no frame was written there is no
// video and the status says the conversion failed.
TEST_F(ToolsWindowTest, PicturesToVideoCountsOnlyTheFramesWritten) {
    ravo::app::createWindows();
    const QString pics = writePictures(home.path(), 8, 32, 24);
    {
        // Cut off after its headers, and garbage behind a JPEG start marker.
        QByteArray whole = readAll(pics + "/p00.jpg");
        QFile cut(pics + "/p08.jpg");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(whole.size() / 3));
        QFile junk(pics + "/p09.jpg");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("\xFF\xD8", 2) + QByteArray(600, 'x'));
    }
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(pics);
    ASSERT_EQ(d->OrgFileList_LB->count(), 10);
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(8/10)"))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();
    const QString save = QString::fromStdString(i2vRun().Info.SaveFolder);
    MediaDetector det;
    ASSERT_TRUE(det.open(save + "/" + i2vRun().Info.FileName));
    EXPECT_EQ(det.frameCount(), 8);
    const QString skipped = ravo::lang::languageText("I2VSkipped_MsgBox", "");
    ASSERT_FALSE(skipped.isEmpty());
    ASSERT_EQ(script().asked().size(), 1u);
    const QString told = script().asked()[0].text;
    EXPECT_TRUE(told.startsWith(skipped) && told.contains("p08.jpg") && told.contains("p09.jpg"))
        << told.toStdString();

    // Only the two unreadable pictures: no video at all, and the status says so.
    script().reset();
    script().enable(true);
    const QStringList videosBefore = filesIn(save, "*.avi");
    d->I2V_ListRefresh();
    for (const char* name : {"p08.jpg", "p09.jpg"}) {
        d->OrgFileList_LB->setCurrentItem(d->OrgFileList_LB->findItems(name, Qt::MatchExactly)[0]);
        d->I2V_Select_BitBtnClick();
    }
    ASSERT_EQ(d->SelFileList_LB->count(), 2);
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith(failedWord()))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().endsWith("(0/2)"));
    EXPECT_EQ(filesIn(save, "*.avi"), videosBefore) << "no empty video is left";
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_TRUE(
        script().asked()[0].text.startsWith(ravo::lang::languageText("I2VNoVideo_MsgBox", "-")));
}

// A typed video name is one file name in the video folder: a name with separators or
// ".." is refused with a message, the dialog stays open and nothing is written.
TEST_F(ToolsWindowTest, TypedVideoNameStaysInTheVideoFolder) {
    ravo::app::createWindows();
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(writePictures(home.path(), 2));
    d->show();
    d->I2V_FileGenerateMode_RG.setItemIndex(1);
    d->I2V_FileGenerateMode_RGClick();
    const QString save = QString::fromStdString(d->Settings.SaveFolder);
    const QString refused = ravo::lang::languageText("FileNameInvalid_MsgBox", "");
    ASSERT_FALSE(refused.isEmpty());
    for (const QString& name :
         {QStringLiteral("../../../../../escaped"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        script().reset();
        script().enable(true);
        d->I2V_FileName_LE->setText(name);
        d->I2V_SelectAll_BitBtnClick();
        d->I2V_Execute_Btn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(i2vRun().Info.Running, 0);
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_EQ(script().asked()[0].text, refused.arg(name));
        EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(save + "/" + name + ".avi")));
    }
    EXPECT_TRUE(filesIn(save, "*.avi").isEmpty());
    d->hide();
}

// The video file is created exclusively: a file that is there by the time the writer
// opens its name is left whole.
TEST_F(ToolsWindowTest, VideoWriterNeverTruncatesAFileThatAppeared) {
    const std::string path = home.filePath("late.avi").toStdString();
    {
        QFile late(QString::fromStdString(path));
        ASSERT_TRUE(late.open(QIODevice::WriteOnly));
        late.write("someone else's");
    }
    EXPECT_EQ(AviWriter_Open(path, 200), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readAll(QString::fromStdString(path)), QByteArray("someone else's"));
}

// "Enable" compression offers the recording compressors; every one of them makes a clip
// with every picture that plays back, and a cancelled choice writes nothing.
TEST_F(ToolsWindowTest, PicturesToVideoThroughEveryRecordingCompressor) {
    ravo::app::createWindows();
    const std::vector<ravo::media::ListedCompressor> listed = ravo::media::listedCompressors();
    ASSERT_FALSE(listed.empty());
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    // The size the compressor list checks every encoder with.
    d->I2V_SetSourceFolder(writePictures(home.path(), 3, 640, 480));
    d->I2V_Compression_RG.setItemIndex(1);
    const QString discoverer = QStandardPaths::findExecutable("gst-discoverer-1.0");

    d->I2V_SelectAll_BitBtnClick();
    EXPECT_FALSE(d->I2V_Execute_BtnClick()) << "no answer: the choice is cancelled";
    EXPECT_EQ(i2vRun().Info.Running, 0);
    EXPECT_TRUE(filesIn(QString::fromStdString(i2vRun().Info.SaveFolder), "*.avi").isEmpty());

    for (const ravo::media::ListedCompressor& c : listed) {
        SCOPED_TRACE(c.info.element.toStdString());
        script().reset();
        script().enable(true);
        script().pushText(c.info.friendlyName);
        d->I2V_SelectAll_BitBtnClick();
        ASSERT_TRUE(d->I2V_Execute_BtnClick());
        EXPECT_EQ(MainForm->Tools().Img2VidCompressor, c.index);
        EXPECT_EQ(SelectedCompressorIndex, 0) << "the recording's choice is its own";
        // The conversion's own ticks: a picture waits while the compressor is busy.
        ASSERT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));
        EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(3/3)"))
            << statusWindow()->TIIV_Status_Lab->text().toStdString();
        EXPECT_FALSE(asked(ravo::lang::languageText("I2VNotWritten_MsgBox", "-")));
        const QString video =
            QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName;
        MediaDetector det;
        ASSERT_TRUE(det.open(video)) << det.errorText().toStdString();
        EXPECT_EQ(det.width(), 640);
        EXPECT_NEAR(det.frameRate(), 5.0, 0.01);
        ravo::Image24 last;
        ASSERT_TRUE(det.frameAt(0.45, last)) << "the third frame decodes";
        EXPECT_NEAR(ravo::colourRed(last.pixel(320, 240)), 2 * 20, 16);
        if (!discoverer.isEmpty()) {
            QProcess p;
            p.start(discoverer, {video});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        }
    }
}

// The longest schedule the fields take is shown with its real length in seconds.
TEST_F(ToolsWindowTest, HugeScheduleShowsItsRealLength) {
    ravo::app::createWindows();
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();
    d->TC_FileType_RG.setItemIndex(2);
    d->TC_FileType_RGClick();
    d->TC_StartTime_LE->setText("0");
    d->TC_FilesNumber_LE->setText("9999");
    d->TC_RecordTime_LE->setText("9999");
    d->TC_RecordTimeUnit_CB->setCurrentIndex(2);
    d->TC_IntervalTime_LE->setText("9999");
    d->TC_IntervalTimeUnit_CB->setCurrentIndex(2);
    d->TC_Execute_Btn->click();
    statusWindow()->ShowInfoForm();
    const QString seconds = QStringLiteral("719820010800");
    EXPECT_EQ(statusWindow()->TITC_TotalTime_LE->text(),
              seconds + " [ " + seconds + " " + ravo::tools::ui::toolText("TCOM_SS") + "]");
}

// The status window's folder buttons without a program for folders say where the folder
// is, as the main window's Open Folder does.
TEST_F(ToolsWindowTest, StatusFolderButtonsWithoutAFileBrowserSayWhereTheFolderIs) {
    ravo::app::createWindows();
    QStringList asked;
    ravo::sys::setShellOpener([&](const QString& path) {
        asked << path;
        return false;
    });
    statusWindow()->ShowInfoForm();
    statusWindow()->TIVI_SavingFolder_Btn->click();
    statusWindow()->TIIV_SourceFolder_Btn->click();
    statusWindow()->TITC_SavingFolder_Btn->click();
    ASSERT_EQ(asked.size(), 3);
    ASSERT_EQ(script().asked().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(script().asked()[i].text,
                  ravo::stills::ui::messageText("OpenFolderFailed_MsgBox") + "\n" +
                      QDir::toNativeSeparators(asked[i]));
}

// A Video to Pictures that stops on an error says it failed, not that the user stopped it.
TEST_F(ToolsWindowTest, FailedVideoToPicturesSaysItFailed) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    d->show();
    d->V2I_OpenVideo(makeVideo("clip.avi"));
    d->V2I_IntervalTime_LE->setText("25");
    ASSERT_TRUE(d->V2I_Execute_BtnClick());
    d->hide();
    v2iRun().TickTimer->stop();
    v2iRun().Step();
    v2iRun().Step();
    const QString folder = QString::fromStdString(v2iRun().Info.SaveFolder);
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    runSteps([&] { return v2iRun().Info.Running != 0; }, [&] { v2iRun().Step(); }, 50);
    EXPECT_EQ(v2iRun().Info.Running, 0);
    EXPECT_TRUE(statusWindow()->TIVI_Status_Lab->text().startsWith(failedWord() + " 10%(1/10)"))
        << statusWindow()->TIVI_Status_Lab->text().toStdString();
}

}  // namespace
