// Damaged pictures of the program: a main button whose glyph cannot be loaded still shows
// what it is, and one message names the damaged file.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/core/Globalvar.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/system/ProgramFolder.h"
#include "platform/vcl/ScriptedAnswers.h"

namespace {

// A copy of the program's own files, so one picture can be damaged without touching
// the files the other tests use.
void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 110;
    return n;
}

// The program started on a copy of its own files in which the test damages pictures.
class DamagedPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && program.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        const QString original = ravo::sys::programFolder();
        for (const char* sub : {"Lang", "Bitmap", "Sys"})
            copyTree(original + sub, program.path() + "/" + sub);
    }
    void TearDown() override {
        if (!started) return;
        ravo::app::destroyWindows();
        ravo::bridge::setBridgeLibrary(nullptr);
        ravo::sys::setProgramFolder(QString());
        script().enable(false);
        script().reset();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }

    // Overwrites the copied picture at `path` (below the program folder) with a broken
    // bitmap; returns its full path.
    QString damage(const QString& path) {
        const QString file = program.path() + "/" + path;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write("BM\x10\0\0\0garbage", 13);
        return file;
    }
    // Cuts the copied picture at `path` to half its length, as an interrupted copy leaves it.
    QString truncate(const QString& path) {
        const QString file = program.path() + "/" + path;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        EXPECT_TRUE(f.resize(f.size() / 2));
        return file;
    }
    // Starts the program from the copy and activates its main window twice.
    void start() {
        ravo::sys::setProgramFolder(program.path() + "/");
        script().reset();
        script().enable(true);
        ravo::bridge::setBridgeLibrary(std::make_shared<ravo::bridge::SimulatedBridge>("QZ32"));
        started = true;
        ravo::app::createWindows();
        LogoForm->LogoTimer->stop();
        MainForm->TntFormActivate();
        MainForm->TntFormActivate();
    }

    QTemporaryDir home, program;
    bool started = false;
};

TEST_F(DamagedPicturesTest, AButtonWithoutItsGlyphShowsItsHintAndOneMessageNamesTheFile) {
    const QString damaged = damage(QStringLiteral("Bitmap/MainButton/capture.bmp"));
    start();
    int naming = 0;
    for (const QString& text : script().askedTexts()) naming += text.contains(damaged);
    EXPECT_EQ(naming, 1) << script().askedTexts().join('\n').toStdString();

    // The button has its hint but no glyph: the hint is drawn where the glyph would be.
    TTntBitBtn* button = MainForm->CaptureImage_Btn;
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_FALSE(button->toolTip().isEmpty());
    TTntBitBtn blank;
    blank.resize(button->size());
    const int text = darkPixels(button->grab().toImage());
    const int none = darkPixels(blank.grab().toImage());
    EXPECT_GT(text, none + 40) << text << " dark pixels against " << none;
    // Buttons whose glyphs loaded show only their glyphs.
    EXPECT_FALSE(MainForm->Exit_Btn->icon().isNull());
}

// A glyph cut short in the middle of its rows is a damaged picture too: the button is not
// drawn half black, and the file is named like a garbled one.
TEST_F(DamagedPicturesTest, AGlyphCutShortIsNamedAndNotDrawnHalfBlack) {
    const QString cut = truncate(QStringLiteral("Bitmap/MainButton/capture.bmp"));
    const QString cutLogo = truncate(QStringLiteral("Bitmap/Logo.bmp"));
    start();
    const QStringList texts = script().askedTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(cut)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(cutLogo)) << texts[0].toStdString();
    EXPECT_TRUE(MainForm->CaptureImage_Btn->icon().isNull());
    EXPECT_FALSE(MainForm->Exit_Btn->icon().isNull());
}

// The splash, logo and About pictures show no button, but a damaged one is named in the
// same single message as the buttons' glyphs rather than only in the hidden log.
TEST_F(DamagedPicturesTest, DamagedSplashLogoAndAboutPicturesAreNamedInTheOneMessage) {
    QStringList damaged;
    for (const char* name : {"Splash.bmp", "Logo.bmp", "About.bmp"})
        damaged << damage(QStringLiteral("Bitmap/") + name);
    start();

    const QStringList texts = script().askedTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    for (const QString& file : damaged) EXPECT_TRUE(texts[0].contains(file)) << file.toStdString();
}

}  // namespace
