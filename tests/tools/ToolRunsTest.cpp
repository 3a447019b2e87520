// Each tool's run as the user starts it: a timed capture started while a conversion runs
// keeps its own file type and folder, a conversion's compressor stays its own, Enable in
// the status window starts a run only where it can write, Pictures to Video with an
// unreadable picture still makes its video, and the status window's figures and words.
#include <QFontMetrics>
#include <QTimer>

#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "common/LanguageText.h"
#include "platform/avi/AviReader.h"
#include "platform/media/Compressors.h"
#include "stills/StillsController.h"
#include "tests/support/FitCheck.h"
#include "tests/tools/ToolsFixture.h"

namespace {

// count JPEG pictures p00.jpg ... of 16 x 12 in a folder "pics" of home.
QString writePictures(const QString& home, int count) {
    const QString pics = home + "/pics";
    QDir().mkpath(pics);
    for (int k = 0; k < count; ++k)
        EXPECT_TRUE(ravo::writeJpegFile(
            QStringLiteral("%1/p%2.jpg").arg(pics).arg(k, 2, 10, QLatin1Char('0')).toStdString(),
            numbered(16, 12, k), 90));
    return pics;
}

struct Schedule {
    int fileType = 1;  // 0 BMP, 1 JPG
    int files = 3;
    int startSeconds = 0;
    int intervalSeconds = 1;
    int intervalUnit = 0;
};

// Tools › Timing Capture, filled in and executed as the user does; the test is then the
// clock. Returns the schedule's folder.
QString runTimingCaptureDialog(const Schedule& s) {
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!d->isVisible()) return;
        answer.stop();
        d->TC_StartTime_LE->setText(QString::number(s.startSeconds));
        d->TC_IntervalTime_LE->setText(QString::number(s.intervalSeconds));
        d->TC_IntervalTimeUnit_CB->setCurrentIndex(s.intervalUnit);
        d->TC_FilesNumber_LE->setText(QString::number(s.files));
        d->TC_FileType_RG.group->button(s.fileType)->click();
        d->TC_Execute_Btn->click();
    });
    answer.start(5);
    MainForm->TimingCapture_ToolClick();
    MainForm->Tools().TimingCapture_Timer->stop();
    return QString::fromStdString(TimingCapSettings.SavePath);
}

// A timed still is of its schedule's type and goes into its schedule's folder, though a
// running conversion holds the list on a tab of another type.
struct HeldListCase {
    const char* name;
    bool videoToPictures;  // else Pictures to Video
    int stillType;         // the schedule's: 0 BMP, 1 JPG
};
void PrintTo(const HeldListCase& c, std::ostream* os) {
    *os << c.name;
}
class TimedStillsBesideAConversion : public ToolsWindowTest,
                                     public ::testing::WithParamInterface<HeldListCase> {};

