// The measurement window and the label-settings dialog with the real main window and the
// virtual camera: figures drawn with the mouse reach the window's grid, the table is written
// beside a picture saved with its figures (text, .xls, .xlsx), loaded back with its picture,
// deleted with it, and the label settings reach the labels of the next figures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "platform/system/Shell.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/CraftedFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::measure::MeasTable;
using ravo::media::VirtualCamera;

namespace {

using ravo::test::waitFor;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MeasInfoFormTest : public ravo::test::WindowTest {
protected:
    MeasInfoFormTest() : WindowTest({.dataHome = true, .measureRecords = true}) {}

    void connectAndOpenBar() {
        openWindowsWithCamera();
        ASSERT_NO_FATAL_FAILURE(connectAndWaitForFrames());
        MainForm->ChangeModeTB_Draw->click();
        ASSERT_TRUE(MainForm->ChangeModeTB_Draw->isChecked());
    }
    TMeasInfoForm* win() const { return MeasInfoForm; }
    MeasTable& table() const { return MeasInfoForm->table(); }

    // A horizontal line of the given length in view pixels (29 mm over 400 pixels).
    void drawLine(int y, int length) {
        MainForm->ST_StyleClick(1);
        click(50, y);
        click(50 + length, y);
    }
    QStringList gridColumn(int col) const {
        QStringList out;
        for (int r = 0; r < win()->MI_MeasTable->rowCount(); ++r)
            out << win()->MI_MeasTable->text(r, col);
        return out;
    }
};

}  // namespace

TEST_F(MeasInfoFormTest, DrawnFiguresFillTheGridWithSummaryRows) {
    connectAndOpenBar();
    // The Tool menu shows the window without blocking.
    MainForm->MeasurementInfo_Tool->trigger();
    EXPECT_TRUE(win()->isVisible());
    EXPECT_FALSE(win()->isModal());
    EXPECT_EQ(win()->MI_MeasTable->headerText(0), MeasurmentInfoLang[0]);

    MainForm->DrawRulerTB_Overlap->click();  // figures are kept, so rows add up
    win()->MI_ExtraInfoSelect->click();
    ASSERT_TRUE(win()->MI_ExtraInfoSelect->isChecked());
    drawLine(50, 40);    // 2.900 mm
    drawLine(100, 80);   // 5.800 mm
    drawLine(150, 120);  // 8.700 mm
    EXPECT_EQ(gridColumn(0), (QStringList{"[01]", "[02]", "[03]", "[ST]", "[AA]", "[SD]"}));
    EXPECT_EQ(gridColumn(3), (QStringList{"2.900", "5.800", "8.700", "17.400", "5.800", "2.368"}));
    EXPECT_TRUE(DefData.MI_ExtraInfo);

    // A circle does not match the lines: the summary goes and the box is disabled.
    MainForm->ST_StyleClick(5);
    click(250, 150);
    click(280, 170);
    EXPECT_EQ(win()->MI_MeasTable->rowCount(), 4);
    EXPECT_FALSE(win()->MI_ExtraInfoSelect->isChecked());
    EXPECT_FALSE(win()->MI_ExtraInfoSelect->isEnabled());

    // Clearing the figures empties the table.
    MainForm->DrawRulerTB_ClearFrameClick();
    EXPECT_EQ(win()->MI_MeasTable->rowCount(), 1);
    EXPECT_EQ(table().cell(0, 1), "");
    EXPECT_TRUE(win()->MI_ExtraInfoSelect->isEnabled());
}

