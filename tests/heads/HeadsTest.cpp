// The bridge device channel, the QZ32 head's tool bar, poll and read-out, the
// sensor's lens-correction table and the QZ31 identification, driven against the
// register-level models of the simulated bridge. Poll ticks and the head's clock
// are driven by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimerEvent>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "devices/Bridge_com.h"
#include "devices/HeadController.h"
#include "devices/RemoteControlDlg.h"
#include "devices/core/QZ32Head.h"
#include "platform/bridge/SimHeadModel.h"
#include "platform/bridge/SimSensorModel.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using namespace ravo::heads;
using ravo::bridge::BridgeCall;
using ravo::bridge::SimQZ31HeadModel;
using ravo::bridge::SimQZ32HeadModel;
using ravo::bridge::SimSensorModel;
using ravo::bridge::SimulatedBridge;

namespace {

using ravo::test::waitFor;

std::string describe(const BridgeCall& c) {
    return c.op + "(" + std::to_string(c.a) + "," + std::to_string(c.b) + ")";
}

std::vector<std::string> calls(const SimulatedBridge& b) {
    std::vector<std::string> out;
    for (const BridgeCall& c : b.trace()) out.push_back(describe(c));
    return out;
}

// A device whose reads of each register come from a script (then 0).
class ScriptedModel : public ravo::bridge::I2CDeviceModel {
public:
    std::uint8_t readRegister(std::uint16_t reg) override {
        auto& q = script[reg];
        if (q.empty()) return 0;
        const std::uint8_t v = q.front();
        q.pop_front();
        return v;
    }
    void writeRegister(std::uint16_t, std::uint8_t) override {}
    std::map<std::uint16_t, std::deque<std::uint8_t>> script;
};

// ---- The channel on its own ----

TEST(BridgeChannel, EveryAccessFollowsTheTransferModeAndGoesHighByteFirst) {
    auto bridge = std::make_shared<SimulatedBridge>("QZ32");
    ravo::bridge::setBridgeLibrary(bridge);
    {
        Bridge_com channel;
        EXPECT_EQ(calls(*bridge), (std::vector<std::string>{"Close(0,0)", "Open(0,0)"}));
        EXPECT_EQ(channel.TargetAddress(), 0x1C);
        bridge->clearTrace();

        channel.I2C_Write(20, 0x55);
        channel.I2C_Read(0x300A);
        EXPECT_EQ(calls(*bridge),
                  (std::vector<std::string>{"SetTransferMode(2,0)", "I2CWrite(28,20)",
                                            "SetTransferMode(2,0)", "I2CRead(28,12298)"}));

        // Framed reads: four calls each; writes are never framed.
        bridge->clearTrace();
        channel.Bridge_ReadFraming = true;
        channel.I2C_Read(254);
        channel.I2C_Write(1, 2);
        channel.Bridge_ReadFraming = false;
        EXPECT_EQ(calls(*bridge),
                  (std::vector<std::string>{"SetProperty(6,6)", "SetTransferMode(2,0)",
                                            "I2CRead(28,254)", "SetProperty(6,4)",
                                            "SetTransferMode(2,0)", "I2CWrite(28,1)"}));

        // Targets by device code; an unknown code keeps the target.
        channel.I2C_SelectDevice(80);
        EXPECT_EQ(channel.TargetAddress(), 0x78);
        channel.I2C_SelectDevice(12);
        EXPECT_EQ(channel.TargetAddress(), 0x78);
        channel.I2C_SelectDevice(513);
        EXPECT_EQ(channel.TargetAddress(), 0x1C);

        // Device strings: index 3 never reaches the library.
        bridge->clearTrace();
        EXPECT_EQ(channel.GetDeviceString(3), "");
        EXPECT_TRUE(bridge->trace().empty());
        EXPECT_NE(channel.GetDeviceString(2).find("QZ32"), std::string::npos);
        EXPECT_EQ(bridge->disciplineFaults(), 0);
    }
    ravo::bridge::setBridgeLibrary(nullptr);
}

// ---- Core arithmetic ----

TEST(QZ32Core, AreaFromPosition) {
    struct Row {
        int lens, position, route, half, step, area;
    } rows[] = {
        {1, 0, 1935, 64, 129, 0},     {1, 65, 1935, 64, 129, 1},    {1, 1934, 1935, 64, 129, 14},
        {0, 1645, 1935, 64, 129, 14}, {0, 1644, 1935, 64, 129, 13}, {1, 900, 0, 0, 0, 0},
        {1, 5000, 1935, 64, 129, 14},
    };
    for (const Row& r : rows)
        EXPECT_EQ(areaFromPosition(r.lens, r.position, r.route, r.half, r.step), r.area)
            << "lens " << r.lens << " position " << r.position;
}

TEST(QZ32Core, ReadOutCaptionAndLensPresetSize) {
    FovDist fd = fovDist(0, 3, false);
    ASSERT_TRUE(fd.valid);
    EXPECT_EQ(fd.caption, QStringLiteral("DIST:2.62cm FOV:2.94mm "));
    EXPECT_EQ(fd.width, 294);
    EXPECT_EQ(fd.height, 220);
    EXPECT_EQ(fovDist(0, 3, true).height, 165);
    fd = fovDist(1, 0, false);
    EXPECT_EQ(fd.caption, QStringLiteral("DIST:6.64mm FOV:0.67mm "));
    EXPECT_EQ(fd.width, 67);
    for (int i = 0; i < 15; ++i) {  // every row truncates to its hundredth
        EXPECT_EQ(fovDist(0, i, false).width,
                  int(std::lround(kFovDistTable[i].fov4X * 100 - 0.01)));
        EXPECT_EQ(fovDist(1, i, false).width,
                  int(std::lround(kFovDistTable[i].fov10X * 100 - 0.01)));
    }
    EXPECT_FALSE(fovDist(2, 3, false).valid);
    EXPECT_FALSE(fovDist(7, 3, false).valid);
    EXPECT_EQ(areaItemCaption(0, 0, QStringLiteral("Dist.:"), QStringLiteral("FOV:")),
              QStringLiteral("Dist.: 2.13cm FOV: 2.34mm "));
    EXPECT_EQ(areaItemCaption(1, 14, QStringLiteral("D"), QStringLiteral("F")),
              QStringLiteral("D 9.85mm F 1.41mm "));
}

// ---- The main window against the simulated head ----

class HeadsTest : public ravo::test::WindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        head = std::make_shared<SimQZ32HeadModel>();
        head->clock = [this] { return now; };
        sensor = std::make_shared<SimSensorModel>(0x5640);
        bridge->attach(0x1C, head);
        bridge->attach(0x78, sensor);
        lensPresetLink().setLensPresetScale = [this](bool keep, int lens, int w, int h, float d) {
            presets.push_back({keep, lens, w, h, d});
        };
        lensPresetLink().selectScaleRecord = [this](int index) { selectedScale = index; };
        ravo::app::createWindows();
    }
    void TearDown() override {
        WindowTest::TearDown();
        lensPresetLink() = {};
    }
    TMainForm& f() { return *MainForm; }
    TQZ32_DevCtrlState& st() { return MainForm->Head().State; }
    HeadController& h() { return MainForm->Head(); }
    void remoteOn() {
        f().QZ32_DevCtrl_RemoteClick();
        ASSERT_TRUE(Globals.QZ32RemoteMode);
        head->commands.clear();
    }
    void tick(int ms = 160) {
        now += ms;
        f().QZ32_Timer_DevCtrlTBTimer();
    }
    int imageOf(QWidget* w) const { return w->property("ImageIndex").toInt(); }
    // The values of `count` sensor writes from `first` on.
    std::vector<int> writtenValues(std::size_t first, std::size_t count) const {
        std::vector<int> out;
        for (std::size_t i = first; i < first + count && i < sensor->writes.size(); ++i)
            out.push_back(sensor->writes[i].second);
        return out;
    }

    struct Preset {
        bool keep;
        int lens, width, height;
        float dist;
    };
    std::int64_t now = 1000;
    std::shared_ptr<SimQZ32HeadModel> head;
    std::shared_ptr<SimSensorModel> sensor;
    std::vector<Preset> presets;
    int selectedScale = -1;
};

