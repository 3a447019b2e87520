// The head controller on its own, without the main window: its confirmed transactions,
// the sensor's lens-correction table and the read-out's calls into the ruler scales,
// against the register-level models of the simulated bridge.
#include <gtest/gtest.h>

#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "devices/Bridge_com.h"
#include "devices/HeadController.h"
#include "platform/bridge/SimHeadModel.h"
#include "platform/bridge/SimSensorModel.h"
#include "platform/bridge/SimulatedBridge.h"

using namespace ravo::heads;
using ravo::bridge::SimQZ32HeadModel;
using ravo::bridge::SimSensorModel;
using ravo::bridge::SimulatedBridge;

namespace {

// The ruler scales as the head sees them: every call is recorded.
struct RecordingSeams : HeadSeams {
    // Arguments of one setLensPresetScale call, kept so a test can check the keep flag and the
    // width and height the read-out derived.
    struct Preset {
        bool keep;
        int lens, width, height;
        float dist;
    };
    // Appends in call order, so presets.size() counts read-outs that reached the ruler.
    void setLensPresetScale(bool keep, int lens, int width, int height, float dist) override {
        presets.push_back({keep, lens, width, height, dist});
    }
    // Each selection index is kept in order, and each refresh only bumps a counter.
    void selectScaleRecord(int index) override { selected.push_back(index); }
    void refreshRulerScale() override { ++refreshes; }
    std::vector<Preset> presets;
    std::vector<int> selected;
    int refreshes = 0;
};

// A device whose reads of each register come from a script (then 0); writes are kept.
class ScriptedModel : public ravo::bridge::I2CDeviceModel {
public:
    // Each register has its own queue, and operator[] gives an unscripted register an empty one,
    // so it reads 0. Script {1,2,3,4,9,9} for register 0 yields the pairs (1,2), (3,4) and (9,9)
    // in that order.
    std::uint8_t readRegister(std::uint16_t reg) override {
        auto& q = script[reg];
        if (q.empty()) return 0;
        const std::uint8_t v = q.front();
        q.pop_front();
        return v;
    }
    // Writes are kept as (register, value) pairs in order; the table below compares their count
    // per row.
    void writeRegister(std::uint16_t reg, std::uint8_t value) override {
        writes.emplace_back(reg, value);
    }
    std::map<std::uint16_t, std::deque<std::uint8_t>> script;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
};

class HeadControllerTest : public ::testing::Test {
protected:
    // The head is built in the fixture's constructor, before SetUp installs the simulated bridge,
    // and has no channel until a test calls OpenChannel.
    void SetUp() override {
        bridge = std::make_shared<SimulatedBridge>("QZ32");
        ravo::bridge::setBridgeLibrary(bridge);
    }
    // The head is destroyed while the bridge is still installed; clearing lensPresetLink keeps its
    // callbacks from reaching the next test.
    void TearDown() override {
        head.reset();
        ravo::bridge::setBridgeLibrary(nullptr);
        lensPresetLink() = {};
    }
    std::shared_ptr<SimulatedBridge> bridge;
    // Declared before head, so the seams are constructed first and destroyed last, outliving the
    // controller that is built on them.
    RecordingSeams seams;
    std::unique_ptr<HeadController> head = std::make_unique<HeadController>(seams);
};

// OpenChannel is never called, so every call answers false or 0, value keeps its 77 and the bridge
// records no call at all.
TEST_F(HeadControllerTest, WithoutAChannelEveryTransactionFailsAndNothingReachesTheBus) {
    bridge->clearTrace();
    int value = 77;
    EXPECT_FALSE(head->QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, value));
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(head->QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_LensType, 1));
    EXPECT_FALSE(head->QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_Snapshot, true));
    EXPECT_FALSE(head->QZ32_DevCtrl_ReadMotorPosition());
    EXPECT_EQ(head->QZ32_DevCtrl_ReadSensorID(), 0);
    head->QZ32_DevCtrl_AfterConnect();
    EXPECT_TRUE(bridge->trace().empty());
    EXPECT_EQ(head->State.TransferBusy, 0);
}