// Closing the ruler-scale dialog with OK redraws the kept figures in the scale chosen: each
// figure keeps one row, with its value in that scale.
TEST_F(MeasInfoFormTest, AScaleRefreshReplacesTheRowsOfTheFiguresItRedraws) {
    connectAndOpenBar();
    MainForm->DrawRulerTB_Overlap->click();
    win()->MI_ExtraInfoSelect->click();
    drawLine(50, 40);   // 2.900 mm
    drawLine(100, 80);  // 5.800 mm
    ASSERT_EQ(gridColumn(0), (QStringList{"[01]", "[02]", "[ST]", "[AA]", "[SD]"}));

    // OK on the scale in use.
    QTimer::singleShot(0, SetRulerDlg, [] { SetRulerDlg->OKBtn->click(); });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_EQ(gridColumn(0), (QStringList{"[01]", "[02]", "[ST]", "[AA]", "[SD]"}));
    EXPECT_EQ(gridColumn(3), (QStringList{"2.900", "5.800", "8.700", "4.350", "1.450"}));

    // Another scale (2.34 mm across the picture): the same two rows, in the new scale.
    QTimer::singleShot(0, SetRulerDlg, [] {
        SetRulerDlg->ScaleFile_CB->setCurrentIndex(1);
        SetRulerDlg->ScaleFile_CBChange();
        SetRulerDlg->OKBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_EQ(gridColumn(0), (QStringList{"[01]", "[02]", "[ST]", "[AA]", "[SD]"}));
    EXPECT_EQ(gridColumn(3), (QStringList{"0.234", "0.468", "0.702", "0.351", "0.117"}));
    EXPECT_EQ(MainForm->Measure().MainMeasure->tableRows().size(), 2u);
}

TEST_F(MeasInfoFormTest, TablesAreWrittenBesidePicturesLoadedBackAndDeletedWithThem) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    ASSERT_TRUE(DefData.MI_ImaWithInfo);
    drawLine(50, 120);
    ASSERT_EQ(table().cell(3, 1), "8.700");

    // Text table beside the picture, byte for byte.
    const QString picture = home.filePath(QStringLiteral("m.bmp"));
    script().pushText(picture);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    const QString txt = home.filePath(QStringLiteral("m.txt"));
    const QByteArray expected = ravo::measure::measTableText(
        MainForm->FontCharset, win()->MI_MeasTable->font().family(), table().cells());
    EXPECT_EQ(readAll(txt), expected);
    EXPECT_EQ(TMeasInfoForm::FindMeasureFile(picture), txt);
    EXPECT_EQ(win()->LastFileOp, 1);
    // The file list shows the folder's text tables.
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 1);
    EXPECT_EQ(win()->MI_FileListTable->topLevelItem(0)->text(1), txt);

    // The next press into the video starts a fresh measurement.
    click(10, 10);
    EXPECT_EQ(win()->LastFileOp, 0);
    EXPECT_EQ(table().cell(0, 1), "");
    MainForm->DrawRulerTB_ClearFrameClick();  // the line that press began goes too

    // Spreadsheet formats: the grid below the two font cells.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        win()->setOutputFormat(format);
        EXPECT_EQ(DefData.MI_OutputFmt, format);
        drawLine(80, 40);
        const QString base = home.filePath(QStringLiteral("s%1").arg(format));
        script().pushText(base + ".bmp");
        ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
        const QString sheet = base + (format == 1 ? ".xls" : ".xlsx");
        QString error;
        const auto cells = ravo::sheet::readSpreadsheet(sheet, &error);
        ASSERT_TRUE(cells) << error.toStdString();
        ASSERT_EQ(cells->size(), 4u);
        EXPECT_EQ((*cells)[0][0], QString::number(MainForm->FontCharset));
        EXPECT_EQ((*cells)[2][3], MeasurmentInfoLang[3]);
        EXPECT_EQ((*cells)[3][3], "2.900");
        ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 1);

        // Loading it back (from the list) restores the rows and opens the picture.
        click(10, 10);
        ASSERT_EQ(table().cell(0, 1), "");
        MainForm->DrawRulerTB_ClearFrameClick();
        MainForm->ViewImage_RW->clear();
        win()->MI_FileListTable->topLevelItem(0)->setSelected(true);
        win()->MI_FL_LoadItemClick();
        ASSERT_TRUE(ravo::test::waitForJobs());
        EXPECT_EQ(win()->LastFileOp, 2);
        EXPECT_EQ(table().cell(3, 1), "2.900");
        EXPECT_EQ(win()->MI_MeasTable->text(0, 3), "2.900");
        EXPECT_FALSE(MainForm->ViewImage_RW->pixmap().isNull());

        // Deleting from the list takes the picture along, and the still that showed it.
        ASSERT_EQ(MainForm->Stills().Still.file(), (base + ".bmp").toStdString());
        win()->MI_FL_DeleteItemClick();
        EXPECT_FALSE(QFileInfo::exists(sheet));
        EXPECT_FALSE(QFileInfo::exists(base + ".bmp"));
        EXPECT_EQ(win()->MI_FileListTable->topLevelItemCount(), 0);
        EXPECT_EQ(MainForm->Stills().Still.file(), "");
        EXPECT_TRUE(MainForm->ViewImage_RW->pixmap().isNull());
    }

    // A damaged spreadsheet gives a clear message and leaves the table and the figures.
    win()->setOutputFormat(2);
    const QString bad = home.filePath(QStringLiteral("bad.xlsx"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 not really a workbook");
    }
    drawLine(90, 40);
    const auto before = table().cells();
    script().push(1);
    win()->LoadMeasureFile(bad);
    ASSERT_TRUE(ravo::test::waitForJobs());
    ASSERT_FALSE(script().asked().empty());
    EXPECT_TRUE(script().asked().back().text.contains(bad));
    EXPECT_EQ(table().cells(), before);
    EXPECT_FALSE(MainForm->Measure().MainMeasure->tableRows().empty());

    // Deleting the picture from its list tab deletes the table beside it.
    win()->setOutputFormat(0);
    drawLine(60, 40);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Bmp")));
    const QString listed = home.filePath(QStringLiteral("Bmp/listed.bmp"));
    script().pushText(listed);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    ASSERT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("Bmp/listed.txt"))));
    MainForm->FileList(0);
    MainForm->ListImageContextPopup(0, 1);
    script().push(1);
    MainForm->DeleteFile1Click();
    EXPECT_FALSE(QFileInfo::exists(listed));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Bmp/listed.txt"))));
}