TEST_F(HeadsTest, ReadCheckNeedsTwoEqualReadingsInThreeAttempts) {
    head->remote = true;
    int value = 77;
    head->glitchReads(6);  // every pair disagrees
    int before = head->reads;
    EXPECT_FALSE(h().QZ32_DevCtrl_I2C_ReadCheck(0, value));
    EXPECT_EQ(head->reads - before, 6);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(st().TransferBusy, 0);

    head->glitchReads(2);  // only the first pair disagrees
    before = head->reads;
    EXPECT_TRUE(h().QZ32_DevCtrl_I2C_ReadCheck(13, value));
    EXPECT_EQ(head->reads - before, 4);
    EXPECT_EQ(value, 0);

    // Write with read-back, and a command with its echo.
    EXPECT_TRUE(h().QZ32_DevCtrl_I2C_WriteDataCheck(13, 1));
    head->dropWrites(1);
    EXPECT_FALSE(h().QZ32_DevCtrl_I2C_WriteDataCheck(13, 0));
    EXPECT_EQ(head->lensType, 1);
    EXPECT_TRUE(h().QZ32_DevCtrl_I2C_WriteCmdCheck(1, 84, false));
    head->dropWrites(1);
    EXPECT_FALSE(h().QZ32_DevCtrl_I2C_WriteCmdCheck(1, 85, false));

    // Inside a poll tick an unforced command is refused (it could never see the tick end);
    // the tick's own forced commands go out.
    head->commands.clear();
    st().PollTickRunning = 1;
    EXPECT_FALSE(h().QZ32_DevCtrl_I2C_WriteCmdCheck(1, 84, false));
    EXPECT_TRUE(ravo::log::contains("wait WriteCmdCheck"));
    EXPECT_TRUE(h().QZ32_DevCtrl_I2C_WriteCmdCheck(1, 93, true));
    st().PollTickRunning = 0;
    EXPECT_EQ(head->commands, std::vector<int>{93});
    EXPECT_EQ(bridge->disciplineFaults(), 0);
}

