// The settings file as the user meets it: quitting on a full disk, starting with a file
// that was cut short or written in another encoding, and capturing stills with a large file.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/AtomicFile.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/profile/ProfileFile.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GlobalsAccess.h"

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        script().reset();
        script().enable(true);
        bridge = std::make_shared<ravo::bridge::SimulatedBridge>("QZ32");
        ravo::bridge::setBridgeLibrary(bridge);
        QDir().mkpath(dataDir());
    }
    void TearDown() override {
        if (started) ravo::app::destroyWindows();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
    }
    void start() {
        ravo::app::createWindows();
        started = true;
        LogoForm->LogoTimer->stop();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    QString dataDir() const { return home.path() + "/Microscope/RAVO/"; }
    QString settingsPath() const { return dataDir() + "UserSysInfo.ini"; }
    // A settings file of this user, as the program writes it, with the given extra lines.
    QString settingsText(const QString& extra) const {
        return "[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=German\r\n"
               "[User]\r\nDefData.User=" +
               home.path() +
               "\r\n[Setting]\r\nDefData.AutoSave=1\r\nDefData.MJPG_2M=1\r\n[PhotoDate]\r\n"
               "DefData.TodayDate=" +
               QString::fromStdString(DefData.TodayDate) + "\r\n" + extra;
    }
    QStringList messages() const { return script().askedTexts(); }

    QTemporaryDir home;
    std::shared_ptr<ravo::bridge::SimulatedBridge> bridge;
    bool started = false;
};

TEST_F(SettingsOnDiskTest, QuittingOnAFullDiskKeepsTheSettingsAndSaysSo) {
    start();
    const QByteArray before = readBytes(settingsPath());
    ASSERT_GT(before.size(), 500);
    ravo::settings::SettingsOwner::setAutoSave(!DefData.AutoSave);
    {
        ravo::test::FileSizeLimit full(100);
        MainForm->close();
    }
    EXPECT_TRUE(MainForm->MainFormClosed);
    EXPECT_EQ(readBytes(settingsPath()), before);
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains("disk is full")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains(settingsPath()));
    // Told once: the next failed write only goes to the log.
    {
        ravo::test::FileSizeLimit full(100);
        MainForm->SysInfoUserSet();
    }
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(SettingsOnDiskTest, AFileCutShortIsKeptAsACopyAndTheUserIsToldOnce) {
    // Today's counters, then the file ends in the middle of a line.
    settingsRecord().TodayDate.clear();
    start();  // a first run, for today's date text
    const std::string today = DefData.TodayDate;
    ravo::app::destroyWindows();
    started = false;
    script().reset();
    script().enable(true);
    settingsRecord() = DefaultData{};
    settingsRecord().TodayDate = today;
    QStringEncoder enc(QStringEncoder::Utf16LE);
    QByteArray bytes = QByteArray("\xFF\xFE", 2) +
                       QByteArray(enc(settingsText("[PhotoNumber]\r\nDefData.BmpNumber=41\r\n"
                                                   "DefData.JpgNumber=1234\r\n")));
    bytes.chop(9);  // "34\r\n" and one byte of the last character
    QFile::remove(settingsPath());
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    start();
    EXPECT_TRUE(MainForm->AutoSave->isChecked());
    EXPECT_EQ(DefData.BmpNumber, 41);
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "German");
    EXPECT_EQ(readBytes(settingsPath() + ".damaged"), bytes);
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains(settingsPath() + ".damaged"));
    // The file itself is whole again: the next start reads it without a word.
    ravo::app::destroyWindows();
    started = false;
    script().reset();
    script().enable(true);
    start();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_TRUE(MainForm->AutoSave->isChecked());
    EXPECT_EQ(DefData.BmpNumber, 41);
}

// A file damaged again and again: once every copy name is taken the copy kept longest ago
// makes room, and the settings are still written.
TEST_F(SettingsOnDiskTest, CopiesOfADamagedFileAreBoundedAndTheOldestMakesRoom) {
    const int copies = ravo::files::kDamagedCopies;
    auto copyPath = [&](int n) {
        return settingsPath() + (n == 1 ? QString(".damaged") : QString(".damaged-%1").arg(n));
    };
    for (int n = 1; n <= copies; ++n) {
        QFile f(copyPath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("copy ") + QByteArray::number(n));
    }
    // Copy 7 was kept longest ago: every other copy is changed after it, its change time
    // (which is what tells the copies' ages) later than copy 7's on the file system's clock.
    auto changeTime = [&](int n) {
        struct stat st {};
        ::stat(QFile::encodeName(copyPath(n)).constData(), &st);
        return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    };
    for (int n = 1; n <= copies; ++n)
        if (n != 7) {
            QFile f(copyPath(n));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("!");
            f.close();
            while (changeTime(n) <= changeTime(7))
                ASSERT_TRUE(f.setPermissions(f.permissions()));  // a new change time
        }
    QStringEncoder enc(QStringEncoder::Utf16LE);
    QByteArray bytes = QByteArray("\xFF\xFE", 2) + QByteArray(enc(settingsText({})));
    bytes.chop(3);  // cut short
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    start();
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains(copyPath(7))) << messages()[0].toStdString();
    EXPECT_EQ(readBytes(copyPath(7)), bytes);
    EXPECT_EQ(readBytes(copyPath(8)), "copy 8!");
    EXPECT_FALSE(QFileInfo::exists(copyPath(copies + 1)));
    // The settings file is whole again.
    EXPECT_NE(readBytes(settingsPath()), bytes);
    EXPECT_EQ(ravo::profile::ProfileFile(settingsPath()).state(),
              ravo::profile::ProfileFile::State::Whole);
}

