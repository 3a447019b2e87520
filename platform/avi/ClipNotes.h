// A record, kept in the user's profile, of the AVI files the program is writing, so that
// one a kill, a crash or a power cut leaves unfinished is found at the next start
// wherever it lies (a recording saved through the save dialog, a timed clip, a
// conversion's video), not only in the clip folders.
//
// A writer notes its file before it creates it and clears the note once the file is
// finished (or removed). The start-up repair reads the notes, finishes or reports each
// clip once, and clears them. It also notes the clips it could not finish and has told
// the user of, so that no later start tells of them again.
//
// The record is a small text file replaced atomically under a file lock (two running
// programs share it); a line that cannot be read is skipped, and the record keeps at most
// kMaxClipNotes notes (the oldest go first).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ravo::avi {

inline constexpr int kMaxClipNotes = 200;

struct ClipNote {
    enum class Kind { Writing, Told };
    Kind kind = Kind::Writing;
    QString path;  // absolute
    // Writing: the process that writes the file.
    std::int64_t pid = 0;
    // Told: which file was told of (it is told again only once it changed).
    std::uint64_t dev = 0, ino = 0, size = 0;
};

// Where the record lies (a file in the user's data folder). Empty: nothing is noted.
void setClipNotesFile(const QString& file);
QString clipNotesFile();

// This process starts writing `clip`: called before the file is created.
void noteClipWriting(const QString& clip);
// The file is finished or gone: its note is cleared.
void noteClipFinished(const QString& clip);

std::vector<ClipNote> readClipNotes();
// Under the record's lock: the notes `drop` picks are removed and `add` appended.
bool updateClipNotes(const std::function<bool(const ClipNote&)>& drop,
                     const std::vector<ClipNote>& add);

}  // namespace ravo::avi