TEST_F(HeadsTest, MotorPositionReadingsMustLieWithin64Steps) {
    auto scripted = std::make_shared<ScriptedModel>();
    bridge->attach(0x1C, scripted);
    scripted->script[9] = {0x07, 0x07};
    scripted->script[10] = {0x00, 0x3F};  // 1792 and 1855: 63 apart
    st().MotorPosition = 5;
    EXPECT_TRUE(h().QZ32_DevCtrl_ReadMotorPosition());
    EXPECT_EQ(st().MotorPosition, 1792);
    scripted->script[9] = {0x07, 0x07};
    scripted->script[10] = {0x00, 0x40};  // 64 apart
    EXPECT_FALSE(h().QZ32_DevCtrl_ReadMotorPosition());
    EXPECT_EQ(st().MotorPosition, 1792);
}

TEST_F(HeadsTest, RemoteModeOnAndOff) {
    // Every control of the bar fits its 400-pixel width.
    for (QWidget* w : f().QZ32_DevCtrl_ToolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(w->geometry().right(), 399) << w->objectName().toStdString();
    // The bar, built after the window was labelled, still carries the language's texts.
    EXPECT_FALSE(f().QZ32_DevCtrl_ZoomIn->toolTip().isEmpty());
    EXPECT_FALSE(f().QZ32_DevCtrl_AF_Range->toolTip().isEmpty());
    EXPECT_FALSE(f().QZ32_DevCtrl_Snapshot->isEnabled());
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_Remote), 0);
    bridge->clearTrace();
    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_TRUE(head->remote);
    EXPECT_EQ(head->commands, std::vector<int>{79});
    EXPECT_TRUE(Globals.QZ32RemoteMode);
    EXPECT_TRUE(h().QZ32_Timer_DevCtrlTB->isActive());
    EXPECT_EQ(h().QZ32_Timer_DevCtrlTB->interval(), 160);
    EXPECT_TRUE(f().QZ32_DevCtrl_Snapshot->isEnabled());
    EXPECT_TRUE(f().QZ32_DevCtrl_LightInc->isEnabled());
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_Remote), 1);
    EXPECT_EQ(f().QZ32_DevCtrl_Remote->toolTip(), QZ32_DeviceControlTBText[1]);
    EXPECT_TRUE(f().mmFovDistInfo->isVisible());
    EXPECT_EQ(st().FovIndex, 15);
    EXPECT_EQ(st().MaxLevel, 15);
    EXPECT_EQ(st().FocusMode, 20);
    EXPECT_TRUE(f().QZ32_FocusItems[0]->isChecked());
    EXPECT_TRUE(f().QZ32_AreaItems[15]->isChecked());  // the head holds "All Area"
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_AF_Range), 34);
    EXPECT_EQ(bridge->disciplineFaults(), 0);
    // The remote switch reopens the bridge first.
    ASSERT_GE(bridge->trace().size(), 2u);
    EXPECT_EQ(describe(bridge->trace()[0]), "Close(0,0)");
    EXPECT_EQ(describe(bridge->trace()[1]), "Open(0,0)");

    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_FALSE(head->remote);
    EXPECT_FALSE(Globals.QZ32RemoteMode);
    EXPECT_FALSE(h().QZ32_Timer_DevCtrlTB->isActive());
    EXPECT_FALSE(f().QZ32_DevCtrl_Snapshot->isEnabled());
    EXPECT_FALSE(f().mmFovDistInfo->isVisible());
    EXPECT_EQ(f().QZ32_DevCtrl_Remote->toolTip(), QZ32_DeviceControlTBText[0]);
}

