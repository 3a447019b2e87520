/*
 * Converts the key from Latin-1 and the English fallback from UTF-8 before the lookup.
 */
#include "app/LanguageText.h"

#include "app/LanguageFile.h"

namespace ravo::lang {

QString languageText(const char* key, const char* english) {
    return textOr(QString::fromLatin1(key), QString::fromUtf8(english));
}

}  // namespace ravo::lang
