// Recordings left unfinished: a clip whose recorder was killed (a crash, a power cut, the
// process ended by force) keeps the header the multiplexer wrote at its start, with
// placeholder sizes, no frame count and no index, so players see no length. At the next
// start such clips of ours are finished, each in a copy that replaces the clip only once
// it is complete on disk, and the user is told which.
//
// "Ours": the recorder names the program in the clip's software tag (an INFO "ISFT"
// entry written with the header), and only clips carrying it are touched. A clip being
// recorded is never touched: the recorder holds a shared lock on its file for the whole
// recording (RecordingLock), and the repair takes the file only with an exclusive lock.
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
    int frames = 0;     // frames in the finished clip
    QString error;      // why it could not be finished (the clip is then left as it was)
    bool busy = false;  // another program holds the clip: it is recording it
};

// Finishes one unfinished clip: the file is copied beside itself, the copy finished
// (finaliseInterruptedAvi) and flushed to the disk, then renamed over the clip. Anything
// that fails leaves the clip as it was.
ClipRepair repairRecording(const QString& path);

// The unfinished clips of ours among the "*.avi" files of `folders`, finished one by one;
// `busy` (the clip this program records now, if any) and clips another program records
// are left alone.
std::vector<ClipRepair> repairUnfinishedRecordings(const QStringList& folders,
                                                   const QString& busy = QString());

// Held by the recorder while it writes a clip, so no repair takes it.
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
