// The shipped language files: every one parses, has its section and character set,
// and holds exactly the keys of the English file, which holds every key the program reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "common/core/LangRecords.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"

namespace {

struct Shipped {
    const char* name;
    int charset;
    bool cjk;
};
const Shipped kLanguages[] = {
    {"English", 0, false},
    {"ChineseTraditional", 136, true},
    {"ChineseSimplified", 134, true},
    {"Japanese", 128, true},
    {"German", 0, false},
    {"Russian", 204, false},
    {"Korean", 129, true},
    {"Polish", 238, false},
    {"Spanish", 0, false},
    {"French", 0, false},
    {"Portuguese", 0, false},
};

QString langPath(const char* name) {
    return ravo::sys::programFolder() + "Lang/" + QString::fromLatin1(name) + ".ini";
}

// The keys of a file's section, in file order.
QStringList keysOf(const QString& path, const QString& section) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = ravo::profile::decodeProfileText(f.readAll());
    QStringList keys;
    bool inSection = false;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith('[')) {
            inSection = line == '[' + section + ']';
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (inSection && eq > 0) keys << line.left(eq);
    }
    return keys;
}

TEST(LangFilesTest, EveryFileHoldsTheKeysOfTheEnglishFile) {
    const QStringList english = keysOf(langPath("English"), "English");
    ASSERT_FALSE(english.isEmpty()) << langPath("English").toStdString();
    for (const Shipped& lang : kLanguages) {
        SCOPED_TRACE(lang.name);
        const QString path = langPath(lang.name);
        QFile raw(path);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        EXPECT_TRUE(raw.read(2) == QByteArray("\xFF\xFE", 2)) << "UTF-16LE with BOM";

        EXPECT_EQ(keysOf(path, lang.name), english);
        ravo::profile::ProfileFile ini(path);
        const auto charset = ini.value(lang.name, "Font->Charset");
        ASSERT_TRUE(charset.has_value());
        EXPECT_EQ(ravo::profile::toInteger(*charset), lang.charset);
        EXPECT_EQ(ini.readString(lang.name, "Font->Name", ""),
                  lang.cjk ? "WenQuanYi Micro Hei" : "DejaVu Sans");
        // The section is named like the language, so no other name finds the texts.
        EXPECT_EQ(ini.readString("Lang", "Exit->Caption", "<none>"), "<none>");
    }
}

TEST(LangFilesTest, EnglishHoldsEveryNamedTextAndDialogKey) {
    const QStringList english = keysOf(langPath("English"), "English");
    const QSet<QString> have(english.begin(), english.end());
    EXPECT_EQ(have.size(), english.size()) << "a key appears twice";
    QStringList expected;
    for (const QString& k : ravo::lang::namedTextKeys()) expected << k;
    expected << "ToolInfoDlg->Caption"
             << "TC_FileType_RG->Caption"
             << "MeasInfoForm->Caption"
             << "Font->Charset"
             << "Font->Name";
    for (const QString& k : expected) EXPECT_TRUE(have.contains(k)) << k.toStdString();

    // Texts a message box shows are never empty in the shipped files.
    ravo::profile::ProfileFile ini(langPath("German"));
    for (const char* key : {"ConnectFailed_MsgBox", "ErrorTitle_MsgBox", "OKBtn_Dlg"})
        EXPECT_FALSE(ini.readString("German", key, "").isEmpty()) << key;
    EXPECT_EQ(ini.readString("German", "PopupVideoDash1->Caption", ""), "-");
}

}  // namespace
