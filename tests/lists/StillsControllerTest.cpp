// The stills controller on its own: a still view and list tabs made of bare widgets, the
// other subsystems answered by a recording stand-in, no main window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ListTabs.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/ImageList.h"
#include "stills/core/PictureLoader.h"
#include "tests/lists/ListPictures.h"
#include "tests/support/GlobalsAccess.h"

namespace {

namespace ui = ravo::stills::ui;
using lists_test::pattern;

// Records the calls the controller makes into the window and the other subsystems.
struct RecordingSeams : StillsWindowSeams,
                        StillsEditorSeams,
                        StillsMeasureSeams,
                        StillsToolsSeams,
                        StillsCameraSeams {
    std::vector<std::string> calls;
    int holds = 0;
    int undoSteps = 0;
    QImage still;
    QPrinter printer;

    void writeSettings() override { calls.push_back("writeSettings"); }
    void holdSettingsWrite() override { ++holds; }
    void releaseSettingsWrite() override { --holds; }
    void trimProcessMemory() override {}
    bool imageViewerOpen() const override { return false; }
    void setImageViewerOpen(bool) override {}
    void labelImageViewer() override {}
    void offerToSaveBeforeViewerCloses() override {}
    QPrinter& setupPrinter() override { return printer; }
    void tickConnectBusy() override {}
    void checkScreenSize() override {}
    QImage cleanStillPicture() const override { return still; }
    void restartUndoRing(ravo::Image24*) override { calls.push_back("restartUndoRing"); }
    void resetUndoRingFromStill() override { calls.push_back("resetUndoRingFromStill"); }
    void forgetUndoSteps() override { undoSteps = 0; }
    void exitImageEdit() override {}
    void exitImageProcess() override {}
    void imageProcessClick() override {}
    TToolBar* imageProcessToolBar() const override { return nullptr; }
    QWidget* imageProcessToolBarHome() const override { return nullptr; }
    bool burntInScaleSizes(int&, ravo::stills::ScaleSizes&) override { return false; }
    bool mayReplaceMeasureTable(const QString&) override { return true; }
    bool saveMeasureTable(const QString&, const std::function<void()>&) override {
        calls.push_back("saveMeasureTable");
        return true;
    }
    void refreshMeasureFileList(const QString&) override {}
    int timedStillType() const override { return -1; }
    std::string scheduleSaveFolder(int) const override { return {}; }
    bool tellTimedCaptureFailure() override { return true; }
    void clearNewFilesFlags() override { calls.push_back("clearNewFilesFlags"); }
    void playClip(const QString&) override {}
    void exitMediaPlayer() override {}
    void stillButtonCapture() override {}
};

class StillsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        resetGlobals();
        resetSettingsRecords();
        UserDataDir.clear();
        ravo::stills::clearListingCache();
        ui::setClock([] {
            ravo::stills::LocalDateTime t;
            t.year = 2024;
            t.month = 3;
            t.day = 5;
            t.hour = 10;
            return t;
        });
        ravo::vcl::ScriptedAnswers::instance().reset();
        ravo::vcl::ScriptedAnswers::instance().enable(true);
        for (int t = 0; t < 3; ++t) {
            const QString folder = home.path() + QStringLiteral("/list%1").arg(t);
            QDir().mkpath(folder);
            ui::setListFolder(t, folder);
        }

        // The widgets a window would build for the controller.
        window = std::make_unique<QWidget>();
        StillsView view;
        view.window = window.get();
        view.still = new TImage(window.get());
        view.tabs = new TTntPageControl(window.get());
        for (int t = 0; t < 3; ++t) {
            view.tabs->addTab(new QWidget, QStringLiteral("tab"));
            for (int k = 0; k < 5; ++k) view.thumbnails[t][k] = new TImage(window.get());
            view.pageLabels[t] = new TTntLabel(window.get());
            view.pageSteppers[t] = new TUpDown(window.get());
        }
        view.tabs->setCurrentIndex(1);
        view.listMemo = new TMemo(window.get());
        stills = std::make_unique<StillsController>(
            StillsCollaborators{seams, seams, seams, seams, seams});
        stills->AttachView(view);
    }
    void TearDown() override {
        stills->DeleteClipReader();
        stills.reset();
        window.reset();
        ui::setClock(nullptr);
        ravo::vcl::ScriptedAnswers::instance().enable(false);
        ravo::vcl::ScriptedAnswers::instance().reset();
        resetGlobals();
    }
    QString folder(int tab) const { return ui::listFolder(tab); }
    const StillsView& view() const { return stills->View(); }
    QString pageLabel(int tab) {
        stills->UpdateListStatus();
        return view().pageLabels[tab]->text();
    }

    QTemporaryDir home;
    RecordingSeams seams;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StillsController> stills;
};

