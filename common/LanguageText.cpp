/*
 * Looks up texts by key in the named language-text records, and in the language file for keys that
 * no record carries. langRecordKeys() maps each record's key names to slots in that record's
 * array; recordText() finds the slot and recordTextOr() replaces an empty text with a fallback.
 * messageText() and hintText() use the key itself as their fallback, while the caption lookups
 * fall back to an English default.
 */
#include "common/LanguageText.h"

#include <cstring>

#include "common/LanguageFile.h"
#include "common/core/DefaultData.h"
#include "common/core/LangRecords.h"

namespace ravo::lang {
namespace {
// The text of key in the named record; empty when the record has no text for it.
QString recordText(const char* recordName, const QString* record, std::size_t size,
                   const char* key) {
    // Every entry whose record name matches is searched; a slot that is negative or lies past the
    // record's size is skipped, so it yields the empty text.
    for (const RecordKeys& r : langRecordKeys()) {
        if (std::strcmp(r.record, recordName) != 0) continue;
        for (const auto& [name, slot] : r.keys)
            if (std::strcmp(name, key) == 0 && slot >= 0 && std::size_t(slot) < size)
                return record[slot];
    }
    return {};
}

template <std::size_t N>
QString recordTextOr(const char* recordName, const LangRecord<N>& record, const char* key,
                     const char* fallback) {
    const QString text = recordText(recordName, record.data(), N, key);
    // With no file read yet, messageText("ConnectFailed_MsgBox") returns "ConnectFailed_MsgBox",
    // because the key itself is passed as the fallback.
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}
}  // namespace

QString languageText(const char* key, const char* english) {
    return textOr(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString messageText(const char* key) {
    return recordTextOr("MessgeBoxData", MessgeBoxData, key, key);
}
QString hintText(const char* key) {
    return recordTextOr("ButtonHintData", ButtonHintData, key, key);
}
QString labelText(const char* key, const char* englishDefault) {
    return recordTextOr("LabelCaptionData", LabelCaptionData, key, englishDefault);
}
QString compressDialogText(const char* key, const char* englishDefault) {
    return recordTextOr("CompressDialogData", CompressDialogData, key, englishDefault);
}
QString dialogButtonText(const char* key, const char* englishDefault) {
    return recordTextOr("DialogButtonData", DialogButtonData, key, englishDefault);
}

}  // namespace ravo::lang