TEST_F(HeadsTest, RemoteModeHandshakeEdges) {
    // A head already in remote mode gets no toggle.
    head->remote = true;
    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_TRUE(Globals.QZ32RemoteMode);
    EXPECT_TRUE(head->commands.empty());

    // Switching off when the bridge cannot be reopened still turns the bar off.
    bridge->failNextOpens(1);
    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_FALSE(Globals.QZ32RemoteMode);
    EXPECT_FALSE(f().QZ32_DevCtrl_Snapshot->isEnabled());

    // A head that never shows remote mode: one toggle, three status reads, nothing changes.
    head->remote = false;
    head->ignoreRemoteToggle = true;
    const int before = head->reads;
    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_EQ(head->commands, std::vector<int>{79});
    EXPECT_EQ(head->reads - before, 2 + 1 + 3 * 2);  // status, echo, three status reads
    EXPECT_FALSE(Globals.QZ32RemoteMode);
    EXPECT_FALSE(h().QZ32_Timer_DevCtrlTB->isActive());

    // A bridge that does not open leaves everything alone.
    head->ignoreRemoteToggle = false;
    bridge->failNextOpens(1);
    f().QZ32_DevCtrl_RemoteClick();
    EXPECT_FALSE(Globals.QZ32RemoteMode);
}

TEST_F(HeadsTest, PressAndReleaseSendStartAndStopOnce) {
    remoteOn();
    st().CalibWatch = 0;
    struct Row {
        TTntToolButton* button;
        int start;
    } rows[] = {{f().QZ32_DevCtrl_ZoomIn, 80},     {f().QZ32_DevCtrl_ZoomOut, 81},
                {f().QZ32_DevCtrl_StepZoomIn, 82}, {f().QZ32_DevCtrl_StepZoomOut, 83},
                {f().QZ32_DevCtrl_LightInc, 90},   {f().QZ32_DevCtrl_LightDec, 91}};
    for (const Row& r : rows) {
        head->commands.clear();
        r.button->setEnabled(true);
        emit r.button->pressed();
        emit r.button->released();
        EXPECT_EQ(head->commands, (std::vector<int>{r.start, r.start + 64})) << r.start;
    }

    // The keys' press handlers go through the same path; a right-held non-left press does not.
    head->commands.clear();
    f().QZ32_DevCtrl_ZoomInMouseDown();
    f().QZ32_DevCtrl_ZoomInMouseUp();
    f().QZ32_DevCtrl_ZoomOutMouseDown(Qt::MiddleButton, Qt::RightButton | Qt::MiddleButton);
    EXPECT_EQ(head->commands, (std::vector<int>{80, 144}));

    // While a calibration runs neither start nor stop goes out.
    f().QZ32_DevCtrlPM_MotorRouteCalibClick();
    EXPECT_EQ(st().CalibWatch, 1);
    head->commands.clear();
    f().QZ32_DevCtrl_ZoomInMouseDown();
    f().QZ32_DevCtrl_ZoomInMouseUp();
    f().QZ32_DevCtrl_SnapshotClick();
    f().QZ32_DevCtrlPM_MotorOriPosiCalibClick();
    EXPECT_TRUE(head->commands.empty());
}

