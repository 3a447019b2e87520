// Saving, opening, printing and deleting the still through the main window's handlers.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "ListsTestSupport.h"
#include "platform/profile/ProfileFile.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "tests/support/FitCheck.h"
#include "tests/support/RefusingFolder.h"

using namespace lists_test;

namespace {
// The day part every generated name in these expectations carries: "<Kind>_" + this + "_" + a
// five-digit number, as the tests below build them.
const QString kDay = QStringLiteral("20240305");
}

// Six automatic saves over a JPG folder whose first number is already taken by a foreign file:
// each save takes the next free number, the foreign file keeps its bytes, and the list follows
// each new file.
TEST_F(ListsTest, AutoSaveGivesConsecutiveNamesNeverOverwritesAndJumpsToEachFile) {
    form->Stills().SetAutoSave(true);
    // A file already holds the first number (for example the settings were lost).
    const QString taken = folder(1) + "/Jpg_" + kDay + "_00001.jpg";
    writeBytes(taken, QByteArray("\xFF\xD8 keep me", 10));
    const QByteArray before = readAll(taken);

    QStringList saved;
    // Each round first puts a fresh modified still on screen, so every save has something to
    // write.
    for (int i = 0; i < 6; ++i) {
        showStill();
        ASSERT_TRUE(form->Stills().Save_ImageFile()) << i;
        // The view's hint is where the tests read the path of the file the still now belongs to.
        saved << form->ViewImage_RW->toolTip();
        EXPECT_EQ(Globals.UndoStepCount, 1) << "the undo ring restarts after a save";
        // Tab 1 is the JPG list; each save makes it the active tab.
        EXPECT_EQ(Globals.ActiveListTab, 1);
    }
    EXPECT_EQ(readAll(taken), before);
    // Round i expects number i + 2, since 1 is taken: round 0 gives "_00002", round 5 gives
    // "_00007", padded to five digits by arg(n, 5, 10, '0').
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(saved[i],
                  folder(1) + QString("/Jpg_%1_%2.jpg").arg(kDay).arg(i + 2, 5, 10, QChar('0')));
    // Seven, the taken number plus six saves; the counter is not rewound past the foreign file.
    EXPECT_EQ(ui::photoCounters().JpgNumber, 7);
    EXPECT_TRUE(script().asked().empty()) << "no dialog under auto-save";

    // Seven files: the last save shows page 2 with the new file in slot 3.
    EXPECT_EQ(form->Stills().ListDate[1].CurrentPage, 1);
    // The sixth saved file is found in the list's current page, so the list jumped to it.
    EXPECT_EQ(form->ListImage[1][1]->toolTip(), saved[5]);
    EXPECT_EQ(label(1), "002/002");
}

// The BMP tab writes a real bitmap into its own folder; the AVI tab has no still kind of its own,
// so its save writes a JPEG, draws on the JPG counter and switches the list to the JPG tab.
TEST_F(ListsTest, BmpTabAutoSaveWritesBmpAndAviTabCountsOnTheJpgCounter) {
    form->Stills().SetAutoSave(true);
    form->PageControl1->setCurrentIndex(0);
    showStill(5, 3);
    ASSERT_TRUE(form->Stills().Save_ImageFile());
    const QString bmp = folder(0) + "/Bmp_" + kDay + "_00001.bmp";
    EXPECT_EQ(form->ViewImage_RW->toolTip(), bmp);
    // A written bitmap begins with the bytes "BM".
    EXPECT_TRUE(readAll(bmp).startsWith("BM"));

    // Switching the page control also changes Globals.ActiveListTab, as the next assertion
    // requires before the save is tried.
    form->PageControl1->setCurrentIndex(2);
    ASSERT_EQ(Globals.ActiveListTab, 2);
    showStill();
    ASSERT_TRUE(form->Stills().Save_ImageFile());
    EXPECT_EQ(form->ViewImage_RW->toolTip(), folder(1) + "/Jpg_" + kDay + "_00001.jpg");
    EXPECT_EQ(Globals.ActiveListTab, 1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    // The AVI counter stays 0: a still saved from the AVI tab counts only as a JPG.
    const auto c = ui::photoCounters();
    EXPECT_EQ(c.BmpNumber, 1);
    EXPECT_EQ(c.JpgNumber, 1);
    EXPECT_EQ(c.AviNumber, 0);
}

// A save into a folder that does not exist returns false, leaves the still modified and the hint
// on its earlier file, records no saved path, shows one error box and logs the failure.
TEST_F(ListsTest, FailedSaveKeepsTheStillModifiedAndTellsTheUser) {
    form->Stills().SetAutoSave(true);
    ui::setListFolder(1, home.path() + "/no/such/folder");
    showStill();
    // A known hint set beforehand shows that a failed save leaves it untouched.
    form->ViewImage_RW->setToolTip("/earlier/file.jpg");
    EXPECT_FALSE(form->Stills().Save_ImageFile());
    EXPECT_EQ(Globals.UndoStepCount, 2);
    EXPECT_EQ(form->ViewImage_RW->toolTip(), "/earlier/file.jpg");
    EXPECT_EQ(form->Stills().ListDate[1].SavedPath, "");
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].icon, MsgIconError);
    EXPECT_TRUE(logHas("Exception Error at Save_ImageFile of 2"));
}