TEST_F(MeasInfoFormTest, LoadingATableAsksBeforeItsPictureReplacesAnUnsavedCapture) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    drawLine(50, 120);
    const QString picture = home.filePath(QStringLiteral("m.bmp"));
    script().pushText(picture);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 1);
    const QString question = ravo::stills::ui::messageText("WhetherSaveImage_MsgBox");

    // Esc: the question comes before the table is read; the capture and the figures on
    // it stay as they were, and nothing is loaded.
    {
        click(10, 10);
        MainForm->DrawRulerTB_ClearFrameClick();
        MainForm->CaptureImage_BtnClick();
        drawLine(90, 40);
        const auto figures = table().cells();
        const QString before = QString::fromStdString(MainForm->Stills().Still.file());
        script().reset();
        script().push(2);
        win()->MI_FileListTable->topLevelItem(0)->setSelected(true);
        win()->MI_FileListTableDblClick();
        ASSERT_TRUE(ravo::test::waitForJobs());
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_EQ(script().asked()[0].text, question);
        EXPECT_EQ(table().cells(), figures) << "the user's figures stay";
        EXPECT_EQ(QString::fromStdString(MainForm->Stills().Still.file()), before);
        EXPECT_TRUE(MainForm->StillImageModified());
        EXPECT_NE(win()->LastFileOp, 2) << "no load was started";
    }

    // Don't Save: the capture is let go, the table's picture comes in.
    // Save: the capture is saved first (here as a bitmap named by the user).
    for (const int answer : {MsgBoxDontSave, 1}) {
        SCOPED_TRACE(answer);
        click(10, 10);
        MainForm->CaptureImage_BtnClick();
        ASSERT_TRUE(MainForm->StillImageModified());
        const QSize captured = MainForm->ViewImage_RW->pixmap().size();
        script().reset();
        script().push(answer);
        if (answer == 1) script().pushFile(home.filePath(QStringLiteral("kept")), 1);
        win()->MI_FileListTable->topLevelItem(0)->setSelected(true);
        win()->MI_FileListTableDblClick();
        ASSERT_TRUE(ravo::test::waitForJobs());
        ASSERT_FALSE(script().asked().empty());
        EXPECT_EQ(script().asked()[0].text, question);
        EXPECT_EQ(script().askedTexts().count(question), 1) << "asked once, before the load";
        EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), picture);
        EXPECT_FALSE(MainForm->StillImageModified());
        if (answer == 1) {
            const QImage kept(home.filePath(QStringLiteral("kept.bmp")));
            EXPECT_EQ(kept.size(), captured);
        }
    }
}

TEST_F(MeasInfoFormTest, LabelSettingsReachTheLabelsOfTheNextFigures) {
    connectAndOpenBar();
    TShowMeasureInfoDlg* dlg = ShowMeasureInfoDlg;
    const MeasureInfoData start = ravo::measure::sharedRecords().MeasureInfo;

    // Cancel leaves everything as it was, and the next showing shows the old values.
    dlg->FormShow();
    dlg->Percision_CSpinEdit->setValue(6);
    dlg->setItemIndex(2, 3);
    dlg->DisplayUnit_CB->setChecked(false);
    dlg->CancelBtnClick();
    EXPECT_EQ(ravo::measure::sharedRecords().MeasureInfo, start);
    EXPECT_EQ(ravo::measure::sharedRecords().MeasureInfoBackup, start);
    dlg->FormShow();
    EXPECT_EQ(dlg->Percision_CSpinEdit->value(), 3);
    EXPECT_EQ(dlg->itemIndex(2), 1);

    // The arrows stop at 1 and 9; the step text follows.
    dlg->Percision_CSpinEdit->setValue(12);
    EXPECT_EQ(dlg->PrecisionStr_ST->text(), "0.000000001");
    dlg->Percision_CSpinEdit->setValue(0);
    EXPECT_EQ(dlg->PrecisionStr_ST->text(), "0.1");

    // OK from the tool bar button: one decimal, circles by radius, white labels.
    dlg->Percision_CSpinEdit->setValue(1);
    dlg->setItemIndex(2, 3);
    script().pushText(QStringLiteral("#ffffff"));
    dlg->ChoiceColor_BtnClick();
    EXPECT_EQ(dlg->MeasureInfoEdit.TextColor, 0xFFFFFE);
    // The tool bar button shows the dialog modally; its own showing re-reads the settings,
    // so the choices are made again inside it before OK.
    QTimer::singleShot(0, dlg, [dlg] {
        dlg->Percision_CSpinEdit->setValue(1);
        dlg->setItemIndex(2, 3);
        dlg->MeasureInfoEdit.TextColor = 0xFFFFFE;
    });
    QTimer::singleShot(0, dlg, [dlg] { dlg->OKBtn->click(); });
    MainForm->DrawRulerTB_SetShowInfoClick();
    const MeasureInfoData& now = ravo::measure::sharedRecords().MeasureInfo;
    EXPECT_EQ(now.Precision, 1);
    EXPECT_EQ(now.CircleInfo, 3);
    EXPECT_EQ(now.TextColor, 0xFFFFFE);
    EXPECT_EQ(now.ObjectNumber, start.ObjectNumber);
    EXPECT_EQ(ravo::measure::sharedRecords().MeasureInfoBackup.Precision, 1);
    EXPECT_EQ(ravo::measure::sharedRecords().MeasureInfoBackup.CircleInfo, 3);
    EXPECT_EQ(ravo::measure::sharedRecords().MeasureInfoBackup.TextColor, 0xFFFFFE);

    // The colour dialog starts at white again.
    dlg->ChoiceColor_BtnClick();  // no answer: cancelled, nothing changes
    EXPECT_EQ(script().asked().back().text, "#ffffff");
    EXPECT_EQ(dlg->MeasureInfoEdit.TextColor, 0xFFFFFE);

    // The engine's next figures use the settings.
    drawLine(50, 120);
    EXPECT_EQ(table().cell(3, 1), "8.7");
    MainForm->ST_StyleClick(5);
    click(100, 100);
    click(160, 180);
    EXPECT_TRUE(table().cell(2, 1).startsWith(QStringLiteral("Radius")))
        << table().cell(2, 1).toStdString();
}

