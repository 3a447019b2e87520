#include "platform/system/WorkingSet.h"

#include <malloc.h>

namespace ravo::sys {

namespace {
constexpr int kHeaps = 2;
constexpr int kOwnMappingBytes = 1 << 20;
}  // namespace

void setHeapLayout() {
    mallopt(M_ARENA_MAX, kHeaps);
    // A fixed threshold also stops the heap from raising it to the size of each picture
    // freed, after which every picture of that size was carved from the heap.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void trimWorkingSet() { malloc_trim(0); }

}  // namespace ravo::sys