// The file dialog's answer decides format and folder by its extension; each row runs one save from
// the JPG tab and checks result, file, leading bytes and tab.
TEST_F(ListsTest, SaveDialogDecisionsFollowTheChosenExtension) {
    struct Row {
        const char* name;
        QString chosen;  // "" = cancel
        bool result;
        QString written;  // expected file ("" = nothing)
        // The bytes the written file must start with.
        const char* magic;
        // The tab active after a successful save; -1 rows write nothing and do not check it.
        int tab;
    };
    const QString bmpDir = folder(0), jpgDir = folder(1);
    // The redirected row expects number 00003 because the two rows before it used 1 and 2, whether
    // or not they wrote.
    const std::vector<Row> rows = {
        {"jpeg by extension", jpgDir + "/mine.jpg", true, jpgDir + "/mine.jpg", "\xFF\xD8", 1},
        {"bmp by extension, any case", home.path() + "/other.BMP", true, "", "BM", 0},
        {"jpg chosen in the BMP folder is redirected", bmpDir + "/x.jpg", true,
         jpgDir + "/Jpg_" + kDay + "_00003.jpg", "\xFF\xD8", 1},
        {"unknown extension writes nothing", jpgDir + "/x.png", false, "", "", -1},
        {"cancel writes nothing", "", false, "", "", -1},
    };
    // Counts rows so far; every opening of the dialog uses up a JPG number, so row k expects
    // JpgNumber k, failures included.
    int number = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        script().reset();
        form->PageControl1->setCurrentIndex(1);
        showStill();
        script().pushText(r.chosen);
        EXPECT_EQ(form->Stills().Save_ImageFile(), r.result);
        ++number;
        EXPECT_EQ(ui::photoCounters().JpgNumber, number) << "every save uses up a number";
        // A name the program cannot write is told: the dialog closed, nothing was saved.
        const bool told = r.result == false && !r.chosen.isEmpty();
        // A cancel shows only the file dialog; a refused name adds the wrong-type message after
        // it.
        ASSERT_EQ(script().asked().size(), told ? 2u : 1u);
        EXPECT_EQ(script().asked()[0].kind, "file");
        // The dialog's text ends with a bar and the proposed name, the fresh number of this row:
        // on the third row "|Jpg_<day>_00003".
        EXPECT_TRUE(script().asked()[0].text.endsWith(
            QString("|Jpg_%1_%2").arg(kDay).arg(number, 5, 10, QChar('0'))));
        if (told) {
            EXPECT_EQ(script().askedTexts()[1],
                      ui::messageText("SaveImageWrongType_MsgBox") + "\n" + r.chosen);
        }
        if (r.result) {
            // An empty expected file means the chosen path was written as is.
            const QString written = r.written.isEmpty() ? r.chosen : r.written;
            EXPECT_EQ(form->ViewImage_RW->toolTip(), written);
            EXPECT_TRUE(readAll(written).startsWith(r.magic));
            EXPECT_EQ(Globals.ActiveListTab, r.tab);
            EXPECT_EQ(Globals.UndoStepCount, 1);
        } else {
            // A failed row leaves the still modified and, for the PNG row, no file under that
            // name.
            EXPECT_EQ(Globals.UndoStepCount, 2);
            EXPECT_FALSE(QFileInfo::exists(jpgDir + "/x.png"));
        }
    }
}

