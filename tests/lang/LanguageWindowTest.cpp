// The settings file, the language choice and the re-labelling, driven through the real
// main window on the offscreen platform; the message box layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsDialogs.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GlobalsAccess.h"

namespace {

using ravo::profile::ProfileFile;

// Each test gets a fresh temporary home and a private program folder holding copies of the shipped
// language files. The program is pointed at these, and the environment is set so LANG alone names
// the system language. Message boxes are answered by script and recorded, and a simulated bridge
// is installed. Settings and language records are reset. TearDown undoes each change, destroying
// the windows only if start() created them.
class LanguageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every settings and language path below is built on this directory, so a failed creation
        // stops the test here.
        ASSERT_TRUE(home.isValid());
        realProgram = ravo::sys::programFolder();
        // A program folder of our own whose language files the tests may change.
        QDir().mkpath(program.filePath("Lang"));
        // Working on copies lets tests rewrite or delete language files while the real ones stay
        // intact. realProgram keeps the original folder for later copies and for TearDown.
        for (const QString& f : QDir(realProgram + "Lang").entryList({"*.ini"}, QDir::Files))
            QFile::copy(realProgram + "Lang/" + f, program.filePath("Lang/" + f));
        ravo::sys::setProgramFolder(program.path());
        // An unset variable is saved as a null QByteArray, which TearDown uses to unset it again
        // rather than set it empty.
        for (const char* v : {"USERPROFILE", "HOME", "LC_ALL", "LC_MESSAGES", "LANG"})
            saved.emplace_back(v, qgetenv(v));
        // Both variables point at the temporary home, so the settings file is written to
        // settingsPath().
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        // LC_ALL and LC_MESSAGES take precedence over LANG in POSIX locale lookup, so removing
        // them lets LANG alone decide the system language.
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "en_US.UTF-8");
        // Clearing the recorded questions makes exceptionsShown and lastException count only this
        // test's messages.
        script().reset();
        script().enable(true);
        ravo::bridge::setBridgeLibrary(std::make_shared<ravo::bridge::SimulatedBridge>("QZ32"));
        resetSettingsRecords();
        ravo::lang::clearLangRecords();
    }
    void TearDown() override {
        // Tests that destroy the windows themselves set started back to false, so the windows are
        // not destroyed twice.
        if (started) ravo::app::destroyWindows();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
        ravo::sys::setProgramFolder(realProgram);
        for (const auto& [name, value] : saved) {
            // isNull tells a variable that was unset apart from one that was set to an empty
            // value.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    void start() {
        ravo::app::createWindows();
        started = true;
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    QString settingsPath() const { return home.filePath("Microscope/RAVO/UserSysInfo.ini"); }
    ProfileFile settings() const { return ProfileFile(settingsPath()); }
    // A settings file as an earlier run of this user left it.
    void writeSettings(const QStringList& lines) {
        QDir().mkpath(home.filePath("Microscope/RAVO"));
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\n").toUtf8());
    }
    // The User entry holds this test's home path, which makes the program treat the file as this
    // user's own (a file naming another user is not used, as the test below shows).
    QStringList storedUser(const char* language, bool init = true) {
        return {"[Initial]",  QString("DefData.Init=%1").arg(init ? 1 : 0),
                "[Language]", QString("DefData.Language=") + language,
                "[User]",     "DefData.User=" + home.path()};
    }
    // Truncate replaces the whole file, so the body written is the file's full content.
    void writeLanguageFile(const char* name, const QString& body) {
        QFile f(program.filePath(QString("Lang/%1.ini").arg(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body.toUtf8());
    }
    // Returns the text of the last recorded message of kind "exception", or an empty string if
    // there was none.
    QString lastException() const {
        QString text;
        for (const auto& q : script().asked())
            if (q.kind == "exception") text = q.text;
        return text;
    }
    int exceptionsShown() const {
        int n = 0;
        for (const auto& q : script().asked()) n += q.kind == "exception";
        return n;
    }

    QTemporaryDir home;
    QTemporaryDir program;
    QString realProgram;
    std::vector<std::pair<const char*, QByteArray>> saved;
    bool started = false;
};

TEST_F(LanguageWindowTest, FirstStartTakesTheSystemLanguageAndWritesEveryKey) {
    // With no settings file, the system locale picks the language: de_DE gives German.
    qputenv("LANG", "de_DE.UTF-8");
    start();
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "German");
    EXPECT_TRUE(MainForm->Lang_German->isChecked());
    EXPECT_EQ(MainForm->File->text(), "Datei");
    EXPECT_EQ(MainForm->Connect_Btn->toolTip(), "Kamera verbinden");
    EXPECT_EQ(MainForm->ImageBitbtn[0]->toolTip(), "Kamera verbinden");
    EXPECT_EQ(MessgeBoxData[MsgBox::ErrorTitle], "Fehler");
    // Choosing a language at start is not a switch; only a menu switch sets this to 1.
    EXPECT_EQ(Globals.LanguageChanged, 0);
    EXPECT_EQ(MainForm->windowTitle(), "RAVO Viewer");
    EXPECT_EQ(MainForm->font().family(), "DejaVu Sans");

    QFile raw(settingsPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // A freshly written settings file starts with this fixed two-byte prefix.
    EXPECT_TRUE(raw.read(2) == QByteArray("\xFF\xFE", 2));
    ProfileFile ini = settings();
    // A first start writes every key, not only the ones that differ from defaults.
    for (const auto& k : ravo::settings::allKeys())
        EXPECT_TRUE(ini.value(k.section, k.key).has_value()) << k.key;
    EXPECT_EQ(ini.readString("Initial", "DefData.Init", ""), "1");
    EXPECT_EQ(ini.readString("Language", "DefData.Language", ""), "German");
    EXPECT_EQ(ini.readString("User", "DefData.User", ""), home.path());
    // A first start writes 2 here, while an existing file that lacks the key yields 10 (see the
    // next test).
    EXPECT_EQ(ini.readString("CSD_Setting", "DefData.CSD_ReadDelayIndex", ""), "2");
    EXPECT_TRUE(QDir(home.filePath("Microscope/RAVO/DATA/Image/Cover")).exists());
}

TEST_F(LanguageWindowTest, StoredSettingsAreReadWithTheirFallbacks) {
    QDir().mkpath(home.filePath("pictures"));
    // The stored BmpPath names a folder that was never created, and the photo numbers are dated in
    // the past.
    writeSettings(storedUser("Korean") +
                  QStringList{"[ListPath]", "DefData.BmpPath=" + home.filePath("deleted"),
                              "DefData.JpgPath=" + home.filePath("pictures"), "[Setting]",
                              "DefData.MJPG_2M=1", "DefData.AutoSave=1", "[PhotoDate]",
                              "DefData.TodayDate=01/01/2001", "[PhotoNumber]",
                              "DefData.BmpNumber=7", "DefData.JpgNumber=8"});
    start();
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "Korean");
    EXPECT_EQ(MainForm->File->text(), QString::fromUtf8("파일"));
    EXPECT_EQ(DefData.CSD_ReadDelayIndex, 10);  // missing from an existing file
    EXPECT_EQ(DefData.BmpNumber, 0);            // an earlier day's numbers are not used
    EXPECT_EQ(DefData.JpgNumber, 0);
    // The stored day is not kept, so the photo numbers from that day reset to 0 above.
    EXPECT_NE(DefData.TodayDate, "01/01/2001");
    EXPECT_EQ(ListPath[0], DefaultListPath[0]);  // a deleted folder falls back
    EXPECT_EQ(ListPath[1], home.filePath("pictures"));
    EXPECT_TRUE(MainForm->SetMJPGPreview->isChecked());
    EXPECT_TRUE(MainForm->MainCameraView->GetPreviewDefalutState(1));
    EXPECT_TRUE(Globals.AutoSaveEnabled);
}

TEST_F(LanguageWindowTest, StoredLanguageMustBeAnOfferedName) {
    const struct {
        const char* stored;
        const char* locale;
        const char* chosen;
    } cases[] = {
        {"german", "es_ES.UTF-8", "Spanish"},      // names are compared exactly
        {"Portuguese", "pt_PT.UTF-8", "English"},  // never offered, not even by the locale
        {"Klingon", "es_MX.UTF-8", "English"},     // another variant of a language is English
        {"French", "de_DE.UTF-8", "French"},
    };
    // Each case starts and then destroys its windows, so the next case reads its own settings file
    // from scratch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        qputenv("LANG", c.locale);
        writeSettings(storedUser(c.stored));
        start();
        EXPECT_EQ(CommonData.CurrentLanguage.get(), c.chosen);
        // The chosen name is written back, so a stored name that is not offered is replaced in the
        // file.
        EXPECT_EQ(settings().readString("Language", "DefData.Language", ""), c.chosen);
        ravo::app::destroyWindows();
        started = false;
    }
}

TEST_F(LanguageWindowTest, GarbageSettingsAndMissingLanguageFileStillStart) {
    QDir().mkpath(home.filePath("Microscope/RAVO"));
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        // 3000 bytes from a fixed formula give a file that cannot be read as settings.
        for (int i = 0; i < 3000; ++i) junk.append(char((i * 131 + 7) & 0xFF));
        f.write(junk);
    }
    start();
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "English");
    EXPECT_EQ(MainForm->Exit->text(), "Exit");
    // The unreadable file was replaced by a valid first-start file.
    EXPECT_EQ(settings().readString("Initial", "DefData.Init", ""), "1");
    ravo::app::destroyWindows();
    started = false;

    // The stored language's file is gone: the error is shown and English is used.
    writeSettings(storedUser("German"));
    // Only the private copy is removed; the shipped file is untouched.
    QFile::remove(program.filePath("Lang/German.ini"));
    start();
    // Exactly one message is shown for the missing file, and start goes on in English.
    EXPECT_EQ(exceptionsShown(), 1);
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "English");
    EXPECT_EQ(MainForm->Exit->text(), "Exit");
}

