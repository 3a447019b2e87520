// Texts of the current language file read by key, for the messages that no language-text
// record carries (their keys live in resources/Lang/src like every other text).
#pragma once

#include <QString>

namespace ravo::lang {

// The text of `key` in the language in use; `english` when the file or the key is missing.
QString languageText(const char* key, const char* english);

}  // namespace ravo::lang
