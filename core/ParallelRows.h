// Splits the rows of a whole-picture pass over the processor's cores (Qt's global thread
// pool) and waits for all of them. Small pictures run on the calling thread.
#pragma once

#include <functional>

namespace ravo {

// Calls body(firstRow, endRow) for consecutive bands that together cover 0..rows.
void parallelRows(int rows, const std::function<void(int, int)>& body);

// Calls body(i) once for every i in 0..count-1, on the calling thread and the pool's
// threads together, and returns when every call has returned. Each thread takes the next
// index left, so a pool busy with other work only slows the call down, never stalls it:
// the calling thread does whatever no pool thread picked up.
void parallelFor(int count, const std::function<void(int)>& body);

}  // namespace ravo
