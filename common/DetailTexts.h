// The detail lines of messages in the user's language.
//
// The file, picture, trash and spreadsheet code reports a failure as a short English
// phrase (for example "write: No space left on device" or "not a BMP file"), which the
// log keeps as it is. Shown to the user, each line of a message that is one of these
// phrases is put in the language in use: the phrase comes from the language file, its
// parts that are the program's own phrases too, and what the system said (its error
// text, a path) stays as the system gave it.
#pragma once

#include <QString>

namespace ravo::lang {

// text with every line that is one of the program's detail phrases in the language in use.
QString localizedDetails(const QString& text);

}  // namespace ravo::lang
