// Finishing an AVI file whose writer stopped before it wrote its index and header sizes
// (the recording's disk filled up, a write failed, the program was killed): the file is
// walked from its stream list, cut back to the end of the last whole chunk, given an
// "idx1" index of the chunks that are there, and its RIFF, "movi", frame-count and length
// fields are set to match. When the disk has no room for the index, the last frames give
// theirs up, one at a time, until the index fits. The result is a playable clip of
// everything recorded.
//
// Only the frames of the video stream count as frames; the index flags as key frames
// only the frames whose bitstream says they are (AviKeyFrames.h).
#pragma once

#include <QString>
#include <cstdint>

namespace ravo::avi {

struct FinaliseResult {
    bool ok = false;
    int frames = 0;  // frames of the video stream kept in the file
    QString error;   // why the file could not be finished
    // The file holds no picture a player could show (no video stream format, or not one
    // whole frame); it was left unchanged.
    bool noPicture = false;
};

// What an unfinished file holds, without changing it.
struct AviSurvey {
    bool avi = false;              // RIFF "AVI " with a header list and a "movi" list
    bool videoStream = false;      // a video stream with its format
    bool finished = false;         // its index is written and its sizes match
    int frames = 0;                // whole frames of the video stream
    int pictures = 0;              // of them, frames with data (not dropped frames)
    std::uint64_t indexBytes = 0;  // the bytes the index of the whole chunks takes
};
AviSurvey surveyAvi(int fd);

// Finishes `path` in place as described above. A file that already ends in an index
// is left unchanged (ok, with its frame count).
FinaliseResult finaliseInterruptedAvi(const QString& path);
// The same for a file open for reading and writing.
FinaliseResult finaliseInterruptedAvi(int fd);

}  // namespace ravo::avi
