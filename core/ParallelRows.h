// Splits the rows of a whole-picture pass over the processor's cores (Qt's global thread
// pool) and waits for all of them. Small pictures run on the calling thread.
#pragma once

#include <functional>

namespace ravo {

// Calls body(firstRow, endRow) for consecutive bands that together cover 0..rows.
void parallelRows(int rows, const std::function<void(int, int)>& body);

}  // namespace ravo