TEST_F(LanguageWindowTest, AnotherUsersFileChoosesAfreshWithDefaultFolders) {
    QDir().mkpath(home.filePath("theirs"));
    // DefData.User names a different home, so the stored language and folders are not used even
    // though the stored BmpPath exists.
    writeSettings({"[Initial]", "DefData.Init=1", "[Language]", "DefData.Language=Japanese",
                   "[User]", "DefData.User=/home/someone-else", "[ListPath]",
                   "DefData.BmpPath=" + home.filePath("theirs")});
    qputenv("LANG", "ru_RU.UTF-8");
    start();
    // The language comes from LANG, as on a first start.
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "Russian");
    EXPECT_EQ(ListPath[0], DefaultListPath[0]);
    ProfileFile ini = settings();
    // The file is taken over and rewritten for this user.
    EXPECT_EQ(ini.readString("User", "DefData.User", ""), home.path());
    EXPECT_EQ(ini.readString("Initial", "DefData.Init", ""), "1");
    EXPECT_EQ(ini.readString("Language", "DefData.Language", ""), "Russian");
}

TEST_F(LanguageWindowTest, SwitchingLanguageRelabelsAndClickingTheSameDoesNothing) {
    start();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "English");
    // trigger goes through the menu action's connection; the later calls invoke the click handlers
    // directly.
    MainForm->Lang_Japanese->trigger();
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "Japanese");
    EXPECT_EQ(DefData.Language, "Japanese");
    EXPECT_EQ(Globals.LanguageChanged, 1);
    EXPECT_EQ(MainForm->Exit->text(), QString::fromUtf8("終了"));
    EXPECT_EQ(MainForm->font().family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(ImageViewFormLang[3], QString::fromUtf8("終了"));
    // The checked pair must carry the same text in Japanese.
    EXPECT_EQ(MainForm->ReturnMain_Btn->toolTip(), MainForm->NNormal_Screen->text());
    auto* tabs = MainForm->PageControl1;
    EXPECT_EQ(tabs->tabText(tabs->indexOf(MainForm->BmpTabSheet)), QString::fromUtf8("BMP 画像"));

    // The same language again reads nothing: even a vanished file changes no text.
    QFile::remove(program.filePath("Lang/Japanese.ini"));
    // 7 is only a marker: if it is unchanged, the click on the language already in use returned
    // before counting a switch.
    setGlobal(Globals.LanguageChanged, 7);
    MainForm->Lang_JapaneseClick();
    EXPECT_EQ(Globals.LanguageChanged, 7);
    EXPECT_EQ(MainForm->Exit->text(), QString::fromUtf8("終了"));
    EXPECT_TRUE(MainForm->Lang_Japanese->isChecked());
    EXPECT_EQ(exceptionsShown(), 0);

    // The last magnification read-out survives every re-labelling.
    setGlobal(Globals.MagnificationCaption, std::string("4.5X"));
    MainForm->Lang_EnglishClick();
    EXPECT_EQ(MainForm->mmMagniShow->text(), "4.5X");
    EXPECT_EQ(MainForm->Exit->text(), "Exit");
}

