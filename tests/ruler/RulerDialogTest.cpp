// The ruler-scale dialog and the name dialog driven through their handlers: the scale file at
// start (fresh, short, garbled, a preset that lost its mark), the presets after a language
// change, unit and size boxes, the fixed ratio, the monitor width, New, Rename, Delete and the
// lens preset.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "measure/MeasureController.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/RulerScale.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/FakeMeasureSeams.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GlobalsAccess.h"

using namespace ravo::ruler;

namespace {

class RulerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ravo::settings::setUserDataPaths(home.path() + "/");
        resetGlobals();
        CurrentRulerScale = RulerScaleControl{};
        setWords("High", "Low", "Current", "Non-contact");
        ravo::log::clear();
        script().reset();
        script().enable(true);
        names = std::make_unique<TNewScaleNameDlg>(nullptr, measure);
        NewScaleNameDlg = names.get();
    }
    void TearDown() override {
        SetRulerDlg = nullptr;
        NewScaleNameDlg = nullptr;
        dlg.reset();
        names.reset();
        script().reset();
        script().enable(false);
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    static void setWords(const char* high, const char* low, const char* current,
                         const char* nonContact) {
        RulerFileLang[1] = QString::fromUtf8(high);
        RulerFileLang[2] = QString::fromUtf8(low);
        RulerFileLang[3] = QString::fromUtf8(current);
        RulerFileLang[5] = QString::fromUtf8(nonContact);
    }
    QString filePath() const { return scaleFilePath(UserDataDir); }
    QStringList fileLines() const {
        QStringList l;
        readScaleFile(filePath(), l);
        return l;
    }
    void writeFile(const QStringList& lines) { ASSERT_TRUE(writeScaleFile(filePath(), lines)); }
    TSetRulerDlg& create() {
        dlg = std::make_unique<TSetRulerDlg>(nullptr, measure);
        SetRulerDlg = dlg.get();
        return *dlg;
    }
    QStringList listItems() const {
        QStringList out;
        for (int i = 0; i < dlg->ScaleFile_CB->count(); ++i) out << dlg->ScaleFile_CB->itemText(i);
        return out;
    }
    // The presets plus user records named "user 7", "user 8", ...
    QStringList presetsPlus(int userRecords) {
        RulerScaleControl s;
        ScaleData d;
        d.buildPresets(s, TSetRulerDlg::presetWords(), false);
        for (int n = 7; n < 7 + userRecords; ++n) {
            s.ScaleName = QString("user %1").arg(n);
            s.RecordNumber = n;
            s.StoredWidthMm = 100 * n;
            s.StoredHeightMm = 75 * n;
            d.append(s);
        }
        return d.lines;
    }

    // The marker file that lets Ruler Default and the preset repair act.
    QString markerFile() const {
        const QString marker = home.path() + "/DefScaleData.ini";
        QFile m(marker);
        m.open(QIODevice::WriteOnly);
        return marker;
    }

    QTemporaryDir home;
    FakeMeasureSeams seams;
    MeasureController measure{seams.all()};
    std::unique_ptr<TSetRulerDlg> dlg;
    std::unique_ptr<TNewScaleNameDlg> names;
};

}  // namespace

TEST_F(RulerDialog, FreshFolderGetsThePresetFile) {
    TSetRulerDlg& d = create();
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 90);
    EXPECT_EQ(listItems(),
              (QStringList{"@4X Low[24.1cm,Non-contact]", "@4X High[2.13cm,Non-contact]",
                           "@10X Low[10.5mm,Non-contact]", "@10X High[6.64mm,Non-contact]",
                           "@FL [Non-contact]", "@ Current[0.00mm,Non-contact]"}));
    EXPECT_EQ(d.ScaleFile_CB->currentIndex(), 0);
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 2900);
    EXPECT_EQ(CurrentRulerScale.StoredHeightMm, 2175);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 29.0f);
    EXPECT_EQ(d.hCSpinEdit->value(), 2900);
    EXPECT_EQ(d.hSize_Label->text(), "29.00 mm");
    EXPECT_FALSE(d.DeleteBtn->isEnabled());
    EXPECT_FALSE(ravo::log::contains("Lines Count error"));
}

TEST_F(RulerDialog, ShortOrGarbledFilesAreReplacedByThePresets) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"two records", QByteArray()},  // filled below: 30 good lines
        {"binary junk", QByteArray("\xFF\xFE\x00\xD8\x41\x00\x0D", 7)},
        {"empty", QByteArray()},
    };
    {
        QStringList two = presetsPlus(0).mid(0, 30);
        QString text = two.join("\r\n");
        cases[0].bytes = text.toUtf8();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ravo::log::clear();
        QDir().mkpath(UserDataDir + "DATA");
        QFile f(filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        create();
        EXPECT_TRUE(ravo::log::contains("Lines Count error"));
        EXPECT_EQ(fileLines().size(), 90);
        EXPECT_EQ(dlg->ScaleFile_CB->count(), 6);
        EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 2900);
    }
}

