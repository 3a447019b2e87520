// Questions answered by a short-lived child process: a check whose libraries would stay
// in this process's memory (plugins loaded, heap grown and never given back) runs in a
// program of its own, and only its answers come back, one line each, over a pipe.
//
// The child is bounded: each answer must come within a time limit, and a child that
// crashes, hangs or says something other than the answer asked for is killed; the item
// it was working on counts as answered "no" and a new child goes on with the rest.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ravo::media {

// Runs `program option item...` and reads one line "item 1" (yes) or "item 0" (no) for
// each item, in order. Items must be single words (no blanks or line breaks). The answers
// in the items' order; nullopt when no child could be started at all.
std::optional<std::vector<bool>> askChildProcess(const std::string& program,
                                                 const std::string& option,
                                                 const std::vector<std::string>& items,
                                                 std::chrono::milliseconds perItem);

// The child's side: one answer line, written at once (the parent may be waiting on it).
void writeChildAnswer(const std::string& item, bool yes);

}  // namespace ravo::media