// Tiny table files that claim a huge table are refused with a message that names the
// file; the table, the figures and the memory stay as they were. Loaded from the file
// list, as the user does.
// Opened from the tool bar again and again, the dialog keeps one layout: its size and the
// Decimals box, wide enough for its value and its arrows.
TEST_F(MeasInfoFormTest, LabelSettingsKeepsOneLayoutAtEveryOpening) {
    connectAndOpenBar();
    struct Seen {
        QSize dialog;
        int decimals = 0;
        int decimalsHint = 0;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 3; ++i) {
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();
            TShowMeasureInfoDlg* dlg = ShowMeasureInfoDlg;
            seen.push_back({dlg->size(), dlg->Percision_CSpinEdit->width(),
                            dlg->Percision_CSpinEdit->sizeHint().width()});
            dlg->CancelBtn->click();
        });
        MainForm->DrawRulerTB_SetShowInfoClick();
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.dialog, seen[0].dialog);
        EXPECT_EQ(s.decimals, seen[0].decimals);
        EXPECT_GE(s.decimals, s.decimalsHint);
    }
}

TEST_F(MeasInfoFormTest, TablesBeyondWhatTheWindowHoldsAreRefusedByName) {
    connectAndOpenBar();
    drawLine(90, 40);
    const auto before = table().cells();
    QByteArray wideAndTall = "1\r\nArial\r\n" + QByteArray(20000, 'x').replace("x", "a\t") + "\r\n";
    wideAndTall += QByteArray(20000, '\n');
    const QByteArray inlineX = "t=\"inlineStr\"><is><t>x</t></is></c>";
    QByteArray farLabel = ravo::test::biffCell(65535, 255) + QByteArray("\x01\x00\x00x", 4);
    const struct {
        const char* name;
        int format;  // 0 .txt, 1 .xls, 2 .xlsx
        QByteArray bytes;
    } cases[] = {
        {"wide.txt", 0, wideAndTall},
        {"far.xlsx", 2,
         ravo::test::xlsxWithSheetData("<row><c r=\"A50000000\" " + inlineX + "</row>")},
        {"corner.xlsx", 2,
         ravo::test::xlsxWithSheetData("<row><c r=\"XFD1048576\" " + inlineX + "</row>")},
        {"corner.xls", 1, ravo::test::xlsWith({}, ravo::test::biffRecord(0x0204, farLabel))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win()->setOutputFormat(c.format);
        const QString path = home.filePath(QString::fromLatin1(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        win()->FillFileList(home.path());
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < win()->MI_FileListTable->topLevelItemCount(); ++i)
            if (win()->MI_FileListTable->topLevelItem(i)->text(0) == QLatin1String(c.name))
                item = win()->MI_FileListTable->topLevelItem(i);
        ASSERT_TRUE(item);
        win()->MI_FileListTable->setCurrentItem(item);
        const std::size_t asked = script().asked().size();
        script().push(1);
        win()->MI_FL_LoadItemClick();
        ASSERT_TRUE(ravo::test::waitForJobs());
        ASSERT_EQ(script().asked().size(), asked + 1);
        const QString text = script().asked().back().text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains("too large")) << text.toStdString();
        EXPECT_EQ(table().cells(), before);
        EXPECT_FALSE(MainForm->Measure().MainMeasure->tableRows().empty());
    }
}

// The table's tool and quantity words are those of the language in use, in the window and
// in the tables written beside a picture.
TEST_F(MeasInfoFormTest, TableWordsAreThoseOfTheLanguageInUse) {
    const QByteArray lang = qgetenv("LANG");
    qputenv("LANG", "de_DE.UTF-8");
    connectAndOpenBar();
    if (lang.isNull())
        qunsetenv("LANG");
    else
        qputenv("LANG", lang);
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    const QString circle = MainForm->DrawStyleItems[5]->text();
    const QString circumference = ShowDrawInfoDialogData[12];
    ASSERT_EQ(circle, "Kreis aus 2 Punkten");
    ASSERT_FALSE(circumference.isEmpty());
    ASSERT_NE(circumference, "Circumference");

    win()->MI_WithInfoSelect->click();
    MainForm->ST_StyleClick(5);
    click(250, 150);
    click(280, 170);
    ASSERT_EQ(gridColumn(0), QStringList{"[01]"});
    EXPECT_EQ(gridColumn(1), QStringList{circle});
    EXPECT_TRUE(gridColumn(2).value(0).startsWith(circumference))
        << gridColumn(2).value(0).toStdString();

    for (int format : {0, 2}) {
        SCOPED_TRACE(format);
        win()->setOutputFormat(format);
        const QString base = home.filePath(QStringLiteral("de%1").arg(format));
        script().pushText(base + ".bmp");
        ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
        QString written;
        if (format == 0) {
            const QByteArray bytes = readAll(base + ".txt");
            written = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                         (bytes.size() - 2) / 2);
        } else {
            QString error;
            const auto cells = ravo::sheet::readSpreadsheet(base + ".xlsx", &error);
            ASSERT_TRUE(cells) << error.toStdString();
            for (const auto& row : *cells)
                written += QStringList(row.begin(), row.end()).join('\t') + '\n';
        }
        EXPECT_TRUE(written.contains(circle)) << written.toStdString();
        EXPECT_TRUE(written.contains(circumference)) << written.toStdString();
        EXPECT_FALSE(written.contains("Circle")) << written.toStdString();
    }
}

