#include "platform/monitors/MonitorEdid.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ravo::monitors {

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> connectedMonitorEdids(const std::string& sysfsRoot) {
    std::vector<std::vector<std::uint8_t>> out;
    const fs::path drm = fs::path(sysfsRoot) / "class" / "drm";
    std::error_code ec;
    if (!fs::is_directory(drm, ec)) return out;
    std::vector<fs::path> connectors;
    for (fs::directory_iterator it(drm, ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::exists(it->path() / "edid", ec)) connectors.push_back(it->path());
    }
    std::sort(connectors.begin(), connectors.end());
    for (const fs::path& c : connectors) {
        if (fs::exists(c / "status", ec) && firstLine(c / "status") != "connected") continue;
        std::ifstream in(c / "edid", std::ios::binary);
        if (!in) continue;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (!bytes.empty()) out.push_back(std::move(bytes));
    }
    return out;
}

}  // namespace ravo::monitors
