/*
 * Keeps clip data flushing to disk from one background thread. watch duplicates the caller's
 * descriptor, wraps it in a shared Entry and hands it to a single process-wide Flusher, whose
 * thread starts with the first entry. The thread syncs every listed file about once a second, and
 * at once when an entry is marked released or the flusher is stopping. Released entries leave the
 * list before that flush, and Entry closes its descriptor in its destructor, so the file stays
 * open until both the flush copy and the watcher's pointer are gone. mutex_ guards the list, the
 * released flags and stop_.
 */
#include "platform/media/ClipFileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ravo::media {

struct ClipFileSync::Entry {
    int fd = -1;
    bool released = false;  // let go: one last flush, then closed
    // The descriptor is the duplicate made by watch, so closing it never touches the caller's fd.
    ~Entry() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

constexpr auto kFlushPeriod = std::chrono::seconds(1);

// The one flushing thread, started with the first watched file and joined at exit.
class Flusher {
public:
    static Flusher& instance() {
        static Flusher flusher;
        return flusher;
    }

    void add(const std::shared_ptr<ClipFileSync::Entry>& entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        // Started under the lock and only when not joinable, so at most one thread ever runs.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_all();
    }

    void release(const std::shared_ptr<ClipFileSync::Entry>& entry) {
        std::lock_guard lock(mutex_);
        // Written under mutex_ because run reads the flags under the same lock.
        entry->released = true;
        wake_.notify_all();
    }

    // The static's destructor at exit: with stop_ set, run makes one more pass that flushes and
    // drops every entry, and then the join returns.
    ~Flusher() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        // Keeps running after stop_ until the list is empty, so no watched file misses its last
        // flush.
        while (!stop_ || !entries_.empty()) {
            const bool anyReleased = std::any_of(entries_.begin(), entries_.end(),
                                                 [](const auto& e) { return e->released; });
            // Empty list: sleep until an add or stop. A released entry or stop: no wait, flush
            // now. Otherwise wait up to kFlushPeriod; an earlier wakeup only flushes sooner.
            if (entries_.empty())
                wake_.wait(lock, [this] { return stop_ || !entries_.empty(); });
            else if (!anyReleased && !stop_)
                wake_.wait_for(lock, kFlushPeriod);
            // Flushed outside the lock: a slow disk never holds up a recording's start or end.
            std::vector<std::shared_ptr<ClipFileSync::Entry>> now = entries_;
            // Released entries, and every entry once stopping, leave the list before the unlock,
            // so each gets exactly one more flush through now.
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [this](const auto& e) { return e->released || stop_; }),
                           entries_.end());
            lock.unlock();
            for (const auto& e : now) ::fdatasync(e->fd);
            now.clear();  // a file let go is closed here, after its last flush
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<ClipFileSync::Entry>> entries_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace

// Negative fd or a failed duplicate gives null, and nothing is added to the flusher.
std::unique_ptr<ClipFileSync> ClipFileSync::watch(int fd) {
    const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0) return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->fd = copy;
    Flusher::instance().add(entry);
    return std::unique_ptr<ClipFileSync>(new ClipFileSync(std::move(entry)));
}

ClipFileSync::ClipFileSync(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}

// Only marks the entry; its final flush and close happen on the flusher's thread.
ClipFileSync::~ClipFileSync() {
    Flusher::instance().release(entry_);
}

}  // namespace ravo::media