TEST_F(ListsTest, SaveDialogWritesTheTypeChosenWithTheNameTyped) {
    // The user types a name (or keeps the proposed one) and picks a file type; a bare
    // name takes the extension of the type picked, and the format follows the extension.
    struct Row {
        // Each row picks a start tab, a typed or kept name and a file type, then checks where the
        // save landed and which tab shows it.
        const char* name;
        int tab;          // list tab when saving
        QString typed;    // "" = keep the proposed name
        int type;         // 1 Bitmaps, 2 JPEG
        QString written;  // full path
        const char* magic;
        int tabAfter;
    };
    const QString bmpDir = folder(0), jpgDir = folder(1);
    // Formats the day and a padded number, e.g. n(2) gives "<day>_00002".
    auto n = [&](int k) { return QString("%1_%2").arg(kDay).arg(k, 5, 10, QChar('0')); };
    // Row order matters for the numbers: after rows 1 and 2 each counter is at 1, so row 3
    // proposes Jpg n(2) but, with Bitmaps picked, writes Bmp n(2) into the BMP folder and moves
    // the list to tab 0.
    const std::vector<Row> rows = {
        {"JPG tab, proposed name, JPEG", 1, "", 2, jpgDir + "/Jpg_" + n(1) + ".jpg", "\xFF\xD8", 1},
        {"BMP tab, proposed name, Bitmaps", 0, "", 1, bmpDir + "/Bmp_" + n(1) + ".bmp", "BM", 0},
        // A type that does not belong to the folder: the picture goes to its own list folder.
        {"JPG tab, proposed name, Bitmaps", 1, "", 1, bmpDir + "/Bmp_" + n(2) + ".bmp", "BM", 0},
        {"BMP tab, proposed name, JPEG", 0, "", 2, jpgDir + "/Jpg_" + n(2) + ".jpg", "\xFF\xD8", 1},
        {"a typed extension wins over the type", 1, home.path() + "/typed.bmp", 2,
         home.path() + "/typed.bmp", "BM", 0},
        {"a typed bare name, JPEG", 0, home.path() + "/plain", 2, home.path() + "/plain.jpg",
         "\xFF\xD8", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        script().reset();
        form->PageControl1->setCurrentIndex(r.tab);
        showStill();
        // The proposed name is worked out from the tab's own counter before the save, using the
        // BMP counter on tab 0 and the JPG counter otherwise.
        const auto counters = ui::photoCounters();
        const int next = (r.tab == 0 ? counters.BmpNumber : counters.JpgNumber) + 1;
        const QString proposed = (r.tab == 0 ? "Bmp_" : "Jpg_") + n(next);
        // The dialog answer is a name plus the index of the type picked in its filter list.
        script().pushFile(r.typed.isEmpty() ? proposed : r.typed, r.type);
        ASSERT_TRUE(form->Stills().Save_ImageFile());
        ASSERT_EQ(script().asked().size(), 1u);
        // Whatever is written, the dialog proposed the start tab's next name.
        EXPECT_TRUE(script().asked()[0].text.endsWith("|" + proposed));
        EXPECT_EQ(form->ViewImage_RW->toolTip(), r.written);
        EXPECT_TRUE(readAll(r.written).startsWith(r.magic));
        EXPECT_EQ(Globals.ActiveListTab, r.tabAfter);
        EXPECT_EQ(form->PageControl1->currentIndex(), r.tabAfter);
        QFile::remove(r.written);  // each row proposes the next free number of its tab
    }
}

// A save dialog that writes nothing leaves the list tab shown before it, whatever file
// type was picked in it.
TEST_F(ListsTest, ASaveThatWritesNothingLeavesTheListTabAsItWas) {
    // Rows that cancel or give a name of another type, from each tab, with a type picked that
    // would otherwise move the list.
    struct Row {
        const char* name;
        int tab;
        QString typed;  // "" = cancel
        int type;       // the file type picked in the dialog
    };
    const std::vector<Row> rows = {
        {"JPG tab, Bitmaps picked, cancelled", 1, "", 1},
        {"BMP tab, JPEG picked, cancelled", 0, "", 2},
        {"AVI tab, cancelled", 2, "", 2},
        {"JPG tab, Bitmaps picked, a name of another type", 1, home.path() + "/x.png", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        script().reset();
        form->PageControl1->setCurrentIndex(r.tab);
        ASSERT_EQ(Globals.ActiveListTab, r.tab);
        showStill();
        // An empty name cancels the dialog, whatever type was picked in it.
        script().pushFile(r.typed, r.type);
        EXPECT_FALSE(form->Stills().Save_ImageFile());
        EXPECT_EQ(Globals.ActiveListTab, r.tab);
        EXPECT_EQ(form->PageControl1->currentIndex(), r.tab);
        // A save that wrote nothing keeps the undo count a modified still has.
        EXPECT_EQ(Globals.UndoStepCount, 2) << "the still stays modified";
    }
}

// A bitmap misnamed .jpg still opens at its real size, so the decoder is chosen by the bytes; a
// broken file keeps the shown still and its hint, and only an error box follows the file dialog.
TEST_F(ListsTest, OpenChoosesTheDecoderByContentAndSetsTheFileOnlyAfterItLoaded) {
    const QString misnamed = folder(1) + "/really_a_bitmap.jpg";
    writeBmp(misnamed, 3, 30, 20);
    form->PageControl1->setCurrentIndex(1);
    script().pushText(misnamed);
    form->OpenFileClick();
    EXPECT_EQ(form->ViewImage_RW->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(form->ViewImage_RW->toolTip(), misnamed);
    EXPECT_EQ(Globals.UndoStepCount, 1);

    // A broken file leaves the still as it was and says so.
    const QString broken = folder(1) + "/broken.jpg";
    // Eleven bytes that start like a JPEG and then break off, so decoding is tried and fails.
    writeBytes(broken, QByteArray("\xFF\xD8\xFF\xE0garbage", 11));
    script().reset();
    script().pushText(broken);
    form->OpenFileClick();
    EXPECT_EQ(form->ViewImage_RW->toolTip(), misnamed);
    EXPECT_EQ(form->ViewImage_RW->pixmap().size(), QSize(30, 20));
    // The first entry is the file dialog; no save question came because the opened still was
    // unmodified.
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[1].icon, MsgIconError);
}

// With a modified still on screen, File > Open asks the save question before the file dialog;
// Don't Save lets the chosen file open.
TEST_F(ListsTest, OpenAsksToSaveAModifiedStillFirst) {
    const QString file = folder(1) + "/a.jpg";
    writeJpeg(file, 1);
    showStill(64, 48, 2);
    script().push(MsgBoxDontSave);  // do not save
    script().pushText(file);
    form->OpenFileClick();
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[0].kind, "message");
    EXPECT_EQ(script().asked()[0].icon, MsgIconQuestion);
    EXPECT_EQ(form->ViewImage_RW->toolTip(), file);
}

// The printed rectangle is the picture size times printer dpi over 96, per axis: 640 × 600 / 96 =
// 4000 and 480 × 300 / 96 = 1500.
TEST(StillPrint, PageScaleIsThePrinterResolutionOver96OnEachAxis) {
    EXPECT_EQ(ui::printTargetRect(640, 480, 600, 600), QRect(0, 0, 4000, 3000));
    EXPECT_EQ(ui::printTargetRect(640, 480, 600, 300), QRect(0, 0, 4000, 1500));
    // 100 × 100 / 96 is 104.17, cut down to 104.
    EXPECT_EQ(ui::printTargetRect(100, 100, 100, 100), QRect(0, 0, 104, 104));  // truncated
}

// An empty answer in the print dialog writes nothing; a PDF path from the printer button writes a
// file with exactly one page.
TEST_F(ListsTest, PrintingWritesOnePageAndCancelPrintsNothing) {
    showStill(640, 480, 1);
    const QString pdf = home.path() + "/out.pdf";
    script().pushText("");
    form->PrintImageClick();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    script().pushText(pdf);
    form->PrinterImage_BtnClick();
    const QByteArray bytes = readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Page objects are counted by "/Type /Page" followed by a line end or space, so "/Type /Pages"
    // of the page tree is not counted.
    EXPECT_EQ(
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
        1);
}

// Delete asks first: Cancel keeps the file and the view; OK moves only the shown file to the
// trash, empties the view, resets the undo count and rebuilds the JPG list.
TEST_F(ListsTest, DeletingTheShownStillTrashesExactlyThatFile) {
    const QString a = folder(1) + "/a.jpg", b = folder(1) + "/b.jpg";
    writeJpeg(a, 1);
    writeJpeg(b, 2);
    ASSERT_TRUE(form->Stills().OpenJpgFileCom(a));

    script().push(2);  // Cancel
    form->DelViewVideo_BtnClick();
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(form->ViewImage_RW->pixmap().isNull());

    script().push(1);  // OK
    form->DelViewVideo_BtnClick();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/a.jpg")) << "moved to the trash, not erased";
    EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    EXPECT_EQ(Globals.UndoStepCount, 1);
    EXPECT_EQ(form->Memo1->toPlainText(), b) << "the JPG tab was rebuilt last";
}

// With no data folder set, deletion must create the trash under the home's .local/share and never
// under the current folder, which is switched to an empty temporary one to catch that.
TEST_F(ListsTest, DeleteUsesTheHomeTrashOfAFreshProfileAndNeverTheWorkingFolder) {
    // A fresh profile: no XDG_DATA_HOME and no ~/.local/share yet.
    qunsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(QFileInfo::exists(home.path() + "/.local"));
    QTemporaryDir work;
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QString trash = home.path() + "/.local/share/Trash";

    const QString a = folder(1) + "/a.jpg";
    // The second delete of the same name must not overwrite the first: it lands as "a (2).jpg".
    for (int round = 1; round <= 2; ++round) {  // the same name twice: both are kept
        SCOPED_TRACE(round);
        writeJpeg(a, round);
        const QByteArray bytes = readAll(a);
        ASSERT_TRUE(form->Stills().OpenJpgFileCom(a));
        script().push(1);
        form->DelViewVideo_BtnClick();
        EXPECT_FALSE(QFileInfo::exists(a));
        const QString name = round == 1 ? QString("a.jpg") : QString("a (2).jpg");
        // The trashed file keeps its bytes exactly.
        EXPECT_EQ(readAll(trash + "/files/" + name), bytes);
        const QByteArray info = readAll(trash + "/info/" + name + ".trashinfo");
        EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.constData();
        // The record's Path is percent-encoded with slashes left as they are.
        EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(a, "/") + "\n"))
            << info.constData();
        EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.constData();
        EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    }
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "nothing lands in the working folder";

    // A trash that cannot be made: the file stays, the still stays, the user is told.
    ASSERT_TRUE(QDir(trash).removeRecursively());
    writeBytes(trash, "in the way");
    writeJpeg(a, 3);
    ASSERT_TRUE(form->Stills().OpenJpgFileCom(a));
    script().reset();
    script().push(1);
    form->DelViewVideo_BtnClick();
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(form->ViewImage_RW->toolTip(), a);
    EXPECT_FALSE(form->ViewImage_RW->pixmap().isNull());
    // The delete question, then an error box naming the file that stayed.
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[1].icon, MsgIconError);
    EXPECT_TRUE(script().asked()[1].text.contains(a));
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    QDir::setCurrent(startedIn);
}

