// Clips left unfinished: a clip whose writer was killed (a crash, a power cut, the process
// ended by force) keeps the header written at its start, with placeholder sizes, no frame
// count and no index, so players see no length. At the next start such clips of ours are
// finished and the user is told once which.
//
// "Ours": every AVI file the program writes (a recording, a timed clip, a conversion's
// video) is noted in the clip notes (ClipNotes.h) while it is written, with the device and
// inode of the file its writer created; a noted path that names another file now (the
// name reused by another program, the clip replaced) is left alone. A recording also
// carries the recorder's software tag (an INFO "ISFT" entry written with the header), which
// the file must still carry; a note without the file's identity (an earlier version's) is
// not proof enough without that tag. Besides, a clip in the clip folders that carries the
// tag is ours. The device and inode of a deleted clip are soon given to another file: a note
// also says when its file was born, where the file system keeps it, and a file born at
// another time is not the clip. A clip being written is never touched: its writer holds a
// shared lock on the file (RecordingLock), the repair takes the file only with an exclusive
// lock, and a file another process holds open for writing (a program that takes no lock) is
// left to a later start, as is a file whose note's writer still runs.
//
// A clip is finished in a copy that replaces it only once the copy is complete on disk and
// the clip's path still names the file that was repaired; when the disk has no room for a
// copy, the clip is finished in place (the index appended, the headers patched, the frames
// left where they are). A clip without a single picture is left as it is and told of once.
//
// Each clip repaired (or found beyond repair) is noted until the user has been told of it
// (markClipRepairsTold): a start cut off before its message tells it at the next start.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/avi/ClipNotes.h"

namespace ravo::avi {

// The software tag the recorder writes into every clip it makes.
inline constexpr char kRecorderTag[] = "RAVO Viewer";

// True when `head` (the first bytes of a file of `fileSize` bytes) is a clip of ours that
// its recorder left unfinished: RIFF "AVI " with our software tag, and a "movi" list still
// at its placeholder size with frame data after it.
bool isUnfinishedRecording(const std::uint8_t* head, std::size_t size, std::uint64_t fileSize);
// True when `head` (the first bytes of a file) is RIFF "AVI " with the recorder's software tag
// in its header.
bool carriesRecorderTag(const std::uint8_t* head, std::size_t size);

// What the repair must find at a clip's path before it changes the file.
struct ClipIdentity {
    std::uint64_t dev = 0, ino = 0;  // the file its writer created; 0, 0: not known
    // When that file was born; 0, 0: not known. A file at the same device and inode born at
    // another time is another file (the inode given again once the clip was deleted).
    std::int64_t bornSec = 0;
    std::uint32_t bornNsec = 0;
    bool needsTag = true;  // the file must carry the recorder's software tag
};

struct ClipRepair {
    QString path;
    ClipSource source = ClipSource::Recording;
    bool ok = false;
    int frames = 0;            // frames in the finished clip
    QString error;             // why it could not be finished (the clip is then left as it was)
    bool busy = false;         // another program holds the clip: it is being written
    bool noPicture = false;    // the clip holds no picture to keep; it was left as it is
    bool inPlace = false;      // finished in place, for want of room for a copy
    bool wasFinished = false;  // nothing was left to do
    int framesGivenUp = 0;     // whole frames dropped to make room for the index in place
    bool notOurs = false;      // the path names a file that is not the clip: left alone
};

// Called with the identity, size and frames of a finished copy just before it takes the
// clip's place, or with the clip's identity, size 0 and its frames before it is finished in
// place.
using BeforeReplace =
    std::function<void(std::uint64_t dev, std::uint64_t ino, std::uint64_t size, int frames)>;

// Finishes one unfinished clip as described above, if the file at `path` is `expected`.
// Anything that fails leaves the clip as it was.
ClipRepair repairRecording(const QString& path, const ClipIdentity& expected = {},
                           const BeforeReplace& beforeReplace = {});

// The unfinished clips of ours (those noted as being written, and those among the "*.avi"
// files of `folders`) finished one by one; clips being written are left alone. The clips an
// earlier start repaired but did not tell of are reported again as that start left them.
// Each clip that could not be finished is reported until it is marked told: later calls then
// pass it over until it changes. Stale files of interrupted repairs and of replaced
// recordings cut off by a kill are removed first.
std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy = QString());

// The clips of `told` (results of repairUnfinishedRecordings) have been told to the user:
// their notes go, and a clip that could not be finished is noted as told.
void markClipRepairsTold(const std::vector<ClipRepair>& told);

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
