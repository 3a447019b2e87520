#include "app/LanguageText.h"

#include "app/core/DefaultData.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"

namespace ravo::lang {

QString languageText(const char* key, const char* english) {
    const QString section = QString::fromStdString(CommonData.CurrentLanguage);
    QString text;
    if (!section.isEmpty()) {
        const ravo::profile::ProfileFile file(
            ravo::sys::programFolder() + QStringLiteral("Lang/") + section + QStringLiteral(".ini"),
            ravo::profile::ProfileFile::Mode::Snapshot);
        text = file.readString(section, QString::fromLatin1(key), QString());
    }
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

}  // namespace ravo::lang