TEST_F(LanguageWindowTest, WalkSetsEachKindFromItsKeyAndTakesEnglishForMissingKeys) {
    // The French file has a zero charset, an empty font name and only a few keys. It includes a
    // "-" caption and an empty caption, a caption for a path button, and one dialog button text.
    // Every other key is absent, so it must fall back to English.
    writeLanguageFile("French",
                      "[French]\nFont->Charset=$00\nFont->Name=\nExit->Caption=Quitter\n"
                      "TabSheet2->Caption=JPEG\nDrawRulerTB_Undo->Hint=Annuler\n"
                      "DrawRulerTB_PenStyle->Hint=Trait\nVideoCtrlTB_ContrastTKB->Hint=Contraste\n"
                      "NDash1->Caption=-\nPopupVideoDash1->Caption=-\nNDash2->Caption=\n"
                      "ListBmpPath_Btn->Caption=Dossier\nOKBtn_Dlg=D'accord\n");
    // The "?" default makes a missing English key show as "?" instead of matching an empty text.
    const ProfileFile english(program.filePath("Lang/English.ini"));
    auto en = [&](const char* key) { return english.readString("English", key, "?"); };
    start();
    const QString familyBefore = MainForm->font().family();
    MainForm->Lang_FrenchClick();
    EXPECT_EQ(MainForm->font().family(), familyBefore);  // an empty font name keeps the font
    EXPECT_EQ(MainForm->Exit->text(), "Quitter");
    // A key the file lacks shows the English text, never an empty box or the key.
    EXPECT_EQ(MainForm->OpenFile->text(), en("OpenFile->Caption"));
    EXPECT_FALSE(MainForm->OpenFile->text().isEmpty());
    EXPECT_EQ(MainForm->PageControl1->tabText(1), "JPEG");
    EXPECT_EQ(MainForm->PageControl1->tabText(0), en("TabSheet1->Caption"));
    EXPECT_EQ(MainForm->DrawRulerTB_Undo->toolTip(), "Annuler");
    EXPECT_EQ(MainForm->DrawRulerTB_Redo->toolTip(), en("DrawRulerTB_Redo->Hint"));
    EXPECT_EQ(MainForm->DrawRulerTB_PenStyle->toolTip(), "Trait");
    EXPECT_EQ(MainForm->VideoCtrlTB_ContrastTKB->toolTip(), "Contraste");
    // The key ListBmpPath_Btn->Caption labels the first element of ListPathBtn.
    EXPECT_EQ(MainForm->ListPathBtn[0]->text(), "Dossier");
    // A "-" caption turns the item into a separator.
    EXPECT_TRUE(MainForm->NDash1->isSeparator());
    EXPECT_FALSE(MainForm->NDash2->isSeparator());  // an empty value: an item without a caption
    EXPECT_EQ(DialogButtonData[0], "D'accord");
    // Record slots whose keys the file lacks also take the English text.
    EXPECT_EQ(MessgeBoxData[MsgBox::ConnectFailed], en("ConnectFailed_MsgBox"));
    EXPECT_EQ(MainForm->Connect_Btn->toolTip(), en("Connect_Btn"));
    // The camera view's pop-up items are not members of MainForm, so they are found by object
    // name.
    for (QAction* a : MainForm->MainCameraView->findChildren<QAction*>()) {
        if (a->objectName() == "PopupVideoDash1") {
            EXPECT_TRUE(a->isSeparator());
        }
        if (a->objectName() == "PopupVideoPlay") {
            EXPECT_EQ(a->text(), en("PopupVideoPlay->Caption"));
        }
    }
    EXPECT_EQ(MainForm->windowTitle(), "RAVO Viewer");
}

