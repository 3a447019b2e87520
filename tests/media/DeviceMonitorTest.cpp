// Hot-plug notices: virtual plug and unplug reach the monitor, bursts give one notice.
#include "MediaTestSupport.h"
#include "platform/devices/DeviceMonitor.h"

namespace ravo::media::test {
namespace {

using DeviceMonitorTest = MediaTest;

TEST_F(DeviceMonitorTest, BurstOfPlugsGivesOneNoticeAndUnplugAnother) {
    devices::DeviceMonitor monitor(nullptr, 50);
    int notices = 0;
    QObject::connect(&monitor, &devices::DeviceMonitor::devicesChanged, [&] { ++notices; });
    VirtualCamera a = VirtualCamera::plug();
    VirtualCamera b = VirtualCamera::plug();
    VirtualCamera c = VirtualCamera::plug();
    ASSERT_TRUE(waitFor([&] { return notices >= 1; }));
    // Nothing else is pending once the burst was reported.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(VirtualCamera::plugged().size(), 3u);

    b.unplug();
    ASSERT_TRUE(waitFor([&] { return notices >= 2; }));
    const std::vector<DeviceInfo> list = listDevices();
    EXPECT_TRUE(std::none_of(list.begin(), list.end(),
                             [&](const DeviceInfo& d) { return d.devicePath == b.devicePath(); }));
    EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                            [&](const DeviceInfo& d) { return d.devicePath == c.devicePath(); }));
    b.unplug();  // a second unplug is harmless and raises nothing
    waitFor([] { return false; }, 150);
    EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace ravo::media::test
