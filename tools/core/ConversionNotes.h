// A record, kept in the user's profile, of the conversions a quit or a kill cut short, so
// that the next start tells the user what was left half done.
//
// Video to Pictures is noted when it starts (a kill leaves the note: the pictures written
// until then are in its folder) and again, with how far it came, when the program ends
// before it has; its note goes when it finishes. Pictures to Video is noted only when the
// program ends before it has finished: its video is closed with the pictures so far (a
// kill leaves it to the clip repair, which tells it). Each note carries the process that
// wrote it, so a start does not tell of a conversion another copy of the program runs now.
//
// The record is a small text file replaced atomically; a line that cannot be read is
// skipped, and the file is read only up to a bound.
#pragma once

#include <QString>
#include <vector>

namespace ravo::tools {

struct ConversionNote {
    enum class Kind { VideoToPictures, PicturesToVideo };
    Kind kind = Kind::VideoToPictures;
    QString source;  // the video read, or the pictures' folder
    QString target;  // the pictures' folder, or the video written
    int done = -1;   // pictures written (or put in the video); -1: not known (a kill)
    int total = 0;   // pictures the conversion was to make (or take)
    long long pid = 0;
};

// Where the record lies; empty: nothing is noted.
void setConversionNotesFile(const QString& file);
// This process runs (or ended part way through) the conversion of note.kind: its note
// replaces this process's note of that kind.
void noteConversion(const ConversionNote& note);
// This process's note of that kind is cleared: the conversion finished.
void clearConversionNote(ConversionNote::Kind kind);
// At a start: the notes of processes that run no more, the conversions to tell of. They
// stay in the record until forgetConversionNotes is called with them, once the user was
// told.
std::vector<ConversionNote> cutConversions();
void forgetConversionNotes(const std::vector<ConversionNote>& told);

}  // namespace ravo::tools