TEST_F(LanguageWindowTest, UnreadableCharsetFromTheMenuKeepsTheOldLanguage) {
    start();
    MainForm->Lang_GermanClick();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    // This file has no Font->Charset key, which makes it unusable.
    writeLanguageFile("Polish", "[Polish]\nFont->Name=DejaVu Sans\nExit->Caption=Zakończ\n");
    MainForm->Lang_Polish->trigger();
    EXPECT_EQ(exceptionsShown(), 1);
    // The message names the file and the key, in the language still in use.
    const QString message = script().asked().back().text;
    // The path is compared in native separators because that is how the message shows it.
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(program.filePath("Lang/Polish.ini"))))
        << message.toStdString();
    EXPECT_TRUE(message.contains("Font->Charset")) << message.toStdString();
    // The message is worded in German because German is still the language in use.
    EXPECT_TRUE(message.startsWith("Die Sprachdatei")) << message.toStdString();
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "German");
    EXPECT_EQ(DefData.Language, "German");
    EXPECT_TRUE(MainForm->Lang_German->isChecked());
    EXPECT_FALSE(MainForm->Lang_Polish->isChecked());
    EXPECT_EQ(MainForm->Exit->text(), "Beenden");
    // SysInfoUserSet writes the settings; the stored language stays German, so the failed choice
    // is not saved.
    MainForm->SysInfoUserSet();
    EXPECT_EQ(settings().readString("Language", "DefData.Language", ""), "German");
}

TEST_F(LanguageWindowTest, UnreadableCharsetAtStartGoesOnInEnglish) {
    writeSettings(storedUser("Spanish"));
    // "abc" cannot be read as a number, so the stored Spanish cannot be used at start.
    writeLanguageFile("Spanish", "[Spanish]\nFont->Charset=abc\n");
    start();
    EXPECT_EQ(exceptionsShown(), 1);
    EXPECT_TRUE(lastException().contains(program.filePath("Lang/Spanish.ini")));
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "English");
    EXPECT_TRUE(MainForm->Lang_English->isChecked());
    EXPECT_EQ(MainForm->Exit->text(), "Exit");
    // Falling back to English at start does not count as a switch.
    EXPECT_EQ(Globals.LanguageChanged, 0);

    // Without a usable English file either, the program cannot start: the run ends with
    // a non-zero status after a message that names the English file.
    ravo::app::destroyWindows();
    started = false;
    // A file with only the section header lacks Font->Charset, so English is unusable as well.
    writeLanguageFile("English", "[English]\n");
    // Resetting makes lastException see only the messages from this run.
    script().reset();
    // The run fails before any window exists, so MainForm stays null.
    EXPECT_EQ(ravo::app::runProgram({QStringLiteral("ravo-viewer")}), 1);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_TRUE(lastException().contains(program.filePath("Lang/English.ini")))
        << lastException().toStdString();
}

