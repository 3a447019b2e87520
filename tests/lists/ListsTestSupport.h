// Fixture of the still-file and list-tab tests: a main window over a temporary
// profile folder, scripted questions, a fixed clock and pictures made on demand.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>

#include "app/MainForm.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/system/Shell.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "stills/core/ImageList.h"
#include "tests/lists/ListPictures.h"
#include "tests/support/GlobalsAccess.h"

// Declared in Qt's namespace so gtest finds it by argument-dependent lookup and prints a QString
// as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lists_test {

namespace ui = ravo::stills::ui;

// A file that cannot be opened gives an empty array, the same result as an empty file.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open records a fatal failure but returns only from this helper; the caller goes on.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The profile variables point into the temporary folder before any global or form is
        // built, so every derived path lands there.
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        // The trash used by delete lives under this folder; see trashFiles.
        qputenv("XDG_DATA_HOME", (home.path() + "/xdg").toUtf8());
        QDir().mkpath(home.path() + "/xdg");
        resetGlobals();
        resetSettingsRecords();
        UserDataDir.clear();  // the paths follow this test's profile folder
        ravo::stills::clearListingCache();
        // A fixed clock, so anything stamped from it is the same on every run.
        ui::setClock([] {
            ravo::stills::LocalDateTime t;
            t.year = 2024;
            t.month = 3;
            t.day = 5;
            t.hour = 10;
            return t;
        });
        script().reset();
        script().enable(true);
        ravo::log::clear();
        // The form is built only after the profile, settings, clock and script are in place.
        form = std::make_unique<TMainForm>();
        form->ListImage_Timer->stop();  // ticks are driven by hand
        // Each of the three tabs starts on its default folder inside the test profile.
        for (int t = 0; t < 3; ++t) ui::setListFolder(t, ui::defaultListFolder(t));
    }
    void TearDown() override {
        // The form goes first, while the clock and scripted answers it may use are still set.
        form.reset();
        ui::setClock(nullptr);
        script().enable(false);
        script().reset();
        resetGlobals();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }

    QString folder(int tab) const { return ui::listFolder(tab); }
    QString trashFiles() const { return home.path() + "/xdg/Trash/files"; }

    void writeJpeg(const QString& path, int seed, int w = 64, int h = 48) {
        ASSERT_TRUE(ravo::writeJpegFile(path.toStdString(), pattern(w, h, seed), 90));
    }
    void writeBmp(const QString& path, int seed, int w = 64, int h = 48) {
        ASSERT_TRUE(ravo::writeBmpFile(path.toStdString(), pattern(w, h, seed)));
    }
    // Puts a picture in the view with no file behind it and sets the undo count that the tests
    // later check for change.
    void showStill(int w = 64, int h = 48, int undoSteps = 2) {
        QPixmap still(w, h);
        still.fill(Qt::darkCyan);
        form->ViewImage_RW->setPixmap(still);
        setGlobal(Globals.UndoStepCount, undoSteps);
    }
    QString label(int tab) {
        // The label text changes only when the status is updated, so it is refreshed before being
        // read.
        form->UpdateListStatus();
        return form->ListNumLabel[tab]->text();
    }
    QStringList files(int tab) const {
        QStringList out;
        // Lists the folder without the tab's cache, giving an independent reference for what the
        // tab shows.
        for (const auto& f : ravo::stills::collectTabFilesUncached(tab, folder(tab).toStdString()))
            out << QString::fromStdString(f);
        return out;
    }
    static bool logHas(const std::string& part) {
        // Matches a substring in any line; the log is cleared in SetUp, so only this test's lines
        // count.
        for (const auto& l : ravo::log::lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared before form, so the form is destroyed before the temporary folder is removed.
    QTemporaryDir home;
    std::unique_ptr<TMainForm> form;
};

}  // namespace lists_test
