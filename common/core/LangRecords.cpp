/*
 * Defines the program-wide language-text records and fills them from language keys. langRecordKeys
 * is the single table pairing each record name with its keys and their slots. slotsOf maps the
 * same names onto the records' storage, so fillLangRecords can walk the table, read each key's
 * text and store it in its slot. namedTextKeys and keyOfSlot answer questions about the table
 * without touching storage, and clearLangRecords empties storage through the same name lookup.
 * ImageViewFormLang sits outside the table and is handled on its own.
 */
#include "common/core/LangRecords.h"

#include <cstring>

// Each record's size must match its extern declaration; every slot starts as an empty QString.
LangRecord<15> ButtonHintData;
LangRecord<21> MessgeBoxData;
LangRecord<37> ToolCommonLang;
LangRecord<6> RulerFileLang;
LangRecord<5> AboutDialogData;
LangRecord<2> CompressDialogData;
LangRecord<2> LineDialogData;
LangRecord<31> RulerScaleDialogData;
LangRecord<25> ShowDrawInfoDialogData;
LangRecord<2> NewScaleNameDialogData;
// A single text rather than an array; slotsOf presents it as a span of one, so the table treats it
// as a one-slot record.
QString PathOptionInfoText;
LangRecord<2> DialogButtonData;
LangRecord<2> LabelCaptionData;
LangRecord<9> CalibrateDialogData;
LangRecord<9> DeviceControlTBText;
LangRecord<6> QZ32_DeviceControlTBText;
LangRecord<10> MeasurmentInfoLang;
LangRecord<4> ImageViewFormLang;