// The chosen language's file cannot be used at start, for whatever reason: the program runs
// in English, tells why, and keeps the user's choice stored for the next start.
TEST_F(LanguageWindowTest, AStartInEnglishForAnUnusableFileKeepsTheStoredChoice) {
    // spoil ruins the file at the given path, and told is a phrase the message must contain.
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* told;
    };
    const Case cases[] = {
        {"charset not a number",
         [this](const QString&) { writeLanguageFile("Spanish", "[Spanish]\nFont->Charset=abc\n"); },
         "Font->Charset"},
        {"a folder in its place",
         [](const QString& path) { QFile::remove(path), QDir().mkpath(path); }, "not a file"},
        {"far too large",
         [this](const QString& path) {
             writeLanguageFile("Spanish", "[Spanish]\nFont->Charset=0\n");
             // qint64(2) << 30 is 2147483648 bytes. ASSERT here leaves only the lambda, not the
             // test.
             ASSERT_TRUE(QFile::resize(path, qint64(2) << 30));
         },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = program.filePath("Lang/Spanish.ini");
        // A folder or a file left by the previous case is removed, and the shipped Spanish file is
        // copied back, so each case spoils an intact file.
        QFile::remove(path);
        QDir(path).removeRecursively();
        QFile::copy(realProgram + "Lang/Spanish.ini", path);
        writeSettings(storedUser("Spanish"));
        c.spoil(path);
        script().reset();
        start();
        EXPECT_EQ(exceptionsShown(), 1);
        EXPECT_TRUE(lastException().contains(QLatin1String(c.told)))
            << lastException().toStdString();
        EXPECT_EQ(CommonData.CurrentLanguage.get(), "English");
        EXPECT_EQ(MainForm->Exit->text(), "Exit");
        MainForm->SysInfoUserSet();
        // The user's choice survives a start in English and is written again as Spanish.
        EXPECT_EQ(settings().readString("Language", "DefData.Language", ""), "Spanish");
        ravo::app::destroyWindows();
        started = false;
    }
}

// Without the "Lang" folder the program cannot start; the message says which file is
// missing and where it was looked for, not what a key of it holds.
TEST_F(LanguageWindowTest, AMissingLanguageFolderIsToldAsMissingWithWhereItWasLookedFor) {
    ASSERT_TRUE(QDir(program.filePath("Lang")).removeRecursively());
    EXPECT_EQ(ravo::app::runProgram({QStringLiteral("ravo-viewer")}), 1);
    EXPECT_EQ(MainForm, nullptr);
    const QString message = lastException();
    EXPECT_TRUE(message.contains("English.ini")) << message.toStdString();
    EXPECT_TRUE(message.contains("not found")) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(program.filePath("Lang/English.ini"))))
        << message.toStdString();
    // The missing file is reported as missing, not as a file whose Font->Charset key cannot be
    // read.
    EXPECT_FALSE(message.contains("Font->Charset")) << message.toStdString();
}

