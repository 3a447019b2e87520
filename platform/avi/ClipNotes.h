// A record, kept in the user's profile, of the AVI files the program is writing, so that
// one a kill, a crash or a power cut leaves unfinished is found at the next start
// wherever it lies (a recording saved through the save dialog, a timed clip, a
// conversion's video), not only in the clip folders.
//
// A writer notes its file before it creates it, notes what identifies the file once it has
// created it (its device and inode, and whether it carries the recorder's tag), and clears
// the note once the file is finished (or removed). The start-up repair reads the notes and
// finishes only a file that still is the clip noted; it notes each clip it repaired (or
// could not) until the user has been told, so that a start cut off before its message tells
// it at the next start; a clip that could not be finished is then noted as told, so that no
// later start tells of it again.
//
// The record is a small text file replaced atomically under a file lock (two running
// programs share it). It is flushed to the disk once a file is made or repaired, since it
// exists for power cuts; a note dropped is not waited for (one a power cut brings back names
// a finished clip, which the repair passes over), nor a note made just before its file. A
// line that cannot be read is skipped, and the record keeps at most kMaxClipNotes notes (the
// oldest go first).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ravo::avi {

inline constexpr int kMaxClipNotes = 200;

// What wrote a clip: it says what the user is told of it.
enum class ClipSource {
    Unknown,     // a note of an earlier version, which did not say
    Recording,   // the camera's recording (also a timed clip)
    Conversion,  // a video made from pictures
};

struct ClipNote {
    enum class Kind {
        Writing,   // a writer is writing the file
        Repaired,  // the start-up repair finished it (or could not): the user is yet to be told
        Told,      // the user was told it could not be finished
    };
    Kind kind = Kind::Writing;
    QString path;  // absolute
    // Writing: the process that writes the file. Repaired: the process that repaired it.
    std::int64_t pid = 0;
    ClipSource source = ClipSource::Unknown;
    // Writing: the file the writer created (0 and 0 until it is created, and in notes of an
    // earlier version). Repaired, Told: the file as the repair left it (told again only once
    // it changed).
    std::uint64_t dev = 0, ino = 0, size = 0;
    // Writing: when the writing process started (in clock ticks after the system's start; 0
    // in notes of an earlier version), so that a later process given the same number is not
    // taken for the writer.
    std::uint64_t started = 0;
    // Writing: when the file the writer created was born (0, 0 where the file system does not
    // keep it, and in notes of an earlier version). A file made later at the same device and
    // inode (the number given again once the clip was deleted) was born later.
    std::int64_t bornSec = 0;
    std::uint32_t bornNsec = 0;
    // Writing: the file carries the recorder's software tag (a recording does).
    bool tagged = false;
    // Repaired: what the repair did.
    bool ok = false;
    int frames = 0;
    int framesGivenUp = 0;
    bool inPlace = false;
    QString error;

    bool hasIdentity() const { return dev != 0 || ino != 0; }
    bool hasBirth() const { return bornSec != 0 || bornNsec != 0; }
};

// When process `pid` started (clock ticks after the system's start), 0 when no such process
// runs or it cannot be told.
std::uint64_t processStartTime(std::int64_t pid);
// Whether the process `pid` runs, and is the one that started at `started` (when not 0).
bool processRuns(std::int64_t pid, std::uint64_t started);
// Whether the writer of a Writing note still runs.
bool writerRuns(const ClipNote& note);

// The birth time of the open file `fd`: false where the file system does not keep it.
bool fileBirth(int fd, std::int64_t& sec, std::uint32_t& nsec);

// Whether the clip at `path` is being written now, by this program or another copy of it, as
// a recording (also one still being finished), a timed clip or a conversion's video: a note
// of a writer that still runs names it, or a writer holds the file's lock. Such a clip is
// neither replaced nor deleted.
bool clipBeingWritten(const QString& path);

// What is wrong with the record's file, or empty when it can be used (also when it is not
// there yet): a folder, a named pipe, a device, a link to nothing, a file that cannot be
// read or is far larger than a record can be. Looked at without waiting and without reading
// more than a record's bound.
QString clipNotesFileProblem();

// Where the record lies (a file in the user's data folder). Empty: nothing is noted.
void setClipNotesFile(const QString& file);
QString clipNotesFile();

// This process starts writing `clip`: called before the file is created.
void noteClipWriting(const QString& clip, ClipSource source);
// This process created `clip` as the open file `fd` (renamed to `clip` later, when it
// replaces a file): its identity is noted, so that the repair takes no other file for it.
void noteClipCreated(const QString& clip, int fd, ClipSource source, bool tagged);
// The file is finished or gone: its note is cleared.
void noteClipFinished(const QString& clip);

std::vector<ClipNote> readClipNotes();
// Under the record's lock: the notes `drop` picks are removed and `add` appended.
bool updateClipNotes(const std::function<bool(const ClipNote&)>& drop,
                     const std::vector<ClipNote>& add);
// Under the record's lock: `change` edits the notes read, which are then written back
// (unless it returns false: nothing to write), flushed to the disk when `durable`.
bool rewriteClipNotes(const std::function<bool(std::vector<ClipNote>&)>& change,
                      bool durable = true);

}  // namespace ravo::avi