// An automatic save names the still after the day and the tab's counter, writes it into
// the folder of the tab the user chose, shows it as the still's file and in its tab, and
// restarts the editor's undo ring; the settings write waits for the picture and is let go.
TEST_F(StillsControllerTest, AutoSaveWritesTheStillIntoTheChosenTabsFolder) {
    struct Case {
        int tab;
        const char* name;
        ravo::stills::PictureFormat format;
    };
    const Case cases[] = {
        {0, "/Bmp_20240305_00001.bmp", ravo::stills::PictureFormat::Bmp},
        {1, "/Jpg_20240305_00001.jpg", ravo::stills::PictureFormat::Jpeg},
    };
    stills->SetAutoSave(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        seams.calls.clear();
        stills->PageControl1Change(c.tab);  // the user picks the tab
        ASSERT_EQ(Globals.ActiveListTab, c.tab);

        const ravo::Image24 picture = pattern(40, 30, c.tab);
        ASSERT_TRUE(stills->Save_ImageFile(picture));
        const QString path = folder(c.tab) + c.name;
        ASSERT_TRUE(QFile::exists(path));
        ravo::Image24 back;
        std::string error;
        ASSERT_TRUE(ravo::stills::loadPicture(path.toStdString(), c.format, back, &error));
        EXPECT_EQ(back.width(), 40);
        EXPECT_EQ(back.height(), 30);

        EXPECT_EQ(view().still->toolTip(), path);
        EXPECT_EQ(view().thumbnails[c.tab][0]->toolTip(), path);
        EXPECT_EQ(view().tabs->currentIndex(), c.tab);
        EXPECT_EQ(seams.holds, 0) << "the settings write is let go";
        EXPECT_NE(std::find(seams.calls.begin(), seams.calls.end(), "restartUndoRing"),
                  seams.calls.end());
        EXPECT_EQ(std::find(seams.calls.begin(), seams.calls.end(), "saveMeasureTable"),
                  seams.calls.end())
            << "no table beside a picture without the scale";
    }
    EXPECT_TRUE(ravo::vcl::ScriptedAnswers::instance().asked().empty())
        << "no dialog under auto-save";
}

// A folder of seven pictures lists in two pages of five; the stepper of the shown tab
// pages, the page label follows, and the hidden memo holds the whole sorted list.
TEST_F(StillsControllerTest, ListsAFolderInPagesOfFive) {
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(ravo::writeJpegFile(
            (folder(1) + QStringLiteral("/p%1.jpg").arg(i)).toStdString(), pattern(32, 24, i), 90));
    stills->FileList(1);
    EXPECT_EQ(pageLabel(1), "001/002");
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(view().thumbnails[1][k]->toolTip(),
                  folder(1) + QStringLiteral("/p%1.jpg").arg(k));
        EXPECT_FALSE(view().thumbnails[1][k]->pixmap().isNull()) << k;
    }
    EXPECT_EQ(view().listMemo->toPlainText().split('\n').size(), 7);

    stills->ListBmp_UpDownClick(true);  // not the shown tab: nothing moves
    EXPECT_EQ(pageLabel(1), "001/002");
    stills->ListJpg_UpDownClick(true);
    EXPECT_EQ(pageLabel(1), "002/002");
    EXPECT_EQ(view().thumbnails[1][0]->toolTip(), folder(1) + "/p5.jpg");
    EXPECT_EQ(view().thumbnails[1][1]->toolTip(), folder(1) + "/p6.jpg");
    for (int k = 2; k < 5; ++k) EXPECT_TRUE(view().thumbnails[1][k]->toolTip().isEmpty()) << k;

    // Files a conversion wrote reach the shown tab at the next tick of the list timer, and
    // the conversions' flags are cleared through the tools.
    ASSERT_TRUE(ravo::writeJpegFile((folder(1) + "/p7.jpg").toStdString(), pattern(32, 24, 7), 90));
    setGlobal(Globals.Vid2ImgNewFiles, true);
    stills->ListImage_TimerTimer();
    EXPECT_EQ(view().thumbnails[1][2]->toolTip(), folder(1) + "/p7.jpg");
    EXPECT_NE(std::find(seams.calls.begin(), seams.calls.end(), "clearNewFilesFlags"),
              seams.calls.end());
}

}  // namespace
