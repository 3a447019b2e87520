/*
 * Maps a language key to text from one of the language records. recordText finds the key table
 * whose record name matches, looks the key up there and reads that slot of the record array.
 * textOr turns an empty result into the given fallback. Messages and hints pass their key as the
 * fallback; the other wrappers pass an English default.
 */
#include "camera/CameraTexts.h"

#include <cstring>

#include "app/LanguageFile.h"
#include "app/core/DefaultData.h"
#include "app/core/LangRecords.h"

namespace ravo::camera {
namespace {
// The text of key in the named record; empty when the record has no text for it.
QString recordText(const char* recordName, const QString* record, std::size_t size,
                   const char* key) {
    for (const ravo::lang::RecordKeys& r : ravo::lang::langRecordKeys()) {
        if (std::strcmp(r.record, recordName) != 0) continue;
        // Slots below zero, or at or past size, are passed over rather than read, and later tables
        // with the same record name are still searched.
        for (const auto& [name, slot] : r.keys)
            if (std::strcmp(name, key) == 0 && slot >= 0 && std::size_t(slot) < size)
                return record[slot];
    }
    return {};
}

template <std::size_t N>
QString textOr(const char* recordName, const LangRecord<N>& record, const char* key,
               const char* fallback) {
    const QString text = recordText(recordName, record.data(), N, key);
    // A text the record holds but left empty also gives the fallback.
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}
}  // namespace

QString messageText(const char* key) {
    return textOr("MessgeBoxData", MessgeBoxData, key, key);
}
QString hintText(const char* key) {
    return textOr("ButtonHintData", ButtonHintData, key, key);
}
QString labelText(const char* key, const char* englishDefault) {
    return textOr("LabelCaptionData", LabelCaptionData, key, englishDefault);
}
QString compressDialogText(const char* key, const char* englishDefault) {
    return textOr("CompressDialogData", CompressDialogData, key, englishDefault);
}
QString dialogButtonText(const char* key, const char* englishDefault) {
    return textOr("DialogButtonData", DialogButtonData, key, englishDefault);
}

QString languageText(const char* key, const char* englishDefault) {
    return ravo::lang::textOr(QString::fromLatin1(key), QString::fromUtf8(englishDefault));
}

}  // namespace ravo::camera