// A folder, a named pipe or a link to a device where the settings file belongs can be neither
// read nor written: the user hears of it once, at start, and leaving adds nothing.
TEST_F(SettingsOnDiskTest, AnUnusableSettingsFileIsToldOncePerRun) {
    struct Kind {
        const char* name;
        std::function<bool(const QByteArray&)> make;
    } kinds[] = {
        {"folder", [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0; }},
        {"named pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0600) == 0; }},
        {"link to /dev/zero",
         [](const QByteArray& p) { return ::symlink("/dev/zero", p.constData()) == 0; }},
        // Reported when the settings are first written and not again on leaving.
        {"link that leads nowhere",
         [](const QByteArray& p) { return ::symlink("/nonexistent/ravo", p.constData()) == 0; }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.make(QFile::encodeName(settingsPath())));
        start();
        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        EXPECT_TRUE(messages()[0].contains(settingsPath())) << messages()[0].toStdString();
        MainForm->SysInfoUserSet();  // a capture's write
        MainForm->close();
        EXPECT_TRUE(MainForm->MainFormClosed);
        EXPECT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        ravo::app::destroyWindows();
        started = false;
        script().reset();
        script().enable(true);
        ::rmdir(QFile::encodeName(settingsPath()).constData());
        QFile::remove(settingsPath());
    }
}

TEST_F(SettingsOnDiskTest, Utf16BigEndianWithoutByteOrderMarkKeepsTheUsersValues) {
    start();
    const std::string today = DefData.TodayDate;
    ravo::app::destroyWindows();
    started = false;
    settingsRecord() = DefaultData{};
    settingsRecord().TodayDate = today;
    QStringEncoder enc(QStringEncoder::Utf16BE);
    const QByteArray bytes(enc(settingsText("[PhotoNumber]\r\nDefData.JpgNumber=1234\r\n")));
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    script().reset();
    script().enable(true);
    start();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_TRUE(MainForm->AutoSave->isChecked());
    EXPECT_TRUE(MainForm->SetMJPGPreview->isChecked());
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "German");
    EXPECT_EQ(DefData.JpgNumber, 1234);
}

// A settings file grown far beyond what its keys need (lines added by something else) is
// kept beside, a clean file with the user's values takes its place, and the user is told
// once; captures then write the small file.
TEST_F(SettingsOnDiskTest, AnOversizedFileIsKeptAsACopyAndACleanOneWritten) {
    start();
    const std::string today = DefData.TodayDate;
    ravo::app::destroyWindows();
    started = false;
    settingsRecord() = DefaultData{};
    settingsRecord().TodayDate = today;
    QString junk;
    for (int i = 0; junk.size() < 1100000; ++i)
        junk += QStringLiteral("Note%1=Lorem ipsum dolor sit amet, consectetur\r\n").arg(i);
    QStringEncoder enc(QStringEncoder::Utf16LE);
    const QByteArray bytes =
        QByteArray("\xFF\xFE", 2) +
        QByteArray(
            enc(settingsText("[PhotoNumber]\r\nDefData.JpgNumber=1234\r\n[Notes]\r\n" + junk)));
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    script().reset();
    script().enable(true);
    start();
    ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains(settingsPath() + ".damaged"));
    EXPECT_EQ(readBytes(settingsPath() + ".damaged"), bytes);
    EXPECT_LT(QFileInfo(settingsPath()).size(), 8192);
    EXPECT_TRUE(MainForm->AutoSave->isChecked());
    EXPECT_EQ(CommonData.CurrentLanguage.get(), "German");
    EXPECT_EQ(DefData.JpgNumber, 1234);
    MainForm->SysInfoUserSet();
    EXPECT_LT(QFileInfo(settingsPath()).size(), 8192);

    // The clean file is read at the next start without a word.
    ravo::app::destroyWindows();
    started = false;
    script().reset();
    script().enable(true);
    start();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(DefData.JpgNumber, 1234);
}