TEST_P(TimedStillsBesideAConversion, TakeTheScheduleTypeAndFolder) {
    const HeldListCase& c = GetParam();
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);

    QString converted;
    std::function<void()> convertStep;
    std::function<bool()> converting;
    if (c.videoToPictures) {
        // Video to Pictures of a 300-frame clip into BMP pictures, one per frame.
        TVid2ImgDlg* v = MainForm->Tools().VideoToPicturesDialog();
        v->show();
        v->V2I_OpenVideo(makeVideo("clip.avi", 300));
        v->V2I_IntervalTime_LE->setText("1");
        v->V2I_FileType_RG.group->button(0)->click();
        v->V2I_Execute_Btn->click();
        ASSERT_TRUE(Globals.Vid2ImgRunning);
        v2iRun().TickTimer->stop();
        converted = QString::fromStdString(v2iRun().Info.SaveFolder);
        convertStep = [] { v2iRun().Step(); };
        converting = [] { return v2iRun().Info.Running != 0; };
    } else {
        TImg2VidDlg* i = MainForm->Tools().PicturesToVideoDialog();
        i->show();
        i->I2V_SetSourceFolder(writePictures(home.path(), 8));
        i->I2V_SelectAll_BitBtnClick();
        i->I2V_Execute_Btn->click();
        ASSERT_TRUE(Globals.Img2VidRunning);
        i2vRun().TickTimer->stop();
        converted = QString::fromStdString(i2vRun().Info.SaveFolder);
        convertStep = [] { i2vRun().Step(); };
        converting = [] { return i2vRun().Info.Running != 0; };
    }
    const int heldTab = Globals.ActiveListTab;
    ASSERT_NE(heldTab, c.stillType);

    const QString schedule = runTimingCaptureDialog({c.stillType, 3, 0, 1});
    const char* prefix = c.stillType == 0 ? "TCbmp_" : "TCjpg_";
    EXPECT_TRUE(QFileInfo(schedule).fileName().startsWith(prefix)) << schedule.toStdString();
    ASSERT_TRUE(Globals.TimingCapStillRunning);
    for (int tick = 0; tick < 4; ++tick) {
        convertStep();
        MainForm->TimingCapture_TimerTimer();
    }
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    const char* wanted = c.stillType == 0 ? "*.bmp" : "*.jpg";
    const char* other = c.stillType == 0 ? "*.jpg" : "*.bmp";
    EXPECT_EQ(filesIn(schedule, wanted).size(), 3) << "three stills of the schedule's type";
    EXPECT_TRUE(filesIn(schedule, other).isEmpty());
    EXPECT_TRUE(filesIn(converted, "Bmp_*").isEmpty()) << "no still among the conversion's";
    EXPECT_TRUE(filesIn(converted, "Jpg_*").isEmpty());
    EXPECT_TRUE(script().askedTexts().isEmpty()) << script().askedTexts().join("\n").toStdString();
    if (converting()) {
        if (c.videoToPictures) v2iRun().Abort();
        runSteps(converting, convertStep);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedStillsBesideAConversion,
                         ::testing::Values(HeldListCase{"JpgWhileVideoToBmpPictures", true, 1},
                                           HeldListCase{"BmpWhilePicturesToVideo", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The compressor chosen for Pictures to Video is the conversion's: the recording
// compressor dialog still shows the recording's own, OK there keeps it, and a recording
// is made as before.
TEST_F(ToolsWindowTest, AConversionsCompressorIsNotTheRecordings) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const auto listed = ravo::media::listedCompressors();
    ASSERT_FALSE(listed.empty());
    auto vp8 = std::find_if(listed.begin(), listed.end(),
                            [](const auto& c) { return c.info.element == "vp8enc"; });
    const ravo::media::ListedCompressor& chosen = vp8 != listed.end() ? *vp8 : listed.back();
    MainForm->Stills().SetAutoSave(true);  // recordings under automatic names
    auto recordClip = [] {
        MainForm->RecordVideo_BtnClick();
        EXPECT_TRUE(Globals.VideoRecording);
        const QString clip = MainForm->Camera().SaveDialog1FileName;
        EXPECT_TRUE(
            waitFor([] { return MainForm->MainCameraView->FilterGraph->recordedFrames() >= 5; }));
        MainForm->RecordVideo_BtnClick();
        ravo::avi::AviFrameIndex index;
        EXPECT_TRUE(index.open(clip.toStdString())) << clip.toStdString();
        return std::string(index.stream().compression);
    };
    const std::string before = recordClip();

    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->show();
    d->I2V_SetSourceFolder(writePictures(home.path(), 3));
    d->I2V_SelectAll_BitBtnClick();
    d->I2V_Compression_RG.group->button(1)->click();
    script().pushText(chosen.info.friendlyName);
    d->I2V_Execute_Btn->click();
    ASSERT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));

    // Settings › Video Compression, confirmed as it opens.
    script().pushText(QStringLiteral("(OK on what is shown)"));
    MainForm->VideoCompressClick();
    EXPECT_EQ(CompressorFilterDlg->ComboBox1->currentIndex(), 0)
        << CompressorFilterDlg->ComboBox1->currentText().toStdString();
    EXPECT_EQ(CompressorFilterDlg->CompressOptionInfo_Lab->text(),
              "Choose the compressor for recordings:");
    EXPECT_EQ(SelectedCompressorIndex, 0);
    EXPECT_EQ(MainForm->MainCameraView->CompressorIndex, 0);
    EXPECT_EQ(recordClip(), before) << "the recording's codec is unchanged";

    // The conversion offers its own choice again next time.
    d->show();
    d->I2V_SelectAll_BitBtnClick();
    script().reset();
    script().enable(true);
    EXPECT_FALSE(d->I2V_Execute_BtnClick()) << "no answer: the choice is cancelled";
    EXPECT_EQ(CompressorFilterDlg->ComboBox1->currentText(), chosen.info.friendlyName);
    EXPECT_EQ(CompressorFilterDlg->CompressOptionInfo_Lab->text(),
              "Choose the compressor for the video made from pictures:");
    d->hide();
}

