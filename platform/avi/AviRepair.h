// Clips left unfinished: a clip whose writer was killed (a crash, a power cut, the process
// ended by force) keeps the header written at its start, with placeholder sizes, no frame
// count and no index, so players see no length. At the next start such clips of ours are
// finished and the user is told once which.
//
// "Ours": every AVI file the program writes (a recording, a timed clip, a conversion's
// video) is noted in the clip notes (ClipNotes.h) while it is written; besides, a clip in
// the clip folders that carries the recorder's software tag (an INFO "ISFT" entry written
// with the header) is ours. A clip being written is never touched: its writer holds a
// shared lock on the file (RecordingLock), and the repair takes the file only with an
// exclusive lock.
//
// A clip is finished in a copy that replaces it only once the copy is complete on disk and
// the clip's path still names the file that was repaired; when the disk has no room for a
// copy, the clip is finished in place (the index appended, the headers patched, the frames
// left where they are). A clip without a single picture is left as it is and told of once.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravo::avi {

// The software tag the recorder writes into every clip it makes.
inline constexpr char kRecorderTag[] = "RAVO Viewer";

// True when `head` (the first bytes of a file of `fileSize` bytes) is a clip of ours that
// its recorder left unfinished: RIFF "AVI " with our software tag, and a "movi" list still
// at its placeholder size with frame data after it.
bool isUnfinishedRecording(const std::uint8_t* head, std::size_t size, std::uint64_t fileSize);

struct ClipRepair {
    QString path;
    bool ok = false;
    int frames = 0;            // frames in the finished clip
    QString error;             // why it could not be finished (the clip is then left as it was)
    bool busy = false;         // another program holds the clip: it is being written
    bool noPicture = false;    // the clip holds no picture to keep; it was left as it is
    bool inPlace = false;      // finished in place, for want of room for a copy
    bool wasFinished = false;  // nothing was left to do
};

// Finishes one unfinished clip as described above. Anything that fails leaves the clip as
// it was.
ClipRepair repairRecording(const QString& path);

// The unfinished clips of ours (those noted as being written, and those among the "*.avi"
// files of `folders`) finished one by one; clips being written are left alone. Each clip
// that could not be finished is reported once: later calls pass it over until it changes.
// Stale files of interrupted repairs are removed first.
std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy = QString());

// Removes from `folder` the hidden copies that repairs cut off by a kill left behind
// (".<clip>.repair-XXXXXX" that no running repair holds). Returns how many went.
int removeStaleRepairCopies(const QString& folder);

// Held by a writer while it writes a clip, so no repair takes it.
class RecordingLock {
public:
    explicit RecordingLock(const QString& path);
    ~RecordingLock();
    RecordingLock(const RecordingLock&) = delete;
    RecordingLock& operator=(const RecordingLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace ravo::avi