// Names up to the file system's limit are saved and go to the trash like any other.
// Inside the trash the name is shortened so that its record ("<name>.trashinfo") and a
// second copy's " (2)" fit the 255-byte limit: cut on a character boundary, the
// extension kept, the record naming the original file.
TEST_F(ListsTest, PicturesWithTheLongestNamesGoToTheTrash) {
    // Names at the edge of the limit: 242 + 4 = 246 bytes; 82 characters of three UTF-8 bytes each
    // plus "x.jpg" give 246 + 5 = 251 bytes.
    const struct {
        const char* name;
        QString fileName;
    } rows[] = {
        {"246 ASCII characters", QString(242, u'n') + ".jpg"},
        {"251 bytes of UTF-8", QString(82, QChar(0x5199)) + "x.jpg"},
    };
    // The trash these checks read lies under home/xdg.
    const QString trash = home.path() + "/xdg/Trash";
    QStringList inTrash;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_LE(r.fileName.toUtf8().size(), 255);
        const QString path = folder(1) + "/" + r.fileName;
        for (int round = 1; round <= 2; ++round) {  // the same name twice: both are kept
            SCOPED_TRACE(round);
            script().reset();
            showStill();
            // The long path goes through the save dialog, so the save itself must accept it.
            script().pushText(path);  // typed into the save dialog
            form->SaveImage_BtnClick();
            const QByteArray bytes = readAll(path);
            ASSERT_TRUE(bytes.startsWith("\xFF\xD8")) << "saved under the long name";
            script().push(1);  // "Delete this file?" OK
            form->DelViewVideo_BtnClick();
            // Only the save dialog and the delete question: no error box came.
            ASSERT_EQ(script().asked().size(), 2u)
                << script().askedTexts().join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());

            // The entry this round added is what is left after removing the names of earlier
            // rounds.
            QStringList added = QDir(trash + "/files").entryList(QDir::Files);
            for (const QString& f : inTrash) added.removeAll(f);
            ASSERT_EQ(added.size(), 1);
            const QString kept = added[0];
            inTrash << kept;
            EXPECT_EQ(readAll(trash + "/files/" + kept), bytes);
            // A 246-byte name plus ".trashinfo" would be 256 bytes, so the trash has to keep a
            // shorter name.
            EXPECT_LE((kept + ".trashinfo").toUtf8().size(), 255);
            ASSERT_TRUE(kept.endsWith(round == 1 ? ".jpg" : " (2).jpg")) << kept.toStdString();
            // Strips ".jpg" (4 characters) or " (2).jpg" (8) to get the kept stem.
            const QString stem = kept.left(kept.size() - (round == 1 ? 4 : 8));
            // The stem must be a prefix of the original name; a cut inside a three-byte character
            // would not match it.
            EXPECT_TRUE(r.fileName.startsWith(stem)) << "cut on a character boundary";
            const QByteArray info = readAll(trash + "/info/" + kept + ".trashinfo");
            EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(path, "/") + "\n"))
                << info.constData();
        }
    }
}

