// Language-text records: the texts that code puts on screen outside the component
// walk of the re-labelling (mode hints, message-box texts and titles, dialog captions,
// radio-group items, measurement-label words). Each record is a fixed array of UTF-16
// texts with one program-wide instance named like the record. All slots start empty;
// only the re-labelling assigns them (fillLangRecords), everybody else reads them.
//
// Slot numbers are positions in each record; langKeys lists, per record, the language
// key of every slot in slot order.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <span>
#include <vector>

template <std::size_t N>
using LangRecord = std::array<QString, N>;

// Hints of the ten main buttons in both states, and of their grey twins.
extern LangRecord<15> ButtonHintData;
// Texts and titles of the message boxes.
extern LangRecord<21> MessgeBoxData;
// Texts shared by the four tool windows.
extern LangRecord<37> ToolCommonLang;
// Words of the built-in ruler-preset names.
extern LangRecord<6> RulerFileLang;
// About dialog: title, corporation, version, copyright, address.
extern LangRecord<5> AboutDialogData;
extern LangRecord<2> CompressDialogData;
extern LangRecord<2> LineDialogData;
// Ruler-scale dialog.
extern LangRecord<31> RulerScaleDialogData;
// Label-settings dialog and the quantity words of the measurement labels.
extern LangRecord<25> ShowDrawInfoDialogData;
extern LangRecord<2> NewScaleNameDialogData;
// The folder pickers' prompt.
extern QString PathOptionInfoText;
// OK and Cancel of the dialogs and the message box.
extern LangRecord<2> DialogButtonData;
// Device found / device not found.
extern LangRecord<2> LabelCaptionData;
// Calibration window.
extern LangRecord<9> CalibrateDialogData;
// First head's tool bar (slots 6 and 7 stay empty).
extern LangRecord<9> DeviceControlTBText;
// Second head's tool bar.
extern LangRecord<6> QZ32_DeviceControlTBText;
// Measurement window.
extern LangRecord<10> MeasurmentInfoLang;
// Copies of the main menu captions of OpenFile, SaveFile, PrintImage and Exit.
extern LangRecord<4> ImageViewFormLang;

// Slot indices of the records, named by their language keys, for the records most
// code reads by name.
namespace MsgBox {
enum : int {
    WhetherSaveImage = 0,
    WhetherDeleteImage,
    WhetherDeleteAllImage,
    WhetherExitQZ,
    WhetherModifyImage,
    AttentionTitle,
    ErrorTitle,
    ConnectSuccess,
    ConnectFailed,
    CannotRecordVideo,
    CannotPlayVideo,
    CannotSnapShot,
    NoSupportVMR,
    CannotStartVideo,
    KeyInHorizontalValue,
    PleaseInputNumber,
    PleaseInputFolderName,
    FolderNameExisted,
    FileNameExisted,
    UsingAdminPower,
    ReadInfoFailed,
};
}  // namespace MsgBox

namespace ravo::lang {

// One record's keys: the record's name and, for each key in reading order, the slot it fills.
struct RecordKeys {
    const char* record;
    std::vector<std::pair<const char*, int>> keys;  // (language key, slot)
};

// Every record with its keys in the exact order the re-labelling reads them.
const std::vector<RecordKeys>& langRecordKeys();

// The named text keys of all records in reading order (183 keys).
std::vector<QString> namedTextKeys();

// The language key of a slot, or an empty text for a slot without a key.
QString keyOfSlot(const char* record, int slot);

// Fills every record, key by key in the re-labelling's order, from `read` (which
// returns the text of a key, empty when missing). `afterButtonHints` runs right after
// the ButtonHintData keys, `afterLabelCaptions` right after the LabelCaptionData keys.
// ImageViewFormLang is not touched (it copies menu captions).
void fillLangRecords(const std::function<QString(const QString& key)>& read,
                     const std::function<void()>& afterButtonHints = {},
                     const std::function<void()>& afterLabelCaptions = {});

// Empties every slot of every record (program start).
void clearLangRecords();

}  // namespace ravo::lang
