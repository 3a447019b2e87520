// The capture tools' test fixture: a temporary home, the virtual camera and simulated
// bridge, scripted message boxes, a fixed clock, and small helpers for the files the
// tools write.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/avi/AviWriter.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/system/Shell.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/Wait.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolWidgets.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"
#include "tools/core/TimingSchedule.h"

using ravo::media::MediaDetector;
using ravo::media::VirtualCamera;
using namespace ravo::tools;

namespace ravo::test::tools {

using ravo::test::waitFor;

// The tool status window, as the tools' controller reaches it.
inline TToolInfoDlg* statusWindow() {
    return MainForm->Tools().StatusWindow();
}
// Each conversion's run, with its record and tick, as the tools' controller owns it.
inline VideoToPicturesRun& v2iRun() {
    return MainForm->Tools().VideoToPictures();
}
inline PicturesToVideoRun& i2vRun() {
    return MainForm->Tools().PicturesToVideo();
}

inline QStringList filesIn(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

inline ravo::Image24 numbered(int w, int h, int k) {
    ravo::Image24 img(w, h);
    img.fill(ravo::makeColour(static_cast<std::uint8_t>(k * 20), 100, 200));
    return img;
}

class ToolsWindowTest : public ::testing::Test {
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
        ravo::sys::setShellOpener([this](const QString& f) {
            opened << f;
            return true;
        });
        ravo::stills::ui::setClock(
            [] { return ravo::stills::LocalDateTime{2026, 3, 4, 5, 6, 7}; });
    }
    void TearDown() override {
        if (MainForm) ravo::app::destroyWindows();
        VirtualCamera::unplugAll();
        ravo::bridge::setBridgeLibrary(nullptr);
        ravo::sys::setShellOpener(nullptr);
        ravo::stills::ui::setClock(nullptr);
        script().enable(false);
        script().reset();
        resetGlobals();
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }
    bool asked(const QString& text) const {
        for (const auto& q : script().asked())
            if (q.text.contains(text)) return true;
        return false;
    }

    // The virtual camera connected and the timed-capture dialog filled in for an AVI
    // schedule starting now, as the user types it; Execute is left to the test.
    TTimingCapDlg* timedClipsDialog(const char* files, const char* recordSeconds,
                                    const char* intervalSeconds) {
        VirtualCamera::plug();
        ravo::app::createWindows();
        MainForm->Connect_BtnClick();
        TTimingCapDlg* d = MainForm->Tools().TimingDialog();
        d->show();
        d->TC_StartTime_LE->setText("0");
        d->TC_FilesNumber_LE->setText(files);
        d->TC_FileType_RG.setItemIndex(2);
        d->TC_FileType_RGClick();
        d->TC_RecordTime_LE->setText(recordSeconds);
        d->TC_IntervalTime_LE->setText(intervalSeconds);
        return d;
    }

    // A 10-second DIB (or MJPG) video at 25 frames per second, frame k coloured by k.
    QString makeVideo(const QString& name, int frames = 250, std::uint32_t scale = 40,
                      ravo::avi::VideoCodec codec = ravo::avi::VideoCodec::Dib) {
        const QString path = home.filePath(name);
        ravo::avi::AviWriter w;
        EXPECT_TRUE(w.open(path.toStdString(), {32, 24, scale, 1000, codec, 95}));
        for (int k = 0; k < frames; ++k) w.addFrame(numbered(32, 24, k % 12));
        EXPECT_TRUE(w.close());
        return path;
    }

    // Runs the conversion's steps by hand, then waits for its end: the file is finished
    // off the UI thread and the end arrives through the event loop.
    template <class Step>
    int runSteps(const std::function<bool()>& running, Step step, int limit = 2000) {
        int n = 0;
        while (running() && n < limit) {
            step();
            ++n;
        }
        waitFor([&] { return !running(); }, 60000);  // a flush waits for the whole disk
        return n;
    }

    QTemporaryDir home;
    std::shared_ptr<ravo::bridge::SimulatedBridge> bridge;
    QStringList opened;
};

}  // namespace ravo::test::tools

using namespace ravo::test::tools;