// A message naming a long path is read whole inside the screen: the path, which has no
// place to break, wraps inside the box instead of running off its edge. The boxes are
// real ones, answered by clicking OK.
TEST_F(ListsTest, AFailedDeleteShowsTheLongPathWrappedInsideTheScreen) {
    // A 246-byte file name that the trash cannot take, so the error box must show the long path.
    const QString path = folder(1) + "/" + QString(242, u'n') + ".jpg";
    writeJpeg(path, 1);
    ASSERT_TRUE(form->Stills().OpenJpgFileCom(path));
    writeBytes(home.path() + "/xdg/Trash", "in the way");  // no trash can be made
    // Scripted answers are off: real message boxes open and are answered by the timer below.
    script().enable(false);
    QStringList texts, problems;
    QTimer answer;
    answer.setInterval(10);
    // Every 10 ms, a visible modal box has its text recorded, its frame checked against its screen
    // and its layout checked, then is closed with OK.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts << box->TntMessage_Text->text();
        if (!box->screen()->geometry().contains(box->frameGeometry()))
            problems << QStringLiteral(
                            "box outside the screen: %1,%2 %3x%4 frame %5,%6 %7x%8 in %9x%10")
                            .arg(box->x())
                            .arg(box->y())
                            .arg(box->width())
                            .arg(box->height())
                            .arg(box->frameGeometry().x())
                            .arg(box->frameGeometry().y())
                            .arg(box->frameGeometry().width())
                            .arg(box->frameGeometry().height())
                            .arg(box->screen()->geometry().width())
                            .arg(box->screen()->geometry().height());
        for (const auto& p : ravo::test::FitCheck::check(box, QStringLiteral("MessageBoxDlg")))
            problems << p.describe();
        box->OKBtn->click();
    });
    answer.start();
    form->DelViewVideo_BtnClick();
    answer.stop();
    // Two boxes: the delete question and the error.
    ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();
    // Line breaks the wrapping put into the path are removed before looking for it.
    EXPECT_TRUE(QString(texts[1]).remove(u'\n').contains(path)) << texts[1].toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << "a failed delete keeps the file";
    EXPECT_EQ(form->ViewImage_RW->toolTip(), path);
}