namespace ravo::lang {
namespace {

// Keys filling slots 0, 1, 2... in order.
std::vector<std::pair<const char*, int>> inOrder(std::initializer_list<const char*> keys) {
    std::vector<std::pair<const char*, int>> out;
    int slot = 0;
    for (const char* k : keys) out.emplace_back(k, slot++);
    return out;
}

// Finds a record's storage by a linear strcmp search of the name table. ImageViewFormLang has no
// entry here, so no table walk ever reaches it.
std::span<QString> slotsOf(const char* record) {
    struct Entry {
        const char* name;
        std::span<QString> texts;
    };
    // Built once on first call; each std::array converts to a span over the program-wide array
    // itself, so writes through the span land in the record.
    static const Entry entries[] = {
        {"ButtonHintData", ButtonHintData},
        {"MessgeBoxData", MessgeBoxData},
        {"ToolCommonLang", ToolCommonLang},
        {"RulerFileLang", RulerFileLang},
        {"AboutDialogData", AboutDialogData},
        {"CompressDialogData", CompressDialogData},
        {"LineDialogData", LineDialogData},
        {"RulerScaleDialogData", RulerScaleDialogData},
        {"ShowDrawInfoDialogData", ShowDrawInfoDialogData},
        {"NewScaleNameDialogData", NewScaleNameDialogData},
        {"PathOptionInfoText", std::span<QString>(&PathOptionInfoText, 1)},
        {"DialogButtonData", DialogButtonData},
        {"LabelCaptionData", LabelCaptionData},
        {"CalibrateDialogData", CalibrateDialogData},
        {"DeviceControlTBText", DeviceControlTBText},
        {"QZ32_DeviceControlTBText", QZ32_DeviceControlTBText},
        {"MeasurmentInfoLang", MeasurmentInfoLang},
        {"ImageViewFormLang", ImageViewFormLang},
    };
    for (const Entry& e : entries)
        if (std::strcmp(e.name, record) == 0) return e.texts;
    // An unknown name yields an empty span, which leaves clearLangRecords nothing to clear for
    // that name.
    return {};
}

}  // namespace

const std::vector<RecordKeys>& langRecordKeys() {
    static const std::vector<RecordKeys> table = {
        {"ButtonHintData",
         inOrder({"Connect_Btn", "DisConnect_Btn", "CaptureImage_Btn", "SaveImage_Btn",
                  "EditorImage_Btn", "EditorImageExit_Btn", "DelViewVideo_Btn", "RecordVideo_Btn",
                  "RecordStopVideo_Btn", "PlayVideo_Btn", "StopPlayVideo_Btn", "ImageProcess_Btn",
                  "ImageProcessExit_Btn", "PrinterImage_Btn", "Exit_Btn"})},
        {"MessgeBoxData", inOrder({"WhetherSaveImage_MsgBox",
                                   "WhetherDeleteImage_MsgBox",
                                   "WhetherDeleteAllImage_MsgBox",
                                   "WhetherExitQZ_MsgBox",
                                   "WhetherModifyImage",
                                   "AttentionTitle_MsgBox",
                                   "ErrorTitle_MsgBox",
                                   "ConnectSuccess_MsgBox",
                                   "ConnectFailed_MsgBox",
                                   "CannotRecordVideo_MsgBox",
                                   "CannotPlayVideo_MsgBox",
                                   "CannotSnapShot_MsgBox",
                                   "NoSupportVMR_MsgBox",
                                   "CannotStartVideo_MsgBox",
                                   "KeyInHorizontalValue_MsgBox",
                                   "PleaseInputNumber_MsgBox",
                                   "PleaseInputFolderName_MsgBox",
                                   "FolderNameExisted_MsgBox",
                                   "FileNameExisted_MsgBox",
                                   "UsingAdminPower_MsgBox",
                                   "ReadInfoFailed_MsgBox"})},
        {"ToolCommonLang", inOrder({"TCOM_OpenVideoFile",
                                    "TCOM_FileSourcePos",
                                    "TCOM_FileSavingPos",
                                    "TCOM_OpenSourcePos",
                                    "TCOM_OpenSavingPos",
                                    "TCOM_SourcePath",
                                    "TCOM_SavingPath",
                                    "TCOM_ProcessionStatus",
                                    "TCOM_Ready",
                                    "TCOM_Processing",
                                    "TCOM_Finished",
                                    "TCOM_Close",
                                    "TCOM_Enable",
                                    "TCOM_Disable",
                                    "TCOM_FileGenerateMode",
                                    "TCOM_FolderGenerateMode",
                                    "TCOM_Auto",
                                    "TCOM_Keyin",
                                    "TCOM_Assign",
                                    "TCOM_Compression",
                                    "TCOM_Frame",
                                    "TCOM_HH",
                                    "TCOM_MM",
                                    "TCOM_SS",
                                    "TCOM_Execute",
                                    "TCOM_Cancel",
                                    "TCOM_Executing",
                                    "TCOM_Stopping",
                                    "TCOM_StartTime",
                                    "TCOM_IntervalTime",
                                    "TCOM_FilesNumber",
                                    "TCOM_RecordTime",
                                    "TCOM_TotalTime",
                                    "TCOM_TotalFiles",
                                    "TCOM_FileName",
                                    "TCOM_FolderName",
                                    "TCOM_Files"})},
        {"RulerFileLang",
         inOrder({"DrawRulerTB_Default", "DrawRulerTB_High", "DrawRulerTB_Low",
                  "DrawRulerTB_Current", "DrawRulerTB_Contact", "DrawRulerTB_NonContact"})},
        {"AboutDialogData",
         {{"AboutTitle_Dlg", 0},
          {"VersionInfo_Dlg", 2},
          {"CopyRightInfo_Dlg", 3},
          {"CorporationInfo_Dlg", 1},
          {"IPAddressInfo_Dlg", 4}}},
        {"CompressDialogData", inOrder({"CompressTitle_Dlg", "CompressOptionInfo_Dlg"})},
        {"LineDialogData", inOrder({"LineTitle_Dlg", "LineOptionInfo_Dlg"})},
        {"RulerScaleDialogData", inOrder({"SetRulerDlg_rsDlg",
                                          "WindowRulerFile_GB_rsDlg",
                                          "NewBtn_rsDlg",
                                          "SaveBtn_rsDlg",
                                          "DeleteBtn_rsDlg",
                                          "RenameBtn_rsDlg",
                                          "RulerColorBtn_rsDlg",
                                          "SemiAutomaticBtn_rsDlg",
                                          "Horizontal_ST_rsDlg",
                                          "Vertical_ST_rsDlg",
                                          "RulerRatio_RG_rsDlg",
                                          "HorizontalPos_RG_rsDlg",
                                          "VerticalPos_RG_rsDlg",
                                          "HorizontalOrigin_RG_rsDlg",
                                          "VerticalOrigin_RG_rsDlg",
                                          "PosNone_rsDlg",
                                          "PosTop_rsDlg",
                                          "PosBottom_rsDlg",
                                          "PosLeft_rsDlg",
                                          "PosRight_rsDlg",
                                          "PosCenter_rsDlg",
                                          "DefaultValue_CB_rsDlg",
                                          "LockRatio_rsDlg",
                                          "DisplayMag_CB_rsDlg",
                                          "SettingMonitorDimension_GB_rsDlg",
                                          "AutoDetect_RB_rsDlg",
                                          "ManualAdjust_RB_rsDlg",
                                          "MagnificationDisplayMode_RG_rsDlg",
                                          "ModeScreen_rsDlg",
                                          "ModePrinting_rsDlg",
                                          "ModeBoth_rsDlg"})},
        {"ShowDrawInfoDialogData",
         inOrder(
             {"SMI_ShowMeasureInfo_Dlg",   "SMI_LineInfo_Dlg",          "SMI_PolygonInfo_Dlg",
              "SMI_CircleInfo_Dlg",        "SMI_EllipseInfo_Dlg",       "SMI_ArcInfo_Dlg",
              "SMI_ArchInfo_Dlg",          "SMI_OptionSeting_Dlg",      "SMI_NoneItem_Dlg",
              "SMI_LengthItem_Dlg",        "SMI_PerimeterItem_Dlg",     "SMI_AreaItem_Dlg",
              "SMI_CircumferenceItem_Dlg", "SMI_RadiusItem_Dlg",        "SMI_DiameterItem_Dlg",
              "SMI_ShortRadiusItem_Dlg",   "SMI_ShortDiameterItem_Dlg", "SMI_LongRadiusItem_Dlg",
              "SMI_LongDiameterItem_Dlg",  "SMI_AngleItem_Dlg",         "SMI_ArcLengthItem_Dlg",
              "SMI_ChordLengthItem_Dlg",   "SMI_Precision_Dlg",         "SMI_ChoiceColor_Dlg",
              "SMI_DisplayUnit_Dlg"})},
        {"NewScaleNameDialogData",
         inOrder({"NewScaleNameInfoDlg_nsnDlg", "PleaseNewName_GB_nsnDlg"})},
        {"PathOptionInfoText", inOrder({"PathOptionInfo_Dlg"})},
        {"DialogButtonData", inOrder({"OKBtn_Dlg", "CancelBtn_Dlg"})},
        {"LabelCaptionData", inOrder({"DeviceToFound_Lab", "DeviceNotToFound_Lab"})},
        {"CalibrateDialogData",
         inOrder({"CalibrationTittle_Dlg_CW", "Lab_Lenght_CW", "Lab_MoveDistance_CW",
                  "CB_DisplayScale_CW", "Btn_QuitDlg_CW", "RG_FixedAxisTittle_CW", "RG_NoneAxis_CW",
                  "RG_HorizontalAxis_CW", "RG_VerticalAxis_CW"})},
        {"DeviceControlTBText",
         {{"DevCtrl_Remote_EN", 0},
          {"DevCtrl_Remote_DIS", 1},
          {"DevCtrl_EN_AutoFocus", 2},
          {"DevCtrl_DIS_AutoFocus", 3},
          {"DevCtrl_Light_On", 4},
          {"DevCtrl_Light_Off", 5},
          {"DevCtrl_Light_Adjust->Hint", 8}}},
        {"QZ32_DeviceControlTBText",
         inOrder({"QZ32_DevCtrl_Remote_EN", "QZ32_DevCtrl_Remote_DIS", "QZ32_DevCtrl_FOV",
                  "QZ32_DevCtrl_Distance", "QZ32_DevCtrl_LightOn", "QZ32_DevCtrl_LightOff"})},
        {"MeasurmentInfoLang",
         inOrder({"MI_Number", "MI_Type", "MI_Info", "MI_Value", "MI_Unit", "MI_SumTotal",
                  "MI_ArithAvg", "MI_StdDev", "MI_MeasFiles", "MI_FilesPath"})},
    };
    return table;
}

// Flattens the table record by record in reading order: ButtonHintData's keys come first and
// MeasurmentInfoLang's last, each converted from Latin-1.
std::vector<QString> namedTextKeys() {
    std::vector<QString> keys;
    for (const RecordKeys& r : langRecordKeys())
        for (const auto& [key, slot] : r.keys) keys.push_back(QString::fromLatin1(key));
    return keys;
}

// Takes the first record whose name matches, then the first key naming that slot. For example,
// keyOfSlot("AboutDialogData", 1) gives "CorporationInfo_Dlg". Slot 6 of DeviceControlTBText, or
// an unknown record name, gives an empty text.
QString keyOfSlot(const char* record, int slot) {
    for (const RecordKeys& r : langRecordKeys()) {
        if (std::strcmp(r.record, record) != 0) continue;
        for (const auto& [key, s] : r.keys)
            if (s == slot) return QString::fromLatin1(key);
    }
    return {};
}

void fillLangRecords(const std::function<QString(const QString& key)>& read,
                     const std::function<void()>& afterButtonHints,
                     const std::function<void()>& afterLabelCaptions) {
    // Records are filled one at a time in table order, and that order decides what each hook below
    // can already rely on.
    for (const RecordKeys& r : langRecordKeys()) {
        // Every record name in the table has a storage entry in slotsOf, so this lookup finds real
        // storage for each one.
        const std::span<QString> texts = slotsOf(r.record);
        for (const auto& [key, slot] : r.keys)
            texts[std::size_t(slot)] = read(QString::fromLatin1(key));
        // Each hook runs once its record is complete. ButtonHintData is the table's first record,
        // so afterButtonHints sees no other record filled yet. afterLabelCaptions sees every
        // record up to LabelCaptionData filled, but not CalibrateDialogData or anything after it.
        if (afterButtonHints && std::strcmp(r.record, "ButtonHintData") == 0) afterButtonHints();
        if (afterLabelCaptions && std::strcmp(r.record, "LabelCaptionData") == 0)
            afterLabelCaptions();
    }
}

void clearLangRecords() {
    // Clears whole spans rather than only keyed slots, so slots 6 and 7 of DeviceControlTBText are
    // emptied too.
    for (const RecordKeys& r : langRecordKeys())
        for (QString& s : slotsOf(r.record)) s.clear();
    // ImageViewFormLang is outside the table, so it is cleared here on its own.
    for (QString& s : ImageViewFormLang) s.clear();
}

}  // namespace ravo::lang