TEST_F(HeadsTest, PollFollowsTheHeadOnTheBar) {
    remoteOn();
    tick();
    // First tick: the route is checked and acknowledged, the position read.
    EXPECT_EQ(st().CalibWatch, 0);
    EXPECT_EQ(st().RouteLength, 1935);
    EXPECT_EQ(st().AreaStep, 129);
    EXPECT_EQ(st().HalfStep, 64);
    EXPECT_FALSE(head->routeResult);
    EXPECT_EQ(f().QZ32_DevCtrl_PositionText->text(), QStringLiteral("968"));
    EXPECT_EQ(f().QZ32_DevCtrl_LightText->text(), QStringLiteral("8"));
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_LightOnOff), 10);
    EXPECT_EQ(st().FovIndex, 8);  // (968 + 64) / 129
    EXPECT_EQ(f().mmFovDistInfo->text(), QStringLiteral("DIST:4.46cm FOV:5.18mm "));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_FALSE(presets[0].keep);
    EXPECT_EQ(presets[0].width, 518);
    EXPECT_EQ(presets[0].height, 388);
    EXPECT_EQ(f().MainCameraView->dsLensPositionBar->maximum(), 1935);
    EXPECT_EQ(f().MainCameraView->dsLensPositionBar->value(), 1935 - 968);

    // Zoom in for half a second: the lens moves towards position 0.
    f().QZ32_DevCtrl_ZoomInMouseDown();
    now += 500;
    f().QZ32_DevCtrl_ZoomInMouseUp();
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(f().QZ32_DevCtrl_PositionText->text(), QStringLiteral("468"));
    EXPECT_EQ(st().FovIndex, 4);  // (468 + 64) / 129
    EXPECT_EQ(f().mmFovDistInfo->text(), QStringLiteral("DIST:2.85cm FOV:3.22mm "));
    EXPECT_EQ(st().MotorWatch, 0);  // three quiet polls end the watch

    // Light off and the level at its maximum.
    f().QZ32_DevCtrl_LightOnOffClick();
    tick();
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_LightOnOff), 11);
    EXPECT_EQ(f().QZ32_DevCtrl_LightOnOff->toolTip(), QZ32_DeviceControlTBText[4]);
    EXPECT_EQ(f().QZ32_DevCtrl_LightText->text(), QStringLiteral("0"));
    f().QZ32_DevCtrl_LightOnOffClick();
    head->lightLevel = 15;
    f().QZ32_DevCtrl_LightIncMouseDown();
    tick();
    EXPECT_FALSE(f().QZ32_DevCtrl_LightInc->isEnabled());
    EXPECT_EQ(f().QZ32_DevCtrl_LightText->text(), QStringLiteral("15"));
    f().QZ32_DevCtrl_LightIncMouseUp();

    // A tick inside a transaction waits; the commands the poll itself sends are forced.
    st().TransferBusy = 1;
    tick();
    EXPECT_TRUE(ravo::log::contains("wait processing"));
    st().TransferBusy = 0;
    EXPECT_EQ(bridge->disciplineFaults(), 0);
}

TEST_F(HeadsTest, CalibrationAndAreaChoice) {
    remoteOn();
    tick();
    // A finished route calibration brings the focus button back to manual focus.
    f().QZ32_DevCtrlPM_MotorRouteCalibClick();
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_Focus_Calibrate), 16);
    EXPECT_EQ(st().FocusMode, 29);
    now += 1500;
    tick();
    EXPECT_EQ(st().CalibWatch, 0);
    EXPECT_EQ(st().FocusMode, 20);
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_Focus_Calibrate), 3);
    head->commands.clear();
    f().QZ32_DevCtrl_Focus_CalibrateClick();
    EXPECT_EQ(head->commands, std::vector<int>{84});

    // "All Area" is written each time; a numbered area already in the head moves the lens
    // only when it is not there.
    for (int i = 0; i < 2; ++i) f().QZ32_DevCtrlPM_AllAreaClick();
    EXPECT_EQ(head->afArea, 15);
    head->commands.clear();
    f().QZ32_DevCtrlPM_AreaClick(14);  // written, then the focus mode is issued again
    EXPECT_EQ(head->afArea, 14);
    EXPECT_TRUE(f().QZ32_AreaItems[14]->isChecked());
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_AF_Range), 33);
    EXPECT_EQ(head->commands, std::vector<int>{84});
    f().QZ32_DevCtrlPM_AreaClick(14);  // already selected: drive the lens to 1655 (4X)
    EXPECT_EQ(head->commands, (std::vector<int>{84, 97}));
    now += 2000;
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(st().MotorPosition, 1655);
    EXPECT_EQ(st().FovIndex, 14);
    head->commands.clear();
    f().QZ32_DevCtrlPM_AreaClick(14);  // already there: nothing is sent
    EXPECT_TRUE(head->commands.empty());

    // The 10X objective re-captions the area items and hides nothing but "Area 15" at
    // the next remote switch.
    f().QZ32_DevCtrlPM_LensType_10XClick();
    EXPECT_EQ(head->lensType, 1);
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_LensType), 15);
    EXPECT_TRUE(f().QZ32_LensItems[1]->isChecked());
    EXPECT_EQ(f().QZ32_AreaItems[0]->text(),
              QZ32_DeviceControlTBText[3] + QStringLiteral(" 6.64mm ") +
                  QZ32_DeviceControlTBText[2] + QStringLiteral(" 0.67mm "));
}

