// The list tabs: paging, thumbnails, the pop-up menu, folders and the list timer.
#include <QFileInfo>

#include "ListsTestSupport.h"
#include "stills/ListTabs.h"
#include "stills/StillsController.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/UiTurns.h"

using namespace lists_test;

namespace {
// Pads the index to two digits so the listing order follows the number: name(3) is "p03.jpg" and
// name(10) is "p10.jpg", which keeps p10 after p09 and alone on the third page.
QString name(int i) {
    return QString("p%1.jpg").arg(i, 2, 10, QChar('0'));
}
}  // namespace

TEST_F(ListsTest, ElevenFilesGiveThreePagesAndAnEmptyFolderOnePage) {
    form->FileList(1);
    EXPECT_EQ(label(1), "001/001");
    // Eleven files at five slots a page fill pages of 5, 5 and 1, so the label reads "001/003" and
    // slot 1 of page 1 holds p00.
    for (int i = 0; i < 11; ++i) writeJpeg(folder(1) + "/" + name(i), i);
    form->FileList(1);
    EXPECT_EQ(label(1), "001/003");
    EXPECT_EQ(form->ListImage[1][0]->toolTip(), folder(1) + "/p00.jpg");

    form->ListJpg_UpDownClick(true);
    form->ListJpg_UpDownClick(true);
    // The stepper stops at the last page instead of wrapping or going past it.
    form->ListJpg_UpDownClick(true);  // already on the last page
    EXPECT_EQ(label(1), "003/003");
    EXPECT_EQ(form->ListImage[1][0]->toolTip(), folder(1) + "/p10.jpg");
    // The 64x48 source is drawn at the slot's 128x96 size, not at its own.
    EXPECT_EQ(form->ListImage[1][0]->pixmap().size(), QSize(128, 96));
    // The last page holds only p10; slots 2 to 5 keep no picture and no file name.
    for (int k = 1; k < 5; ++k) {
        EXPECT_TRUE(form->ListImage[1][k]->pixmap().isNull()) << k;
        EXPECT_TRUE(form->ListImage[1][k]->toolTip().isEmpty()) << k;
    }
    // Another tab's stepper does nothing while the JPG tab is shown.
    form->ListBmp_UpDownClick(false);
    EXPECT_EQ(label(1), "003/003");
    form->ListJpg_UpDownClick(false);
    EXPECT_EQ(label(1), "002/003");

    // Deleting so that the page no longer exists shows the new last page.
    form->ListJpg_UpDownClick(true);
    // Removing p05 to p10 leaves five files, which is one page, while the tab was showing page 3.
    for (int i = 5; i < 11; ++i) QFile::remove(folder(1) + "/" + name(i));
    form->FileList(1);
    EXPECT_EQ(label(1), "001/001");
}