TEST_F(LanguageWindowTest, EveryComponentTheWalkVisitsHasItsKeyInEnglish) {
    start();
    // All components of the main window are walked, and the class decides which key suffix, if
    // any, is expected.
    ProfileFile english(program.filePath("Lang/English.ini"), ProfileFile::Mode::Snapshot);
    QStringList missing;
    const QList<QObject*> all = MainForm->findChildren<QObject*>();
    for (QObject* c : all) {
        const QByteArray cls = c->metaObject()->className();
        const char* suffix = nullptr;
        // Bit buttons, menu items and tab sheets are labelled by caption. Tool buttons, combo
        // boxes, track bars and scroll bars are labelled by hint. Other classes and unnamed
        // objects are skipped.
        if (cls == "TTntBitBtn" || cls == "TTntMenuItem" || cls == "TTntTabSheet")
            suffix = "->Caption";
        else if (cls == "TTntToolButton" || cls == "TTntComboBox" || cls == "TTntTrackBar" ||
                 cls == "TTntScrollBar")
            suffix = "->Hint";
        if (!suffix || c->objectName().isEmpty()) continue;
        // Components of the dialogs are labelled by their own loaders.
        bool inDialog = false;
        // Only ancestors below MainForm are checked. Qt menus are windows too, so a QMenu ancestor
        // does not count as a dialog.
        for (QObject* p = c->parent(); p && p != MainForm; p = p->parent())
            if (auto* w = qobject_cast<QWidget*>(p); w && w->isWindow() && !w->inherits("QMenu"))
                inDialog = true;
        if (inDialog) continue;
        // The camera view's own components: only its pop-up items are labelled.
        bool inView = false;
        // This walks all the way up, unlike the loop above, because the camera view may sit at any
        // depth.
        for (QObject* p = c->parent(); p; p = p->parent()) inView |= p == MainForm->MainCameraView;
        if (inView && cls != "TTntMenuItem") continue;
        const QString key = c->objectName() + suffix;
        // value is empty only when the key is absent, so a key present with an empty value counts
        // as present.
        if (!english.value("English", key)) missing << key;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

// ---- Message box ----

class MessageBoxLayoutTest : public LanguageWindowTest {};

TEST(MessageBoxArithmeticTest, WidthsAndButtonPlaces) {
    const struct {
        int formWidth, buttons, okLeft, cancelLeft;
    } cases[] = {
        {400, MsgBoxOKCancel, 96, 229},  // third 133, half 94: no shift
        {190, MsgBoxOKCancel, 11, 104},  // third 63, half 94: shift 15
        {190, MsgBoxOK, 58, 119},        // OK centred
        {1000, MsgBoxOK, 463, 119},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formWidth);
        // 75 is the button width used throughout; the next test centres OK at 75 / 2. The expected
        // lefts fit each button's centre minus 37. With width 400, OK sits at a third (133 − 37 =
        // 96) and Cancel at two thirds (266 − 37 = 229). With width 190 the same rule gives 26 and
        // 89, moved 15 apart to 11 and 104. OK alone sits at the middle (95 − 37 = 58, 500 − 37 =
        // 463).
        const auto [ok, cancel] = TMessageBoxDlg::ButtonLefts(c.formWidth, 75, 75, c.buttons);
        EXPECT_EQ(ok, c.okLeft);
        // Cancel is compared only when it is shown, so the 119 in the OK-only rows is never
        // checked.
        if (c.buttons == MsgBoxOKCancel) {
            EXPECT_EQ(cancel, c.cancelLeft);
        }
    }
    // The width stays 190 up to an argument of 105 and then grows one pixel per pixel, so 106
    // gives 191.
    EXPECT_EQ(TMessageBoxDlg::FormWidthFor(30, 75, 75), 190);  // at least both buttons
    EXPECT_EQ(TMessageBoxDlg::FormWidthFor(105, 75, 75), 190);
    EXPECT_EQ(TMessageBoxDlg::FormWidthFor(106, 75, 75), 191);
}

TEST_F(MessageBoxLayoutTest, WidthAndButtonPlacesFollowTheText) {
    start();
    ASSERT_NE(MessageBoxDlg, nullptr);
    TMessageBoxDlg& box = *MessageBoxDlg;
    const QFontMetrics fm(box.TntMessage_Text->font());

    // A short text with OK only: at least 190 wide, OK centred, no Cancel.
    EXPECT_EQ(TMessageBoxDlg::ShowMessageDlg("ab", "T", MsgBoxOK, MsgIconInformation), 1);
    // This adds up to the text width plus 105, with 190 as the floor.
    const int shortWidth = std::max(190, 70 + fm.horizontalAdvance("ab") + 20 + 15);
    EXPECT_EQ(box.width(), shortWidth);
    // Integer division: 75 / 2 is 37.
    EXPECT_EQ(box.OKBtn->x(), shortWidth / 2 - 75 / 2);
    EXPECT_FALSE(box.CancelBtn->isVisibleTo(&box));
    EXPECT_TRUE(box.TntImage_Info->isVisibleTo(&box));
    EXPECT_EQ(box.windowTitle(), "T");
    EXPECT_EQ(box.OKBtn->text(), "OK");  // the language's button texts

    // Both buttons in a 190-pixel box: third 63, half 94, shift 15.
    EXPECT_EQ(TMessageBoxDlg::ShowMessageDlg("ab", "T", MsgBoxOKCancel, 7), 2);
    EXPECT_EQ(box.width(), 190);
    EXPECT_EQ(box.OKBtn->x(), 11);
    EXPECT_EQ(box.CancelBtn->x(), 104);
    for (TImage* p :
         {box.TntImage_Attention, box.TntImage_Question, box.TntImage_Error, box.TntImage_Info})
        EXPECT_FALSE(p->isVisibleTo(&box));  // icon 7 shows no picture

    // The same text again gives the same width; so does the first text after another.
    const QString longer = "The camera could not be connected.";
    TMessageBoxDlg::ShowMessageDlg(longer, "T", MsgBoxOK, MsgIconError);
    const int longerWidth = box.width();
    TMessageBoxDlg::ShowMessageDlg(longer, "T", MsgBoxOK, MsgIconError);
    EXPECT_EQ(box.width(), longerWidth);
    // The width is worked out again from each text, so the box shrinks back after the longer one.
    TMessageBoxDlg::ShowMessageDlg("ab", "T", MsgBoxOK, MsgIconError);
    EXPECT_EQ(box.width(), shortWidth);

    // Centred on the screen.
    const QRect screen = box.screen()->geometry();
    // Integer division, as in the layout: half of the space left over on each side of the box.
    EXPECT_EQ(box.x(), screen.x() + (screen.width() - box.width()) / 2);
    EXPECT_EQ(box.y(), screen.y() + (screen.height() - box.height()) / 2);
}

TEST_F(MessageBoxLayoutTest, AVeryLongTextWrapsInsideTheScreen) {
    start();
    TMessageBoxDlg& box = *MessageBoxDlg;
    // Eighty repeats make the text far wider than any screen, so it has to wrap.
    const QString text = QString("A long message that goes on and on. ").repeated(80);
    TMessageBoxDlg::ShowMessageDlg(text, "T", MsgBoxOKCancel, MsgIconAttention);
    const QRect screen = box.screen()->geometry();
    EXPECT_LE(box.width(), screen.width());
    EXPECT_GE(box.x(), screen.x());
    EXPECT_TRUE(box.TntMessage_Text->wordWrap());
    // Cancel's right edge stays inside the box, and the buttons sit below the wrapped text.
    EXPECT_LE(box.CancelBtn->geometry().right(), box.width());
    EXPECT_GE(box.OKBtn->y(), box.TntMessage_Text->geometry().bottom());
}

}  // namespace