// A file removed outside the program is deleted from the button and from the list's pop-up: the
// view is cleared, the tab rebuilt without it, and a notice says it was already gone.
TEST_F(ListsTest, DeletingAFileThatVanishedClearsItsStillAndSaysItWasGone) {
    // From the delete button and from the list's pop-up: the file went away behind the
    // program's back while the still and the tab still show it.
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "list pop-up" : "delete button");
        script().reset();
        const QString a = folder(1) + "/a.jpg", b = folder(1) + "/b.jpg";
        writeJpeg(a, 1);
        writeJpeg(b, 2);
        form->PageControl1->setCurrentIndex(1);
        form->FileList(1);
        ASSERT_TRUE(form->Stills().OpenJpgFileCom(a));
        ASSERT_EQ(form->ListImage[1][0]->toolTip(), a);
        ASSERT_TRUE(QFile::remove(a));
        script().push(1);  // delete: OK
        script().push(1);  // the notice
        if (popup) {
            // The pop-up counts slots from 1: slot 1 here is ListImage[1][0], the file a.
            form->ListImageContextPopup(1, 1);
            form->DeleteFile1Click();
        } else {
            form->DelViewVideo_BtnClick();
        }
        EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
        EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty());
        EXPECT_EQ(form->ListImage[1][0]->toolTip(), b) << "the tab was rebuilt without it";
        ASSERT_EQ(script().asked().size(), 2u);
        EXPECT_EQ(script().asked()[1].text, ui::messageText("FileAlreadyGone_MsgBox") + "\n" + a);
        EXPECT_TRUE(QFileInfo::exists(b));
        // Removing b lets the next round start from the same two files.
        QFile::remove(b);
    }
}