// The tab keeps what it learnt of each file between rebuilds; what it shows stays true
// all the same: a shown picture rewritten in place with a bitmap's bytes leaves the JPG
// tab at the next rebuild, a rewritten picture shows its new thumbnail, and the hidden
// list memo follows every change.
TEST_F(ListsTest, ShownFilesAreCheckedAgainAtEveryRebuild) {
    for (int i = 0; i < 7; ++i) writeJpeg(folder(1) + "/" + name(i), i);
    form->FileList(1);
    // Memo1 holds one path per line, so its line count equals the number of listed files.
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 7);
    // Slot 2 shows p01 here; its thumbnail is kept to compare against the rewritten file's.
    const QImage before = form->ListImage[1][1]->pixmap().toImage();

    // p01 gets another picture (a new file under its name), p02 a bitmap's bytes in place.
    writeJpeg(folder(1) + "/p01.new", 40);
    // Removing and renaming gives p01 a new file under its old name rather than new bytes in the
    // same file.
    ASSERT_TRUE(QFile::remove(folder(1) + "/" + name(1)));
    ASSERT_TRUE(QFile::rename(folder(1) + "/p01.new", folder(1) + "/" + name(1)));
    {
        // ReadWrite does not truncate, so only the first two bytes become "BM" and the file keeps
        // its size and the rest of its JPEG data.
        QFile f(folder(1) + "/" + name(2));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("BM", 2);
    }
    form->FileList(1);
    // p02 no longer counts as a JPG, so seven files become six.
    EXPECT_EQ(files(1).size(), 6);
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 6);
    EXPECT_EQ(form->ListImage[1][1]->toolTip(), folder(1) + "/" + name(1));
    EXPECT_NE(form->ListImage[1][1]->pixmap().toImage(), before) << "the new picture is shown";
    // With p02 gone, slot 3 moves on to p03.
    EXPECT_EQ(form->ListImage[1][2]->toolTip(), folder(1) + "/" + name(3))
        << "the rewritten file left the tab";
    EXPECT_FALSE(form->Memo1->toPlainText().contains(name(2)));

    // The memo, patched rather than refilled, holds exactly the sorted list after files
    // come and go at its start, middle and end.
    const struct {
        // A null member means the step adds or removes nothing.
        const char* add;
        const char* remove;
    } steps[] = {{"a.jpg", nullptr}, {"p035.jpg", nullptr}, {"z.jpg", "a.jpg"},
                 {nullptr, "z.jpg"}, {"b.jpg", "p00.jpg"},  {nullptr, "p035.jpg"}};
    for (const auto& step : steps) {
        if (step.add) writeJpeg(folder(1) + "/" + step.add, 3);
        if (step.remove) {
            ASSERT_TRUE(QFile::remove(folder(1) + "/" + step.remove));
        }
        // Each step rebuilds the tab and compares the memo with the uncached listing, so the
        // patched text must match a full listing exactly.
        form->FileList(1);
        EXPECT_EQ(form->Memo1->toPlainText(), files(1).join('\n'))
            << (step.add ? step.add : "") << " " << (step.remove ? step.remove : "");
    }
}

TEST_F(ListsTest, ThumbnailsSitCentredInTheirFramesClearOfEachOtherAndThePageControls) {
    // Pictures of 300x40, far from the slot's 4:3 shape.
    for (int i = 0; i < 5; ++i) writeJpeg(folder(1) + "/" + name(i), i, 300, 40);
    form->FileList(1);
    // All three tabs are checked, including the two with no files, so the layout does not depend
    // on what is listed.
    for (int t = 0; t < 3; ++t) {
        const QWidget* controls[] = {form->ListNumLabel[t], form->ListUpDown[t],
                                     form->ListPathBtn[t]};
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << "tab " << t << ", slot " << k + 1);
            const QRect frame = form->ListBevel[t][k]->geometry();
            const QRect thumb = form->ListImage[t][k]->geometry();
            EXPECT_EQ(thumb.size(), QSize(128, 96));
            // Proper containment: the thumbnail may not touch the frame's edge.
            EXPECT_TRUE(frame.contains(thumb, /*proper=*/true));
            EXPECT_EQ(thumb.center(), frame.center());
            EXPECT_GE(frame.left(), 0);
            if (k > 0) {
                const QRect before = form->ListBevel[t][k - 1]->geometry();
                EXPECT_FALSE(frame.intersects(before));
                EXPECT_GT(frame.left(), before.right()) << "slots run left to right";
            }
            // No frame may overlap the tab's page label, stepper or folder button.
            for (const QWidget* c : controls) EXPECT_FALSE(frame.intersects(c->geometry()));
        }
    }
    // The shown pictures keep their slot after a rebuild, whatever their shape.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(form->ListImage[1][k]->geometry(), form->ListImage[0][k]->geometry()) << k;
}

TEST_F(ListsTest, UnreadablePicturesShowAPlaceholderAndTheListGoesOn) {
    // A large picture, so its first half still gives a substantial but broken file.
    writeJpeg(folder(1) + "/a.jpg", 1, 1600, 1200);
    const QByteArray whole = readAll(folder(1) + "/a.jpg");
    writeBytes(folder(1) + "/b_cut.jpg", whole.left(whole.size() / 2));
    // Two header bytes followed by 500 filler bytes.
    writeBytes(folder(1) + "/c_garbage.jpg", QByteArray("\xFF\xD8", 2) + QByteArray(500, 'x'));
    writeBmp(folder(1) + "/d_bitmap.jpg", 4);  // misnamed: not listed
    // An upper-case .JPEG extension is listed on the JPG tab.
    writeJpeg(folder(1) + "/e.JPEG", 5);

    form->FileList(1);
    // Four files are listed: a, b_cut, c_garbage and e.JPEG; d_bitmap is not.
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 4);
    for (int k = 0; k < 4; ++k) {
        // Every listed file gets a 128x96 picture, the unreadable ones included, and keeps its
        // file name.
        EXPECT_EQ(form->ListImage[1][k]->pixmap().size(), QSize(128, 96)) << k;
        EXPECT_FALSE(form->ListImage[1][k]->toolTip().isEmpty()) << k;
    }
    EXPECT_TRUE(logHas("Thumbnail Error"));

    // Opening the cut file from the list reports and leaves the still alone.
    form->ListImageDblClick(1, 2);
    EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty());
    // Exactly one question is shown, with the error icon.
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].icon, MsgIconError);
}

