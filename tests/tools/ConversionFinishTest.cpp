// The end of a conversion: finishing the video (an encoder drains, the file is flushed) and
// flushing a batch of pictures to the disk run off the UI thread. The last tick returns at
// once, the conversion still counts as running meanwhile, and it ends, with its status,
// when the file is whole.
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

}  // namespace