// Measurements follow the objective: a lens change recomputes the field of view of the
// lens position and rewrites the lens preset at once, in both directions.
TEST_F(HeadsTest, LensChangeRecomputesTheFieldOfViewAtOnce) {
    remoteOn();
    tick();
    ASSERT_EQ(st().FovIndex, 8);
    ASSERT_EQ(f().mmFovDistInfo->text(), QStringLiteral("DIST:4.46cm FOV:5.18mm "));
    const struct {
        void (TMainForm::*choose)();
        int lens;
        const char* caption;
        int width, height;
    } rows[] = {
        {&TMainForm::QZ32_DevCtrlPM_LensType_10XClick, 1, "DIST:7.88mm FOV:0.96mm ", 96, 72},
        {&TMainForm::QZ32_DevCtrlPM_LensType_4XClick, 0, "DIST:4.46cm FOV:5.18mm ", 518, 388},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lens);
        presets.clear();
        (f().*row.choose)();
        EXPECT_EQ(head->lensType, row.lens);
        EXPECT_EQ(f().mmFovDistInfo->text(), QString::fromUtf8(row.caption));
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_FALSE(presets[0].keep);
        EXPECT_EQ(presets[0].lens, row.lens);
        EXPECT_EQ(presets[0].width, row.width);
        EXPECT_EQ(presets[0].height, row.height);
    }
}

TEST_F(HeadsTest, LensTypesShowTheirControls) {
    head->lensType = 1;
    remoteOn();
    EXPECT_FALSE(f().QZ32_DevCtrl_AF_Range->isHidden());
    EXPECT_FALSE(f().QZ32_AreaItems[14]->isVisible());
    EXPECT_TRUE(f().QZ32_AreaItems[13]->isVisible());
    f().QZ32_DevCtrl_RemoteClick();

    head->lensType = 2;
    remoteOn();
    EXPECT_TRUE(f().QZ32_DevCtrl_LensType->isHidden());
    EXPECT_TRUE(f().QZ32_DevCtrl_AF_Range->isHidden());
    EXPECT_TRUE(f().QZ32_DevCtrl_LightOnOff->isHidden());
    EXPECT_FALSE(f().QZ32_FocusItems[0]->isVisible());
    EXPECT_EQ(selectedScale, 4);
    f().QZ32_DevCtrl_FovDistUpdate(0, 3);
    EXPECT_EQ(f().mmFovDistInfo->text(), QString());
    EXPECT_TRUE(presets.empty());
}

TEST_F(HeadsTest, LensCorrectionTableIsWrittenOncePerConnection) {
    head->usbPattern = 1;
    bridge->clearTrace();
    f().Head().QZ32_DevCtrl_AfterConnect();
    EXPECT_EQ(RemoteControl_Dlg->FWMajor, 1);
    EXPECT_EQ(RemoteControl_Dlg->FWMinor, 14);
    EXPECT_EQ(RemoteControl_Dlg->FWPatch, 3);
    EXPECT_EQ(st().UsbPattern, 1);
    EXPECT_EQ(st().HdmiPattern, 3);
    EXPECT_EQ(st().MotorOffset, 20);
    EXPECT_EQ(h().Channel()->SensorChipId, 0x5640);
    // Table 1 of the 0x5640 sensor: 62 entries into 0x5800 onwards, in order.
    ASSERT_EQ(sensor->writes.size(), 62u);
    for (std::size_t i = 0; i < sensor->writes.size(); ++i)
        EXPECT_EQ(sensor->writes[i].first, 0x5800 + i);
    EXPECT_EQ(writtenValues(0, 8), (std::vector<int>{4, 7, 10, 10, 7, 4, 6, 7}));
    // Every sensor access lies inside a 196 = 0 ... 196 = 1 bracket.
    bool sensorOpen = false;
    for (const BridgeCall& c : bridge->trace()) {
        if (c.op == "SetProperty" && c.a == 196) sensorOpen = c.b == 0;
        if ((c.op == "I2CRead" || c.op == "I2CWrite") && c.a == 0x78) {
            EXPECT_TRUE(sensorOpen) << describe(c);
        }
        if ((c.op == "I2CRead" || c.op == "I2CWrite") && c.a == 0x1C) {
            EXPECT_FALSE(sensorOpen) << describe(c);
        }
    }
    EXPECT_FALSE(sensorOpen);
    EXPECT_EQ(h().Channel()->TargetAddress(), 0x1C);
    EXPECT_EQ(bridge->disciplineFaults(), 0);

    // The end of a lens movement asks again: nothing more is written.
    h().QZ32_DevCtrl_SensorPatternInit();
    EXPECT_EQ(sensor->writes.size(), 62u);
}