TEST_F(RulerDialog, LongFileIsUsedAsItStandsAndPartialRecordIgnored) {
    QStringList lines = presetsPlus(3);
    lines << "half a record"
          << "10";
    writeFile(lines);
    create();
    EXPECT_EQ(dlg->ScaleFile_CB->count(), 9);
    EXPECT_EQ(fileLines(), lines);  // not rewritten
    dlg->ScaleFile_CB->setCurrentIndex(7);
    dlg->ScaleFile_CBChange();
    EXPECT_EQ(CurrentRulerScale.ScaleName, "user 8");
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 800);
    EXPECT_TRUE(dlg->DeleteBtn->isEnabled());
    EXPECT_TRUE(dlg->RenameBtn->isEnabled());

    // Delete record 8 of 9: record 9 becomes 8, record 7 is selected.
    dlg->DeleteBtnClick();
    const QStringList after = fileLines();
    ASSERT_EQ(after.size(), 8 * 15 + 2);  // the partial record stays behind the last one
    EXPECT_EQ(after[7 * 15], "user 9");
    EXPECT_EQ(after[7 * 15 + 1], "8");
    EXPECT_EQ(dlg->ScaleFile_CB->currentIndex(), 6);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "user 7");
}

TEST_F(RulerDialog, LanguageChangeRenamesOnlyThePresets) {
    writeFile(presetsPlus(1));
    create();
    dlg->ScaleFile_CB->setCurrentIndex(6);
    dlg->ScaleFile_CBChange();
    setWords("Hoch", "Niedrig", "Aktuell", "Ber\xc3\xbchrungslos");
    dlg->BuildPresetScales(true);
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 105);
    EXPECT_EQ(lines[0], "@4X Niedrig[24.1cm,Ber\u00fchrungslos]");
    EXPECT_EQ(lines[15], "@4X Hoch[2.13cm,Ber\u00fchrungslos]");
    EXPECT_EQ(lines[60], "@FL [Ber\u00fchrungslos]");
    EXPECT_EQ(lines[75], "@ Aktuell[0.00mm,Ber\u00fchrungslos]");
    EXPECT_EQ(lines[90], "user 7");
    EXPECT_EQ(dlg->ScaleFile_CB->itemText(2), "@10X Niedrig[10.5mm,Ber\u00fchrungslos]");
    EXPECT_EQ(dlg->ScaleFile_CB->currentIndex(), 6);  // the selection stays
    EXPECT_EQ(CurrentRulerScale.ScaleName, "user 7");
}

TEST_F(RulerDialog, UnitsSizeLimitsAndFixedRatio) {
    TSetRulerDlg& d = create();
    // 29.00 mm shown in inch: 11417 and "1.1417 in.".
    d.ScaleUnit_CB->setCurrentIndex(RulerUnitInch);
    d.ScaleUnit_CBChange();
    EXPECT_EQ(d.hCSpinEdit->value(), 11417);
    EXPECT_EQ(d.hSize_Label->text(), "1.1417 in.");
    EXPECT_TRUE(d.SaveBtn->isEnabled());  // the unit differs from the record

    d.ScaleUnit_CB->setCurrentIndex(RulerUnitMm);
    d.ScaleUnit_CBChange();
    d.hCSpinEdit->setValue(20000);
    EXPECT_EQ(d.hCSpinEdit->value(), 16500);
    EXPECT_EQ(d.hSize_Label->text(), "165.00 mm");

    d.RulerRatio_RG.setItemIndex(1);  // Fixed Ratio
    d.RulerRatio_RGClick();
    EXPECT_FALSE(d.link->isHidden());
    d.hCSpinEdit->setValue(400);
    EXPECT_EQ(d.vCSpinEdit->value(), 300);
    d.vCSpinEdit->setValue(300);
    d.hCSpinEdit->setValue(1);
    d.vCSpinEdit->setValue(300);
    EXPECT_EQ(d.hCSpinEdit->value(), 400);  // 300 x 1.3333334, truncated
    setGlobal(Globals.WideVideo, true);
    d.hCSpinEdit->setValue(800);
    d.hCSpinEdit->setValue(400);
    EXPECT_EQ(d.vCSpinEdit->value(), 225);

    // Save takes the dialog into the record and the file.
    d.SaveBtnClick();
    RulerScaleControl r;
    ASSERT_TRUE(readRecord(fileLines(), 0, r));
    EXPECT_EQ(r.StoredWidthMm, 400);
    EXPECT_EQ(r.StoredHeightMm, 225);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 4.0f);
    EXPECT_FALSE(d.SaveBtn->isEnabled());
}