// Enable after the schedule's folder was deleted makes the folder again, and the run
// writes every still into it; where no folder can be made it starts nothing and says why.
TEST_F(ToolsWindowTest, EnableMakesADeletedScheduleFolderAgainOrSaysWhyItCannot) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const QString schedule = runTimingCaptureDialog({1, 2, 0, 1});
    for (int tick = 0; tick < 3; ++tick) MainForm->TimingCapture_TimerTimer();
    ASSERT_EQ(TimingCapWork.Running, 0);
    ASSERT_EQ(filesIn(schedule, "*.jpg").size(), 2);

    ASSERT_TRUE(QDir(schedule).removeRecursively());
    statusWindow()->ShowInfoForm();
    MainForm->UpdateActions();
    ASSERT_TRUE(statusWindow()->TITC_Enable_Btn->isEnabled());
    statusWindow()->TITC_Enable_Btn->click();
    ASSERT_EQ(TimingCapWork.Running, 1);
    MainForm->Tools().TimingCapture_Timer->stop();
    for (int tick = 0; tick < 3; ++tick) MainForm->TimingCapture_TimerTimer();
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_EQ(filesIn(schedule, "*.jpg").size(), 2) << "the stills of the run";
    EXPECT_TRUE(script().askedTexts().isEmpty()) << script().askedTexts().join("\n").toStdString();

    // No folder can be made (the JPG folder is a file now; permission bits do not stop
    // root): Enable starts nothing and says which folder.
    const QString jpgFolder = ravo::stills::ui::defaultListFolder(1);
    ASSERT_TRUE(QDir(jpgFolder).removeRecursively());
    QFile blocker(jpgFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    statusWindow()->TITC_Enable_Btn->click();
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    EXPECT_FALSE(MainForm->Tools().TimingCapture_Timer->isActive());
    const QStringList told = script().askedTexts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(ravo::lang::languageText("FolderNotWritable_MsgBox", "-")))
        << told[0].toStdString();
    EXPECT_EQ(TimingCapSettings.SavePath, schedule.toStdString()) << "kept for a later try";
}

