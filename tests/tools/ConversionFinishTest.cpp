// The end of a conversion: finishing the video (an encoder drains, the file is flushed) and
// flushing a batch of pictures to the disk run off the UI thread. The last tick returns at
// once, the conversion still counts as running meanwhile, and it ends, with its status,
// when the file is whole.
#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include "app/LogoForm.h"
#include "platform/media/Compressors.h"
#include "tests/tools/ToolsFixture.h"

namespace {

TEST_F(ToolsWindowTest, PicturesToVideoFinishesItsVideoOffTheUiThread) {
    ravo::app::createWindows();
    const std::vector<ravo::media::ListedCompressor> listed = ravo::media::listedCompressors();
    const auto encoder = std::find_if(listed.begin(), listed.end(), [](const auto& c) {
        return c.info.element != QLatin1String("jpegenc");
    });
    ASSERT_NE(encoder, listed.end()) << "no recording compressor to convert through";
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg").arg(pics).arg(k).toStdString(),
                                        numbered(64, 48, k), 95));
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(pics);
    d->I2V_SelectAll_BitBtnClick();
    d->I2V_Compression_RG.group->button(1)->click();
    script().pushText(encoder->info.friendlyName);
    statusWindow()->ShowInfoForm();
    d->I2V_Execute_Btn->click();
    ASSERT_EQ(i2vRun().Info.Running, 1);
    i2vRun().TickTimer->stop();  // the test is the clock until the last frame
    for (int n = 0; n < 2000 && i2vRun().Info.FramesWritten < 4; ++n) i2vRun().Step();
    ASSERT_EQ(i2vRun().Info.FramesWritten, 4);

    i2vRun().Step();  // the tick after the last frame hands the video over and returns
    EXPECT_EQ(i2vRun().Info.Running, 1) << "the video is being finished";
    EXPECT_TRUE(Globals.Img2VidRunning);
    EXPECT_FALSE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished"));
    EXPECT_FALSE(i2vRun().TickTimer->isActive()) << "no tick while the video is finished";
    statusWindow()->TIIV_EnDis_BtnClick();  // too late to stop: every frame is in the video

    ASSERT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));
    EXPECT_FALSE(Globals.Img2VidRunning);
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(4/4)"))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();
    MediaDetector det;
    ASSERT_TRUE(
        det.open(QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName))
        << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 4);
}

TEST_F(ToolsWindowTest, VideoToPicturesFlushesItsPicturesOffTheUiThread) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    d->show();
    d->V2I_OpenVideo(makeVideo("clip.avi"));
    d->V2I_IntervalTime_LE->setText("25");
    d->V2I_FileType_RG.group->button(0)->click();  // BMP
    statusWindow()->ShowInfoForm();
    d->V2I_Execute_Btn->click();
    ASSERT_EQ(v2iRun().Info.Running, 1);
    v2iRun().TickTimer->stop();
    for (int n = 0;
         n < 100 && MainForm->Tools().VideoToPictures().CurrentFile < v2iRun().Info.TotalFiles; ++n)
        v2iRun().Step();
    ASSERT_EQ(MainForm->Tools().VideoToPictures().CurrentFile, 10);
    v2iRun().Step();  // every picture written
    v2iRun().Step();  // the release hands the flush over and returns
    EXPECT_EQ(v2iRun().Info.Running, 1) << "the pictures are being flushed";
    EXPECT_FALSE(statusWindow()->TIVI_Status_Lab->text().startsWith("Finished"));
    EXPECT_FALSE(v2iRun().TickTimer->isActive());

    ASSERT_TRUE(waitFor([&] { return v2iRun().Info.Running == 0; }, 60000));
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    // (The list timer may have taken the program-wide flag by now; the record keeps it.)
    EXPECT_EQ(v2iRun().Info.NewFilesReady, 1) << "the list is told of the new pictures";
    EXPECT_TRUE(statusWindow()->TIVI_Status_Lab->text().startsWith("Finished 100%(10/10)"))
        << statusWindow()->TIVI_Status_Lab->text().toStdString();
    EXPECT_EQ(filesIn(QString::fromStdString(v2iRun().Info.SaveFolder), "*.bmp").size(), 10);
}