TEST_F(ListsTest, ClipThumbnailFallsBackToThePlaceholderPicture) {
    // The file begins like a RIFF file but holds no AVI data.
    writeBytes(folder(2) + "/Avi_x.avi", QByteArray("RIFF not really"));
    form->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(form->ListImage[2][0]->toolTip(), folder(2) + "/Avi_x.avi");
    EXPECT_FALSE(form->ListImage[2][0]->pixmap().isNull());
}

TEST_F(ListsTest, DoubleClickOpensTheSlotsFileAndAnEmptySlotDoesNothing) {
    writeJpeg(folder(1) + "/a.jpg", 1, 40, 30);
    form->FileList(1);
    // Only one file is listed, so slot 2 has no file and neither changes the still nor asks
    // anything.
    form->ListImageDblClick(1, 2);  // empty slot
    EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    EXPECT_TRUE(script().asked().empty());

    form->ListImageDblClick(1, 1);
    // The opened still keeps the file's own 40x30 size, not the thumbnail size.
    EXPECT_EQ(form->ViewImage_RW->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(form->ViewImage_RW->toolTip(), folder(1) + "/a.jpg");
    EXPECT_TRUE(script().asked().empty()) << "an unmodified still is replaced without a question";
}

TEST_F(ListsTest, PopupDeleteDoesNothingOnCancelAndKeepsAnUnsavedStill) {
    writeJpeg(folder(1) + "/a.jpg", 1);
    // A .txt beside a.jpg goes with it when a.jpg is deleted.
    writeJpeg(folder(1) + "/a.txt", 9);  // its measurement table
    writeJpeg(folder(1) + "/b.jpg", 2);
    form->FileList(1);
    showStill(64, 48, 3);  // an unsaved capture
    form->ListImageContextPopup(1, 1);

    // Scripted answer 2 declines the delete question and 1 confirms it; neither answer changes the
    // undo count.
    script().push(2);
    form->DeleteFile1Click();
    EXPECT_TRUE(QFileInfo::exists(folder(1) + "/a.jpg"));
    EXPECT_EQ(Globals.UndoStepCount, 3);

    script().push(1);
    form->DeleteFile1Click();
    EXPECT_FALSE(QFileInfo::exists(folder(1) + "/a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder(1) + "/a.txt"));
    // The file goes to the trash under XDG_DATA_HOME, which SetUp points into the test's profile
    // folder.
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/a.jpg"));
    EXPECT_FALSE(form->ViewImage_RW->pixmap().isNull()) << "the unsaved still stays";
    EXPECT_EQ(Globals.UndoStepCount, 3);
    // With a.jpg gone, b.jpg moves up to slot 1.
    EXPECT_EQ(form->ListImage[1][0]->toolTip(), folder(1) + "/b.jpg");
}

TEST_F(ListsTest, PopupDeleteClearsTheStillThatShowsTheDeletedFile) {
    writeJpeg(folder(1) + "/a.jpg", 1);
    form->FileList(1);
    // The still now shows a.jpg, so deleting that file also clears the view.
    form->ListImageDblClick(1, 1);
    form->ListImageContextPopup(1, 1);
    script().push(1);
    form->DeleteFile1Click();
    EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    EXPECT_TRUE(form->ListImage[1][0]->toolTip().isEmpty());
}

TEST_F(ListsTest, DeleteAllEmptiesOnlyTheFolderOfTheRightClickedTab) {
    for (int i = 0; i < 3; ++i) writeJpeg(folder(1) + "/" + name(i), i);
    writeBmp(folder(0) + "/keep.bmp", 1);
    form->FileList(1);
    form->ListImageContextPopup(1, 1);
    // Rebuilding the BMP tab last makes it the current list path, so the delete must follow the
    // right-clicked tab and not the last rebuild.
    form->FileList(0);  // the BMP tab was rebuilt last
    ASSERT_EQ(form->Stills().CurrentListPath(), folder(0));

    script().push(2);
    form->DeleteAllFile1Click();
    // Deletion runs as a background job, so results are checked only after the jobs finish.
    ASSERT_TRUE(ravo::test::waitForJobs());
    EXPECT_EQ(files(1).size(), 3);

    script().push(1);
    form->DeleteAllFile1Click();
    ASSERT_TRUE(ravo::test::waitForJobs());
    EXPECT_TRUE(files(1).isEmpty());
    EXPECT_EQ(files(0).size(), 1);
    EXPECT_EQ(label(1), "001/001");
}

TEST_F(ListsTest, FolderButtonAndRestoreChangeTheListedFolder) {
    const QString other = home.path() + "/elsewhere";
    QDir().mkpath(other);
    writeBmp(other + "/x.bmp", 1);
    // The folder picker returns the other folder without showing a dialog.
    ravo::sys::setFolderPicker([&](const QString&, const QString&) { return other; });
    form->ListBmpPath_BtnClick();
    EXPECT_EQ(folder(0), other);
    EXPECT_EQ(form->ListImage[0][0]->toolTip(), other + "/x.bmp");

    // An empty answer is how the picker reports a cancel.
    ravo::sys::setFolderPicker([](const QString&, const QString&) { return QString(); });
    form->ListBmpPath_BtnClick();  // cancel keeps the folder
    EXPECT_EQ(folder(0), other);
    ravo::sys::setFolderPicker(nullptr);

    form->RestoreDefaultPathClick();
    // The default BMP folder holds no files in this profile, so slot 1 is empty.
    EXPECT_EQ(folder(0), ui::defaultListFolder(0));
    EXPECT_TRUE(form->ListImage[0][0]->toolTip().isEmpty());
}

TEST_F(ListsTest, ListTimerClearsTheConnectLatchOnTheFifthTickAndTakesStillButtonFrames) {
    form->ConnectBusy = true;
    // Ticks 1 to 4 leave the latch set; the fifth clears it and resets the tick count.
    for (int tick = 1; tick <= 4; ++tick) {
        form->ListImage_TimerTimer();
        EXPECT_TRUE(form->ConnectBusy) << tick;
    }
    form->ListImage_TimerTimer();
    EXPECT_FALSE(form->ConnectBusy);
    EXPECT_EQ(form->ConnectBusyTicks, 0);

    Globals.StillTriggerPending = true;
    form->ListImage_TimerTimer();
    EXPECT_FALSE(Globals.StillTriggerPending);

    // A conversion's new files show at the next tick.
    writeJpeg(folder(1) + "/new.jpg", 1);
    // Before the tick the new file is on disk but the tab has not been rebuilt.
    EXPECT_TRUE(form->ListImage[1][0]->toolTip().isEmpty());
    setGlobal(Globals.Vid2ImgNewFiles, true);
    form->ListImage_TimerTimer();
    EXPECT_FALSE(Globals.Vid2ImgNewFiles);
    EXPECT_EQ(form->ListImage[1][0]->toolTip(), folder(1) + "/new.jpg");

    // Nothing happens once closing has begun.
    setGlobal(Globals.AppClosing, true);
    Globals.StillTriggerPending = true;
    // Once AppClosing is set the tick returns early, so the pending trigger stays set.
    form->ListImage_TimerTimer();
    EXPECT_TRUE(Globals.StillTriggerPending);
}

TEST_F(ListsTest, TabChangeRebuildsUnlessAToolRuns) {
    writeBmp(folder(0) + "/a.bmp", 1);
    // The BMP tab also sets the save filter index to 1.
    form->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(Globals.ActiveListTab, 0);
    EXPECT_EQ(form->Stills().SavePictureFilterIndex, 1);
    EXPECT_EQ(form->ListImage[0][0]->toolTip(), folder(0) + "/a.bmp");

    setGlobal(Globals.TimingCapWorkRunning, true);
    // While a tool runs, the tab change is refused: the active tab stays 0 and the control goes
    // back to index 0.
    form->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(Globals.ActiveListTab, 0);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
}