// The shell opener is replaced by one that records each path and answers whether a browser opened
// it; only a false answer brings a message with the folder in native form.
TEST_F(ListsTest, OpenFolderWithoutAFileBrowserSaysWhereTheFolderIs) {
    QStringList opened;
    bool browser = false;
    ravo::sys::setShellOpener([&](const QString& path) {
        opened << path;
        return browser;
    });
    form->JpgDirClick();
    ASSERT_EQ(opened, QStringList{folder(1)});
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].text, ui::messageText("OpenFolderFailed_MsgBox") + "\n" +
                                            QDir::toNativeSeparators(folder(1)));
    browser = true;
    form->AviDirClick();
    EXPECT_EQ(opened.last(), folder(2));
    EXPECT_EQ(script().asked().size(), 1u) << "a browser that opens it needs no words";
    // Putting back the default opener keeps later tests from using this lambda and its captured
    // locals.
    ravo::sys::setShellOpener(nullptr);
}

// Each number taken is stored in the settings file at once, and after the day changes the first
// number asked for is 1 again.
TEST_F(ListsTest, EveryNumberIsWrittenToTheSettingsFileAndANewDayStartsAgain) {
    form->Stills().SetAutoSave(true);
    const QString settings = QString::fromStdString(form->SysInfoPath);
    ASSERT_FALSE(settings.isEmpty());
    // Reads an integer under "PhotoNumber"; -1 marks a missing key.
    auto stored = [&](const char* key) {
        return ravo::profile::ProfileFile(settings).readInteger("PhotoNumber", key, -1);
    };
    showStill();
    ASSERT_TRUE(form->Stills().Save_ImageFile());
    EXPECT_EQ(stored("DefData.JpgNumber"), 1);
    EXPECT_EQ(form->Stills().GetPhotoNumber(1), kDay + "_00001");
    EXPECT_EQ(stored("DefData.AviNumber"), 1);
    EXPECT_EQ(stored("DefData.JpgNumber"), 1);

    // The next day every counter starts from 1 again, whichever kind is asked for.
    ui::setClock([] {
        // A clock fixed on a later day than the one the earlier names carry.
        ravo::stills::LocalDateTime t;
        t.year = 2024;
        t.month = 3;
        t.day = 6;
        return t;
    });
    EXPECT_EQ(form->Stills().GetPhotoNumber(0), "20240306_00001");
    EXPECT_EQ(stored("DefData.JpgNumber"), 1);
    EXPECT_EQ(stored("DefData.AviNumber"), 0);
    EXPECT_EQ(ravo::profile::ProfileFile(settings).readString("PhotoDate", "DefData.TodayDate", ""),
              QString::fromStdString(ravo::stills::shortDateText({2024, 3, 6})));
}

