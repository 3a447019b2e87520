// The program's background log: fixed English lines (for example
// "BuildCaptureGraph:1") that end up in the main window's hidden log list.
//
// Any layer may append a line. The main window installs a sink that appends
// to its log list; until then, and in tests, lines are kept in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::log {

// How many of its last lines the hidden log list keeps.
inline constexpr int kListLines = 2000;

// Appends one line. Safe to call from any thread; the sink runs on the caller's thread.
void append(std::string_view line);

// Replaces the sink (nullptr restores the in-memory list). Returns the previous sink.
using Sink = std::function<void(const std::string&)>;
Sink setSink(Sink sink);

// The lines appended while no sink was installed, and every line since the last clear()
// (kept in both cases so tests can read them back).
std::vector<std::string> lines();
void clear();
bool contains(std::string_view line);

}  // namespace ravo::log
