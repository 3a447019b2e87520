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
#include <memory>

namespace ravo {

// Calls body(firstRow, endRow) for consecutive bands that together cover 0..rows, each
// band exactly once, possibly on several threads at the same time. maxThreads > 0 caps
// the threads (the calling one included): a pass bound by memory bandwidth gains nothing
// from more cores than it takes to fill it, and each extra one only costs CPU.
void parallelRows(int rows, const std::function<void(int, int)>& body, int maxThreads = 0);

// Calls body(i) once for every i in 0..count-1, on the calling thread and the pool's
// threads together, and returns when every call has returned.
void parallelFor(int count, const std::function<void(int)>& body);

// Work handed out as it becomes ready and waited for together. run() gives a task to the
// pool; wait() runs on the calling thread every task no pool thread has started yet, then
// waits for those under way. A pool busy with other work thus only slows the group down,
// never stalls it. Tasks must not throw. The destructor waits as wait() does.
// Ends the pool's idle threads, waiting at most timeoutMs for work under way (none is
// ended when some is still running then). Called once the main window has closed, so the
// threads are gone before the program exits rather than being ended one by one at exit.
void releasePoolThreads(int timeoutMs);

class TaskGroup {
public:
    TaskGroup();
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void run(std::function<void()> task);
    void wait();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ravo