// Pictures to Video through a compressor with an unreadable first picture: the picture is
// skipped and named, the video made of the others; a selection of unreadable pictures only
// makes nothing and says why. The status window shows each run's own progress.
TEST_F(ToolsWindowTest, CompressedPicturesToVideoSkipsAnUnreadableFirstPicture) {
    ravo::app::createWindows();
    const QString pics = writePictures(home.path(), 3);
    {
        QFile bad(pics + "/a_bad.jpg");  // listed (it starts as a JPEG does), not readable
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("\xFF\xD8 cut short");
    }
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    statusWindow()->ShowInfoForm();
    d->show();
    d->I2V_SetSourceFolder(pics);
    // A one-picture run first: it ends on a full bar, not a busy one.
    d->OrgFileList_LB->setCurrentRow(1);
    d->I2V_Select_BitBtnClick();
    ASSERT_EQ(d->SelFileList_LB->count(), 1);
    d->I2V_Execute_Btn->click();
    ASSERT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));
    QProgressBar* bar = statusWindow()->TIIV_ConvertStatus_PB;
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(1/1)"));
    EXPECT_LT(bar->minimum(), bar->maximum()) << "a range of 0 to 0 is a busy bar";
    EXPECT_EQ(bar->value(), bar->maximum());

    d->show();
    d->I2V_Compression_RG.group->button(1)->click();
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_EQ(d->SelFileList_LB->count(), 4);
    script().pushText(QStringLiteral("JPEG image encoder"));
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    EXPECT_FALSE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished"))
        << "the last run's end is not this run's status";
    ASSERT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(3/4)"))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();
    const QString skipped = ravo::lang::languageText(
        "I2VSkipped_MsgBox", "These pictures could not be read and are not in the video:");
    EXPECT_TRUE(asked(skipped) && asked("a_bad.jpg"))
        << script().askedTexts().join("\n").toStdString();
    MediaDetector det;
    ASSERT_TRUE(
        det.open(QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName));
    EXPECT_EQ(det.frameCount(), 3);

    // Nothing readable selected: nothing is made, the dialog stays open and says why.
    script().reset();
    script().enable(true);
    d->show();
    d->I2V_ListRefresh();
    d->OrgFileList_LB->setCurrentRow(0);
    d->I2V_Select_BitBtnClick();
    ASSERT_EQ(d->SelFileList_LB->item(0)->text(), "a_bad.jpg");
    const QStringList before = filesIn(QString::fromStdString(i2vRun().Info.SaveFolder), "*.avi");
    d->I2V_Execute_Btn->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(i2vRun().Info.Running, 0);
    EXPECT_TRUE(asked(ravo::lang::languageText(
        "I2VNoVideo_MsgBox", "No video was made: none of the selected pictures could be read:")));
    EXPECT_EQ(filesIn(QString::fromStdString(i2vRun().Info.SaveFolder), "*.avi"), before);
    d->hide();
}

// The seconds of the longest schedule are shown whole while it runs, the value left first.
TEST_F(ToolsWindowTest, SecondsLeftOfALongScheduleAreShownWhole) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    runTimingCaptureDialog({1, 9999, 5, 9999, 2});
    statusWindow()->ShowInfoForm();
    MainForm->TimingCapture_TimerTimer();
    TTntLabeledEdit* total = statusWindow()->TITC_TotalTime_LE;
    const QString text = total->text();
    // 9998 intervals of 9999 hours and the start delay of 5 seconds, one second gone.
    EXPECT_EQ(text, "359892007204 [ 359892007205 " + ravo::tools::ui::toolText("TCOM_SS") + "]");
    EXPECT_EQ(total->cursorPosition(), 0);
    EXPECT_LT(QFontMetrics(total->font()).horizontalAdvance(text), total->width() - 8)
        << "the whole figure fits its field";
    statusWindow()->TITC_Enable_BtnClick();  // Disable
}

