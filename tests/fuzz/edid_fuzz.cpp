// Monitor EDID blocks: the size fields follow the documented bytes for any block.
#include "measure/core/MonitorSize.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::ruler;
    const std::vector<std::uint8_t> edid(data, data + size);
    RulerScaleControl s;
    DisplayWithDeviceInfo(s, edid);
    // Bytes 66 to 68 exist only when size > 68.
    if (size > 68) {
        // Byte 68 carries the high four bits of each size. For example, data[68] = 0x12 and
        // data[66] = 0x30 give a width of 1 * 256 + 48 = 304 mm, while the height uses 2 * 256 +
        // data[67].
        const int width = (data[68] >> 4) * 256 + data[66];
        const int height = (data[68] & 0x0F) * 256 + data[67];
        FUZZ_CHECK(s.EdidWidthMm == float(width) && s.EdidHeightMm == float(height));
    } else {
        // A shorter block must leave both sizes zero.
        FUZZ_CHECK(s.EdidWidthMm == 0 && s.EdidHeightMm == 0);
    }
    EnumMonitorDevices(s, {edid, edid});
    CaclculateScreenSize(s, 1920);
    // Whatever the block, the scale computed for a 1920-pixel screen is never negative.
    FUZZ_CHECK(s.ScreenMmPerPixel >= 0);
    return 0;
}
