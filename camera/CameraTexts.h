// Texts the camera commands show, taken from the language-text records by their
// language key. While a record has no text for the key (no language file read yet),
// a message or hint is its key, so every message can still be told apart (tests
// compare keys), and a caption on a window keeps its English form default.
#pragma once

#include <QString>

namespace ravo::camera {

// MessgeBoxData text of a key ("ConnectFailed_MsgBox", "ErrorTitle_MsgBox"...).
QString messageText(const char* key);
// ButtonHintData hint of a key ("Connect_Btn", "DisConnect_Btn"...).
QString hintText(const char* key);
// LabelCaptionData, CompressDialogData and DialogButtonData texts of a key; the
// English default stands in while the record has no text for it.
QString labelText(const char* key, const char* englishDefault);
QString compressDialogText(const char* key, const char* englishDefault);
QString dialogButtonText(const char* key, const char* englishDefault);
// A text key of the language in use that no record holds (read from its language file
// when asked); the English default stands in while the file has no text for it.
QString languageText(const char* key, const char* englishDefault);

}  // namespace ravo::camera