// After a change of language the status window's words are the new language's: unit
// words and the word for files alike.
TEST_F(ToolsWindowTest, ToolStatusTakesItsWordsFromTheLanguageInUse) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    MainForm->Lang_KoreanClick();
    runTimingCaptureDialog({1, 3, 5, 1});
    statusWindow()->ShowInfoForm();
    MainForm->TimingCapture_TimerTimer();
    MainForm->UpdateActions();
    const QString korean = ravo::tools::ui::toolText("TCOM_Files");
    ASSERT_TRUE(statusWindow()->TITC_FileNum_LE->text().endsWith(korean + "]"));

    MainForm->Lang_FrenchClick();
    using ravo::tools::ui::toolText;
    ASSERT_NE(toolText("TCOM_Files"), korean);
    ASSERT_NE(toolText("TCOM_SS"), "sec.");
    EXPECT_EQ(statusWindow()->TITC_FileNum_LE->text(), "3 [ 3 " + toolText("TCOM_Files") + "]");
    EXPECT_EQ(statusWindow()->TITC_StartTime_LE->text(), "4 [ 5 " + toolText("TCOM_SS") + "]");
    EXPECT_EQ(statusWindow()->TITC_IntervalTime_LE->text(), "1 [ 1 " + toolText("TCOM_SS") + "]");
    // Its size follows the new words, on every tab, from a language with longer or with
    // shorter words.
    auto everyTextFits = [](const char* from) {
        for (int tab = 0; tab < statusWindow()->Tool_Info_PC->count(); ++tab) {
            statusWindow()->Tool_Info_PC->setCurrentIndex(tab);
            QStringList problems;
            for (const auto& p : ravo::test::FitCheck::check(statusWindow(), "tool status"))
                problems << p.describe();
            EXPECT_EQ(problems, QStringList()) << "from " << from << ", tab " << tab;
        }
        statusWindow()->Tool_Info_PC->setCurrentIndex(0);
    };
    everyTextFits("Korean");
    statusWindow()->TITC_Enable_BtnClick();  // Disable
    MainForm->Lang_EnglishClick();
    const int englishWidth = statusWindow()->width();
    MainForm->Lang_FrenchClick();
    EXPECT_GT(statusWindow()->width(), englishWidth);
    everyTextFits("English");
    MainForm->Lang_EnglishClick();
    EXPECT_EQ(statusWindow()->width(), englishWidth);
}

// A count of one takes the singular, in every language that has one: one file, one hour.
TEST_F(ToolsWindowTest, ToolStatusSaysOneFileAndOneHour) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    MainForm->Lang_SpanishClick();
    runTimingCaptureDialog({1, 1, 0, 1, 2});  // one picture, an interval of one hour
    statusWindow()->ShowInfoForm();
    MainForm->UpdateActions();
    EXPECT_EQ(statusWindow()->TITC_FileNum_LE->text(), QString::fromUtf8("1 [ 1 archivo]"));
    EXPECT_EQ(statusWindow()->TITC_IntervalTime_LE->text(), QString::fromUtf8("1 [ 1 hora]"));
    MainForm->Lang_EnglishClick();
    EXPECT_EQ(statusWindow()->TITC_FileNum_LE->text(), QString::fromUtf8("1 [ 1 file]"));
    EXPECT_EQ(statusWindow()->TITC_IntervalTime_LE->text(), QString::fromUtf8("1 [ 1 hour]"));
}

// A running schedule's message never holds its clock: timed JPG stills whose folder is
// deleted, the message about the still that could not be saved left open while the folder
// is made again, and the stills go on coming on the schedule's own timer; the same failure
// later in the run is not told again.
TEST_F(ToolsWindowTest, ATimedStillsMessageLeftOpenDoesNotHoldTheSchedule) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    const QString schedule = runTimingCaptureDialog({1, 12, 0, 1});
    QTimer* clock = MainForm->Tools().TimingCapture_Timer;
    MainForm->TimingCapture_TimerTimer();
    ASSERT_EQ(filesIn(schedule, "*.jpg").size(), 1);
    ASSERT_TRUE(QDir(schedule).removeRecursively());

    int stillsWhileOpen = -1;
    script().whenAsked([&](const ravo::vcl::AskedQuestion& q) {
        if (stillsWhileOpen >= 0 || q.text.isEmpty()) return;
        // The user reads the message while the schedule goes on; the folder comes back.
        QDir().mkpath(schedule);
        waitFor([&] { return filesIn(schedule, "*.jpg").size() >= 3; }, 5000);
        stillsWhileOpen = int(filesIn(schedule, "*.jpg").size());
        QDir(schedule).removeRecursively();  // the same failure again, later in the run
    });
    clock->start(20);  // a schedule's second, shortened
    ASSERT_TRUE(waitFor([] { return TimingCapWork.Running == 0; }, 20000));
    script().whenAsked(nullptr);
    EXPECT_GE(stillsWhileOpen, 3) << "stills taken while the message was open";
    const QStringList told = script().askedTexts();
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(told[0].startsWith(ravo::stills::ui::messageText("SaveImageFailed_MsgBox")))
        << told[0].toStdString();
}

}  // namespace
