// The capture tools driven through their real handlers: timed stills from the virtual
// camera, video to pictures and pictures to video, with time driven tick by tick.
#include <cmath>

#include "camera/CameraController.h"
#include "platform/avi/AviReader.h"
#include "tests/tools/ToolsFixture.h"

namespace {

// A schedule of three JPG stills, two apart, with no start delay. The test then calls the timer
// handler itself six times and counts the files after each tick, so the timing is checked without
// waiting on real time.
TEST_F(ToolsWindowTest, TimedStillsFromTheCameraLandInTheScheduleFolder) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();

    d->TC_StartTime_LE->setText("0");
    d->TC_IntervalTime_LE->setText("2");
    d->TC_FilesNumber_LE->setText("3");
    d->TC_FileType_RG.setItemIndex(1);
    d->TC_FileType_RGClick();
    // The total time is the span from the first still to the last: (3 files − 1) × 2 = 4.
    EXPECT_EQ(d->TC_TotalTime_LE->text(), "4 [sec.]");
    // Record time only applies to clips; the clip test below shows it enabled for file type 2.
    EXPECT_FALSE(d->TC_RecordTime_LE->isEnabled());
    d->TC_Execute_BtnClick();
    // SavePath is read after Execute because Execute is what fixes the folder for the run.
    const QString folder = QString::fromStdString(TimingCapSettings.SavePath);
    // The proposed folder name is the type tag TCjpg followed by a time stamp.
    EXPECT_TRUE(folder.endsWith("TCjpg_20260304-050607")) << folder.toStdString();
    // Starting the schedule also points the stills list for type 1 at the new folder.
    EXPECT_EQ(ravo::stills::ui::listFolder(1), folder);
    ASSERT_EQ(TimingCapWork.Running, 1);

    // The status window is shown before the run, so the ticks fill its TITC fields and they can be
    // read at tick 5.
    statusWindow()->ShowInfoForm();
    // TimingCaptureCom(true) sets the still-running flag and starts the timer. The timer is
    // stopped straight after, so only the handler calls below advance the schedule.
    MainForm->TimingCaptureCom(true);
    EXPECT_TRUE(Globals.TimingCapStillRunning);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock

    std::vector<int> stillsAfterTick;
    for (int tick = 1; tick <= 6; ++tick) {
        MainForm->TimingCapture_TimerTimer();
        stillsAfterTick.push_back(filesIn(folder, "*.jpg").size());
        // At tick 5 the third and last still exists. The status shows 0 against totals of 3 files
        // and 4 seconds, and record time stays disabled for stills.
        if (tick == 5) {
            EXPECT_EQ(statusWindow()->TITC_FileNum_LE->text(),
                      "0 [ 3 " + ravo::tools::ui::toolText("TCOM_Files") + "]");
            EXPECT_EQ(statusWindow()->TITC_TotalTime_LE->text(),
                      "0 [ 4 " + ravo::tools::ui::toolText("TCOM_SS") + "]");
            EXPECT_FALSE(statusWindow()->TITC_RecTime_LE->isEnabled());
        }
    }
    // Stills land on ticks 1, 3 and 5, the interval of 2 apart. Tick 6 takes none and ends the
    // schedule.
    EXPECT_EQ(stillsAfterTick, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    // After the last still, the running flag, the timer and TimingCapWork.Running are all cleared,
    // and the log records the end.
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    EXPECT_FALSE(MainForm->Tools().TimingCapture_Timer->isActive());
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_TRUE(ravo::log::contains("Finished"));
    // Reloaded for the next run.
    EXPECT_EQ(TimingCapWork.FilesNumber, 3);

    // "Open Saving Folder" after the folder is gone opens the default folder of the type.
    statusWindow()->TITC_SavingFolder_BtnClick();
    // The first click, while the folder exists, opens it. Deleting the folder makes the second
    // click fall back to the default folder for type 1.
    QDir(folder).removeRecursively();
    statusWindow()->TITC_SavingFolder_BtnClick();
    // opened collects, in order, each folder the status window asked to open.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], folder);
    EXPECT_EQ(opened[1], ravo::stills::ui::defaultListFolder(1));
}

// A start delay of 5 is counted down by the ticks. Disable stops and reloads the schedule, Enable
// restarts it from the full delay, and a camera that goes away ends it on the next tick.
TEST_F(ToolsWindowTest, DisableStopsTheScheduleAndUnplugStopsItToo) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();  // proposes the folder name
    d->TC_StartTime_LE->setText("5");
    // Clicking the button, rather than calling its handler, also runs what closes the dialog.
    d->TC_Execute_Btn->click();
    EXPECT_FALSE(d->isVisible());
    statusWindow()->ShowInfoForm();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    MainForm->TimingCapture_TimerTimer();
    // One tick takes the start delay from 5 to 4.
    EXPECT_EQ(TimingCapWork.StartTime, 4u);

    statusWindow()->TITC_Enable_BtnClick();  // Disable
    // Disable sets Running to 0 and puts the delay back to 5, so a later Enable starts over.
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_EQ(TimingCapWork.StartTime, 5u) << "the schedule is reloaded";
    EXPECT_FALSE(Globals.TimingCapStillRunning);
    statusWindow()->TITC_Enable_BtnClick();  // Enable again: from the start delay
    EXPECT_EQ(TimingCapWork.Running, 1);
    // Enable starts the real timer again, so it is stopped once more to keep the ticks manual.
    MainForm->Tools().TimingCapture_Timer->stop();

    // A second Connect click disconnects the virtual camera.
    MainForm->Connect_BtnClick();  // the camera goes
    ASSERT_FALSE(Globals.CameraConnected);
    // With no camera, the next tick ends the schedule and stops the timer instead of capturing.
    MainForm->TimingCapture_TimerTimer();
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_FALSE(MainForm->Tools().TimingCapture_Timer->isActive());
}

// The number fields correct what is typed: a letter is dropped with a message, and a file count of
// 0 is raised to 1. Changing the schedule clears Save Scale in both the box and the settings.
TEST_F(ToolsWindowTest, NumberEditsTakeDigitsOnly) {
    ravo::app::createWindows();
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->TC_IntervalTime_LE->setText("1a");
    EXPECT_EQ(d->TC_IntervalTime_LE->text(), "1");
    EXPECT_TRUE(asked(ravo::tools::ui::toolMessage("PleaseInputNumber_MsgBox")));
    d->TC_FilesNumber_LE->setText("0");
    EXPECT_EQ(d->TC_FilesNumber_LE->text(), "1");
    d->TC_SaveScale_CB->setChecked(true);
    EXPECT_TRUE(d->Settings.SaveScale);
    d->TC_StartTime_LE->setText("7");
    EXPECT_FALSE(d->TC_SaveScale_CB->isChecked()) << "a schedule change unticks Save Scale";
    EXPECT_FALSE(d->Settings.SaveScale);
}

