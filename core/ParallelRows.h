// Splits the rows of a whole-picture pass over the processor's cores (Qt's global thread
// pool) and waits for all of them. Small pictures run on the calling thread.
#pragma once

#include <functional>

namespace ravo {

// Calls body(firstRow, endRow) for consecutive bands that together cover 0..rows.
void parallelRows(int rows, const std::function<void(int, int)>& body);

// Calls body(i) for every i of 0..count, spread over the same pool (the calling thread
// takes a share), and waits for all of them.
void parallelFor(int count, const std::function<void(int)>& body);

}  // namespace ravo
