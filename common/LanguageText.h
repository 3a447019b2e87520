// Texts of the language in use, read by key. The record texts ("MessgeBoxData",
// "ButtonHintData"...) come from the language-text records; while a record has no text for
// a key (no language file read yet), a message or hint is its key, so every message can
// still be told apart (tests compare keys), and a caption keeps its English default.
// Messages that no record carries are read from the current language file by key (their
// keys live in resources/Lang/src like every other text).
#pragma once

#include <QString>

namespace ravo::lang {

// The text of `key` in the language in use; `english` when the file or the key is missing.
QString languageText(const char* key, const char* english);

// MessgeBoxData text of a key ("ConnectFailed_MsgBox", "ErrorTitle_MsgBox"...).
QString messageText(const char* key);
// ButtonHintData hint of a key ("Connect_Btn", "DisConnect_Btn"...).
QString hintText(const char* key);
// LabelCaptionData, CompressDialogData and DialogButtonData texts of a key; the
// English default stands in while the record has no text for it.
QString labelText(const char* key, const char* englishDefault);
QString compressDialogText(const char* key, const char* englishDefault);
QString dialogButtonText(const char* key, const char* englishDefault);

}  // namespace ravo::lang
