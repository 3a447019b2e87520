/*
 * Tests the filler that stores language texts into the global record arrays. fillLangRecords calls
 * a reader once per key in a fixed order and puts each returned text into a fixed slot of arrays
 * such as ButtonHintData and MessgeBoxData. It can also run two loader callbacks at fixed points
 * in that order. The first test checks every shipped language file against the keys read, and the
 * second pins slot positions using texts made from the keys. Both tests end by refilling every
 * slot with empty text, so later tests start without any language loaded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "common/core/LangRecords.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"

namespace {

using ravo::lang::fillLangRecords;

// The keys the re-labelling reads are each read once, and every one of them finds its text
// in every shipped language file: no slot is left empty in a language where the English
// file has a text (the address line, shown nowhere, is empty in every file).
TEST(LangRecordsTest, EveryKeyReadFindsItsTextInEveryShippedLanguage) {
    // namedTextKeys must equal the recorded reads exactly, so a key added to the filler but not to
    // the named list fails the first check below.
    const std::vector<QString> keys = ravo::lang::namedTextKeys();
    std::vector<QString> reads;
    fillLangRecords([&](const QString& key) {
        reads.push_back(key);
        // This pass only records which keys are read; returning empty text leaves every slot
        // empty.
        return QString();
    });
    EXPECT_EQ(reads, keys) << "the named keys are the keys read, in reading order";
    // A key read twice collapses in the set, so the set comes out smaller than the vector.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), qsizetype(keys.size()))
        << "a key is read twice";

    const QDir langFolder(ravo::sys::programFolder() + "Lang");
    const QStringList files = langFolder.entryList({QStringLiteral("*.ini")}, QDir::Files);
    // The count pins the number of shipped language files, so adding or removing a file means
    // changing 11. The file list is printed on failure.
    EXPECT_EQ(files.size(), 11) << files.join(' ').toStdString();
    const ravo::profile::ProfileFile english(langFolder.filePath("English.ini"));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // completeBaseName turns "German.ini" into "German", which is also the section the keys
        // are read from.
        const QString language = QFileInfo(file).completeBaseName();
        ravo::profile::ProfileFile ini(langFolder.filePath(file));
        QStringList missing;
        fillLangRecords([&](const QString& key) {
            // value returns an empty optional when the key is absent from the section, so an
            // absent key counts as missing even where English has no text.
            const auto text = ini.value(language, key);
            // A blank value counts as missing only when the English text for that key is not
            // blank, so keys that are blank in English may stay blank.
            const bool needed = !english.readString("English", key, "").trimmed().isEmpty();
            if (!text || (needed && text->trimmed().isEmpty())) missing << key;
            // Giving the file's text back fills the records with this language, which the two
            // checks below compare against.
            return text.value_or(QString());
        });
        EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
        // The records hold the file's texts.
        EXPECT_EQ(MessgeBoxData[MsgBox::ConnectFailed],
                  ini.value(language, "ConnectFailed_MsgBox").value_or("<missing>"));
        EXPECT_EQ(ButtonHintData[0], ini.value(language, "Connect_Btn").value_or("<missing>"));
    }
    // Clears every slot so the last file's texts do not leak into other tests.
    fillLangRecords([](const QString&) { return QString(); });
}

TEST(LangRecordsTest, FillPutsEachKeyIntoItsSlotAndRunsTheLoadersInBetween) {
    std::vector<QString> reads;
    int readsAtButtonHints = -1, readsAtLabelCaptions = -1;
    // The two extra lambdas are the loaders. Each one records how many keys had been read when it
    // ran, which pins where in the order it is called.
    fillLangRecords(
        [&](const QString& key) {
            reads.push_back(key);
            // The "T:" prefix lets each slot's text show which key filled it.
            return "T:" + key;
        },
        [&] { readsAtButtonHints = int(reads.size()); },
        [&] { readsAtLabelCaptions = int(reads.size()); });

    // Exactly fifteen keys have been read when the button-hint loader runs.
    EXPECT_EQ(readsAtButtonHints, 15);
    ASSERT_GT(readsAtLabelCaptions, 0);
    // The label-caption loader runs after DeviceNotToFound_Lab and before
    // CalibrationTittle_Dlg_CW.
    EXPECT_EQ(reads[std::size_t(readsAtLabelCaptions) - 1], "DeviceNotToFound_Lab");
    EXPECT_EQ(reads[std::size_t(readsAtLabelCaptions)], "CalibrationTittle_Dlg_CW");

    // Slot positions the rest of the program relies on.
    const struct {
        // This holds a reference to the global slot, so it shows whatever text the fill above
        // stored.
        const QString& text;
        const char* key;
    } expected[] = {
        {ButtonHintData[0], "Connect_Btn"},
        {ButtonHintData[14], "Exit_Btn"},
        {MessgeBoxData[MsgBox::ConnectFailed], "ConnectFailed_MsgBox"},
        {MessgeBoxData[MsgBox::AttentionTitle], "AttentionTitle_MsgBox"},
        {MessgeBoxData[20], "ReadInfoFailed_MsgBox"},
        {ToolCommonLang[23], "TCOM_SS"},
        {ToolCommonLang[36], "TCOM_Files"},
        {RulerFileLang[5], "DrawRulerTB_NonContact"},
        {AboutDialogData[0], "AboutTitle_Dlg"},
        {AboutDialogData[1], "CorporationInfo_Dlg"},
        {AboutDialogData[2], "VersionInfo_Dlg"},
        {AboutDialogData[3], "CopyRightInfo_Dlg"},
        {AboutDialogData[4], "IPAddressInfo_Dlg"},
        {CompressDialogData[1], "CompressOptionInfo_Dlg"},
        {LineDialogData[0], "LineTitle_Dlg"},
        {RulerScaleDialogData[20], "PosCenter_rsDlg"},
        {RulerScaleDialogData[30], "ModeBoth_rsDlg"},
        {ShowDrawInfoDialogData[24], "SMI_DisplayUnit_Dlg"},
        {NewScaleNameDialogData[1], "PleaseNewName_GB_nsnDlg"},
        {PathOptionInfoText, "PathOptionInfo_Dlg"},
        {DialogButtonData[1], "CancelBtn_Dlg"},
        {LabelCaptionData[0], "DeviceToFound_Lab"},
        {CalibrateDialogData[8], "RG_VerticalAxis_CW"},
        {DeviceControlTBText[5], "DevCtrl_Light_Off"},
        {DeviceControlTBText[8], "DevCtrl_Light_Adjust->Hint"},
        {QZ32_DeviceControlTBText[3], "QZ32_DevCtrl_Distance"},
        {MeasurmentInfoLang[9], "MI_FilesPath"},
    };
    for (const auto& s : expected) EXPECT_EQ(s.text, QString("T:") + s.key);
    // These two slots stay empty even though the reader gave text for every key, so no key fills
    // them.
    EXPECT_TRUE(DeviceControlTBText[6].isEmpty());
    EXPECT_TRUE(DeviceControlTBText[7].isEmpty());

    // A file without keys empties every slot again.
    fillLangRecords([](const QString&) { return QString(); });
    // An empty reply overwrites earlier text instead of keeping it.
    EXPECT_TRUE(MessgeBoxData[MsgBox::ConnectFailed].isEmpty());
    EXPECT_TRUE(PathOptionInfoText.isEmpty());
}

}  // namespace