// Each pattern index the head stores puts its own table into the sensor, in the sensor's
// size and value range; an index past the sensor's tables writes nothing.
TEST_F(HeadsTest, EveryPatternIndexLoadsItsOwnTableIntoTheSensor) {
    struct Sensor {
        std::uint16_t chip;
        int tables;
        std::size_t entries;
        int largest;
        std::vector<int> table0, table1;  // the first entries of tables 0 and 1
    };
    const Sensor sensors[] = {
        {0x5640, 10, 62, 136, {4, 6, 8, 8, 6, 4, 5, 6}, {4, 7, 10, 10, 7, 4, 6, 7}},
        {0x5642, 22, 136, 31, {0, 3, 2, 6, 6, 6, 6, 0}, {18, 18, 16, 16, 16, 16, 20, 20}},
    };
    for (const Sensor& s : sensors) {
        SCOPED_TRACE(s.chip);
        sensor->chipId = s.chip;
        std::set<std::vector<int>> loaded;
        for (int pattern = 0; pattern <= s.tables; ++pattern) {
            SCOPED_TRACE(pattern);
            head->usbPattern = pattern;
            sensor->writes.clear();
            f().Head().QZ32_DevCtrl_AfterConnect();  // a new connection loads the table
            if (pattern == s.tables) {
                EXPECT_TRUE(sensor->writes.empty());
                continue;
            }
            ASSERT_EQ(sensor->writes.size(), s.entries);
            for (std::size_t i = 0; i < s.entries; ++i)
                EXPECT_EQ(sensor->writes[i].first, 0x5800 + i);
            const std::vector<int> values = writtenValues(0, s.entries);
            for (int v : values) EXPECT_LE(v, s.largest);
            if (s.chip == 0x5640) {
                EXPECT_EQ(writtenValues(s.entries - 4, 4), (std::vector<int>{0, 0, 0, 34}));
            }
            if (pattern < 2) {
                EXPECT_EQ(writtenValues(0, 8), pattern == 0 ? s.table0 : s.table1);
            }
            loaded.insert(values);
        }
        EXPECT_EQ(loaded.size(), std::size_t(s.tables)) << "every index has a table of its own";
    }
}

TEST_F(HeadsTest, TableChoiceBySensorAndPattern) {
    // No table for pattern 10 on the 0x5640 sensor; the switch still toggles.
    head->usbPattern = 10;
    bridge->clearTrace();
    f().Head().QZ32_DevCtrl_AfterConnect();
    EXPECT_TRUE(sensor->writes.empty());
    EXPECT_EQ(h().Channel()->TargetAddress(), 0x1C);
    EXPECT_EQ(describe(bridge->trace().back()), "SetProperty(196,1)");

    // The 0x5642 sensor takes 136 entries; firmware minor 13 reads the HDMI index from 17.
    sensor->chipId = 0x5642;
    head->usbPattern = 21;
    head->fwMinor = 13;
    f().Head().QZ32_DevCtrl_AfterConnect();
    ASSERT_EQ(sensor->writes.size(), 136u);
    EXPECT_EQ(sensor->writes.back().first, 0x5800 + 135);
    EXPECT_EQ(st().HdmiPattern, 21);
}

TEST_F(HeadsTest, ConnectReadsTheHeadAndHandsItBackAtShutDown) {
    ravo::media::VirtualCamera::plug();
    f().WMDeviceChange();  // the system tells of the camera plugged in
    ASSERT_TRUE(Globals.DevicePresent);
    f().Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_TRUE(Globals.QZ32Enabled);
    EXPECT_EQ(sensor->writes.size(), 62u);
    EXPECT_EQ(RemoteControl_Dlg->FWMinor, 14);

    remoteOn();
    // Disconnecting with the camera present switches remote mode off through the head.
    f().Connect_BtnClick();
    EXPECT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(head->remote);
    EXPECT_FALSE(h().QZ32_Timer_DevCtrlTB->isActive());

    // At shut-down the head is handed back from remote mode.
    f().Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    remoteOn();
    setGlobal(Globals.AppClosing, true);
    f().DisconnectCom();
    EXPECT_FALSE(head->remote);
    EXPECT_EQ(head->commands, std::vector<int>{79});
}