// A table beside a picture is the user's file. An automatic save with the scale never takes a
// number whose table name is in use; a name typed into the save dialog replaces a table there
// only when the user says so.
TEST_F(MeasInfoFormTest, SavingWithTheScaleNeverReplacesATableUnasked) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    drawLine(50, 120);
    const QByteArray earlier("an earlier table");
    auto tables = [&] {  // in the two picture lists
        QStringList out;
        for (const char* list : {"Bmp", "Jpg"}) {
            QDirIterator it(home.filePath(list), {QStringLiteral("*.txt")}, QDir::Files);
            while (it.hasNext()) out << it.next();
        }
        out.sort();
        return out;
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };

    // Automatic names: the table of the next number is there already, its picture is not.
    for (const char* list : {"Bmp", "Jpg"}) ASSERT_TRUE(QDir(home.path()).mkpath(list));
    if (!Globals.AutoSaveEnabled) MainForm->AutoSave->trigger();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale())
        << script().askedTexts().join('\n').toStdString();
    ASSERT_EQ(tables().size(), 1) << tables().join('\n').toStdString();
    const QString first = tables()[0];
    const QRegularExpression number(QStringLiteral("_(\\d{5})\\.txt$"));
    const auto m = number.match(first);
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();
    auto withNumber = [&](int n) {
        QString path = first;
        return path.replace(m.capturedStart(1), 5, QString::asprintf("%05d", n));
    };
    const int n = m.captured(1).toInt();
    write(withNumber(n + 1), earlier);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    MainForm->AutoSave->trigger();
    ASSERT_FALSE(Globals.AutoSaveEnabled);
    EXPECT_EQ(readAll(withNumber(n + 1)), earlier);
    EXPECT_TRUE(QFileInfo::exists(withNumber(n + 2))) << tables().join('\n').toStdString();
    const QString picture2 = withNumber(n + 2).chopped(4);
    EXPECT_TRUE(QFileInfo::exists(picture2 + ".jpg") || QFileInfo::exists(picture2 + ".bmp"));

    // A typed name over a picture and a table of that name: the table's question comes
    // before either file is written. Cancel at it keeps both as they were; OK replaces both.
    const QString typed = home.filePath(QStringLiteral("typed"));
    const QByteArray earlierPicture("an earlier picture");
    write(typed + ".bmp", earlierPicture);
    write(typed + ".txt", earlier);
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        script().reset();
        script().enable(true);
        script().pushText(typed + ".bmp");
        script().push(answer);
        EXPECT_EQ(MainForm->Measure().Save_ImageFileWithScale(), answer == 1);
        const auto asked = script().asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().kind, "message");
        EXPECT_TRUE(asked.back().text.contains(QDir::toNativeSeparators(typed + ".txt")))
            << asked.back().text.toStdString();
        EXPECT_EQ(asked.back().buttons, MsgBoxOKCancel);
        if (answer == 2) {
            EXPECT_EQ(readAll(typed + ".bmp"), earlierPicture);
            EXPECT_EQ(readAll(typed + ".txt"), earlier);
        } else {
            EXPECT_TRUE(readAll(typed + ".bmp").startsWith("BM"));
            // The table holds the figure the picture shows (UTF-16 text after its mark).
            const QByteArray table = readAll(typed + ".txt");
            ASSERT_TRUE(table.startsWith("\xFF\xFE")) << table.toHex().left(16).constData();
            EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(table.constData() + 2),
                                           (table.size() - 2) / 2)
                            .contains(QStringLiteral("8.700")));
        }
    }
}

