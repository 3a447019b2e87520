// Keeping a clip that is being written on the disk as it grows.
//
// A recording writes its file straight to the system (no buffer in the program), so a
// kill loses nothing that was encoded. What the system still holds in memory reaches the
// disk through this: one thread flushes every watched file about once a second, and once
// more when the file is let go, so a crash or a power cut loses at most about the last
// second. The flushes never run on the thread that watches or lets go of a file.
#pragma once

#include <memory>

namespace ravo::media {

class ClipFileSync {
public:
    // Starts flushing the file open on fd (the caller keeps fd; a duplicate is flushed).
    // Null when the file cannot be watched; the clip is then written without the flushes.
    static std::unique_ptr<ClipFileSync> watch(int fd);
    // Stops the flushes after one last one, done behind the caller.
    ~ClipFileSync();
    ClipFileSync(const ClipFileSync&) = delete;
    ClipFileSync& operator=(const ClipFileSync&) = delete;

    struct Entry;

private:
    explicit ClipFileSync(std::shared_ptr<Entry> entry);
    std::shared_ptr<Entry> entry_;
};

}  // namespace ravo::media