// A fresh start in another language labels the tool bars built during construction at
// once: no language switch is needed for the mode buttons, the editor bars, the
// draw-style drop-down, the draw-ruler bar and the still's pop-up menu.
TEST_F(LanguageWindowTest, FreshStartInGermanLabelsEveryToolBarWithoutASwitch) {
    qputenv("LANG", "de_DE.UTF-8");
    const ProfileFile german(program.filePath("Lang/German.ini"));
    // Keys the German file lacks give "<missing>" and are skipped below, so only keys the file
    // defines are compared.
    auto de = [&](const QString& key) { return german.readString("German", key, "<missing>"); };
    start();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    int hints = 0, captions = 0;
    // The casts give the initializer list a single element type.
    for (QWidget* bar : {static_cast<QWidget*>(MainForm->ChangeMode_ToolBar),
                         static_cast<QWidget*>(MainForm->ToolBar_ImageEdit1),
                         static_cast<QWidget*>(MainForm->ToolBar_ImageEdit2),
                         static_cast<QWidget*>(MainForm->ToolBar_ImageProcess),
                         static_cast<QWidget*>(MainForm->DrawRuler_ToolBar)}) {
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            const QByteArray cls = w->metaObject()->className();
            if (cls != "TTntToolButton" && cls != "TTntComboBox") continue;
            const QString key = w->objectName() + "->Hint";
            if (de(key) == "<missing>") continue;
            EXPECT_EQ(w->toolTip(), de(key)) << key.toStdString();
            ++hints;
        }
    }
    EXPECT_FALSE(MainForm->ChangeModeTB_Draw->toolTip().isEmpty());
    EXPECT_FALSE(MainForm->ImgBar_DrawStyle->toolTip().isEmpty());
    for (QMenu* menu : {MainForm->TntPM_EditDrawStyle, MainForm->TntPM_EditLineStyle,
                        MainForm->TntPM_ViewerImage, MainForm->TntPM_DrawStyle}) {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->objectName().isEmpty()) continue;
            const QString key = a->objectName() + "->Caption";
            EXPECT_EQ(a->text(), de(key)) << key.toStdString();
            ++captions;
        }
    }
    // These lower bounds keep the checks from passing just because no components were found.
    EXPECT_GT(hints, 40);
    EXPECT_GT(captions, 30);

    // Picking a drawing tool keeps the draw-style hint of the language file.
    const QString drawStyleHint = MainForm->DrawRulerTB_DrawStyle->toolTip();
    EXPECT_EQ(drawStyleHint, de("DrawRulerTB_DrawStyle->Hint"));
    // Picking tool 5 must not replace the hint that came from the language file.
    MainForm->ST_StyleClick(5);
    EXPECT_EQ(MainForm->DrawRulerTB_DrawStyle->toolTip(), drawStyleHint);
}

// Qt's own dialogs follow the language in use, from the start and after a switch.
TEST_F(LanguageWindowTest, QtDialogsSpeakTheLanguageInUse) {
    qputenv("LANG", "de_DE.UTF-8");
    start();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    // A new dialog is built on each call, so it uses the translations in place at that moment.
    auto buttonTexts = [] {
        QColorDialog dialog;
        QStringList texts;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
        return texts;
    };
    EXPECT_TRUE(buttonTexts().contains("Abbrechen")) << buttonTexts().join(", ").toStdString();
    MainForm->Lang_EnglishClick();
    EXPECT_TRUE(buttonTexts().contains("Cancel")) << buttonTexts().join(", ").toStdString();
    MainForm->Lang_FrenchClick();
    EXPECT_TRUE(buttonTexts().contains("Annuler")) << buttonTexts().join(", ").toStdString();
}