TEST_F(RulerDialog, ManualMonitorWidthInCentimetresAndInches) {
    QStringList lines = presetsPlus(1);
    lines[6 * 15 + 10] = "1";   // manual width
    lines[6 * 15 + 11] = "30";  // 30 cm
    lines[6 * 15 + 12] = "1";   // shown in inch
    writeFile(lines);
    TSetRulerDlg& d = create();
    d.ScaleFile_CB->setCurrentIndex(6);
    d.ScaleFile_CBChange();
    EXPECT_EQ(d.mdh_CSE->value(), 1181);
    EXPECT_EQ(d.mmdh_Label->text(), "11.81 in.");
    EXPECT_FALSE(d.AutoDetect_RB->isEnabled());  // no monitor size detected
    EXPECT_TRUE(d.ManualAdjust_RB->isChecked());

    // Back to a 30 cm width shown in cm, then switched to inch: the box is rewritten once.
    d.Unit_CB->setCurrentIndex(0);
    d.Unit_CBChange();
    CurrentRulerScale.ManualMonitorWidth = 30.0f;
    d.Unit_CB->setCurrentIndex(1);
    d.Unit_CBChange();
    EXPECT_EQ(d.mdh_CSE->value(), 1182);
    EXPECT_EQ(d.mmdh_Label->text(), "11.81 in.");
    EXPECT_NEAR(CurrentRulerScale.ManualMonitorWidth, 30.0f, 1e-3);

    // The two monitor-size choices: only a manual size can be typed in.
    d.AutoDetect_RBClick();
    EXPECT_TRUE(d.AutoDetect_RB->isChecked());
    EXPECT_FALSE(d.ManualAdjust_RB->isChecked());
    EXPECT_EQ(CurrentRulerScale.MonitorSizeMode, 0);
    EXPECT_FALSE(d.mdh_CSE->isEnabled());
    EXPECT_TRUE(d.SaveBtn->isEnabled());
    d.ManualAdjust_RBClick();
    EXPECT_TRUE(d.ManualAdjust_RB->isChecked());
    EXPECT_FALSE(d.AutoDetect_RB->isChecked());
    EXPECT_EQ(CurrentRulerScale.MonitorSizeMode, 1);
    EXPECT_TRUE(d.mdh_CSE->isEnabled());
}

// Every record shows its own monitor width, also when the dialog shows the record in force
// again after Cancel and when it is shown anew; a width typed in hundredths of a cm comes back
// as typed.
TEST_F(RulerDialog, EveryRecordShowsItsOwnMonitorWidth) {
    QStringList lines = presetsPlus(1);
    lines[6 * 15 + 10] = "1";      // manual width
    lines[6 * 15 + 11] = "34.57";  // cm
    writeFile(lines);
    TSetRulerDlg& d = create();
    auto shown = [&] {
        return QString("%1 / %2").arg(d.mdh_CSE->value()).arg(d.mmdh_Label->text()).toStdString();
    };
    const std::string preset = "0 / 0.00 cm", user = "3457 / 34.57 cm";
    d.FormShow();
    EXPECT_EQ(shown(), preset);
    d.ScaleFile_CB->setCurrentIndex(6);
    d.ScaleFile_CBChange();
    EXPECT_EQ(shown(), user);
    EXPECT_FALSE(d.SaveBtn->isEnabled()) << "showing a record is no edit";
    d.CancelBtnClick();
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 1);
    EXPECT_EQ(shown(), preset);
    d.FormShow();
    EXPECT_EQ(shown(), preset);

    // The other way round: the user's record in force, a width typed on a preset, Cancel.
    d.ScaleFile_CB->setCurrentIndex(6);
    d.ScaleFile_CBChange();
    d.OKBtnClick();
    d.FormShow();
    EXPECT_EQ(shown(), user);
    d.ScaleFile_CB->setCurrentIndex(0);
    d.ScaleFile_CBChange();
    d.mdh_CSE->setValue(1234);
    EXPECT_EQ(shown(), "1234 / 12.34 cm");
    d.CancelBtnClick();
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 7);
    EXPECT_EQ(shown(), user);
    d.FormShow();
    EXPECT_EQ(shown(), user);
}