// One video-to-pictures run. interval is typed text; unit 0 counts frames and unit 1 seconds
// (compare 25 frames against 3 seconds in the cases below). fileType 0 writes BMP and 1 writes
// JPG. expected lists the files that must exist, skipped the ones the damage leaves out.
struct V2ICase {
    const char* name;
    const char* interval;
    int unit;
    int fileType;
    QStringList expected;
    // Dib unless a case names Mjpg.
    ravo::avi::VideoCodec codec = ravo::avi::VideoCodec::Dib;
    // A frame of the clip that cannot be read: its picture is left out and named.
    enum class Damage {
        None,
        // LastFrameCut truncates the file inside frame 249, the last of the 250 frames.
        LastFrameCut,
        // The two Frame83 kinds spoil frame 83, which an interval of 83 frames picks for the
        // second picture, clip_1.
        Frame83Overwritten,
        Frame83EndsEarly,  // its data stops half-way, the chunk keeps its size
        // Frame 0, the only frame an interval longer than the clip picks.
        FirstFrameOverwritten
    } damage = Damage::None;
    // Empty for undamaged clips.
    QStringList skipped = {};
};
// A case prints as its name (in test listings and failure messages).
inline void PrintTo(const V2ICase& c, std::ostream* os) {
    *os << c.name;
}

// TEST_P needs a fixture class that also carries the parameter type.
class VideoToPictures : public ToolsWindowTest, public ::testing::WithParamInterface<V2ICase> {};

// Opens a 250-frame clip and may damage one frame on disk, then converts it step by step. It
// checks the files written and the status line. For damaged clips it also checks that each
// surviving picture is the frame its number stands for.
TEST_P(VideoToPictures, WritesOnePicturePerInterval) {
    const V2ICase& c = GetParam();
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    // 250 frames give the 10-second total checked below, so the clip runs at 25 frames a second.
    const QString clip = makeVideo("clip.avi", 250, 40, c.codec);
    if (c.damage != V2ICase::Damage::None) {
        // The clip ends inside its last frame (a recording cut off while writing it), half
        // a frame's data is overwritten, or a frame's data ends half-way inside its chunk
        // (an end marker, then zeros).
        const bool cut = c.damage == V2ICase::Damage::LastFrameCut;
        const bool early = c.damage == V2ICase::Damage::Frame83EndsEarly;
        ravo::avi::AviFrameIndex index;
        ravo::avi::ChunkEntry frame;
        // With an interval of 83, pictures come from frames 0, 83, 166 and 249. Damaging 249 loses
        // clip_3, damaging 83 loses clip_1, and damaging 0 loses the only picture of the
        // 100-second case.
        const int damaged = cut                                                        ? 249
                            : c.damage == V2ICase::Damage::Frame83Overwritten || early ? 83
                                                                                       : 0;
        // The index gives the damaged frame's data offset and size, so the damage lands inside
        // that frame only.
        ASSERT_TRUE(index.open(clip.toStdString()) && index.frame(damaged, frame));
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Take a frame of 1000 bytes. The cut leaves 500 of them. The early end writes FF D9 at
        // 500, then 498 zeros up to 1000, so the chunk keeps its size. The overwrite puts 500 0xFF
        // bytes from byte 333, ending inside the frame.
        if (cut)
            ASSERT_TRUE(file.resize(qint64(frame.dataOffset + frame.size / 2)));
        else if (early)
            ASSERT_TRUE(file.seek(qint64(frame.dataOffset + frame.size / 2)) &&
                        file.write(QByteArray("\xff\xd9") +
                                   QByteArray(int(frame.size - frame.size / 2 - 2), '\0')) > 0);
        else
            ASSERT_TRUE(file.seek(qint64(frame.dataOffset + frame.size / 3)) &&
                        file.write(QByteArray(int(frame.size / 2), '\xff')) > 0);
    }
    // Opening the video reads the frame count and shows the length as HH:MM:SS.
    d->V2I_OpenVideo(clip);
    EXPECT_EQ(d->Settings.TotalFrames, 250);
    EXPECT_EQ(d->V2I_TotalTime_LE->text(), "00:00:10 [HH:MM:SS]");
    d->V2I_IntervalTimeUnit_CB->setCurrentIndex(c.unit);
    d->V2I_IntervalTime_LE->setText(c.interval);
    d->V2I_FileType_RG.setItemIndex(c.fileType);
    d->V2I_FileType_RGClick();
    // The planned count includes the pictures that will be skipped; damage is found only while
    // converting.
    EXPECT_EQ(d->Settings.TotalFiles, c.expected.size() + c.skipped.size());
    // Execute returns false when no run starts, and the fatal assert stops the test there.
    ASSERT_TRUE(d->V2I_Execute_BtnClick());
    EXPECT_TRUE(Globals.Vid2ImgRunning);
    // The step timer is stopped, and runSteps calls Step until Running falls to 0.
    v2iRun().TickTimer->stop();
    runSteps([&] { return v2iRun().Info.Running != 0; }, [&] { v2iRun().Step(); });
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    // (The list timer may have taken the program-wide flag by now; the record keeps it.)
    EXPECT_EQ(v2iRun().Info.NewFilesReady, 1) << "the list is told of the new pictures";
    const QString folder = QString::fromStdString(v2iRun().Info.SaveFolder);
    // Only the pictures that could be written exist; no file is left for a skipped frame.
    EXPECT_EQ(filesIn(folder, "*.*"), c.expected);
    EXPECT_EQ(ravo::stills::ui::listFolder(c.fileType), folder);
    // For MjpgClipWhoseOnlyPictureIsDamaged, 0 of 1 pictures are written, giving "Failed
    // 100%(0/1)". A clip cut in its last frame gives "Finished 100%(3/4)".
    const int written = int(c.expected.size());
    // A run that wrote no picture at all failed, whatever it came to.
    EXPECT_EQ(statusWindow()->TIVI_Status_Lab->text(),
              QString("%1 100%(%2/%3)")
                  .arg(written == 0 ? "Failed" : "Finished")
                  .arg(written)
                  .arg(written + c.skipped.size()));
    // Each skipped file name must have appeared in a message to the user.
    for (const QString& name : c.skipped) EXPECT_TRUE(asked(name)) << name.toStdString();
    // Every picture is its own frame, numbered by its place (frame k is coloured by k).
    for (int i = 0; !c.skipped.isEmpty() && i < written; ++i) {
        ravo::Image24 img;
        const std::string path = (folder + "/" + c.expected[i]).toStdString();
        ASSERT_TRUE(c.fileType == 1 ? ravo::readJpegFile(path, img) : ravo::readBmpFile(path, img));
        const int number = QString(c.expected[i]).section('_', 1).section('.', 0, 0).toInt();
        const int frame = int(std::lround(number * v2iRun().Info.IntervalSeconds * 25));
        // A tolerance of 4 covers the JPEG compression of MJPG frames and of JPG output.
        EXPECT_NEAR(ravo::colourRed(img.pixel(3, 3)), frame % 12 * 20, 4) << path;
    }
}

