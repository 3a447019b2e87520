#include "app/LanguageText.h"

#include "app/core/DefaultData.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"

namespace ravo::lang {

QString languageText(const char* key, const char* english) {
    const QString language = CommonData.CurrentLanguage.empty()
                                 ? QStringLiteral("English")
                                 : QString::fromStdString(CommonData.CurrentLanguage);
    const ravo::profile::ProfileFile file(
        ravo::sys::programFolder() + QStringLiteral("Lang/") + language + QStringLiteral(".ini"),
        ravo::profile::ProfileFile::Mode::Snapshot);
    const QString text = file.readString(language, QString::fromLatin1(key), QString());
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

}  // namespace ravo::lang