// A table of 39,000 rows (inside the load limits) loads whole into the grid; the hidden log
// keeps only its last lines, which end with those of the table's last row; Clear empties it.
TEST_F(MeasInfoFormTest, ALargeTableLoadsWholeAndTheLogKeepsItsLastLines) {
    connectAndOpenBar();
    win()->setOutputFormat(0);
    std::vector<std::vector<QString>> cells{{"No.", "Tool", "Item", "Value", "Unit"}};
    for (int i = 0; i < 39000; ++i)
        cells.push_back({QString::asprintf("[%02d]", i % 100 + 1), "Line", "Length(L)",
                         QString::number(i), "um"});
    const QString path = home.filePath(QStringLiteral("large.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ravo::measure::measTableText(0, QStringLiteral("DejaVu Sans"), cells));
    }
    MainForm->Memo2->clear();
    win()->LoadMeasureFile(path);
    ASSERT_TRUE(ravo::test::waitForJobs());
    ASSERT_EQ(table().rowCount(), 39001);
    ASSERT_EQ(win()->MI_MeasTable->rowCount(), 39000);
    EXPECT_EQ(win()->MI_MeasTable->text(38999, 3), "38999");
    EXPECT_EQ(win()->MI_MeasTable->headerText(4), "Unit");
    EXPECT_LE(MainForm->Memo2->blockCount(), ravo::log::kListLines);
    const QStringList log = MainForm->Memo2->toPlainText().split('\n');
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log.mid(log.size() - 5), (QStringList{"Line", "Length(L)", "38999", "um", ""}));

    MainForm->DrawRulerTB_ClearFrameClick();
    EXPECT_EQ(table().rowCount(), 2);
    EXPECT_EQ(win()->MI_MeasTable->rowCount(), 1);
}

// A picture and its table are one pair: when the table cannot be written (a disk that fills up
// after the picture), the picture goes back to what it was, and no spare file stays behind.
// Deleting the pair from the measurement window lets go of the still and the JPG list's
// thumbnail of it.
TEST_F(MeasInfoFormTest, APictureAndItsTableAreWrittenAndDeletedAsAPair) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    drawLine(50, 120);
    // A table far larger than the picture: the file-size limit below lets the picture through
    // and stops the table.
    MeasureRowTexts row;
    row.cells = {u"[01]", u"Line", u"Length(L)", u"8.700", u"mm"};
    for (int i = 0; i < 20000; ++i) table().addMeasurement(row);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Jpg")));
    const QString folder = home.filePath(QStringLiteral("Jpg"));
    const QString base = folder + QStringLiteral("/pair");
    const QByteArray oldPicture("an earlier picture"), oldTable("an earlier table");
    for (const auto& [path, bytes] :
         {std::pair{base + ".jpg", oldPicture}, {base + ".txt", oldTable}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // What the message says holds already while it is shown: a program ended then (a kill, a
    // power cut) leaves the old pair and no spare file.
    QByteArray pictureWhileTold;
    QStringList filesWhileTold;
    script().whenAsked([&](const ravo::vcl::AskedQuestion& q) {
        if (q.kind != QLatin1String("message") ||
            !q.text.contains(ravo::lang::languageText("MeasPairKept_MsgBox", "")))
            return;
        pictureWhileTold = readAll(base + ".jpg");
        filesWhileTold = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    });
    {
        ravo::test::FileSizeLimit full(400 * 1024);
        script().pushText(base + ".jpg");
        script().push(1);  // replace the table
        script().push(1);  // the message that it could not be written
        EXPECT_FALSE(MainForm->Measure().Save_ImageFileWithScale());
    }
    EXPECT_EQ(readAll(base + ".jpg"), oldPicture);
    EXPECT_EQ(readAll(base + ".txt"), oldTable);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(pictureWhileTold, oldPicture);
    EXPECT_EQ(filesWhileTold, before);
    script().whenAsked(nullptr);
    ASSERT_FALSE(script().asked().empty());
    EXPECT_TRUE(
        script().asked().back().text.contains(ravo::lang::languageText("MeasPairKept_MsgBox", "")));

    // With room, both are new.
    script().reset();
    script().enable(true);
    script().pushText(base + ".jpg");
    script().push(1);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    EXPECT_TRUE(readAll(base + ".jpg").startsWith("\xFF\xD8"));
    EXPECT_GT(readAll(base + ".txt").size(), 400 * 1024);

    // The still shows the picture written; deleting the table from the measurement window's
    // list takes the picture, the still and the list's thumbnail of it.
    ASSERT_EQ(MainForm->Stills().Still.file(), (base + ".jpg").toStdString());
    MainForm->FileList(1);
    auto listed = [&] {
        QStringList out;
        for (const auto* slot : MainForm->ListImage[1])
            if (slot && !slot->toolTip().isEmpty()) out << slot->toolTip();
        return out;
    };
    ASSERT_TRUE(listed().contains(base + ".jpg")) << listed().join('\n').toStdString();
    win()->FillFileList(folder);
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 1);
    win()->MI_FileListTable->topLevelItem(0)->setSelected(true);
    win()->MI_FL_DeleteItemClick();
    EXPECT_FALSE(QFileInfo::exists(base + ".jpg"));
    EXPECT_EQ(MainForm->Stills().Still.file(), "");
    EXPECT_FALSE(listed().contains(base + ".jpg"));
}

namespace {
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
}  // namespace

