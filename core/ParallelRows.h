// Splits the rows of a whole-picture pass over the processor's cores (Qt's global thread
// pool, whose threads stay alive between passes) and waits for all of them. Small pictures
// run on the calling thread.
//
// The rows are cut into several bands per core, and every thread (the calling one too)
// takes the next unclaimed band until none is left: a pool thread that starts late or is
// held up by other work on a shared machine costs one band's time, not a core's share.
// The call returns as soon as every band is done, without waiting for pool threads that
// found nothing left to do.
#pragma once

#include <functional>

namespace ravo {

// Calls body(firstRow, endRow) for consecutive bands that together cover 0..rows, each
// band exactly once, possibly on several threads at the same time.
void parallelRows(int rows, const std::function<void(int, int)>& body);

}  // namespace ravo
