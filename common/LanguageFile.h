// Reading the language files Lang/<name>.ini beside the program.
//
// One rule for a text the file of the language in use does not hold: the English
// file's text stands in, so a missing key never shows as an empty box or as the
// key's name. Texts that belong to no language-text record (messages added for
// faults the program reports, words of the camera dialogs) are read by key through
// text(), which follows the language in use.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace ravo::profile {
class ProfileFile;
}

namespace ravo::lang {

// Lang/<language>.ini in the program's folder.
QString languageFilePath(const QString& language);

class LanguageFile {
public:
    explicit LanguageFile(const QString& language);
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    const QString& language() const { return language_; }
    const QString& path() const;
    // The language's own value of key, or nothing when its file lacks the key.
    std::optional<QString> value(const QString& key) const;
    // The language's own value, else the English file's, else the empty text.
    QString text(const QString& key) const;
    // The file of the language in use, for the character set check.
    const ravo::profile::ProfileFile& file() const { return *own_; }

private:
    QString language_;
    std::unique_ptr<ravo::profile::ProfileFile> own_;
    std::unique_ptr<ravo::profile::ProfileFile> english_;
};

// The text of key in the language in use (CommonData.CurrentLanguage), with the
// English fallback; the files are read once per language.
QString text(const char* key);
// The text of key in the language in use or English, else fallback (for texts that
// only some keys translate, such as encoder settings).
QString textOr(const QString& key, const QString& fallback);
// As text(), with %1, %2... replaced by the arguments.
QString text(const char* key, const QString& a1);
QString text(const char* key, const QString& a1, const QString& a2);
// Drops the cached file so the next text() reads the language in use again.
void forgetCachedTexts();

// Installs Qt's own translations (the standard dialogs' buttons and labels) for the
// language; English or a language Qt has no file for removes them.
void applyQtTranslation(const QString& language);

}  // namespace ravo::lang