// In the head's own bar mode the video is disconnected and the head still works; an unplug
// takes the head with it: remote mode, the poll and the bar end as at a disconnect, and the
// head's keys reach nothing.
TEST_F(HeadsTest, AnUnplugInTheHeadBarModeResetsTheHeadAndStopsThePoll) {
    auto camera = ravo::media::VirtualCamera::plug();
    ASSERT_TRUE(waitFor([] { return Globals.DevicePresent.get(); }));
    f().Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    f().NDevCtrlToolbarClick();  // Ctrl+D: only the head's bar, the video goes
    ASSERT_FALSE(Globals.CameraConnected);
    remoteOn();
    ASSERT_TRUE(h().QZ32_Timer_DevCtrlTB->isActive());
    ASSERT_TRUE(f().QZ32_DevCtrl_LightInc->isEnabled());

    camera.unplug();
    ASSERT_TRUE(waitFor([] { return !Globals.DevicePresent; }));
    EXPECT_FALSE(bridge->plugged());
    EXPECT_FALSE(Globals.QZ32RemoteMode);
    EXPECT_FALSE(h().QZ32_Timer_DevCtrlTB->isActive());
    EXPECT_FALSE(f().QZ32_DevCtrl_LightInc->isEnabled());
    EXPECT_FALSE(f().QZ32_DevCtrl_Snapshot->isEnabled());
    EXPECT_EQ(imageOf(f().QZ32_DevCtrl_Remote), 0);
    // Neither the poll nor the light key asks the bus that is gone for anything more (the
    // poll may have run between the unplug and its notice).
    const int before = bridge->unpluggedAccesses();
    // Whatever the unplug left queued runs now, and every timer still running in the window
    // has its tick at once: none of them reaches the bus that is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (QTimer* t : MainForm->findChildren<QTimer*>())
        if (t->isActive() && (!LogoForm || t != LogoForm->LogoTimer)) {
            QTimerEvent tick(t->timerId());
            QCoreApplication::sendEvent(t, &tick);
        }
    int key = Qt::Key_Right;
    f().FormKeyDown(key);
    key = Qt::Key_Right;
    f().FormKeyUp(key);
    EXPECT_EQ(bridge->unpluggedAccesses(), before);
}

// ---- QZ31 ----

TEST_F(HeadsTest, ConnectWithAQZ31ProductIdentifiesTheHead) {
    bridge->product = "RAVO USB Microscope QZ31 QZ32";  // both words: QZ31 wins
    bridge->attach(0x1C, std::make_shared<SimQZ31HeadModel>());
    ravo::media::VirtualCamera::plug();
    f().WMDeviceChange();  // the system tells of the camera plugged in
    ASSERT_TRUE(Globals.DevicePresent);
    f().Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    EXPECT_FALSE(Globals.QZ32Enabled);
    EXPECT_EQ(MainForm->Head().QZ31Status.StatusA, 1);
    EXPECT_EQ(MainForm->Head().QZ31Status.StatusB, 0x23);
    EXPECT_FALSE(h().Channel()->Bridge_ReadFraming);
    // Only the two identification reads were framed.
    int framed = 0;
    for (const BridgeCall& c : bridge->trace())
        framed += c.op == "SetProperty" && c.a == 6 && c.b == 6;
    EXPECT_EQ(framed, 2);
    EXPECT_EQ(sensor->writes.size(), 62u);  // every camera gets its table
}

TEST_F(HeadsTest, QZ31IdentificationReadsTwoFramedStatusBytes) {
    auto qz31 = std::make_shared<SimQZ31HeadModel>();
    bridge->attach(0x1C, qz31);
    bridge->clearTrace();
    f().Head().QZ31_DevCtrl_Identify();
    EXPECT_EQ(MainForm->Head().QZ31Status.StatusA, 1);
    EXPECT_EQ(MainForm->Head().QZ31Status.StatusB, 0x23);
    EXPECT_EQ(MainForm->Head().QZ31Status.PendingAction, 0);
    EXPECT_EQ(calls(*bridge), (std::vector<std::string>{"SetProperty(6,6)", "SetTransferMode(2,0)",
                                                        "I2CRead(28,254)", "SetProperty(6,4)",
                                                        "SetProperty(6,6)", "SetTransferMode(2,0)",
                                                        "I2CRead(28,255)", "SetProperty(6,4)"}));
    EXPECT_FALSE(h().Channel()->Bridge_ReadFraming);

    // A head answering 0 at 254 gets one framed read.
    qz31->registers[254] = 0;
    bridge->clearTrace();
    f().Head().QZ31_DevCtrl_Identify();
    EXPECT_EQ(bridge->trace().size(), 4u);
    EXPECT_EQ(MainForm->Head().QZ31Status.StatusA, 0);
}

}  // namespace