// At 25 frames over 250, pictures come from frames 0 to 225, ten files. At 3 seconds over 10, they
// come from 0, 3, 6 and 9 seconds, four files. At 100 seconds, only the first frame is taken. The
// final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Intervals, VideoToPictures,
    ::testing::Values(V2ICase{"Every25Frames",
                              "25",
                              0,
                              0,
                              {"clip_0.bmp", "clip_1.bmp", "clip_2.bmp", "clip_3.bmp", "clip_4.bmp",
                               "clip_5.bmp", "clip_6.bmp", "clip_7.bmp", "clip_8.bmp",
                               "clip_9.bmp"}},
                      V2ICase{"EveryThreeSecondsAsJpeg",
                              "3",
                              1,
                              1,
                              {"clip_0.jpg", "clip_1.jpg", "clip_2.jpg", "clip_3.jpg"}},
                      V2ICase{"IntervalLongerThanTheVideo", "100", 1, 0, {"clip_0.bmp"}},
                      V2ICase{"MjpgClipCutInItsLastFrame",
                              "83",
                              0,
                              0,
                              {"clip_0.bmp", "clip_1.bmp", "clip_2.bmp"},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::LastFrameCut,
                              {"clip_3.bmp"}},
                      V2ICase{"MjpgClipCutInItsLastFrameAsJpeg",
                              "83",
                              0,
                              1,
                              {"clip_0.jpg", "clip_1.jpg", "clip_2.jpg"},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::LastFrameCut,
                              {"clip_3.jpg"}},
                      V2ICase{"DibClipCutInItsLastFrame",
                              "83",
                              0,
                              0,
                              {"clip_0.bmp", "clip_1.bmp", "clip_2.bmp"},
                              ravo::avi::VideoCodec::Dib,
                              V2ICase::Damage::LastFrameCut,
                              {"clip_3.bmp"}},
                      V2ICase{"MjpgClipWithADamagedFrame",
                              "83",
                              0,
                              0,
                              {"clip_0.bmp", "clip_2.bmp", "clip_3.bmp"},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::Frame83Overwritten,
                              {"clip_1.bmp"}},
                      V2ICase{"MjpgClipWithAFrameEndingEarlyInItsChunk",
                              "83",
                              0,
                              0,
                              {"clip_0.bmp", "clip_2.bmp", "clip_3.bmp"},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::Frame83EndsEarly,
                              {"clip_1.bmp"}},
                      V2ICase{"MjpgClipWithAFrameEndingEarlyInItsChunkAsJpeg",
                              "83",
                              0,
                              1,
                              {"clip_0.jpg", "clip_2.jpg", "clip_3.jpg"},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::Frame83EndsEarly,
                              {"clip_1.jpg"}},
                      V2ICase{"MjpgClipWhoseOnlyPictureIsDamaged",
                              "100",
                              1,
                              0,
                              {},
                              ravo::avi::VideoCodec::Mjpg,
                              V2ICase::Damage::FirstFrameOverwritten,
                              {"clip_0.bmp"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both kinds of clip: DIB frames through the pipeline, MJPG frames read straight from the
// file with the next one read ahead while a picture is written.
// The quantisation tables of a JPEG file's bytes (every DQT segment, in order).
static std::vector<std::uint8_t> quantTables(const std::vector<std::uint8_t>& jpeg) {
    // Walks the segments after the two-byte start marker. Each segment is FF, a marker byte and a
    // big-endian length that counts itself but not the marker. For example, FF DB 00 43 gives
    // length 67: the 65 bytes from p + 4 are copied and p moves on by 69.
    std::vector<std::uint8_t> tables;
    // The loop also ends at the first position that does not hold FF, since no segment starts
    // there.
    for (std::size_t p = 2; p + 4 <= jpeg.size() && jpeg[p] == 0xFF;) {
        const std::uint8_t marker = jpeg[p + 1];
        const std::size_t length = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        // Stops at start-of-scan (DA), where entropy-coded data follows, and at any length that
        // would run past the end of the bytes.
        if (marker == 0xDA || p + 2 + length > jpeg.size()) break;
        if (marker == 0xDB)
            tables.insert(tables.end(), jpeg.begin() + std::ptrdiff_t(p + 4),
                          jpeg.begin() + std::ptrdiff_t(p + 2 + length));
        p += 2 + length;
    }
    return tables;
}

// Each codec is converted to each file type at an interval of 7 frames, and the run is aborted
// after three pictures. The files are checked for the right frame and size, and JPG files for the
// chosen quality.
TEST_F(ToolsWindowTest, VideoToPicturesPicksTheFrameAtEachTime) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    struct Case {
        ravo::avi::VideoCodec codec;
        int fileType;  // 0 BMP, 1 JPG
    };
    for (const Case c :
         {Case{ravo::avi::VideoCodec::Dib, 0}, Case{ravo::avi::VideoCodec::Mjpg, 0},
          Case{ravo::avi::VideoCodec::Dib, 1}, Case{ravo::avi::VideoCodec::Mjpg, 1}}) {
        const bool mjpg = c.codec == ravo::avi::VideoCodec::Mjpg;
        const bool jpg = c.fileType == 1;
        const QString name = QString(mjpg ? "mjpg" : "dib") + (jpg ? "2jpg" : "2bmp");
        SCOPED_TRACE(name.toStdString());
        d->V2I_OpenVideo(makeVideo(name + ".avi", 250, 40, c.codec));
        d->V2I_IntervalTimeUnit_CB->setCurrentIndex(0);
        d->V2I_IntervalTime_LE->setText("7");  // frames 0, 7, 14 ...: colours 0, 7, 2 ...
        d->V2I_FileType_RG.setItemIndex(c.fileType);
        d->V2I_FileType_RGClick();
        if (jpg) {
            d->V2I_JPG_Quility_RG.setItemIndex(2);  // low: tables far from the clip's
            // The click is what makes the choice take effect; the table check below expects it in
            // Globals.JpegQuality.
            d->V2I_JPG_Quility_RGClick();
        }
        ASSERT_TRUE(d->V2I_Execute_BtnClick());
        v2iRun().TickTimer->stop();
        v2iRun().Step();  // initialise
        // After the first step the media reader exists, and it reads only MJPG clips straight from
        // the file.
        ASSERT_TRUE(MainForm->Tools().VideoToPictures().MediaDetector);
        EXPECT_EQ(MainForm->Tools().VideoToPictures().MediaDetector->readsDirectly(), mjpg);
        for (int i = 0; i < 3; ++i) v2iRun().Step();  // 3 pictures
        // A JPG picture of an MJPG clip is the clip's frame re-encoded, never decoded.
        EXPECT_EQ(MainForm->Tools().VideoToPictures().MediaDetector->framesReadAhead(),
                  mjpg && !jpg ? 3 : 0)
            << "the first picture was read after the opening tick, every later one while "
               "the one before was written";
        // Abort takes effect on the next Step rather than at once, so one more step follows.
        v2iRun().Abort();
        v2iRun().Step();
        // The pictures are flushed off the UI thread; the end arrives through the event loop.
        EXPECT_TRUE(waitFor([&] { return v2iRun().Info.Running == 0; }, 60000));
        // An aborted run reports Disable rather than Finished.
        EXPECT_TRUE(statusWindow()->TIVI_Status_Lab->text().startsWith("Disable"));
        const QString folder = QString::fromStdString(v2iRun().Info.SaveFolder);
        const QStringList files = filesIn(folder, name + (jpg ? "_*.jpg" : "_*.bmp"));
        ASSERT_EQ(files.size(), 3);
        // Frames 0, 7 and 14 carry colour index frame % 12, which is 0, 7 and 2.
        const int expectK[] = {0, 7, 14 % 12};
        for (int i = 0; i < 3; ++i) {
            const std::string path = (folder + "/" + files[i]).toStdString();
            ravo::Image24 img;
            ASSERT_TRUE(jpg ? ravo::readJpegFile(path, img) : ravo::readBmpFile(path, img));
            ASSERT_EQ(img.width(), 32);
            ASSERT_EQ(img.height(), 24);
            // The colour is exact only for an uncompressed clip written to BMP; either JPEG stage
            // may shift the red by a few levels.
            EXPECT_NEAR(ravo::colourRed(img.pixel(3, 3)), expectK[i] * 20, mjpg || jpg ? 4 : 0)
                << files[i].toStdString();
            if (jpg) {
                // At the quality chosen: the tables a picture encoded at it carries.
                std::vector<std::uint8_t> bytes, ours;
                // The read limit of 1 << 20 bytes is far above the size of a 32 × 24 JPEG.
                ASSERT_TRUE(ravo::files::readWholeFile(path, bytes, 1 << 20));
                // Re-encoding the decoded picture at Globals.JpegQuality gives the tables that
                // quality yields. Equal tables show the file was encoded at the chosen quality,
                // not copied from the clip.
                ASSERT_TRUE(ravo::encodeJpeg(img, Globals.JpegQuality, ours));
                EXPECT_EQ(quantTables(bytes), quantTables(ours)) << files[i].toStdString();
            }
        }
    }
    // The status line stays and follows a change of language, figures and all.
    const QString figures = statusWindow()->TIVI_Status_Lab->text().section(' ', 1);
    // figures holds everything after the first word of the status, so switching to German must
    // translate only that word.
    MainForm->Lang_GermanClick();
    EXPECT_EQ(statusWindow()->TIVI_Status_Lab->text(), "Deaktiviert " + figures);
}

// When the folder is replaced by a file mid-run, the conversion ends with a message and a log
// entry.
TEST_F(ToolsWindowTest, VideoToPicturesStopsWithAMessageWhenTheFolderVanishes) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    d->show();  // proposes the folder name
    d->V2I_OpenVideo(makeVideo("clip.avi"));
    d->V2I_IntervalTime_LE->setText("25");
    ASSERT_TRUE(d->V2I_Execute_BtnClick());
    v2iRun().TickTimer->stop();
    v2iRun().Step();
    v2iRun().Step();
    v2iRun().Step();
    const QString folder = QString::fromStdString(v2iRun().Info.SaveFolder);
    // The first step only initialises, so three steps give two pictures.
    ASSERT_EQ(filesIn(folder, "*.*").size(), 2u);
    // The folder is replaced by a file: nothing can be written there any more.
    QDir(folder).removeRecursively();
    // A file with the folder's name takes its place, so neither the folder nor any picture in it
    // can be made.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The third argument caps the loop at 50 steps, so a run that never ends makes the wait give
    // up and the next check fail.
    runSteps([&] { return v2iRun().Info.Running != 0; }, [&] { v2iRun().Step(); }, 50);
    EXPECT_EQ(v2iRun().Info.Running, 0) << "the conversion ends instead of retrying forever";
    EXPECT_TRUE(asked(ravo::stills::ui::messageText("SaveImageFailed_MsgBox")))
        << "the user is told";
    EXPECT_TRUE(ravo::log::contains("V2I Convert error"));
}

// A video deleted after being opened is caught at Execute: it returns false, disables the button
// and starts nothing.
TEST_F(ToolsWindowTest, VideoToPicturesRefusesAMissingVideo) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
    const QString path = makeVideo("gone.avi", 10);
    d->V2I_OpenVideo(path);
    EXPECT_TRUE(d->V2I_Execute_Btn->isEnabled());
    QFile::remove(path);
    EXPECT_FALSE(d->V2I_Execute_BtnClick());
    EXPECT_FALSE(d->V2I_Execute_Btn->isEnabled());
    EXPECT_EQ(v2iRun().Info.Running, 0);
}

