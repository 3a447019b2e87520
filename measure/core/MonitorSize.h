// MonitorSize: the monitor's physical size from its EDID bytes, and the
// physical width of one screen pixel.
//
// The detected size comes from the first monitor that supplies one: each EDID
// base block is walked byte by byte; bytes 21 and 22 hold the maximum image
// size in cm, bytes 66 to 68 the image size of the first detailed timing
// descriptor in mm (low 8 bits in 66 and 67, the upper 4 bits of both in 68).
// Once a block reaches byte 68, the cm fields follow the mm fields.
#pragma once

#include <cstdint>
#include <vector>

#include "measure/core/RulerScale.h"

namespace ravo::ruler {

// Reads one monitor's EDID bytes into the Edid* fields of `s` (only fields still 0 are
// filled, except that reaching byte 68 sets the cm fields from the mm fields).
void DisplayWithDeviceInfo(RulerScaleControl& s, const std::vector<std::uint8_t>& edid);

// Reads every monitor's EDID in turn; returns how many were read.
int EnumMonitorDevices(RulerScaleControl& s, const std::vector<std::vector<std::uint8_t>>& edids);

// ScreenMmPerPixel from the monitor width in use (detected in mode 0, typed in mode 1), in
// whole millimetres, over the screen's width in pixels (0 when the width is unknown).
void CaclculateScreenSize(RulerScaleControl& s, int horizontalPixels);

}  // namespace ravo::ruler
