// AviWriter: our own RIFF AVI writer for one video stream.
//
// Frames are stored uncompressed ("DIB ": 24-bit BGR rows bottom-up, padded to 4
// bytes, chunk id "00db") or as Motion-JPEG ("MJPG", each frame one JPEG through
// libjpeg-turbo, chunk id "00dc"); every frame is a key frame. The frame rate is
// rate / scale frames per second, as a stream header stores it.
//
// Files of any length: the first RIFF "AVI " holds the headers, its frames and the
// classic "idx1" index; when a RIFF would grow past the segment limit (1 GiB by
// default) the writer goes on in a further RIFF "AVIX" and indexes every segment with
// an OpenDML standard index ("ix00"), found through the super index ("indx") in the
// stream header list. Readers without OpenDML still see the first segment whole.
//
// Faults: a failed write (full disk, vanished folder) makes the writer cut the file
// back to the end of the last whole frame and refuse every later frame; close() then
// still writes the indexes and headers for the frames that were written, so what was
// written stays a valid, playable file whenever the disk has room for the index.
// errorText() says what went wrong.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/Image24.h"

namespace ravo::avi {

enum class VideoCodec { Dib, Mjpg };

struct VideoFormat {
    int width = 0;
    int height = 0;
    std::uint32_t scale = 1;  // time units per frame
    std::uint32_t rate = 25;  // time units per second
    VideoCodec codec = VideoCodec::Dib;
    int jpegQuality = 90;  // MJPG only, 1..100
};

// ---- Index logic (pure, exposed for tests) ----------------------------------

constexpr std::uint64_t kDefaultRiffLimit = 1ull << 30;  // 1 GiB per RIFF segment
constexpr int kSuperIndexSlots = 1024;                   // segments one file can hold

// One frame chunk as an index sees it: file offset of the chunk's data (after its
// 8-byte header) and the data size.
struct ChunkEntry {
    std::uint64_t dataOffset = 0;
    std::uint32_t size = 0;
};

// True when a chunk of chunkBytes (header and padding included) would, with the
// segment's standard index grown by one entry, carry a RIFF that started at
// riffStart and now ends at riffEnd past limit. A segment without frames never
// splits, so a single frame larger than the limit still gets written.
bool needsNewRiff(std::uint64_t riffStart, std::uint64_t riffEnd, std::uint64_t chunkBytes,
                  std::size_t entriesInSegment, std::uint64_t limit);

// Bytes of an "ix00" standard index chunk (header included) of n entries.
std::uint64_t standardIndexBytes(std::size_t n);

// The "ix00" chunk for one segment: base offset = the lowest data offset less 8;
// every entry's offset is relative to it (dataOffset - base). Empty input gives a
// chunk without entries.
std::vector<std::uint8_t> standardIndexChunk(const char chunkId[4],
                                             std::span<const ChunkEntry> entries);

// The "indx" super index (header included) with kSuperIndexSlots slots, of which
// the first entries.size() are used: (file offset of an ix00 chunk, its size, frames).
struct SuperEntry {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t duration = 0;
};
std::vector<std::uint8_t> superIndexChunk(const char chunkId[4], std::span<const SuperEntry> used);

// ---- Writer -----------------------------------------------------------------

class AviWriter {
public:
    explicit AviWriter(std::uint64_t riffLimit = kDefaultRiffLimit);
    ~AviWriter();  // closes an open file
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or replaces) path and writes the headers. False with errorText() when
    // the format is unusable or the file cannot be created.
    bool open(const std::string& path, const VideoFormat& format);
    // The same into fd, an empty file the caller created at path (exclusively, so no
    // existing file is ever truncated); the writer takes it over, even on failure.
    bool open(const std::string& path, const VideoFormat& format, int fd);
    bool isOpen() const { return file_ != nullptr; }

    // Appends one key frame of the stream's size. False when the frame has another
    // size, the writer has failed before, or the write failed.
    bool addFrame(const Image24& frame);
    // Appends one frame whose chunk data is already encoded (DIB rows or one JPEG).
    bool addEncodedFrame(const std::uint8_t* data, std::size_t size);

    // Writes the indexes, patches the headers and closes. False when any of that
    // failed or a frame write had failed before (errorText() tells).
    bool close();

    bool failed() const { return failed_; }
    const std::string& errorText() const { return error_; }
    std::uint32_t frameCount() const { return totalFrames_; }
    int riffCount() const { return static_cast<int>(segments_.size()); }
    const VideoFormat& format() const { return format_; }

private:
    struct Segment {
        std::uint64_t riffStart = 0;  // offset of "RIFF"
        std::uint64_t moviStart = 0;  // offset of "LIST" of the movi list
        std::vector<ChunkEntry> chunks;
    };

    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    bool append(const void* data, std::size_t size);
    bool startSegment();
    bool finishSegment(Segment& s);
    void fail(const std::string& what);
    std::vector<std::uint8_t> headerBlock() const;

    std::uint64_t riffLimit_;
    std::FILE* file_ = nullptr;
    std::string path_;
    VideoFormat format_;
    char chunkId_[4] = {'0', '0', 'd', 'b'};
    std::uint64_t end_ = 0;  // current end of the file
    std::uint64_t maxChunk_ = 0;
    std::uint32_t totalFrames_ = 0;
    std::vector<Segment> segments_;
    std::vector<SuperEntry> super_;
    std::vector<std::uint8_t> scratch_;
    bool failed_ = false;
    std::string error_;
};

}  // namespace ravo::avi
