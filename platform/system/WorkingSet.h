// Keeps the heap's footprint small: how the heap is laid out for a long-running program
// that passes whole pictures through it, and giving unused heap memory back to the system
// after heavy mode changes and bursts of captures.
#pragma once

namespace ravo::sys {
// Call first thing in main, before any thread starts: at most two heaps shared by every
// thread (the pools' threads each kept a heap of their own, its pages resident), and
// every block of a megabyte or more (a whole picture, a decoder's frame) mapped on its own
// so that it goes back to the system when freed instead of leaving a hole in the heap.
void setHeapLayout();
void trimWorkingSet();
}  // namespace ravo::sys
