// The ruler-scale dialog and the name dialog driven through their handlers: the scale file at
// start (fresh, short, garbled, a preset that lost its mark), the presets after a language
// change, unit and size boxes, the fixed ratio, the monitor width, New, Rename, Delete and the
// lens preset.
#include <gtest/gtest.h>

#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "core/Log.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/RulerScale.h"
#include "measure/core/RulerScaleFile.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"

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
        names = std::make_unique<TNewScaleNameDlg>();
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
        dlg = std::make_unique<TSetRulerDlg>();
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

    QTemporaryDir home;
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
    Globals.WideVideo = true;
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

TEST_F(RulerDialog, PresetWithoutItsMark) {
    create();
    // Without the marker file: the record is used and the file goes (the next save writes it).
    dlg->DefScaleMarkerPath = home.path() + "/none.ini";
    dlg->ScaleData_Memo.lines[0] = "renamed by hand";
    dlg->ScaleRecordCommand(2);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "renamed by hand");
    EXPECT_FALSE(QFile::exists(filePath()));
    dlg->SaveBtnClick();
    EXPECT_EQ(fileLines().size(), 90);

    // With the marker file: the presets come back and the file is written again.
    const QString marker = home.path() + "/DefScaleData.ini";
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.close();
    dlg->DefScaleMarkerPath = marker;
    dlg->ScaleRecordCommand(2);
    EXPECT_EQ(CurrentRulerScale.ScaleName, "@4X Low[24.1cm,Non-contact]");
    EXPECT_EQ(fileLines()[0], "@4X Low[24.1cm,Non-contact]");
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
