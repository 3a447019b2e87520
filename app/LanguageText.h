// Texts of the language in use that no language-text record carries (the messages of
// file faults), read by their language key from the language file when they are shown.
#pragma once

#include <QString>

namespace ravo::lang {

// The text of key in the language file of the language in use; `english` stands in
// while there is no file, section or text for it.
QString languageText(const char* key, const char* english);

}  // namespace ravo::lang