// A way out taken while a conversion runs: Exit names the conversion and how far it is in
// its question; the close box, which asks nothing about it, leaves a note the next start
// tells once. What the conversion wrote is kept either way.
struct CutCase {
    const char* name;
    bool videoToPictures;  // else Pictures to Video
    bool byExit;           // else the close box
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}
class AConversionCutByAQuit : public ToolsWindowTest,
                              public ::testing::WithParamInterface<CutCase> {
protected:
    // The next start, as far as the first activation of its window.
    QStringList toldAtTheNextStart() {
        ravo::app::destroyWindows();
        script().reset();
        script().enable(true);
        ravo::app::createWindows();
        LogoForm->LogoTimer->stop();
        EXPECT_TRUE(waitFor([] { return MainForm->ClipRepairDone; }));
        MainForm->TntFormActivate();
        MainForm->TntFormActivate();
        return script().askedTexts();
    }
};

TEST_P(AConversionCutByAQuit, IsNamedOrToldAtTheNextStart) {
    const CutCase& c = GetParam();
    ravo::app::createWindows();
    LogoForm->LogoTimer->stop();
    QString target, figures;
    if (c.videoToPictures) {
        TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
        d->show();
        d->V2I_OpenVideo(makeVideo("clip.avi", 300));
        d->V2I_IntervalTime_LE->setText("1");
        d->V2I_FileType_RG.group->button(0)->click();
        d->V2I_Execute_Btn->click();
        ASSERT_EQ(v2iRun().Info.Running, 1);
        v2iRun().TickTimer->stop();  // the test is the clock
        for (int n = 0; n < 6; ++n) v2iRun().Step();
        target = QString::fromStdString(v2iRun().Info.SaveFolder);
        ASSERT_EQ(filesIn(target, "*.bmp").size(), 5);
        figures = "5 of 300";
    } else {
        const QString pics = home.filePath("pics");
        QDir().mkpath(pics);
        for (int k = 0; k < 12; ++k)
            ASSERT_TRUE(ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg")
                                                .arg(pics)
                                                .arg(k, 2, 10, QLatin1Char('0'))
                                                .toStdString(),
                                            numbered(32, 24, k), 90));
        TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
        d->I2V_SetSourceFolder(pics);
        d->I2V_SelectAll_BitBtnClick();
        d->I2V_Execute_Btn->click();
        ASSERT_EQ(i2vRun().Info.Running, 1);
        i2vRun().TickTimer->stop();
        for (int n = 0; n < 2000 && i2vRun().Info.FramesWritten < 4; ++n) i2vRun().Step();
        target = QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName;
        figures = "4 of 12";
    }

    if (c.byExit) {
        script().push(1);
        MainForm->Exit_BtnClick();
        const QStringList asked = script().askedTexts();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(figures)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(c.videoToPictures ? "Video to Pictures is running"
                                                        : "Pictures to Video is running"))
            << asked[0].toStdString();
    } else {
        MainForm->winId();
        QCloseEvent close;  // the title bar's close box
        QApplication::sendEvent(MainForm->windowHandle(), &close);
        QCoreApplication::sendPostedEvents(MainForm, QEvent::MetaCall);
        EXPECT_TRUE(script().askedTexts().isEmpty());
    }
    ASSERT_TRUE(MainForm->MainFormClosed);

    QStringList told = toldAtTheNextStart();
    if (c.byExit) {
        EXPECT_TRUE(told.isEmpty()) << told.join("\n---\n").toStdString();
    } else {
        ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(target))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(figures)) << told[0].toStdString();
        told = toldAtTheNextStart();
        EXPECT_TRUE(told.isEmpty()) << "told once: " << told.join("\n---\n").toStdString();
    }
    // What was written stays, whole.
    if (c.videoToPictures) {
        EXPECT_EQ(filesIn(target, "*.bmp").size(), 5);
    } else {
        MediaDetector det;
        ASSERT_TRUE(det.open(target)) << det.errorText().toStdString();
        EXPECT_EQ(det.frameCount(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, AConversionCutByAQuit,
                         ::testing::Values(CutCase{"VideoToPicturesByExit", true, true},
                                           CutCase{"VideoToPicturesByTheCloseBox", true, false},
                                           CutCase{"PicturesToVideoByExit", false, true},
                                           CutCase{"PicturesToVideoByTheCloseBox", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
