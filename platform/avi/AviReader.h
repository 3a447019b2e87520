// AviFrameIndex: where the frames of an AVI file's first video stream lie, so that a
// frame's bytes can be read straight from the file.
//
// The stream's facts come from the header list (stream header and format); the frames
// are the stream's chunks in the "movi" lists of every RIFF segment (the first "AVI "
// and any OpenDML "AVIX" after it), in file order, walked only as far as the frames
// asked for so far (the chunk walk of AviChunks.h, which the repair of unfinished clips
// shares, so both find the same stream). A damaged or cut-off file ends the walk at its
// last whole chunk; nothing here reads past the file or trusts a size it has not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/avi/AviChunks.h"
#include "platform/avi/AviWriter.h"

namespace ravo::avi {

// Whether path is a regular file that starts as an AVI file does: "RIFF", a size, "AVI ".
// What a file holds is told by these bytes, never by its name.
bool hasAviSignature(const std::string& path);

class AviFrameIndex {
public:
    AviFrameIndex() = default;
    ~AviFrameIndex();
    AviFrameIndex(const AviFrameIndex&) = delete;
    AviFrameIndex& operator=(const AviFrameIndex&) = delete;

    // Reads the headers of path. False when it is not an AVI file with a video stream.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const AviVideoStream& stream() const { return stream_; }

    // Where frame n's data lies (0-based, in file order), walking on as far as needed.
    // False when the file has no such whole frame.
    bool frame(int n, ChunkEntry& where);

    // Whether the walk so far met a frame chunk without data (a dropped frame, which
    // readers handle in their own ways).
    bool sawEmptyFrame() const { return sawEmptyFrame_; }

    // Reads a frame's bytes into bytes. Safe to call from another thread while this
    // thread goes on using the index (a positioned read of an open file).
    bool read(const ChunkEntry& where, std::vector<std::uint8_t>& bytes) const;

private:
    bool walkOne();
    bool nextMovi();

    int fd_ = -1;
    RiffBytes file_;
    AviVideoStream stream_;
    std::vector<ChunkEntry> frames_;
    // The walk: the RIFF segments, and the lists being read in the current one, innermost
    // last.
    RiffWalk segments_;
    std::vector<RiffWalk> lists_;
    bool walkEnded_ = false;
    bool sawEmptyFrame_ = false;
};

}  // namespace ravo::avi