// The lines under a message that say what failed are the program's own phrases and follow
// the language in use like the message; only what the system says (its error text, a
// path) stays as the system gives it. A first start that cannot write the settings file
// says that no file was made, not that an earlier one was kept.
TEST_F(LanguageWindowTest, DetailLinesOfMessagesSpeakTheLanguageInUse) {
    auto lang = [&](const char* language, const char* key) {
        return ProfileFile(program.filePath(QString("Lang/%1.ini").arg(language)))
            .readString(language, key, "<missing>");
    };
    // All recorded message texts are joined, so a phrase can be searched across every message
    // shown.
    auto shown = [&] { return script().askedTexts().join("\n---\n"); };

    // German, first start on a full disk: the settings file cannot be written.
    qputenv("LANG", "de_DE.UTF-8");
    {
        // While the limit is in scope, writes past 100 bytes fail, which the expected detail text
        // reports as EFBIG. The limit is lifted at the closing brace.
        ravo::test::FileSizeLimit full(100);
        start();
    }
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "German");
    // The settings file could not be written, so none exists.
    ASSERT_FALSE(QFileInfo::exists(settingsPath()));
    const QString first = script().askedTexts().value(0);
    EXPECT_TRUE(first.startsWith(lang("German", "SettingsDiskFullNotCreated_MsgBox")))
        << first.toStdString();
    // The message must say that no file was made, not that an earlier file was kept.
    EXPECT_FALSE(first.contains(lang("German", "SettingsDiskFull_MsgBox")));
    const QString write = lang("German", "FileOpWrite_Detail").arg(strerror(EFBIG));
    EXPECT_TRUE(first.contains(write))
        << first.toStdString() << "\nexpected " << write.toStdString();
    // No English detail prefix appears; the detail line comes from the German file.
    EXPECT_FALSE(first.contains("write: ")) << first.toStdString();

    // Korean: a file the trash cannot take (its record does not fit on the disk).
    MainForm->Lang_KoreanClick();
    // Resetting and enabling again means shown() lists only the messages from moving the file to
    // the trash.
    script().reset();
    script().enable(true);
    const QString still = home.filePath("still.jpg");
    {
        QFile f(still);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        ravo::test::FileSizeLimit full(10);
        ravo::sys::Job job;
        std::vector<ravo::stills::ui::TrashOutcome> outcomes;
        ravo::stills::ui::moveFilesToTrash(job, {still}, [&](const auto& o) { outcomes = o; });
        EXPECT_EQ(outcomes, std::vector{ravo::stills::ui::TrashOutcome::Failed});
    }
    const QString record = lang("Korean", "TrashRecord_Detail").arg(strerror(EFBIG));
    // The move-failed detail takes the file path and then the record detail as its two arguments.
    const QString trash = lang("Korean", "TrashMoveFailed_Detail").arg(still, record);
    EXPECT_TRUE(shown().contains(trash))
        << shown().toStdString() << "\nexpected " << trash.toStdString();
    EXPECT_FALSE(shown().contains("trash")) << shown().toStdString();

    // Russian: a picture that is not what its name says.
    MainForm->Lang_RussianClick();
    script().reset();
    script().enable(true);
    const QString fake = home.filePath("fake.bmp");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'A'));
    }
    script().pushFile(fake, 1);  // the Bitmaps type
    MainForm->OpenFileClick();
    // The path is shown on its own line, followed by the Russian detail line.
    EXPECT_TRUE(shown().contains(fake + "\n" + lang("Russian", "NotBmpFile_Detail")))
        << shown().toStdString();
    EXPECT_FALSE(shown().contains("not a BMP file")) << shown().toStdString();
}

// The file dialogs name their file types in the language in use (the patterns stay).
TEST_F(LanguageWindowTest, FileDialogsNameTheirTypesInTheLanguageInUse) {
    qputenv("LANG", "ko_KR.UTF-8");
    start();
    ASSERT_EQ(CommonData.CurrentLanguage.get(), "Korean");
    const ProfileFile korean(program.filePath("Lang/Korean.ini"));
    // With the scripted answers off, a real file dialog opens. The timer polls every 10 ms for it,
    // records its filters and rejects it so OpenFileClick returns.
    script().enable(false);
    QStringList seen;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = dialog->nameFilters();
        dialog->reject();
    });
    answer.start();
    MainForm->OpenFileClick();
    answer.stop();
    EXPECT_EQ(seen,
              QStringList({korean.readString("Korean", "FileTypeBitmaps_Dlg", "") + " (*.bmp)",
                           korean.readString("Korean", "FileTypeJpeg_Dlg", "") + " (*.jpg)"}));
    // No English type names remain; only the patterns in parentheses are kept unchanged.
    EXPECT_FALSE(seen.join(' ').contains("Image File"));
}
