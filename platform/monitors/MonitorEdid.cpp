#include "platform/monitors/MonitorEdid.h"

#include <QFile>
#include <filesystem>

#include "core/AtomicFile.h"

namespace ravo::monitors {

namespace fs = std::filesystem;

namespace {

// Up to `cap` bytes of a regular file. Attributes of sysfs tell no true size, so the read
// goes on until the end or the cap.
std::vector<std::uint8_t> readBounded(const fs::path& p, std::size_t cap) {
    const files::FileStart start =
        files::readFileStart(QFile::decodeName(p.c_str()), static_cast<long long>(cap));
    return {start.bytes.begin(), start.bytes.end()};
}

std::string firstLine(const fs::path& p) {
    const std::vector<std::uint8_t> bytes = readBounded(p, 256);
    std::string line(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t('\n')));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// An EDID block holds at most 256 extension blocks of 128 bytes, and one more.
constexpr std::size_t kMaxEdidBytes = 257 * 128;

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
        std::vector<std::uint8_t> bytes = readBounded(c / "edid", kMaxEdidBytes);
        if (!bytes.empty()) out.push_back(std::move(bytes));
    }
    return out;
}

}  // namespace ravo::monitors
