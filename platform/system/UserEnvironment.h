// Facts about the user and the system that the settings and the language choice
// need: the user's profile folder and the system language id.
#pragma once

#include <QString>

namespace ravo::sys {

// The user's profile folder, without a trailing '/': the environment variable
// USERPROFILE, else HOME, else the home folder of the user's password entry. A value
// that is empty or names the file-system root is skipped, so the per-user data never
// lands in "/"; when nothing else is left the temporary folder is used.
QString profileFolder();

// The system language id as four lower-case hexadecimal digits in the Windows
// language-id form ("0407" German, "0c0a" Spanish...), derived from the first set one
// of LC_ALL, LC_MESSAGES and LANG. A locale this table does not know, "C" and "POSIX"
// give "0409" (US English).
QString systemLanguageId();

// The same mapping for one locale name such as "de_DE.UTF-8", "zh_TW", "pt" or "C".
QString languageIdForLocale(const QString& localeName);

}  // namespace ravo::sys