// Rename and Delete write the file at once; Cancel afterwards keeps what they wrote. The scale
// in force after Cancel is one the file holds, so a later Save never writes a renamed or
// deleted record back over a record of the user's.
TEST_F(RulerDialog, CancelAfterRenameOrDeleteOfTheScaleInForceKeepsTheFileTrue) {
    writeFile(presetsPlus(2));
    TSetRulerDlg& d = create();
    d.ScaleFile_CB->setCurrentIndex(6);
    d.ScaleFile_CBChange();
    d.OKBtnClick();  // "user 7" is in force

    // Renamed, then Cancel: the scale in force carries the new name.
    d.FormShow();
    script().pushText("renamed");
    d.RenameBtnClick();
    d.CancelBtnClick();
    EXPECT_EQ(CurrentRulerScale.ScaleName, "renamed");
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 7);
    d.FormShow();
    d.hCSpinEdit->setValue(777);
    d.SaveBtnClick();
    EXPECT_EQ(fileLines().mid(6 * 15, 5), (QStringList{"renamed", "7", "0", "777", "525"}));

    // Deleted, then Cancel: the record the dialog went to is in force, and "user 8" stays.
    d.FormShow();
    d.DeleteBtnClick();
    d.CancelBtnClick();
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 6);
    EXPECT_EQ(CurrentRulerScale.ScaleName, d.ScaleData_Memo.recordName(5));
    d.FormShow();
    EXPECT_EQ(d.ScaleFile_CB->currentIndex(), 5);
    d.hCSpinEdit->setValue(123);
    d.OKBtnClick();
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 7 * 15);
    EXPECT_EQ(lines.mid(5 * 15 + 3, 1), QStringList{"123"});
    EXPECT_EQ(lines.mid(6 * 15, 5), (QStringList{"user 8", "7", "0", "800", "600"}));
}

// A size typed in any unit and taken with OK is what the scale measures with, and what it
// reads back when selected again and after a restart: the boxes, the texts and the size.
TEST_F(RulerDialog, ASizeSetInAnyUnitReadsBackAsTyped) {
    const struct {
        int unit, width, height;
        const char *lineW, *lineH, *text;
    } cases[] = {
        {RulerUnitUm, 960, 720, "96", "72", "960 um"},
        {RulerUnitUm, 965, 723, "96.5", "72.3", "965 um"},
        {RulerUnitInch, 10000, 7500, "2540", "1905", "1.0000 in."},
        {RulerUnitInch, 3937, 2953, "999.998", "750.062", "0.3937 in."},
        {RulerUnitMil, 1000, 750, "2540", "1905", "1000 mil"},
        {RulerUnitMm, 2345, 1759, "2345", "1759", "23.45 mm"},
    };
    writeFile(presetsPlus(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            TSetRulerDlg& d = create();
            d.ScaleFile_CB->setCurrentIndex(6);
            d.ScaleFile_CBChange();
            d.ScaleUnit_CB->setCurrentIndex(c.unit);
            d.ScaleUnit_CBChange();
            d.hCSpinEdit->setValue(c.width);
            d.vCSpinEdit->setValue(c.height);
            d.OKBtnClick();
            EXPECT_EQ(fileLines().mid(6 * 15 + 2, 3),
                      (QStringList{QString::number(c.unit), c.lineW, c.lineH}));
            const auto inForce = measureScaleOf(CurrentRulerScale);
            EXPECT_DOUBLE_EQ(inForce.ViewWidth, c.width / (c.unit == RulerUnitInch ? 10000.0
                                                           : c.unit == RulerUnitMm ? 100.0
                                                                                   : 1.0));
            // Another record, then this one again.
            d.ScaleFile_CB->setCurrentIndex(0);
            d.ScaleFile_CBChange();
            d.ScaleFile_CB->setCurrentIndex(6);
            d.ScaleFile_CBChange();
            EXPECT_EQ(d.hCSpinEdit->value(), c.width);
            EXPECT_EQ(d.vCSpinEdit->value(), c.height);
            EXPECT_EQ(d.hSize_Label->text(), c.text);
            EXPECT_EQ(measureScaleOf(CurrentRulerScale).ViewWidth, inForce.ViewWidth);
            d.OKBtnClick();
        }
        // A restart: a new dialog reads the file and loads the record in force.
        CurrentRulerScale = RulerScaleControl{};
        TSetRulerDlg& again = create();
        again.ScaleFile_CB->setCurrentIndex(6);
        again.ScaleFile_CBChange();
        EXPECT_EQ(CurrentRulerScale.ScaleUnit, c.unit);
        EXPECT_EQ(storedWidth(CurrentRulerScale, c.unit), c.width);
        EXPECT_EQ(storedHeight(CurrentRulerScale, c.unit), c.height);
        EXPECT_EQ(again.hCSpinEdit->value(), c.width);
        EXPECT_EQ(again.hSize_Label->text(), c.text);
    }
}

TEST_F(RulerDialog, NewAndRenameThroughTheNameDialog) {
    TSetRulerDlg& d = create();
    script().pushText("");  // refused, asked again
    script().pushText("Probe");
    d.NewBtnClick();
    ASSERT_EQ(d.ScaleFile_CB->count(), 7);
    EXPECT_EQ(d.ScaleFile_CB->currentIndex(), 6);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "Probe");
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 7);
    EXPECT_EQ(CurrentRulerScale.ViewWidth, 0.0f);  // not calibrated yet
    EXPECT_EQ(d.hSize_Label->text(), "0.00 mm");
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].text, "Scale name can not is empty");
    EXPECT_EQ(script().asked()[0].caption, "Attention");
    QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 105);
    EXPECT_EQ(lines[90], "Probe");
    EXPECT_EQ(lines[91], "7");

    d.RenameBtnClick();  // no text queued: cancelled, nothing changes
    EXPECT_EQ(fileLines()[90], "Probe");
    EXPECT_EQ(names->InputNameEdit->text(), "Probe");  // rename starts from the current name
    script().pushText("Probe 2");
    d.RenameBtnClick();
    EXPECT_EQ(fileLines()[90], "Probe 2");
    EXPECT_EQ(d.ScaleFile_CB->itemText(6), "Probe 2");

    // Presets can be neither renamed nor deleted.
    d.ScaleFile_CB->setCurrentIndex(1);
    d.ScaleFile_CBChange();
    EXPECT_FALSE(d.RenameBtn->isEnabled());
    d.DeleteBtnClick();
    EXPECT_EQ(fileLines().size(), 105);
}