// 0x1C is the head's address, the channel's default target; each row scripts that device's
// registers afresh.
TEST_F(HeadControllerTest, TransactionsSucceedOnlyWhenTheHeadConfirms) {
    auto model = std::make_shared<ScriptedModel>();
    bridge->attach(0x1C, model);
    head->OpenChannel();
    struct Row {
        const char* name;
        std::map<std::uint16_t, std::deque<std::uint8_t>> script;
        std::function<bool(HeadController&)> run;
        bool ok;
        std::size_t writes;
    };
    int value = -1;
    // Each row has a name, its register script, the calls to make, the expected result and how
    // many register writes the head should make.
    const Row rows[] = {
        {"two equal readings at the third attempt",
         {{0, {1, 2, 3, 4, 9, 9}}},
         [&](HeadController& h) { return h.QZ32_DevCtrl_I2C_ReadCheck(0, value) && value == 9; },
         true,
         0},
        {"no two equal readings in three attempts",
         {{0, {1, 2, 3, 4, 5, 6}}},
         [&](HeadController& h) { return h.QZ32_DevCtrl_I2C_ReadCheck(0, value); },
         false,
         0},
        {"a data write read back unchanged",
         {{13, {1}}},
         [](HeadController& h) { return h.QZ32_DevCtrl_I2C_WriteDataCheck(13, 1); },
         true,
         1},
        {"a data write read back as something else",
         {{13, {0}}},
         [](HeadController& h) { return h.QZ32_DevCtrl_I2C_WriteDataCheck(13, 1); },
         false,
         1},
        {"a command echoed in register 2",
         {{2, {74}}},
         [](HeadController& h) { return h.QZ32_DevCtrl_I2C_WriteCmdCheck(1, 74, false); },
         true,
         1},
        {"a command without its echo",
         {{2, {79}}},
         [](HeadController& h) { return h.QZ32_DevCtrl_I2C_WriteCmdCheck(1, 74, false); },
         false,
         1},
        {"an unforced command during a poll tick is refused unsent",
         {{2, {74}}},
         [](HeadController& h) {
             // The flag is set by hand and cleared before returning, so no later row runs inside a
             // pretended poll tick.
             h.State.PollTickRunning = 1;
             const bool ok = h.QZ32_DevCtrl_I2C_WriteCmdCheck(1, 74, false);
             h.State.PollTickRunning = 0;
             return ok;
         },
         false,
         0},
        {"a forced command during a poll tick goes out",
         {{2, {74}}},
         [](HeadController& h) {
             h.State.PollTickRunning = 1;
             const bool ok = h.QZ32_DevCtrl_I2C_WriteCmdCheck(1, 74, true);
             h.State.PollTickRunning = 0;
             return ok;
         },
         true,
         1},
        {"motor position: two readings within 64 steps",
         {{9, {3, 3}}, {10, {200, 240}}},
         [](HeadController& h) {
             // Registers 9 and 10 give the high and low bytes: 3*256+200 = 968 = 0x3C8 and
             // 3*256+240 = 1008, 40 apart, so 968 is kept. In the next row 3*256+8 = 776 is 192
             // from 968, and the read fails.
             return h.QZ32_DevCtrl_ReadMotorPosition() && h.State.MotorPosition == 0x3C8;
         },
         true,
         0},
        {"motor position: two readings 64 steps apart",
         {{9, {3, 3}}, {10, {200, 8}}},
         [](HeadController& h) { return h.QZ32_DevCtrl_ReadMotorPosition(); },
         false,
         0},
    };
    // The script is replaced whole and writes cleared per row; TransferBusy must be back at 0
    // whether the row succeeded or failed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        model->script = r.script;
        model->writes.clear();
        EXPECT_EQ(r.run(*head), r.ok);
        EXPECT_EQ(model->writes.size(), r.writes);
        EXPECT_EQ(head->State.TransferBusy, 0);
    }
    // The bridge's discipline check stays clean over every row, the failing ones included.
    EXPECT_EQ(bridge->disciplineFaults(), 0);
}

