/*
 * Finds the user's profile folder and a language id for the system locale. Each candidate folder
 * passes through cleanFolder, so an empty value or the root is skipped in favour of the next
 * source. Each locale name is reduced to a "language" or "language_TERRITORY" key before the table
 * lookup.
 */
#include "platform/system/UserEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <cstdlib>
#include <vector>

namespace ravo::sys {
namespace {

// cleanPath drops doubled separators and "." parts, so "/home/u//" gives "/home/u". The root gives
// an empty text, so the caller tries its next source.
QString cleanFolder(const QString& raw) {
    if (raw.isEmpty()) return {};
    QString folder = QDir::cleanPath(raw);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    if (folder == QLatin1String("/")) return {};  // never the file-system root
    return folder;
}

QString passwordHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // Looks up the real user id with the reentrant call and a local 16 KB buffer. Any error, a
    // missing entry or a missing home field gives an empty text.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
        !result->pw_dir)
        return {};
    return QString::fromLocal8Bit(result->pw_dir);
}

// Locale names (language_TERRITORY, or the language alone) and their Windows language ids.
const QHash<QString, QString>& languageIds() {
    // Built once, on the first call. Keys have the language in lower case and the territory in
    // upper case, the form languageIdForLocale builds.
    static const QHash<QString, QString> table = {
        {"en", "0409"},    {"en_US", "0409"}, {"en_GB", "0809"}, {"en_AU", "0c09"},
        {"en_CA", "1009"}, {"en_NZ", "1409"}, {"en_IE", "1809"}, {"en_IN", "4009"},
        {"zh", "0804"},    {"zh_TW", "0404"}, {"zh_CN", "0804"}, {"zh_HK", "0c04"},
        {"zh_SG", "1004"}, {"zh_MO", "1404"}, {"ja", "0411"},    {"ja_JP", "0411"},
        {"de", "0407"},    {"de_DE", "0407"}, {"de_CH", "0807"}, {"de_AT", "0c07"},
        {"de_LU", "1007"}, {"de_LI", "1407"}, {"ru", "0419"},    {"ru_RU", "0419"},
        {"ko", "0412"},    {"ko_KR", "0412"}, {"pl", "0415"},    {"pl_PL", "0415"},
        {"es", "0c0a"},    {"es_ES", "0c0a"}, {"es_MX", "080a"}, {"es_AR", "2c0a"},
        {"es_CO", "240a"}, {"es_CL", "340a"}, {"es_US", "540a"}, {"fr", "040c"},
        {"fr_FR", "040c"}, {"fr_BE", "080c"}, {"fr_CA", "0c0c"}, {"fr_CH", "100c"},
        {"fr_LU", "140c"}, {"pt", "0416"},    {"pt_PT", "0816"}, {"pt_BR", "0416"},
        {"it", "0410"},    {"it_IT", "0410"}, {"nl", "0413"},    {"nl_NL", "0413"},
        {"uk", "0422"},    {"uk_UA", "0422"}, {"cs", "0405"},    {"cs_CZ", "0405"},
    };
    return table;
}

}  // namespace

QString profileFolder() {
    // A HOME of "/" is skipped here and falls through to the password entry's folder.
    for (const char* name : {"USERPROFILE", "HOME"}) {
        const QString folder = cleanFolder(qEnvironmentVariable(name));
        if (!folder.isEmpty()) return folder;
    }
    const QString folder = cleanFolder(passwordHome());
    if (!folder.isEmpty()) return folder;
    // This can still be empty when the temporary folder is the root.
    return cleanFolder(QDir::tempPath());
}

QString languageIdForLocale(const QString& localeName) {
    QString name = localeName;
    // Encoding and modifier are cut off first: "fr_BE.UTF-8" becomes "fr_BE".
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) name.truncate(cut);
    name.replace(u'-', u'_');
    // Skipping empty parts makes "" or "_" fall back to "0409". "pt-br" becomes the key "pt_BR".
    const QStringList parts = name.split(u'_', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("0409");
    QString key = parts[0].toLower();
    if (parts.size() > 1) key += u'_' + parts[1].toUpper();
    // A territory the table does not list is another variant with its own id, which the
    // program does not offer: it counts as US English like any unknown locale.
    return languageIds().value(key, QStringLiteral("0409"));
}

QString systemLanguageId() {
    // Only the first non-empty variable counts: LC_ALL="C" with LANG="de_DE" gives "0409", not the
    // German id.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return languageIdForLocale(value);
    }
    return QStringLiteral("0409");
}

}  // namespace ravo::sys