// direction 0 plays the pictures forward and 1 in reverse, matching FRW and REV in the preview
// test.
struct I2VCase {
    const char* name;
    int compression;  // 0 uncompressed, 1 MJPG
    int direction;
    int fps;
};
// A case prints as its name (in test listings and failure messages).
inline void PrintTo(const I2VCase& c, std::ostream* os) {
    *os << c.name;
}

class PicturesToVideo : public ToolsWindowTest, public ::testing::WithParamInterface<I2VCase> {};

// Writes 11 pictures and one fake, selects every listed picture and converts them. The AVI must
// hold all 11 frames at the chosen rate, and its size and colour come from whichever picture is
// first in the chosen direction.
TEST_P(PicturesToVideo, MakesAnAviWithEverySelectedPicture) {
    const I2VCase& c = GetParam();
    ravo::app::createWindows();
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg").arg(pics).arg(k).toStdString(),
                                        numbered(48, 32, k), 95));
    // A picture of another size and a file that only claims to be a JPEG.
    ASSERT_TRUE(ravo::writeJpegFile((pics + "/p99.jpg").toStdString(), numbered(96, 64, 11), 95));
    // The fake has only the .jpg name; its content is plain text, and the source list leaves it
    // out.
    QFile fake(pics + "/zz.jpg");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();

    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(pics);
    EXPECT_EQ(d->OrgFileList_LB->count(), 11) << "the fake is not listed";
    d->I2V_SelectAll_BitBtnClick();
    EXPECT_EQ(d->SelFileList_LB->count(), 11);
    EXPECT_EQ(d->I2V_SelectNum_LE->text(), "11");
    d->I2V_FrameRate_TB->setValue(c.fps);
    d->I2V_Compression_RG.setItemIndex(c.compression);
    d->I2V_Direction_RG.setItemIndex(c.direction);
    // A compressed run takes an encoder choice from the scripted input, so the answer is queued
    // before Execute.
    if (c.compression == 1) script().pushText(QStringLiteral("JPEG image encoder"));
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    EXPECT_FALSE(Globals.Img2VidRunning);
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(11/11)"))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();

    const QString video =
        QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName;
    EXPECT_TRUE(i2vRun().Info.FileName.startsWith("I2Vvid_20260304-050607"));
    MediaDetector det;
    ASSERT_TRUE(det.open(video)) << det.errorText().toStdString();
    EXPECT_EQ(det.frameCount(), 11);
    // p99 is the last picture listed, so it is the first frame in reverse. Its 96 × 64 size then
    // sets the video's size, while the 48 × 32 pictures still count among the 11 frames.
    EXPECT_EQ(det.width(), c.direction == 1 ? 96 : 48) << "the first frame sets the size";
    // The frame period is kept in whole milliseconds. 7 fps gives 1000 / 7 = 142 ms and so 7.04
    // fps; 30 fps gives 33 ms and 30.30 fps; 5 fps gives exactly 200 ms.
    EXPECT_NEAR(det.frameRate(), 1000.0 / (1000 / c.fps), 0.01);
    ravo::Image24 first;
    ASSERT_TRUE(det.frameNumbered(0, first));
    const int k = c.direction == 1 ? 11 : 0;
    // k is the colour of the first frame: 11 for p99 in reverse, 0 for p0 forward. The tolerance
    // of 12 allows for JPEG in both the source pictures and the MJPG frames.
    EXPECT_NEAR(ravo::colourRed(first.pixel(2, 2)), k * 20, 12);
}

