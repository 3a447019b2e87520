/*
 * Tests the system helpers: where the profile folder comes from, how a language id is taken from
 * locale variables, path splitting, the digit check, deleting a file directly or to the trash,
 * opening folders through desktop association tables, and the folder picker. EnvGuard changes
 * environment variables for one test and restores them when it is destroyed, so HOME, LC_* and
 * XDG_* changes do not leak into later tests. The folder dialog is swapped for a callback and
 * reset at the end of its test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "platform/system/PathHelpers.h"
#include "platform/system/Shell.h"
#include "platform/system/UserEnvironment.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Only the first call for a name records its old state, so the destructor restores the value
    // from before any change. A null value unsets the variable, while "" leaves it set but empty.
    void set(const char* name, const char* value) {
        if (!saved_.contains(name)) saved_.insert(name, qgetenv(name));
        if (!wasSet_.contains(name)) wasSet_.insert(name, qEnvironmentVariableIsSet(name));
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // A name that was set before gets its saved value back, even an empty one, and a name that was
    // unset is unset again.
    ~EnvGuard() {
        for (auto it = saved_.begin(); it != saved_.end(); ++it) {
            if (wasSet_.value(it.key()))
                qputenv(it.key().constData(), it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, QByteArray> saved_;
    // Needed beside saved_ because qgetenv gives an empty array both for an unset variable and for
    // one set to "".
    QHash<QByteArray, bool> wasSet_;
};

// USERPROFILE comes first, with its trailing slash removed; when it is unset or "/", HOME is used.
// With HOME empty as well, another source must still give a non-empty folder that is not the root.
TEST(UserEnvironmentTest, ProfileFolderSources) {
    EnvGuard env;
    env.set("USERPROFILE", "/home/anna/");
    env.set("HOME", "/home/bert");
    EXPECT_EQ(ravo::sys::profileFolder(), "/home/anna");
    env.set("USERPROFILE", nullptr);
    EXPECT_EQ(ravo::sys::profileFolder(), "/home/bert");
    env.set("USERPROFILE", "/");  // the root is never a profile folder
    EXPECT_EQ(ravo::sys::profileFolder(), "/home/bert");
    env.set("HOME", "");
    const QString fromPasswd = ravo::sys::profileFolder();
    EXPECT_FALSE(fromPasswd.isEmpty());
    EXPECT_NE(fromPasswd, "/");
}

// The encoding and "@modifier" parts are ignored. A bare language such as "de" maps like its main
// country, while some countries such as AT or MX change the id. An unlisted country (es_PE), C,
// POSIX, "" and unknown locales all give "0409".
TEST(UserEnvironmentTest, LanguageIdFromLocale) {
    const struct {
        const char* locale;
        const char* id;
    } cases[] = {
        {"de_DE.UTF-8", "0407"},
        {"zh_TW.UTF-8", "0404"},
        {"zh_CN.GB2312", "0804"},
        {"ja_JP.eucJP", "0411"},
        {"ru_RU", "0419"},
        {"ko_KR.UTF-8", "0412"},
        {"pl_PL.UTF-8", "0415"},
        {"es_ES.UTF-8", "0c0a"},
        {"fr_FR.UTF-8@euro", "040c"},
        {"pt_PT.UTF-8", "0816"},
        {"en_US.UTF-8", "0409"},
        {"es_MX.UTF-8", "080a"},
        {"de_AT", "0c07"},
        {"de", "0407"},
        {"es_PE", "0409"},
        {"C", "0409"},
        {"POSIX", "0409"},
        {"C.UTF-8", "0409"},
        {"", "0409"},
        {"xx_YY", "0409"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(ravo::sys::languageIdForLocale(c.locale), c.id);
    }
}

// The order is LC_ALL, then LC_MESSAGES, then LANG. An empty LC_ALL counts as unset and falls
// through, and with none of them set the result is "0409".
TEST(UserEnvironmentTest, LanguageIdVariablePrecedence) {
    EnvGuard env;
    env.set("LC_ALL", "ko_KR.UTF-8");
    env.set("LC_MESSAGES", "de_DE.UTF-8");
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(ravo::sys::systemLanguageId(), "0412");
    env.set("LC_ALL", "");
    EXPECT_EQ(ravo::sys::systemLanguageId(), "0407");
    env.set("LC_MESSAGES", nullptr);
    EXPECT_EQ(ravo::sys::systemLanguageId(), "040c");
    env.set("LANG", nullptr);
    EXPECT_EQ(ravo::sys::systemLanguageId(), "0409");
}

// The folder keeps its trailing slash, and the extension starts at the last dot of the name, dot
// included. So ".hidden" is all extension, "x.tar.gz" gives ".gz", and the dot in "data.d" is
// never taken.
TEST(PathHelpersTest, SplitsPaths) {
    const struct {
        const char* path;
        const char* name;
        const char* noExt;
        const char* folder;
        const char* ext;
    } cases[] = {
        {"/data/x.bmp", "x.bmp", "/data/x", "/data/", ".bmp"},
        {"", "", "", "", ""},
        {"x.tar.gz", "x.tar.gz", "x.tar", "", ".gz"},
        {"/data.d/noext", "noext", "/data.d/noext", "/data.d/", ""},
        {"/data/", "", "/data/", "/data/", ""},
        {"/data/.hidden", ".hidden", "/data/", "/data/", ".hidden"},
        {"/\u00e9t\u00e9/\u5199\u771f.JPG", "\u5199\u771f.JPG", "/\u00e9t\u00e9/\u5199\u771f",
         "/\u00e9t\u00e9/", ".JPG"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WideExtractFileName(p), QString::fromUtf8(c.name));
        EXPECT_EQ(WideRemoveFileExt(p), QString::fromUtf8(c.noExt));
        EXPECT_EQ(WideExtractFilePath(p), QString::fromUtf8(c.folder));
        EXPECT_EQ(WideExtractFileExt(p), QString::fromUtf8(c.ext));
    }
}

TEST(PathHelpersTest, IsDigitString) {
    const struct {
        std::string_view text;
        bool digits;
    } cases[] = {
        {"", true},
        {"0123", true},
        {"12a4", false},
        {"12\n", true},
        {"a\xFF", false},  // the byte 0xFF does not end the test early
        {"\xFF"
         "a",
         false},
        {"\xFF", false},
        {" 1", false},
        {"-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Each text is checked through both overloads. The QString is built as Latin-1, so the
        // byte 0xFF becomes one character there too.
        EXPECT_EQ(IsDigitString(c.text), c.digits);
        EXPECT_EQ(IsDigitString(QString::fromLatin1(c.text.data(), c.text.size())), c.digits);
    }
}

// Without the trash flag, only the exact path is removed, and the '*' is not expanded to match
// "ab.bmp". Deleting it again fails with error text, and a folder is refused and left in place.
TEST(ShellTest, DeletesExactlyOnePath) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a*.bmp");  // a literal star, not a wildcard
    const QString b = dir.filePath("ab.bmp");
    for (const QString& p : {a, b}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ravo::sys::deleteFile(a, false).ok);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));

    const auto missing = ravo::sys::deleteFile(a, false);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(ravo::sys::deleteFile(dir.filePath("sub"), false).ok);
    EXPECT_TRUE(QDir(dir.filePath("sub")).exists());
}

TEST(ShellTest, DeleteToTrashKeepsTheFileInTheTrash) {
    QTemporaryDir dir;
    EnvGuard env;
    // XDG_DATA_HOME points into the temporary folder, so the trash is created there and can be
    // searched for a "files/" entry with the same name.
    env.set("XDG_DATA_HOME", dir.filePath("data").toUtf8().constData());
    QDir(dir.path()).mkpath("data");
    const QString path = dir.filePath("\u5199\u771f.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    const auto result = ravo::sys::deleteFile(path, true);
    if (!result.ok) GTEST_SKIP() << "no trash available here: " << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    bool found = false;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        if (it.next().endsWith("/files/\u5199\u771f.jpg")) found = true;
    EXPECT_TRUE(found);
}

TEST(ShellTest, AFolderNoProgramTakesIsNotHandedToTheLauncher) {
    // Desktop tables that name no program for folders (only a removed association):
    // opening reports failure instead of starting a launcher that fails unseen.
    QTemporaryDir dir;
    EnvGuard env;
    // All four XDG variables point at empty folders of their own, so only the list written below
    // is read. It removes the folder association and names a program only for text.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        QDir(dir.path()).mkpath(QString::fromLatin1(v) + "/applications");
        env.set(v, dir.filePath(QString::fromLatin1(v)).toUtf8().constData());
    }
    QFile list(dir.filePath("XDG_CONFIG_HOME/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(
        "[Removed Associations]\ninode/directory=files.desktop;\n"
        "[Default Applications]\ntext/plain=editor.desktop;\n");
    list.close();
    EXPECT_FALSE(ravo::sys::openInShell(dir.path()));
    EXPECT_FALSE(ravo::sys::openInShell(dir.filePath("missing")));
}

TEST(ShellTest, BrowseForFolderKeepsCallerFolderOnCancelOrNonFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Chosen");
    QString seenInitial;
    QString answer;
    // The callback records the initial folder it was given and returns whatever answer holds; an
    // empty answer acts as a cancel.
    ravo::sys::setFolderPicker([&](const QString&, const QString& initial) {
        seenInitial = initial;
        return answer;
    });
    QString folder = "/keep/me";
    QString display = "unchanged";

    answer = "";  // cancel
    EXPECT_FALSE(BrowseForFolder(nullptr, "Pick", dir.path(), false, &display, &folder));
    EXPECT_EQ(seenInitial, dir.path());
    EXPECT_EQ(folder, "/keep/me");

    answer = dir.filePath("not-there");  // not a folder
    EXPECT_FALSE(BrowseForFolder(nullptr, "Pick", "/no/such/start", false, &display, &folder));
    EXPECT_EQ(seenInitial, "");  // a missing initial folder is not pre-selected
    EXPECT_EQ(folder, "/keep/me");
    EXPECT_EQ(display, "unchanged");

    // A trailing slash on the choice is dropped from the folder, and display gets the last path
    // element.
    answer = dir.filePath("Chosen") + "/";
    EXPECT_TRUE(BrowseForFolder(nullptr, "Pick", dir.path(), true, &display, &folder));
    EXPECT_EQ(folder, dir.filePath("Chosen"));
    EXPECT_EQ(display, "Chosen");
    // The callback captures locals of this test by reference, so it is cleared before they go out
    // of scope.
    ravo::sys::setFolderPicker({});
}

}  // namespace