// The picture's name a link to a picture elsewhere: when the table cannot be written, the
// picture the link names is put back as it was, the link stays a link, and no spare is left
// beside either.
TEST_F(MeasInfoFormTest, APairSavedThroughALinkPutsTheLinkedPictureBack) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    drawLine(50, 120);
    MeasureRowTexts row;
    row.cells = {u"[01]", u"Line", u"Length(L)", u"8.700", u"mm"};
    for (int i = 0; i < 20000; ++i) table().addMeasurement(row);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Jpg")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Elsewhere")));
    const QString folder = home.filePath(QStringLiteral("Jpg"));
    const QString elsewhere = home.filePath(QStringLiteral("Elsewhere"));
    const QString base = folder + QStringLiteral("/pair");
    const QString named = elsewhere + QStringLiteral("/kept.jpg");
    const QByteArray oldPicture("an earlier picture");
    {
        QFile f(named);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(oldPicture) == oldPicture.size());
    }
    ASSERT_EQ(::symlink(QFile::encodeName(named).constData(),
                        QFile::encodeName(base + ".jpg").constData()),
              0);
    const QStringList here = filesIn(folder), there = filesIn(elsewhere);
    {
        ravo::test::FileSizeLimit full(400 * 1024);
        script().pushText(base + ".jpg");
        script().push(1);  // the message that the table could not be written
        EXPECT_FALSE(MainForm->Measure().Save_ImageFileWithScale());
    }
    ASSERT_FALSE(script().asked().empty());
    EXPECT_TRUE(
        script().asked().back().text.contains(ravo::lang::languageText("MeasPairKept_MsgBox", "")));
    EXPECT_TRUE(isLink(base + ".jpg"));
    EXPECT_EQ(readAll(named), oldPicture);
    EXPECT_EQ(filesIn(folder), here);
    EXPECT_EQ(filesIn(elsewhere), there);
}

// A pair saved with the table in another format than the table already beside the picture:
// the question names that table, a Cancel writes nothing, and once the new pair is written
// the old-format table (which would be opened with the new picture) is in the trash.
TEST_F(MeasInfoFormTest, ATableOfAnotherFormatIsNamedAndGoesWithTheOldPicture) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    win()->setOutputFormat(2);
    drawLine(50, 120);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Jpg")));
    const QString folder = home.filePath(QStringLiteral("Jpg"));
    const QString base = folder + QStringLiteral("/fq");
    for (const char* ext : {".jpg", ".txt"}) {
        QFile f(base + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("earlier") == 7);
    }
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer == 1 ? "OK" : "Cancel");
        script().reset();
        script().enable(true);
        script().pushText(base + ".jpg");
        script().push(answer);
        EXPECT_EQ(MainForm->Measure().Save_ImageFileWithScale(), answer == 1);
        ASSERT_FALSE(script().asked().empty());
        const auto& question = script().asked().back();
        EXPECT_EQ(question.buttons, MsgBoxOKCancel);
        EXPECT_TRUE(question.text.contains(QDir::toNativeSeparators(base + ".txt")))
            << question.text.toStdString();
        if (answer == 2) {
            EXPECT_EQ(readAll(base + ".jpg"), "earlier");
            EXPECT_EQ(filesIn(folder), (QStringList{"fq.jpg", "fq.txt"}));
        } else {
            EXPECT_TRUE(readAll(base + ".jpg").startsWith("\xFF\xD8"));
            EXPECT_TRUE(readAll(base + ".xlsx").startsWith("PK"));
            EXPECT_EQ(filesIn(folder), (QStringList{"fq.jpg", "fq.xlsx"}));
            EXPECT_EQ(TMeasInfoForm::FindMeasureFile(base + ".jpg"), base + ".xlsx");
        }
    }
}