TEST_F(RulerDialog, PresetWithoutItsMarkNeverCostsTheFile) {
    const QStringList lines = presetsPlus(1);
    writeFile(lines);
    create();
    // Without the marker file: the record is used as it is, and the file stays as it was.
    dlg->DefScaleMarkerPath = home.path() + "/none.ini";
    dlg->ScaleData_Memo.lines[0] = "renamed by hand";
    dlg->ScaleRecordCommand(2);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "renamed by hand");
    EXPECT_EQ(fileLines(), lines);

    // With the marker file: the presets come back, the user's record stays behind them.
    dlg->DefScaleMarkerPath = markerFile();
    dlg->ScaleRecordCommand(2);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "@4X Low[24.1cm,Non-contact]");
    const QStringList after = fileLines();
    ASSERT_EQ(after.size(), 105);
    EXPECT_EQ(after[0], "@4X Low[24.1cm,Non-contact]");
    EXPECT_EQ(after.mid(90), lines.mid(90));
    EXPECT_EQ(listItems().size(), 7);
}

// The user's own record survives Ruler Default: the box acts on the six presets only, whatever
// the colours of the records it passes.
TEST_F(RulerDialog, RulerDefaultPutsBackThePresetsAndKeepsTheUserRecords) {
    TSetRulerDlg& d = create();
    d.DefScaleMarkerPath = markerFile();
    d.SetLensPresetScale(true, 1, 120, 90, 6.6f);  // the lens preset moved away from its default
    script().pushText("Probe");
    d.NewBtnClick();
    script().pushText("#00ff00");
    d.RulerColorBtnClick();
    d.SaveBtnClick();
    const QStringList user = fileLines().mid(90);
    ASSERT_EQ(user.size(), 15);
    EXPECT_EQ(user[9], QString::number(0x00FF00));

    d.ScaleFile_CB->setCurrentIndex(1);
    d.ScaleFile_CBChange();
    d.DefaultValue_CB->setChecked(true);
    d.DefaultValue_CBClick();
    EXPECT_TRUE(d.DefaultValue_CB->isChecked());
    EXPECT_EQ(listItems().size(), 7);
    EXPECT_EQ(listItems()[5], "@ Current[0.00mm,Non-contact]");
    EXPECT_EQ(listItems()[6], "Probe");
    d.OKBtnClick();
    QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 105);
    EXPECT_EQ(lines[75], "@ Current[0.00mm,Non-contact]");
    EXPECT_EQ(lines[78], "0");
    EXPECT_EQ(lines.mid(90), user);

    // Shown again, changed and saved: the record is still there.
    d.FormShow();
    EXPECT_EQ(listItems().size(), 7);
    d.hCSpinEdit->setValue(1234);
    d.SaveBtnClick();
    lines = fileLines();
    ASSERT_EQ(lines.size(), 105);
    EXPECT_EQ(lines.mid(90), user);
}

TEST_F(RulerDialog, RenameAndDeleteAreOffOnEveryPreset) {
    writeFile(presetsPlus(1));
    TSetRulerDlg& d = create();
    d.DefScaleMarkerPath = markerFile();
    auto select = [&](int index) {
        d.ScaleFile_CB->setCurrentIndex(index);
        d.ScaleFile_CBChange();
    };
    auto offOnPreset = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_LT(d.ScaleFile_CB->currentIndex(), kPresetCount);
        EXPECT_FALSE(d.RenameBtn->isEnabled());
        EXPECT_FALSE(d.DeleteBtn->isEnabled());
    };
    select(6);
    ASSERT_TRUE(d.RenameBtn->isEnabled());
    d.SetLensPresetScale(false, 0, 2500, 1875, 24.13f);  // the head chooses the lens preset
    offOnPreset("lens preset chosen by the head");
    select(6);
    d.DefaultValue_CB->setChecked(true);
    d.DefaultValue_CBClick();
    offOnPreset("Ruler Default ticked");
    d.DefaultValue_CB->setChecked(false);
    d.DefaultValue_CBClick();
    offOnPreset("Ruler Default cleared");
    select(6);
    d.LoadScaleFile();
    EXPECT_TRUE(d.RenameBtn->isEnabled());
    d.DeleteBtnClick();
    offOnPreset("the last record deleted");
}

