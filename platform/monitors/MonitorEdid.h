// MonitorEdid: the EDID blocks of the connected monitors, from the kernel's DRM
// connectors (<root>/class/drm/<connector>/edid whose "status" reads
// "connected"), in connector-name order. The bytes are handed over as they are;
// the program's own logic walks them (measure/core/MonitorSize.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravo::monitors {

// `sysfsRoot` is "/sys" on a real system; tests pass a folder laid out the same way.
// Connectors without a status file count as connected; empty EDID files are skipped.
std::vector<std::vector<std::uint8_t>> connectedMonitorEdids(const std::string& sysfsRoot = "/sys");

}  // namespace ravo::monitors
