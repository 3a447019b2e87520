// Finishing an AVI file whose writer stopped before it wrote its index and header sizes
// (the recording's disk filled up, a write failed): the file is walked from its stream
// list, cut back to the end of the last whole frame, given an "idx1" index of the frames
// that are there, and its RIFF, "movi", frame-count and length fields are set to match.
// When the disk has no room for the index, the last frames give theirs up, one at a
// time, until the index fits. The result is a playable clip of everything recorded.
#pragma once

#include <QString>

namespace ravo::avi {

struct FinaliseResult {
    bool ok = false;
    int frames = 0;  // frames kept in the file
    QString error;   // why the file could not be finished
};

// Finishes `path` in place as described above. A file that already ends in an index
// is left unchanged (ok, with its frame count).
FinaliseResult finaliseInterruptedAvi(const QString& path);

}  // namespace ravo::avi
