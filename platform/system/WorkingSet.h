// Gives unused heap memory back to the system after heavy mode changes, and after bursts
// of work that pass large pictures through the heap (captures, a finished clip).
#pragma once

namespace ravo::sys {
// Gives the heap's free pages back now.
void trimWorkingSet();
// Gives them back once the program has been quiet for a moment: each call puts the trim
// off again, so a run of captures pays for one trim after its last one. Call on the UI
// thread.
void trimWorkingSetSoon();
}  // namespace ravo::sys
