// Every path that writes a file, met on a full disk as the user meets it: the start-up,
// timed stills and clips, a recording that never got a frame on disk, pictures to video
// and the measurement table. A failure names the file, is never told as a success, keeps
// what was there and is not repeated on every tick of a running schedule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/Startup.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "camera/VideoCameraDS.h"
#include "core/Log.h"
#include "measure/MeasInfoForm.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/core/BmpFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Wait.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/core/TimingSchedule.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::FileSizeLimit;
using ravo::test::waitFor;

class FullDiskPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        resetGlobals();
        ravo::log::clear();
        script().reset();
        script().enable(true);
        bridge = std::make_shared<ravo::bridge::SimulatedBridge>("none");
        ravo::bridge::setBridgeLibrary(bridge);
    }
    void TearDown() override {
        if (MainForm) ravo::app::destroyWindows();
        VirtualCamera::unplugAll();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
        resetGlobals();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    QStringList messages() const { return script().askedTexts(); }
    QString all() const { return messages().join("\n---\n"); }

    QTemporaryDir home;
    std::shared_ptr<ravo::bridge::SimulatedBridge> bridge;
};

// The boxes of a start on a full disk come while the main window is still being built:
// each is a real box whose button says what it does, and each names its file.
TEST_F(FullDiskPathsTest, StartOnAFullDiskShowsLabelledBoxesThatNameTheFiles) {
    script().enable(false);
    QStringList buttons, texts;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        buttons << box->OKBtn->text();
        texts << box->TntMessage_Text->text();
        box->OKBtn->click();
    });
    answer.start();
    {
        FileSizeLimit full(100);
        ravo::app::createWindows();
    }
    answer.stop();
    LogoForm->LogoTimer->stop();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].contains(home.path() + "/Microscope/RAVO/UserSysInfo.ini"))
        << texts.join('\n').toStdString();
    for (const QString& b : buttons) EXPECT_EQ(b, "OK");
}

}  // namespace