// In a folder every user writes into (sticky, as /tmp), a link another user put there under
// the picture's name, naming a private file of the user's: the save says why it wrote
// nothing, and the private file stays as it was, with or without the table.
TEST_F(MeasInfoFormTest, AnotherUsersLinkInASharedFolderIsNotSavedThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs files of other users";
    connectAndOpenBar();
    drawLine(50, 120);
    const QString shared = home.filePath(QStringLiteral("shared"));
    const QString privateFile = home.filePath(QStringLiteral("private.jpg"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QByteArray s = QFile::encodeName(shared);
    ASSERT_EQ(::chown(s.constData(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(s.constData(), 01777), 0);
    {
        QFile f(privateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("private") == 7);
    }
    const QString link = shared + QStringLiteral("/shot.jpg");
    const QByteArray l = QFile::encodeName(link);
    ASSERT_EQ(::symlink(QFile::encodeName(privateFile).constData(), l.constData()), 0);
    ASSERT_EQ(::lchown(l.constData(), 4322, 4322), 0);
    for (const bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "with the table" : "the picture alone");
        if (win()->MI_WithInfoSelect->isChecked() != withTable) win()->MI_WithInfoSelect->click();
        script().reset();
        script().enable(true);
        script().pushText(link);
        script().push(1);  // the message that nothing was saved
        EXPECT_FALSE(MainForm->Measure().Save_ImageFileWithScale());
        ASSERT_FALSE(script().asked().empty());
        EXPECT_TRUE(script().asked().back().text.contains(QStringLiteral("not followed")))
            << script().asked().back().text.toStdString();
        EXPECT_EQ(readAll(privateFile), "private");
        EXPECT_TRUE(isLink(link));
        EXPECT_EQ(filesIn(shared), QStringList{QStringLiteral("shot.jpg")});
    }
}

// Open from the file list hands the table and its picture to their programs; what no program
// took is told with where it lies, and nothing is told when both were opened.
TEST_F(MeasInfoFormTest, OpenSaysWhichFilesNoProgramTook) {
    connectAndOpenBar();
    win()->MI_WithInfoSelect->click();
    drawLine(50, 120);
    const QString picture = home.filePath(QStringLiteral("o.bmp"));
    script().pushText(picture);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    const QString txt = home.filePath(QStringLiteral("o.txt"));
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 1);
    win()->MI_FileListTable->topLevelItem(0)->setSelected(true);

    struct Case {
        bool tableOpens, pictureOpens;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tableOpens << c.pictureOpens);
        QStringList opened;
        ravo::sys::setShellOpener([&](const QString& path) {
            opened << path;
            return path.endsWith(".txt") ? c.tableOpens : c.pictureOpens;
        });
        script().reset();
        script().enable(true);
        win()->MI_FL_OpenItemClick();
        ravo::sys::setShellOpener({});
        EXPECT_EQ(opened, (QStringList{txt, picture}));
        if (c.tableOpens && c.pictureOpens) {
            EXPECT_TRUE(script().asked().empty());
            continue;
        }
        ASSERT_EQ(script().asked().size(), 1u);
        const QString told = script().asked()[0].text;
        EXPECT_TRUE(told.startsWith("No program opened the file.")) << told.toStdString();
        EXPECT_TRUE(told.contains(txt));
        EXPECT_EQ(told.contains(picture), !c.pictureOpens);
    }
}

// Delete and Delete All of the measurement-file list when the trash cannot take the
// files: every table and picture stays where it was, and the user is told which file,
// with the message the picture lists give.
TEST_F(MeasInfoFormTest, DeletesFromTheFileListThatFailAreTold) {
    openWindowsWithCamera();
    const QDir dir(home.filePath(QStringLiteral("tables")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const QStringList files = {dir.filePath("a.txt"), dir.filePath("a.bmp"), dir.filePath("b.txt")};
    for (const QString& f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    win()->setOutputFormat(0);
    win()->RefreshFileList(dir.path());
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), 2);
    {
        QFile inTheWay(home.filePath(QStringLiteral(".local/share/Trash")));
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));  // no trash can be made
    }
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "Delete All" : "Delete");
        script().reset();
        QTreeWidgetItem* first = win()->MI_FileListTable->topLevelItem(0);
        const QString named = first->text(1);
        if (all) {
            win()->MI_FL_DeleteAllItemClick();
            ASSERT_TRUE(ravo::test::waitForJobs());
        } else {
            first->setSelected(true);
            win()->MI_FL_DeleteItemClick();
        }
        ASSERT_EQ(script().asked().size(), 1u) << script().askedTexts().join('\n').toStdString();
        const auto& told = script().asked()[0];
        EXPECT_EQ(told.icon, MsgIconError);
        EXPECT_TRUE(told.text.startsWith(ravo::stills::ui::messageText("DeleteFileFailed_MsgBox")))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(named)) << told.text.toStdString();
        for (const QString& f : files) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(win()->MI_FileListTable->topLevelItemCount(), 2);
    }
}

// Delete All over a folder of many tables, each with its picture: they go to the trash off
// the window's thread while the progress window shows, and the list is empty once all are
// done. A table gone since the list was filled is skipped, and the picture beside it stays.
TEST_F(MeasInfoFormTest, DeleteAllRunsOffTheWindowsThreadAndSkipsATableGoneMeanwhile) {
    openWindowsWithCamera();
    const QDir dir(home.filePath(QStringLiteral("tables")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const int count = 1000;
    for (int i = 0; i < count; ++i)
        for (const char* ext : {".txt", ".bmp"}) {
            QFile file(dir.filePath(QString::asprintf("t_%04d", i) + QLatin1String(ext)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
    win()->setOutputFormat(0);
    win()->RefreshFileList(dir.path());
    ASSERT_EQ(win()->MI_FileListTable->topLevelItemCount(), count);
    ASSERT_TRUE(QFile::remove(dir.filePath("t_0007.txt")));

    script().reset();
    ravo::test::UiTurns turns;
    turns.during([&] { win()->MI_FL_DeleteAllItemClick(); });
    EXPECT_GT(turns.ticks, 0) << "the window was held while the files were deleted";
    EXPECT_TRUE(turns.sawProgressWindow);
    EXPECT_TRUE(script().asked().empty()) << script().askedTexts().join('\n').toStdString();
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{"t_0007.bmp"});
    const QDir trash(home.filePath(QStringLiteral(".local/share/Trash/files")));
    EXPECT_EQ(trash.entryList(QDir::Files).size(), 2 * count - 2);
    EXPECT_EQ(win()->MI_FileListTable->topLevelItemCount(), 0);
}
