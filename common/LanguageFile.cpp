/*
 * Reads the texts of the language in use from Lang/<language>.ini in the program's folder, falling
 * back to the English file. A LanguageFile opens its own language's file and, for any language but
 * English, the English file as well; text() asks its own file first and the English file second.
 * The free text() and textOr() functions go through a single cached LanguageFile for
 * CommonData.CurrentLanguage, which is replaced when that language changes or after
 * forgetCachedTexts(). applyQtTranslation() installs one ToolkitTexts translator on its first
 * call, then on each call swaps the qtbase translation for the language's locale.
 */
#include "common/LanguageFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

#include "common/core/DefaultData.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"

namespace ravo::lang {

QString languageFilePath(const QString& language) {
    return ravo::sys::programFolder() + QStringLiteral("Lang/") + language + QStringLiteral(".ini");
}

LanguageFile::LanguageFile(const QString& language)
    : language_(language),
      own_(std::make_unique<ravo::profile::ProfileFile>(
          languageFilePath(language), ravo::profile::ProfileFile::Mode::Snapshot)) {
    // English needs no second file, so english_ stays null and text() skips the fallback.
    if (language != QLatin1String("English"))
        english_ = std::make_unique<ravo::profile::ProfileFile>(
            languageFilePath(QStringLiteral("English")),
            ravo::profile::ProfileFile::Mode::Snapshot);
}

LanguageFile::~LanguageFile() = default;

const QString& LanguageFile::path() const {
    return own_->path();
}

std::optional<QString> LanguageFile::value(const QString& key) const {
    // Only the language's own file is asked, under the section named after the language, so a
    // missing key gives nothing rather than the English text.
    return own_->value(language_, key);
}

QString LanguageFile::text(const QString& key) const {
    // The language's own text wins, even when it is empty; the English file's "English" section is
    // asked only when the key is absent.
    if (std::optional<QString> v = own_->value(language_, key)) return *v;
    if (english_)
        if (std::optional<QString> v = english_->value(QStringLiteral("English"), key)) return *v;
    return {};
}

namespace {
std::unique_ptr<LanguageFile>& cached() {
    static std::unique_ptr<LanguageFile> file;
    return file;
}

// Returns the cached file, building a new one whenever the cache is empty or holds another
// language. With CurrentLanguage "" the language is "English", so a change from "" to "English"
// keeps the cache.
const LanguageFile& current() {
    const QString language = CommonData.CurrentLanguage->empty()
                                 ? QStringLiteral("English")
                                 : QString::fromStdString(CommonData.CurrentLanguage);
    std::unique_ptr<LanguageFile>& file = cached();
    // A language change drops the old file and reads the new language's files.
    if (!file || file->language() != language) file = std::make_unique<LanguageFile>(language);
    return *file;
}
}  // namespace

QString text(const char* key) {
    return current().text(QString::fromLatin1(key));
}

QString textOr(const QString& key, const QString& fallback) {
    const QString t = current().text(key);
    // An empty text, whether the key is missing from both files or set to empty, gives the
    // fallback.
    return t.isEmpty() ? fallback : t;
}

QString text(const char* key, const QString& a1) {
    return text(key).arg(a1);
}

QString text(const char* key, const QString& a1, const QString& a2) {
    return text(key).arg(a1, a2);
}

void forgetCachedTexts() {
    cached().reset();
}

namespace {

// Texts of Qt's standard dialogs that Qt's own translation files leave out for some
// languages (the print dialog's page options, the file dialog's type column), taken from
// the language file. Qt asks the translator installed last first, so Qt's own file is
// installed after this one and wins wherever it has the text.
class ToolkitTexts : public QTranslator {
public:
    // Reports itself as not empty, since its texts live in the table below rather than in a loaded
    // file.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // Returning an empty text means this translator has no translation, so Qt goes on to the
        // next translator or keeps the source text.
        if (!context || !source || CommonData.CurrentLanguage.get() == "English") return {};
        static const struct {
            const char* context;
            const char* source;
            const char* key;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "QtFileType_Folder"},
            {"QAbstractFileIconProvider", "Drive", "QtFileType_Drive"},
            {"QAbstractFileIconProvider", "File", "QtFileType_File"},
            {"QAbstractFileIconProvider", "%1 File", "QtFileType_TypeFile"},
            {"QPrintSettingsOutput", "Pages", "QtPrint_Pages"},
            {"QPrintSettingsOutput", "Double Sided Printing", "QtPrint_DoubleSided"},
            {"QPrintSettingsOutput", "Off", "QtPrint_Off"},
            {"QPrintSettingsOutput", "Long side binding", "QtPrint_LongSide"},
            {"QPrintSettingsOutput", "Short side binding", "QtPrint_ShortSide"},
            {"QPrintSettingsOutput",
             "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
             "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             "QtPrint_PagesTip"},
        };
        for (const auto& t : kTexts)
            if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
                return textOr(QString::fromLatin1(t.key), QString());
        return {};
    }
};

}  // namespace

void applyQtTranslation(const QString& language) {
    // The qtbase translator installed by the previous call, removed and deleted before another is
    // loaded.
    static QTranslator* installed = nullptr;
    if (!QCoreApplication::instance()) return;
    static ToolkitTexts* toolkitTexts = nullptr;
    // Created and installed only once, owned by the application object.
    if (!toolkitTexts) {
        toolkitTexts = new ToolkitTexts;
        toolkitTexts->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(toolkitTexts);
    }
    // Removed first, so English, a language missing from the table, or a failed load leaves no
    // qtbase translation installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    static const struct {
        const char* language;
        const char* locale;
    } kLocales[] = {{"ChineseTraditional", "zh_TW"},
                    {"ChineseSimplified", "zh_CN"},
                    {"Japanese", "ja"},
                    {"German", "de"},
                    {"Russian", "ru"},
                    {"Korean", "ko"},
                    {"Polish", "pl"},
                    {"Spanish", "es"},
                    {"French", "fr"},
                    {"Portuguese", "pt_BR"}};
    for (const auto& l : kLocales) {
        if (language != QLatin1String(l.language)) continue;
        auto* translator = new QTranslator(QCoreApplication::instance());
        // A load failure deletes the translator and installs nothing.
        if (translator->load(QStringLiteral("qtbase_") + QLatin1String(l.locale),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            installed = translator;
        } else {
            delete translator;
        }
        return;
    }
}

}  // namespace ravo::lang