INSTANTIATE_TEST_SUITE_P(Modes, PicturesToVideo,
                         ::testing::Values(I2VCase{"UncompressedForward5fps", 0, 0, 5},
                                           I2VCase{"MjpgReverse30fps", 1, 1, 30},
                                           I2VCase{"Mjpg7fps", 1, 0, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Disabling a run part way leaves a video of the frames already added: three steps, then Disable,
// give an AVI of three frames.
TEST_F(ToolsWindowTest, PicturesToVideoDisableKeepsTheFramesWritten) {
    ravo::app::createWindows();
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(ravo::writeBmpFile(QStringLiteral("%1/p%2.bmp").arg(pics).arg(k).toStdString(),
                                       numbered(40, 30, k)));
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    // File type 0 lists the BMP pictures written above.
    d->I2V_FileType_RG.setItemIndex(0);
    d->I2V_SetSourceFolder(pics);
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    for (int i = 0; i < 3; ++i) i2vRun().Step();
    statusWindow()->ShowInfoForm();
    statusWindow()->TIIV_EnDis_BtnClick();
    // One step after Disable is needed for the run to act on it.
    i2vRun().Step();
    // The video is finished off the UI thread; the end arrives through the event loop.
    EXPECT_TRUE(waitFor([&] { return i2vRun().Info.Running == 0; }, 60000));
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Disable"));
    const QString figures = statusWindow()->TIIV_Status_Lab->text().section(' ', 1);
    // A language change translates only the first word of the status.
    MainForm->Lang_GermanClick();
    EXPECT_EQ(statusWindow()->TIIV_Status_Lab->text(), "Deaktiviert " + figures);
    MediaDetector det;
    ASSERT_TRUE(
        det.open(QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName));
    EXPECT_EQ(det.frameCount(), 3);
}

}  // namespace

namespace {

// The preview direction is named in the language in use.
TEST_F(ToolsWindowTest, PreviewDirectionIsInTheLanguageInUse) {
    // Each language is switched through its menu handler, then the dialog is shown and its two
    // direction captions are read.
    ravo::app::createWindows();
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    auto items = [&] {
        return QStringList{d->I2V_Direction_RG.group->button(0)->text(),
                           d->I2V_Direction_RG.group->button(1)->text()};
    };
    // Each case pairs a TMainForm language handler, called through the member pointer, with the
    // two captions it must give.
    const struct {
        void (TMainForm::*language)();
        QStringList words;
    } cases[] = {{&TMainForm::Lang_GermanClick, {"Vorwärts", "Rückwärts"}},
                 {&TMainForm::Lang_SpanishClick, {"Adelante", "Atrás"}},
                 {&TMainForm::Lang_EnglishClick, {"FRW", "REV"}}};
    for (const auto& c : cases) {
        (MainForm->*c.language)();
        d->show();
        EXPECT_EQ(items(), c.words);
        d->hide();
    }
}

// Previews three pictures at 7 fps. Forward without repeat stops after the last picture and goes
// back to the first. Reverse with repeat wraps round until paused, and Stop shows the end picture
// for that direction.
TEST_F(ToolsWindowTest, PreviewPlaysTheSelectionAndStopsAtTheEndWithoutRepeat) {
    ravo::app::createWindows();
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg").arg(pics).arg(k).toStdString(),
                                        numbered(48, 32, k), 95));
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(pics);
    // Preview needs a selection; the source list alone does not enable it.
    EXPECT_FALSE(d->I2V_Preview_Btn->isEnabled());
    d->I2V_SelectAll_BitBtnClick();
    EXPECT_TRUE(d->I2V_Preview_Btn->isEnabled());
    d->I2V_FrameRate_TB->setValue(7);
    // The rate is shown with two digits, and 1000 / 7 truncates to a period of 142 ms.
    EXPECT_EQ(d->I2V_FrameRate_LE->text(), "07");
    EXPECT_EQ(d->Settings.FramePeriod, 142);

    d->I2V_Preview_BtnClick();
    // PreviewState 0 is playing, 1 paused and 2 stopped, as the checks below show.
    EXPECT_EQ(d->PreviewState, 0);
    EXPECT_FALSE(d->I2V_Select_BitBtn->isEnabled()) << "lists are locked while playing";
    d->PreviewTimer->stop();  // the test is the clock
    std::vector<int> rows;
    // Preview starts on row 0, so three steps show rows 1 and 2, then, past the end, stop back on
    // row 0.
    for (int i = 0; i < 3; ++i) {
        d->I2V_TimerStep();
        rows.push_back(d->SelFileList_LB->currentRow());
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 0})) << "the end stops and shows the first again";
    EXPECT_EQ(d->PreviewState, 2);
    EXPECT_FALSE(d->I2V_Preview_Image->pixmap().isNull());

    // Reverse with repeat runs on past the first picture until paused.
    d->I2V_Direction_RG.setItemIndex(1);
    d->I2V_Direction_RGClick();
    d->I2V_Repeat_Btn->setChecked(true);
    d->I2V_Repeat_BtnClick();
    d->I2V_Preview_BtnClick();
    d->PreviewTimer->stop();
    rows.clear();
    // Reverse starts on the last row, 2. The steps give 1 and 0, wrap to 2 because repeat is on,
    // then give 1.
    for (int i = 0; i < 4; ++i) {
        d->I2V_TimerStep();
        rows.push_back(d->SelFileList_LB->currentRow());
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 2, 1}));
    EXPECT_EQ(d->PreviewState, 0);
    d->I2V_Pause_BtnClick();
    EXPECT_EQ(d->PreviewState, 1);
    d->I2V_TimerStep();
    EXPECT_EQ(d->SelFileList_LB->currentRow(), 1) << "a paused preview does not move";
    d->I2V_Stop_BtnClick();
    EXPECT_EQ(d->PreviewState, 2);
    EXPECT_EQ(d->SelFileList_LB->currentRow(), 2) << "stop shows the last picture for REV";
}

}  // namespace