// The scale file replaced by a folder: nothing can be saved, the user is told so, and the list
// holds only what the file holds.
TEST_F(RulerDialog, AFailedWriteIsToldAndListsOnlyWhatWasSaved) {
    writeFile(presetsPlus(1));
    TSetRulerDlg& d = create();
    ASSERT_TRUE(QFile::remove(filePath()));
    ASSERT_TRUE(QDir().mkpath(filePath()));
    const QString where = QDir::toNativeSeparators(filePath());
    auto told = [&] {
        for (const auto& q : script().asked())
            if (q.kind == "message" && q.text.contains(where) && q.icon == MsgIconError)
                return true;
        return false;
    };

    // Told in the language in use.
    setGlobal(CommonData.CurrentLanguage, "German");
    script().pushText("Probe");
    d.NewBtnClick();
    setGlobal(CommonData.CurrentLanguage, "");
    EXPECT_TRUE(told());
    ASSERT_FALSE(script().asked().empty());
    EXPECT_TRUE(script().asked().back().text.startsWith(
        QString::fromUtf8("Die Maßstäbe konnten nicht gespeichert werden.")));
    EXPECT_EQ(listItems().size(), 7);
    EXPECT_EQ(d.ScaleFile_CB->currentIndex(), 0);
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 1);
    EXPECT_EQ(d.ScaleData_Memo.recordCount(), 7);

    script().reset();
    script().enable(true);
    d.ScaleFile_CB->setCurrentIndex(6);
    d.ScaleFile_CBChange();
    d.hCSpinEdit->setValue(4321);
    d.SaveBtnClick();
    EXPECT_TRUE(told());
    EXPECT_EQ(d.ScaleData_Memo.lines[6 * 15 + 3], "700");  // as the file had it
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 700);
    EXPECT_TRUE(d.SaveBtn->isEnabled());  // the edit is still there to be saved

    script().reset();
    script().enable(true);
    d.DeleteBtnClick();
    EXPECT_TRUE(told());
    EXPECT_EQ(listItems().size(), 7);
    EXPECT_EQ(listItems()[6], "user 7");

    // The head rewrites its lens preset at every lens range: told once, not at every range.
    script().reset();
    script().enable(true);
    d.SetLensPresetScale(true, 1, 120, 90, 6.6f);
    d.SetLensPresetScale(true, 1, 130, 97, 6.2f);
    EXPECT_EQ(script().asked().size(), 1u);
    EXPECT_TRUE(told());
}

// OK over a scale that cannot be stored (a full disk, a folder in the file's place): the scale
// is used for the session, the user is told once that it is not stored, the dialog closes, and
// the file keeps what it had.
TEST_F(RulerDialog, OKUsesAScaleThatCannotBeStoredForTheSession) {
    const struct {
        const char* name;
        bool folderInPlace;
    } cases[] = {{"full disk", false}, {"a folder in the file's place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(filePath()).removeRecursively();
        QFile::remove(filePath());
        writeFile(presetsPlus(1));
        TSetRulerDlg& d = create();
        script().reset();
        script().enable(true);
        d.ScaleFile_CB->setCurrentIndex(6);
        d.ScaleFile_CBChange();
        d.OKBtnClick();  // "user 7" in force
        const QStringList before = fileLines();
        if (c.folderInPlace) {
            ASSERT_TRUE(QFile::remove(filePath()));
            ASSERT_TRUE(QDir().mkpath(filePath()));
        }
        d.setResult(QDialog::Rejected);
        d.hCSpinEdit->setValue(4321);
        {
            ravo::test::FileSizeLimit full(c.folderInPlace ? RLIM_INFINITY : 0);
            d.OKBtn->click();
        }
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 4321);
        EXPECT_EQ(CurrentRulerScale.RecordNumber, 7);
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_TRUE(script().asked()[0].text.contains(QDir::toNativeSeparators(filePath())));
        EXPECT_TRUE(script().asked()[0].text.endsWith(
            "The scale is used until the program ends, but it is not stored."))
            << script().asked()[0].text.toStdString();
        if (!c.folderInPlace) {
            EXPECT_EQ(fileLines(), before);
        }
        // Shown again, the dialog shows the scale in force.
        d.FormShow();
        EXPECT_EQ(d.hCSpinEdit->value(), 4321);
        EXPECT_EQ(d.ScaleFile_CB->currentIndex(), 6);
        QDir(filePath()).removeRecursively();
    }
}