// After a connect the sensor takes the table the head's pattern names, once per
// connection, with the bus handed back to the head afterwards.
TEST_F(HeadControllerTest, TheSensorTableIsLoadedOncePerConnectionAndTheHeadGetsTheBusBack) {
    // The sensor answers with chip id 0x5642 at 0x78; UsbPattern 3 is set directly on the state to
    // name the table.
    auto sim = std::make_shared<SimQZ32HeadModel>();
    auto sensor = std::make_shared<SimSensorModel>(0x5642);
    bridge->attach(0x1C, sim);
    bridge->attach(0x78, sensor);
    head->OpenChannel();
    head->State.UsbPattern = 3;

    head->QZ32_DevCtrl_AfterConnect();
    EXPECT_EQ(head->Channel()->SensorChipId, 0x5642);
    // 136 writes, the first at 0x5800 and the last at 0x5800+135.
    ASSERT_EQ(sensor->writes.size(), 136u);
    EXPECT_EQ(sensor->writes.front().first, 0x5800);
    EXPECT_EQ(sensor->writes.back().first, 0x5800 + 135);
    EXPECT_EQ(head->Channel()->TargetAddress(), 0x1C);
    // Property 196 ends at 1, the value it holds outside the sensor's accesses.
    EXPECT_EQ(bridge->property(196), 1u);

    // The end of a lens movement asks again: this connection has its table.
    head->QZ32_DevCtrl_SensorPatternInit();
    // The write count stays at 136: this connection already loaded its table.
    EXPECT_EQ(sensor->writes.size(), 136u);

    // A new connection loads it again; a sensor without tables gets nothing.
    sensor->writes.clear();
    head->QZ32_DevCtrl_AfterConnect();
    EXPECT_EQ(sensor->writes.size(), 136u);
    // Chip id 0x1234 has no tables, so this connect writes nothing, yet the target still returns
    // to 0x1C.
    sensor->chipId = 0x1234;
    sensor->writes.clear();
    head->QZ32_DevCtrl_AfterConnect();
    EXPECT_TRUE(sensor->writes.empty());
    EXPECT_EQ(head->Channel()->TargetAddress(), 0x1C);
    EXPECT_EQ(bridge->disciplineFaults(), 0);

    // Closing the channel stops the poll; the controller has no channel afterwards.
    head->QZ32_Timer_DevCtrlTB->start();
    head->CloseChannel();
    EXPECT_FALSE(head->QZ32_Timer_DevCtrlTB->isActive());
    EXPECT_EQ(head->Channel(), nullptr);
}

// The read-out of an area rewrites the lens preset and refreshes the ruler through the
// head's seams; lens types without a read-out leave the ruler alone.
TEST_F(HeadControllerTest, TheReadOutReachesTheRulerScalesThroughTheSeams) {
    // Lens 0, area 3: one preset of 294 by 220 with keep false, one ruler refresh, and 3 becomes
    // the current field-of-view index.
    head->State.LensType = 0;
    head->QZ32_DevCtrl_FovDistUpdate(0, 3);
    ASSERT_EQ(seams.presets.size(), 1u);
    EXPECT_FALSE(seams.presets[0].keep);
    EXPECT_EQ(seams.presets[0].width, 294);
    EXPECT_EQ(seams.presets[0].height, 220);
    EXPECT_EQ(seams.refreshes, 1);
    EXPECT_EQ(head->QZ32_CurrentFovIndex(), 3);

    // Lens type 2 has no read-out: no preset, no refresh, and the index stays at 3 instead of
    // becoming 5.
    head->State.LensType = 2;
    head->QZ32_DevCtrl_FovDistUpdate(1, 5);
    EXPECT_EQ(seams.presets.size(), 1u);
    EXPECT_EQ(seams.refreshes, 1);
    EXPECT_EQ(head->QZ32_CurrentFovIndex(), 3);
}

}  // namespace