namespace {

// A single 2-second AVI clip with no start delay. Tick 1 starts recording into the schedule
// folder, tick 3 ends the clip and tick 4 ends the schedule.
TEST_F(ToolsWindowTest, TimedClipsAreRecordedIntoTheScheduleFolder) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    d->show();
    d->TC_StartTime_LE->setText("0");
    d->TC_FilesNumber_LE->setText("1");
    // File type 2 is the clip type, which enables the record time and compression controls.
    d->TC_FileType_RG.setItemIndex(2);
    d->TC_FileType_RGClick();
    d->TC_RecordTime_LE->setText("2");
    EXPECT_TRUE(d->TC_RecordTime_LE->isEnabled());
    // With one file, the total time is the record time, 2 seconds, written in this type's own
    // format.
    EXPECT_EQ(d->TC_TotalTime_LE->text(), "2(sec.)");
    EXPECT_TRUE(d->TC_Compression_Btn->isEnabled());
    d->TC_Execute_Btn->click();
    const QString folder = QString::fromStdString(TimingCapSettings.SavePath);
    ASSERT_TRUE(folder.contains("TCavi_"));
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();
    EXPECT_TRUE(Globals.TimingCapVideoRunning);

    MainForm->TimingCapture_TimerTimer();  // tick 1: the clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    // SaveDialog1FileName holds the path the clip is being recorded to.
    const QString clip = MainForm->Camera().SaveDialog1FileName;
    EXPECT_TRUE(clip.startsWith(folder)) << clip.toStdString();
    // Real frames must reach the file before the clip is ended; otherwise the frame count check
    // below could see an empty clip.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(clip).size() > 100000; }));
    MainForm->TimingCapture_TimerTimer();
    EXPECT_TRUE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();  // tick 3: the clip ends
    EXPECT_FALSE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();  // tick 4: the schedule ends
    EXPECT_FALSE(Globals.TimingCapVideoRunning);
    // Exactly one clip is written into the schedule folder.
    EXPECT_EQ(filesIn(folder, "*.avi").size(), 1);
    MediaDetector det;
    ASSERT_TRUE(det.open(clip)) << det.errorText().toStdString();
    EXPECT_GT(det.frameCount(), 0);
}

}  // namespace

namespace {

// The status window tracks its menu item. Showing it sets InfoShown and disables the item; closing
// it re-enables the item. Reopening keeps the last page, and shut-down closes the window and
// clears InfoShown.
TEST_F(ToolsWindowTest, StatusWindowFollowsTheMenuItemAndItsCloseButtons) {
    ravo::app::createWindows();
    MainForm->InfoStatus_Tool->trigger();
    EXPECT_TRUE(statusWindow()->isVisible());
    EXPECT_EQ(statusWindow()->InfoShown, 1);
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->InfoStatus_Tool->isEnabled());
    EXPECT_FALSE(statusWindow()->TITC_Enable_Btn->isEnabled()) << "no camera";
    // The image-to-video page is chosen before closing, so the reopen can show that the page was
    // kept.
    statusWindow()->Tool_Info_PC->setCurrentWidget(statusWindow()->TIIV_Info_TS);
    statusWindow()->TIIV_Close_Btn->click();
    EXPECT_FALSE(statusWindow()->isVisible());
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->InfoStatus_Tool->isEnabled());
    MainForm->InfoStatus_Tool->trigger();
    EXPECT_EQ(statusWindow()->Tool_Info_PC->currentWidget(), statusWindow()->TIIV_Info_TS);
    MainForm->CloseToolStatusWindow();  // shut-down
    EXPECT_FALSE(statusWindow()->isVisible());
    EXPECT_EQ(statusWindow()->InfoShown, 0);
}

}  // namespace

namespace {

// Mode 1 takes a typed folder name under the default JPG folder. Mode 2 takes the folder picker's
// choice, which becomes the list folder for type 1 on Execute.
TEST_F(ToolsWindowTest, FolderNameModesOfTheTimedCapture) {
    ravo::app::createWindows();
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    const QString jpgBase = ravo::stills::ui::defaultListFolder(1);

    // Key in: the typed name under the default folder; an existing folder is announced.
    d->TC_FolderGenerateMode_RG.setItemIndex(1);
    d->TC_FolderGenerateMode_RGClick();
    EXPECT_FALSE(d->TC_FolderName_LE->isReadOnly());
    // Key-in mode starts from the proposed name TCjpg.
    EXPECT_EQ(d->TC_FolderName_LE->text(), "TCjpg");
    QDir().mkpath(jpgBase + "/Plants");
    d->TC_FolderName_LE->setText("Plants");
    // The saving path follows each edit, before the field is left.
    EXPECT_EQ(QString::fromStdString(d->Settings.SavePath), jpgBase + "/Plants");
    d->TC_FolderName_LEExit();  // leaving the field
    // The existing-folder message puts the quoted folder name ahead of the text.
    EXPECT_TRUE(asked("\"Plants\" " + ravo::tools::ui::toolMessage("FolderNameExisted_MsgBox")));
    d->TC_FolderName_LE->setText("");
    // Clearing the field asks for a name straight away.
    EXPECT_TRUE(asked(ravo::tools::ui::toolMessage("PleaseInputFolderName_MsgBox")));

    // Assign: the folder picker's choice.
    const QString chosen = home.filePath("chosen");
    QDir().mkpath(chosen);
    // The picker hook returns a fixed folder instead of asking. It is reset to nullptr right after
    // use, so the hook does not outlast this test.
    ravo::sys::setFolderPicker([&](const QString&, const QString&) { return chosen; });
    d->TC_FolderGenerateMode_RG.setItemIndex(2);
    d->TC_FolderGenerateMode_RGClick();
    EXPECT_TRUE(d->TC_SavePath_Btn->isEnabled());
    d->TC_SavePath_BtnClick();
    ravo::sys::setFolderPicker(nullptr);
    EXPECT_EQ(d->TC_SavePath_LE->text(), chosen);
    // The folder name field shows the last part of the chosen path.
    EXPECT_EQ(d->TC_FolderName_LE->text(), "chosen");
    EXPECT_EQ(QString::fromStdString(d->Settings.SavePath), chosen);
    d->TC_Execute_BtnClick();
    EXPECT_EQ(ravo::stills::ui::listFolder(1), chosen);
}

}  // namespace