// Another user's scale file, closed to this user (root's, mode 0600): OK uses the scale for the
// session and leaves the file as it is. The test runs itself again as an unprivileged user, for
// whom root's file is closed; that run drives the dialog.
TEST_F(RulerDialog, OKUsesTheScaleWhenTheFileIsAnotherUsersAndClosed) {
    const QByteArray inner = qgetenv("RAVO_TEST_CLOSED_SCALE_PROFILE");
    if (!inner.isEmpty()) {
        ravo::settings::setUserDataPaths(QString::fromUtf8(inner) + "/");
        TSetRulerDlg& d = create();
        ASSERT_EQ(script().asked().size(), 1u);  // told at start that the file cannot be read
        script().reset();
        script().enable(true);
        d.hCSpinEdit->setValue(5180);
        d.vCSpinEdit->setValue(3880);
        d.setResult(QDialog::Rejected);
        d.OKBtn->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 5180);
        EXPECT_EQ(CurrentRulerScale.StoredHeightMm, 3880);
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_TRUE(script().asked()[0].text.endsWith(
            "The scale is used until the program ends, but it is not stored."));
        return;
    }
    if (geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "no setpriv";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no unprivileged user";
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ravo::settings::setUserDataPaths(shared.path() + "/");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(filePath()).path()));
    writeFile(presetsPlus(1));
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = [&] {
        QFile f(filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Every folder of the tree is the unprivileged user's; only the file is root's.
    for (QString dir = QFileInfo(filePath()).path(); dir.startsWith(shared.path());
         dir = QFileInfo(dir).path())
        ASSERT_EQ(::chown(dir.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVO_TEST_CLOSED_SCALE_PROFILE"), shared.path());
    env.insert(QStringLiteral("HOME"), shared.path());
    env.insert(QStringLiteral("TMPDIR"), shared.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    run.start(setpriv,
              {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
               QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
               QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    QFile f(filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);  // the file as it was
    EXPECT_EQ(QFileInfo(filePath()).ownerId(), 0u);
}

// A scale file that could not be written is told as it stands on disk: on a first start there
// is no file at all, later the file keeps the records it had.
TEST_F(RulerDialog, AFailedWriteSaysWhetherAFileWasEverMade) {
    UserDataProblem.clear();
    const QString where = QDir::toNativeSeparators(filePath());
    {
        ravo::test::FileSizeLimit full(0);
        create();  // a fresh folder: the presets cannot be saved
    }
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    ASSERT_EQ(script().asked().size(), 1u);
    const QString first = script().asked().back().text;
    EXPECT_TRUE(first.startsWith("The ruler scales could not be saved. No scale file was created:"))
        << first.toStdString();
    EXPECT_TRUE(first.contains(where));

    ASSERT_TRUE(dlg->SaveScaleFile());
    const QStringList written = fileLines();
    script().reset();
    script().enable(true);
    {
        ravo::test::FileSizeLimit full(0);
        EXPECT_FALSE(dlg->SaveScaleFile());
    }
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_TRUE(script().asked().back().text.startsWith(
        "The ruler scales could not be saved. The scale file keeps its earlier content:"));
    EXPECT_EQ(fileLines(), written);
}

// A held Return presses the focused New button once: its auto-repeats, which would name and
// save scale after scale, are swallowed. Keys whose repeats are the point still repeat.
TEST_F(RulerDialog, AHeldReturnMakesOneNewScale) {
    TSetRulerDlg& d = create();
    ASSERT_EQ(d.ScaleData_Memo.recordCount(), 6);
    for (const char* name : {"First", "Second", "Third"}) script().pushText(name);
    auto key = [](QWidget* to, QEvent::Type type, int code, bool autoRepeat) {
        QKeyEvent e(type, code, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(to, &e);
    };
    d.NewBtn->setFocus();
    key(d.NewBtn, QEvent::KeyPress, Qt::Key_Return, false);
    for (int i = 0; i < 2; ++i) {  // X sends a held key as release and press, both repeats
        key(d.NewBtn, QEvent::KeyRelease, Qt::Key_Return, true);
        key(d.NewBtn, QEvent::KeyPress, Qt::Key_Return, true);
    }
    key(d.NewBtn, QEvent::KeyRelease, Qt::Key_Return, false);
    EXPECT_EQ(d.ScaleData_Memo.recordCount(), 7);
    EXPECT_EQ(listItems().size(), 7);
    EXPECT_EQ(fileLines().size(), 7 * 15);
    EXPECT_EQ(listItems().back(), "First");

    // A held arrow still steps the size box at every repeat.
    const int width = d.hCSpinEdit->value();
    key(d.hCSpinEdit, QEvent::KeyPress, Qt::Key_Up, false);
    key(d.hCSpinEdit, QEvent::KeyPress, Qt::Key_Up, true);
    key(d.hCSpinEdit, QEvent::KeyPress, Qt::Key_Up, true);
    EXPECT_GE(d.hCSpinEdit->value(), width + 3);
}

// A damaged file is kept beside the new one, the user is told where, and every scale of the
// user's own that can still be read is kept.
TEST_F(RulerDialog, DamagedFileIsKeptBesideAndItsReadableRecordsSurvive) {
    const QStringList lines = presetsPlus(2);
    QByteArray utf16("\xFF\xFE", 2);
    for (const QString& l : lines) {
        const QString line = l + "\r\n";
        utf16.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList kept;  // the names of the user's records that survive
    } cases[] = {
        // Cut short inside the last record, in the middle of a character.
        {"cut in a character", utf16.left(utf16.size() - 41), {"user 7"}},
        // The first records lost: fewer lines than the presets have.
        {"start lost", lines.mid(50).join("\r\n").toUtf8(), {"user 7", "user 8"}},
        // Grown past what a scale file holds (lines added by something else): what fits is
        // read, and the whole file is kept.
        {"grown past the limit",
         (lines.join("\r\n") + "\r\n").toUtf8() + QByteArray(int(kScaleFileLimit), ' ') +
             "\r\nthe end\r\n",
         {"user 7", "user 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().reset();
        script().enable(true);
        for (const QString& old : QDir(UserDataDir + "DATA").entryList(QDir::Files))
            QFile::remove(UserDataDir + "DATA/" + old);
        QDir().mkpath(UserDataDir + "DATA");
        {
            QFile f(filePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        create();
        const QString copy = filePath() + ".damaged";
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        ASSERT_EQ(script().asked().size(), 1u);
        EXPECT_TRUE(script().asked()[0].text.contains(QDir::toNativeSeparators(filePath())));
        EXPECT_TRUE(script().asked()[0].text.contains(QDir::toNativeSeparators(copy)));

        const QStringList now = fileLines();
        ASSERT_EQ(now.size(), 90 + 15 * c.kept.size());
        EXPECT_EQ(now[0], "@4X Low[24.1cm,Non-contact]");
        for (int i = 0; i < c.kept.size(); ++i) {
            RulerScaleControl r;
            ASSERT_TRUE(readRecord(now, 6 + i, r));
            EXPECT_EQ(r.ScaleName, c.kept[i]);
            EXPECT_EQ(r.RecordNumber, 7 + i);
            EXPECT_EQ(r.StoredWidthMm, 100 * (7 + i));
        }
        EXPECT_EQ(listItems().size(), 6 + c.kept.size());
    }
}

// A scale file in UTF-16 without a byte-order mark (as other editors save it) is read in its
// byte order: the user's scales are listed, nothing is told, no copy is made and the file
// is left as it was. Cut in half a character, it is a damaged file like any other.
TEST_F(RulerDialog, ScaleFileInUtf16WithoutByteOrderMarkKeepsTheUsersScales) {
    QStringList lines = presetsPlus(2);
    lines[6 * 15] = QString::fromUtf8("Maß µm 刻度");
    const QString text = lines.join("\r\n") + "\r\n";
    auto encode = [&](bool bigEndian) {
        QByteArray out;
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out.append(bigEndian ? hi : lo);
            out.append(bigEndian ? lo : hi);
        }
        return out;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"big-endian", encode(true), false},
        {"little-endian", encode(false), false},
        {"big-endian cut in a character", encode(true).chopped(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script().reset();
        script().enable(true);
        for (const QString& old : QDir(UserDataDir + "DATA").entryList(QDir::Files))
            QFile::remove(UserDataDir + "DATA/" + old);
        QDir().mkpath(UserDataDir + "DATA");
        {
            QFile f(filePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        create();
        EXPECT_EQ(listItems().size(), 8);
        EXPECT_EQ(listItems().value(6), lines[6 * 15]);
        EXPECT_EQ(listItems().value(7), "user 8");
        EXPECT_EQ(QFile::exists(filePath() + ".damaged"), c.damaged);
        EXPECT_EQ(script().asked().size(), c.damaged ? 1u : 0u);
        if (!c.damaged) {
            QFile f(filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.bytes);
        }
    }
}

TEST_F(RulerDialog, LensPresetRewritesRecordSix) {
    create();
    dlg->SetLensPresetScale(true, 1, 120, 90, 6.6f);
    QStringList lines = fileLines();
    EXPECT_EQ(lines[75], "@10X Current[6.60mm,Non-contact]");
    EXPECT_EQ(lines[78], "120");
    EXPECT_EQ(lines[79], "90");
    EXPECT_EQ(dlg->ScaleFile_CB->currentIndex(), 0);  // kept
    EXPECT_EQ(CurrentRulerScale.StoredWidthMm, 2900);

    dlg->SetLensPresetScale(false, 0, 2500, 1875, 24.13f);
    EXPECT_EQ(fileLines()[75], "@4X Current[24.1cm,Non-contact]");
    EXPECT_EQ(dlg->ScaleFile_CB->currentIndex(), 5);
    EXPECT_EQ(CurrentRulerScale.RecordNumber, 6);
    EXPECT_FLOAT_EQ(CurrentRulerScale.ViewWidth, 25.0f);
    EXPECT_FLOAT_EQ(CurrentRulerScale.WidthUm, 25000.0f);
}