// Each capture stores its new counter: one write of the settings file, however many keys,
// made once the picture is in place, so the picture never waits on the settings' flush.
TEST_F(SettingsOnDiskTest, OneCaptureWritesTheSettingsFileOnceAfterThePicture) {
    start();
    MainForm->Stills().SetAutoSave(true);
    QImage still(64, 48, QImage::Format_RGB888);
    still.fill(Qt::darkCyan);
    // Both files are put in place by a rename or a link of a finished file (a hidden
    // temporary name may come first); one inotify queue keeps the order.
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(
        inotify_add_watch(fd, QFile::encodeName(dataDir()).constData(), IN_MOVED_TO | IN_CREATE),
        0);
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(ravo::stills::ui::listFolder(1)).constData(),
                                IN_MOVED_TO | IN_CREATE),
              0);
    const auto before = ravo::files::replaceCount(settingsPath());
    const std::int32_t number = DefData.JpgNumber;
    ASSERT_TRUE(MainForm->Stills().Save_ImageFile(still));
    EXPECT_EQ(ravo::files::replaceCount(settingsPath()), before + 1);
    EXPECT_EQ(DefData.JpgNumber, number + 1);

    QStringList moved;
    alignas(inotify_event) char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t off = 0; off < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
        if (e->len && e->name[0] != '.') moved << QString::fromLocal8Bit(e->name);
        off += ssize_t(sizeof(inotify_event) + e->len);
    }
    ::close(fd);
    ASSERT_EQ(moved.size(), 2) << moved.join(' ').toStdString();
    EXPECT_TRUE(moved[0].endsWith(".jpg")) << moved.join(' ').toStdString();
    EXPECT_EQ(moved[1].toStdString(), "UserSysInfo.ini");
}

// The choices made in the menus and in the measurement window reach the settings file the
// window writes, each with the value the click gave it.
TEST_F(SettingsOnDiskTest, ChoicesMadeInTheWindowsAreWrittenToTheSettingsFile) {
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(settingsText(QString()).toUtf8());
    }
    start();
    ASSERT_TRUE(MainForm->AutoSave->isChecked());
    ASSERT_TRUE(MainForm->SetMJPGPreview->isChecked());
    ASSERT_FALSE(MeasInfoForm->MI_WithInfoSelect->isChecked());
    MainForm->AutoSave->trigger();
    MainForm->SetMJPGPreview->trigger();
    MeasInfoForm->MI_WithInfoSelect->click();
    MeasInfoForm->MI_ExtraInfoSelect->click();
    MeasInfoForm->MI_StayOnTopSelect->click();
    MeasInfoForm->MI_OutputFormatItems[2]->click();
    MainForm->Lang_English->trigger();
    MainForm->SysInfoUserSet();

    const ravo::profile::ProfileFile written(settingsPath());
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"Setting", "DefData.AutoSave", "0"},          {"Setting", "DefData.MJPG_2M", "0"},
        {"MI_Setting", "DefData.MI_ImaWithInfo", "1"}, {"MI_Setting", "DefData.MI_ExtraInfo", "1"},
        {"MI_Setting", "DefData.MI_OnTop", "1"},       {"MI_Setting", "DefData.MI_OutputFmt", "2"},
        {"Language", "DefData.Language", "English"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(written.readString(e.section, e.key, QStringLiteral("(missing)")).toStdString(),
                  e.value)
            << e.key;
}

// The scale file and a measurement table saved on a full disk: the old files keep every
// byte and the user is told, naming the file.
TEST_F(SettingsOnDiskTest, ScaleFileAndTableOnAFullDiskKeepTheirOldContent) {
    start();
    const QString scale = SetRulerDlg->ScaleFilePath;
    const QByteArray scaleBefore = readBytes(scale);
    ASSERT_GT(scaleBefore.size(), 500);
    const QString base = home.filePath("table");
    {
        QFile f(base + ".txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier table");
    }
    MeasInfoForm->MI_WithInfoSelect->setChecked(true);
    script().push(1);  // the scale file's message
    // (Replacing the earlier table was agreed to before its picture was written.)
    {
        ravo::test::FileSizeLimit full(64);
        EXPECT_FALSE(SetRulerDlg->SaveScaleFile());
        MainForm->Measure().SaveMeasureTable(base);
    }
    EXPECT_EQ(readBytes(scale), scaleBefore);
    EXPECT_EQ(readBytes(base + ".txt"), QByteArray("an earlier table"));
    ASSERT_EQ(messages().size(), 2) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages()[0].contains(scale));
    EXPECT_TRUE(messages()[1].startsWith("The measurement table could not be saved"));
    EXPECT_TRUE(messages()[1].contains(base + ".txt"));
}

}  // namespace