// A JPEG cut short but closed with an end marker: its thumbnail carries the damaged
// band, and opening it shows what could be decoded and tells the user, naming the file.
TEST_F(ListsTest, ADamagedJpegShowsButIsMarkedAndOpenSaysSo) {
    // A JPEG cut to six tenths of its length, integer division, with the end marker appended: the
    // thumbnail marks the damage with a red foot, and opening shows the full-size picture with an
    // attention box naming the file.
    const QString good = folder(1) + "/a_good.jpg";
    writeJpeg(good, 1, 320, 240);
    QByteArray cut = readAll(good);
    cut = cut.left(cut.size() * 6 / 10) + QByteArray("\xFF\xD9", 2);
    const QString damaged = folder(1) + "/b_damaged.jpg";
    writeBytes(damaged, cut);

    form->FileList(1);
    const QImage goodThumb = form->ListImage[1][0]->pixmap().toImage();
    const QImage damagedThumb = form->ListImage[1][1]->pixmap().toImage();
    ASSERT_EQ(damagedThumb.size(), QSize(128, 96));
    // Samples one pixel near the bottom-left corner of a thumbnail; strong red there is the damage
    // mark.
    auto redFoot = [](const QImage& img) {
        const QColor c = img.pixelColor(2, img.height() - 3);
        return c.red() > 150 && c.green() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(redFoot(damagedThumb));
    EXPECT_FALSE(redFoot(goodThumb));

    form->PageControl1->setCurrentIndex(1);
    script().pushText(good);
    form->OpenFileClick();
    // Only the file dialog: no warning for the good file.
    EXPECT_EQ(script().asked().size(), 1u) << "a good picture opens without a word";

    script().reset();
    script().pushText(damaged);
    form->OpenFileClick();
    EXPECT_EQ(form->ViewImage_RW->toolTip(), damaged);
    EXPECT_EQ(form->ViewImage_RW->pixmap().size(), QSize(320, 240));
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[1].icon, MsgIconAttention);
    EXPECT_TRUE(script().asked()[1].text.contains(damaged));
    EXPECT_TRUE(script().asked()[1].text.contains("damaged"));
}

// The user answers "save" before another picture replaces a modified still, and the save
// writes nothing: the still and its changes stay, for a double-click, the pop-up's Open
// and File > Open alike.
TEST_F(ListsTest, AModifiedStillThatWasNotSavedIsNotReplaced) {
    // Saving is chosen before another picture replaces a modified still, and the save writes
    // nothing, either by a cancelled dialog or by an auto-save into a folder that refuses writes;
    // for each way of opening, the unsaved still stays.
    const QString file = folder(1) + "/a.jpg";
    writeJpeg(file, 1);
    form->FileList(1);
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"double-click", [&] { form->ListImageDblClick(1, 1); }},
        {"pop-up Open",
         [&] {
             form->ListImageContextPopup(1, 1);
             form->OpenFile1Click();
         }},
        {"File > Open",
         [&] {
             script().pushText(file);  // would be chosen next, if the open went on
             form->OpenFileClick();
         }},
    };
    for (const Opener& o : openers) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(o.name) + (fails ? ", write fails" : ", dialog cancelled"));
            script().reset();
            // Auto-save only in the failing case, so the save goes straight to writing instead of
            // to a dialog.
            form->Stills().SetAutoSave(fails);
            showStill(64, 48, 3);
            script().push(1);  // save it
            // Declared inside the loop, so the refusing folder is released at the end of each
            // round.
            std::unique_ptr<ravo::test::RefusingFolder> refusing;
            if (fails)
                refusing = std::make_unique<ravo::test::RefusingFolder>(folder(1));
            else
                script().pushText(QString());  // the save dialog is cancelled
            o.open();
            // Still the 64 × 48 still, with no file hint and its undo count of 3.
            EXPECT_EQ(form->ViewImage_RW->pixmap().size(), QSize(64, 48));
            EXPECT_TRUE(form->ViewImage_RW->toolTip().isEmpty()) << "still the unsaved picture";
            EXPECT_EQ(Globals.UndoStepCount, 3);
        }
    }
    // Auto-save is switched off so later tests begin with the save dialog.
    form->Stills().SetAutoSave(false);
}
