#include "measure/core/MonitorSize.h"

#include "measure/core/MeasureTypes.h"

namespace ravo::ruler {

void DisplayWithDeviceInfo(RulerScaleControl& s, const std::vector<std::uint8_t>& edid) {
    int low66 = 0, low67 = 0;
    for (std::size_t i = 0; i < edid.size(); ++i) {
        const std::uint8_t b = edid[i];
        switch (i) {
            case 21:
                if (s.EdidWidthCm == 0.0f) s.EdidWidthCm = b;
                break;
            case 22:
                if (s.EdidHeightCm == 0.0f) s.EdidHeightCm = b;
                break;
            case 66:
                low66 = b;
                break;
            case 67:
                low67 = b;
                break;
            case 68:
                if (s.EdidWidthMm == 0.0f)
                    s.EdidWidthMm = static_cast<float>((b >> 4) * 256 + low66);
                if (s.EdidHeightMm == 0.0f)
                    s.EdidHeightMm = static_cast<float>((b & 0x0F) * 256 + low67);
                s.EdidWidthCm = static_cast<float>(s.EdidWidthMm * 0.1);
                s.EdidHeightCm = static_cast<float>(s.EdidHeightMm * 0.1);
                break;
            default:
                break;
        }
    }
}

int EnumMonitorDevices(RulerScaleControl& s, const std::vector<std::vector<std::uint8_t>>& edids) {
    for (const auto& e : edids) DisplayWithDeviceInfo(s, e);
    return static_cast<int>(edids.size());
}

void CaclculateScreenSize(RulerScaleControl& s, int horizontalPixels) {
    const float cm = s.MonitorSizeMode == 1 ? s.ManualMonitorWidth : s.EdidWidthCm;
    const int mm = ravo::measure::truncToInt(static_cast<double>(cm) * 10.0);
    // A screen without a known width gives 0 rather than a division by zero.
    s.ScreenMmPerPixel =
        horizontalPixels > 0 ? static_cast<float>(mm) / static_cast<float>(horizontalPixels) : 0.0f;
}

}  // namespace ravo::ruler