namespace {

// A typed folder name stays under the default folder: separators and ".." are refused
// with a message when the field is left or Start is pressed, and nothing pops up while
// the name is being typed.
TEST_F(ToolsWindowTest, TypedFolderNameCannotLeaveTheDefaultFolder) {
    // Each bad name is typed key by key in key-in mode, then Start is pressed. Nothing may be made
    // outside the default JPG folder.
    ravo::app::createWindows();
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    const QString jpgBase = ravo::stills::ui::defaultListFolder(1);
    d->TC_FolderGenerateMode_RG.setItemIndex(1);
    d->TC_FolderGenerateMode_RGClick();
    // before keeps the path that key-in mode set; the end of the test checks it is the default JPG
    // folder plus TCjpg.
    const QString before = QString::fromStdString(TimingCapSettings.SavePath);
    const QString refused = ravo::tools::ui::toolMessage("FolderNameInvalid_MsgBox");
    // An empty message would let the check below pass on a blank text.
    ASSERT_FALSE(refused.isEmpty());

    for (const QString& name : {QStringLiteral("x/../../../../../../esc"), QStringLiteral(".."),
                                QStringLiteral("a\\b"), QStringLiteral(".")}) {
        SCOPED_TRACE(name.toStdString());
        d->show();
        // The scripted replies are cleared and turned on for each name, so asked() holds only this
        // name's messages.
        script().reset();
        script().enable(true);
        // Typed key by key: no box steals the input, the saving path keeps a safe folder.
        d->TC_FolderName_LE->clear();
        // Each prefix is set in turn, as typing would set it: "a\\b" becomes "a", "a\\" and
        // "a\\b". Clearing the field first may raise the please-input message, the only one
        // allowed.
        for (int i = 1; i <= name.size(); ++i) d->TC_FolderName_LE->setText(name.left(i));
        EXPECT_TRUE(script().asked().empty() ||
                    (script().asked().size() == 1 &&
                     script().asked()[0].text ==
                         ravo::tools::ui::toolMessage("PleaseInputFolderName_MsgBox")))
            << "only the cleared field is told";
        // While a bad name is typed, the saving path stays under the default folder and holds no
        // "..".
        EXPECT_TRUE(QString::fromStdString(TimingCapSettings.SavePath).startsWith(jpgBase + "/"));
        EXPECT_FALSE(QString::fromStdString(TimingCapSettings.SavePath).contains(".."));

        // Start refuses it, tells why, and keeps the dialog for a better name.
        script().reset();
        script().enable(true);
        d->TC_Execute_Btn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(TimingCapSettings.Running, 0);
        // The refusal message has a %1 slot that takes the typed name.
        EXPECT_TRUE(asked(refused.arg(name)));
        d->hide();
    }
    // The name that climbs six levels must not have made "esc" in the home folder.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("esc")));
    EXPECT_EQ(before, jpgBase + "/TCjpg");

    // A plain name that exists: announced once when the field is left, not again on Start.
    QDir().mkpath(jpgBase + "/Roots");
    d->TC_FolderName_LE->setText("Roots");
    script().reset();
    script().enable(true);
    // Leaving the field gives the one existing-folder message. Start then accepts the name without
    // asking again, so there is one message in all.
    d->TC_FolderName_LEExit();
    ASSERT_TRUE(d->TC_Execute_BtnClick());
    EXPECT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(QString::fromStdString(TimingCapSettings.SavePath), jpgBase + "/Roots");
    EXPECT_EQ(TimingCapSettings.Running, 1);
}

}  // namespace

namespace {

// count JPEG pictures p00.jpg ... in a folder "pics" of the home folder.
QString writePictures(const QString& home, int count) {
    // Names are zero-padded to two digits so they sort in number order, and the colour index wraps
    // at 12. EXPECT is used rather than ASSERT because a fatal assert works only in a function
    // returning void.
    const QString pics = home + "/pics";
    QDir().mkpath(pics);
    for (int k = 0; k < count; ++k)
        EXPECT_TRUE(ravo::writeJpegFile(
            QStringLiteral("%1/p%2.jpg").arg(pics).arg(k, 2, 10, QLatin1Char('0')).toStdString(),
            numbered(16, 12, k % 12), 90));
    return pics;
}

// A second Tools › Pictures to Video while a conversion runs: the item is disabled, and
// showing the dialog leaves the running job alone: every picture is written.
TEST_F(ToolsWindowTest, PicturesToVideoIsNotCutShortByShowingTheDialogAgain) {
    // The Tools menu item is disabled while a run is on. Showing and hiding the dialog mid-run
    // refreshes its lists but must not cut the run short: all 12 pictures become frames.
    ravo::app::createWindows();
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(writePictures(home.path(), 12));
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();  // the test is the clock
    // Four steps leave the run part way through the 12 pictures.
    for (int i = 0; i < 4; ++i) i2vRun().Step();

    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->Img2Vid_Tool->isEnabled());
    d->show();  // the dialog shown again refreshes its lists
    d->hide();
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().startsWith("Finished 100%(12/12)"))
        << statusWindow()->TIIV_Status_Lab->text().toStdString();
    MediaDetector det;
    ASSERT_TRUE(
        det.open(QString::fromStdString(i2vRun().Info.SaveFolder) + "/" + i2vRun().Info.FileName));
    EXPECT_EQ(det.frameCount(), 12);
    MainForm->UpdateActions();
    // The menu item is enabled again once the run has ended.
    EXPECT_TRUE(MainForm->Img2Vid_Tool->isEnabled());
}

