/*
 * Indexes the frames of an AVI file's first video stream on demand, reading only a regular file.
 * open checks the head and sets up a walk over the top-level segments. frame() calls walkOne until
 * enough frames are known, and walkOne calls nextMovi whenever no list is left to read. close
 * resets the walk and the index, so open can start afresh on the same object, and read needs only
 * fd_ and file_.
 */
#include "platform/avi/AviReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravo::avi {

bool hasAviSignature(const std::string& path) {
    // Not held up by a named pipe under an AVI name: only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool avi = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     isAviRiff(RiffBytes(fd, std::uint64_t(st.st_size)));
    ::close(fd);
    return avi;
}

AviFrameIndex::~AviFrameIndex() {
    close();
}

void AviFrameIndex::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    file_ = {};
    stream_ = {};
    frames_.clear();
    segments_ = {};
    lists_.clear();
    walkEnded_ = false;
    sawEmptyFrame_ = false;
}

bool AviFrameIndex::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    file_ = RiffBytes(fd_, std::uint64_t(st.st_size));
    const AviHead head = readAviHead(file_);
    // A negative stream number means the head named no video stream.
    if (!head.avi || head.video.number < 0) {
        close();
        return false;
    }
    stream_ = head.video;
    segments_ = RiffWalk(file_, 0, file_.size());
    return true;
}

bool AviFrameIndex::nextMovi() {
    // The RIFF segments follow one another; each holds one "movi" list.
    for (RiffChunk riff; segments_.next(riff);) {
        // Any top-level chunk other than an "AVI " or "AVIX" RIFF ends the search, even if more
        // segments follow it.
        if (!riff.is("RIFF") || !(isFourcc(riff.type, "AVI ") || isFourcc(riff.type, "AVIX")))
            return false;
        // A writer that stopped early leaves the size short or zero: the file's end bounds it.
        std::uint64_t end = riff.size >= 4 ? riff.dataEnd() : file_.size();
        // A segment that reaches past the file's end moves the segment walk to the end, so no
        // further segment is looked for.
        if (end >= file_.size()) {
            end = file_.size();
            segments_.moveTo(end);
        }
        RiffWalk chunks(file_, riff.at + 12, end);
        for (RiffChunk c; chunks.next(c);)
            if (c.isList("movi")) {
                const std::uint64_t moviEnd =
                    c.size < 4 || c.dataEnd() > file_.size() ? file_.size() : c.dataEnd();
                // Only the first "movi" list of each segment is read.
                lists_.push_back(RiffWalk(file_, c.at + 12, moviEnd));
                return true;
            }
    }
    return false;
}

bool AviFrameIndex::walkOne() {
    while (!walkEnded_) {
        if (lists_.empty() && !nextMovi()) break;
        RiffChunk c;
        // An exhausted list is dropped, and the enclosing list goes on from where it stopped.
        if (!lists_.back().next(c)) {
            lists_.pop_back();
            continue;
        }
        if (c.dataEnd() > file_.size()) break;  // cut off: the frames before it are the whole file
        if (c.is("LIST")) {
            // Only "rec " lists are entered; any other list is skipped whole.
            if (c.size >= 4 && isFourcc(c.type, "rec ")) lists_.push_back(lists_.back().into(c));
            continue;
        }
        // Chunks of other streams and index chunks are passed over.
        if (isFrameChunk(c.id, stream_.number)) {
            if (c.size == 0) sawEmptyFrame_ = true;
            frames_.push_back({c.data(), c.size});
            return true;
        }
    }
    // The end is latched, so later calls return false at once without walking again.
    walkEnded_ = true;
    return false;
}

bool AviFrameIndex::frame(int n, ChunkEntry& where) {
    if (fd_ < 0 || n < 0) return false;
    // With 3 frames known and n = 10, the walk goes on until 11 frames are known, or stops short
    // and fails.
    while (std::size_t(n) >= frames_.size())
        if (!walkOne()) return false;
    where = frames_[std::size_t(n)];
    return true;
}

bool AviFrameIndex::read(const ChunkEntry& where, std::vector<std::uint8_t>& bytes) const {
    if (fd_ < 0 || where.dataOffset + where.size > file_.size()) return false;
    bytes.resize(where.size);
    // A dropped frame gives an empty buffer and true without reading.
    return where.size == 0 || file_.read(where.dataOffset, bytes.data(), where.size);
}

}  // namespace ravo::avi