// No conversion replaces or deletes a video: a refused Execute touches nothing, and
// every conversion gets a name of its own, in both name modes.
TEST_F(ToolsWindowTest, PicturesToVideoNeverReplacesAnEarlierVideo) {
    // Converts the same three pictures several times, checking that the earlier files stay as they
    // were.
    ravo::app::createWindows();
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    const QString pics = writePictures(home.path(), 3);
    d->I2V_SetSourceFolder(pics);
    auto convert = [&] {
        d->I2V_SelectAll_BitBtnClick();
        // An empty name means Execute refused to start.
        if (!d->I2V_Execute_BtnClick()) return QString();
        i2vRun().TickTimer->stop();
        runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
        return i2vRun().Info.FileName;
    };
    const QString first = convert();
    // The first name is the tool tag plus the time stamp.
    ASSERT_EQ(first, "I2Vvid_20260304-050607.avi");
    const QString save = QString::fromStdString(i2vRun().Info.SaveFolder);
    const qint64 firstSize = QFileInfo(save + "/" + first).size();
    ASSERT_GT(firstSize, 0);

    // With compression, a first picture that is gone cancels before anything is deleted.
    d->I2V_Compression_RG.setItemIndex(1);
    d->I2V_SelectAll_BitBtnClick();
    // Removing p00 after selection makes a compressed Execute fail on its first picture, and the
    // earlier video keeps its size.
    QFile::remove(pics + "/p00.jpg");
    EXPECT_FALSE(d->I2V_Execute_BtnClick());
    EXPECT_EQ(QFileInfo(save + "/" + first).size(), firstSize);
    d->I2V_Compression_RG.setItemIndex(0);

    // The same automatic time and a typed name that is taken: the next free names.
    const QString second = convert();
    // The same time stamp again gives the suffix _1 instead of replacing the first video.
    EXPECT_EQ(second, "I2Vvid_20260304-050607_1.avi");
    d->I2V_FileGenerateMode_RG.setItemIndex(1);
    d->I2V_FileGenerateMode_RGClick();
    d->I2V_FileName_LE->setText("Growth");
    QFile other(save + "/Growth.avi");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    // A typed name whose file exists also gets the next free suffix, and the existing Growth.avi
    // keeps its bytes.
    EXPECT_EQ(convert(), "Growth_1.avi");
    EXPECT_EQ(QFileInfo(save + "/" + first).size(), firstSize);
    EXPECT_TRUE(QFileInfo::exists(save + "/" + second));
    QFile kept(save + "/Growth.avi");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

// A conversion that would make nothing says why, and the dialog stays open for another
// choice.
TEST_F(ToolsWindowTest, PicturesToVideoOfNoPicturesSaysWhy) {
    // Execute with nothing selected shows a message and starts nothing. With the button forced on
    // and the selection emptied again, clicking it leaves the dialog open.
    ravo::app::createWindows();
    TImg2VidDlg* i2v = MainForm->Tools().PicturesToVideoDialog();
    i2v->I2V_SetSourceFolder(writePictures(home.path(), 2));
    i2v->show();
    i2v->I2V_Execute_BtnClick();  // Return on the default button: nothing is selected
    EXPECT_TRUE(asked(ravo::tools::ui::toolMessage("NoPicturesSelected_MsgBox")));
    EXPECT_EQ(i2vRun().Info.Running, 0);
    i2v->I2V_SelectAll_BitBtnClick();
    i2v->I2V_UnselectAll_BitBtnClick();
    // The button is forced on so the click reaches the handler with an empty selection.
    i2v->I2V_Execute_Btn->setEnabled(true);
    i2v->I2V_Execute_Btn->click();
    EXPECT_TRUE(i2v->isVisible());
    i2v->hide();
}

// The status window already open as a conversion starts: its button offers to stop the
// running conversion, and the bar shows the percentage of the label.
TEST_F(ToolsWindowTest, StatusWindowOpenBeforeTheStartFollowsTheConversion) {
    // The status window is shown before Execute. Its enable/disable button must read Disable
    // during the run, then read Enable and be disabled once the run ends.
    ravo::app::createWindows();
    statusWindow()->ShowInfoForm();
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->I2V_SetSourceFolder(writePictures(home.path(), 8));
    d->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(d->I2V_Execute_BtnClick());
    i2vRun().TickTimer->stop();
    MainForm->UpdateActions();
    EXPECT_EQ(statusWindow()->TIIV_EnDis_Btn->text(),
              ravo::tools::ui::toolMessage("ToolDisable_Btn"));
    EXPECT_TRUE(statusWindow()->TIIV_EnDis_Btn->isEnabled());
    // After each step, the bar's percentage text must sit in the label just before the "(" of the
    // counts. For example, 2 of 8 pictures gives " 25%(" in "25%(2/8)".
    for (int step = 0; step < 7; ++step) {
        i2vRun().Step();
        const QString bar = statusWindow()->TIIV_ConvertStatus_PB->text();
        EXPECT_TRUE(statusWindow()->TIIV_Status_Lab->text().contains(" " + bar + "("))
            << statusWindow()->TIIV_Status_Lab->text().toStdString() << " / " << bar.toStdString();
    }
    runSteps([&] { return i2vRun().Info.Running != 0; }, [&] { i2vRun().Step(); });
    MainForm->UpdateActions();
    EXPECT_EQ(statusWindow()->TIIV_EnDis_Btn->text(),
              ravo::tools::ui::toolMessage("ToolEnable_Btn"));
    EXPECT_FALSE(statusWindow()->TIIV_EnDis_Btn->isEnabled());
}

}  // namespace

namespace {

// A timed clip that ended early (a format change finishes the recording) is not
// restarted by the tick that should end it; the next clip starts on time.
TEST_F(ToolsWindowTest, TimedClipEndedByAFormatChangeIsNotRestartedAtItsEnd) {
    // timedClipsDialog sets up a clip schedule. The ticks below show clips starting on ticks 1 and
    // 4 and ending on ticks 3 and 6.
    TTimingCapDlg* d = timedClipsDialog("2", "2", "1");
    ASSERT_TRUE(Globals.CameraConnected);
    d->TC_Execute_Btn->click();
    MainForm->TimingCaptureCom(true);
    MainForm->Tools().TimingCapture_Timer->stop();  // the test is the clock

    MainForm->TimingCapture_TimerTimer();  // tick 1: the first clip starts
    ASSERT_TRUE(Globals.VideoRecording);
    // Frames must be recorded before the format change, so the first clip has content.
    ASSERT_TRUE(
        waitFor([] { return MainForm->MainCameraView->FilterGraph->recordedFrames() > 3; }));
    // The scripted reply picks the new format when VideoFormatClick asks, and the format change
    // ends the recording.
    script().pushText(QStringLiteral("MJPG 1600x1200"));
    MainForm->VideoFormatClick();
    ASSERT_FALSE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();
    // The tick where the first clip would end finds it already ended, and must not start it again.
    MainForm->TimingCapture_TimerTimer();  // tick 3: the end of the first clip
    EXPECT_FALSE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();  // tick 4: the second clip starts
    EXPECT_TRUE(Globals.VideoRecording);
    MainForm->TimingCapture_TimerTimer();
    MainForm->TimingCapture_TimerTimer();  // tick 6: it ends
    EXPECT_FALSE(Globals.VideoRecording);
    const QString folder = QString::fromStdString(TimingCapSettings.SavePath);
    // There is one file for each clip: the first, ended early, and the second, on time.
    EXPECT_EQ(filesIn(folder, "*.avi").size(), 2);
}

}  // namespace
