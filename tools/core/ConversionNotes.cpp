/*
 * Keeps the conversion notes in one text file, one tab-separated line per note, and changes it
 * only by reading every note, editing the list and replacing the whole file. A note belongs to the
 * process whose pid it carries. noteConversion and clearConversionNote touch only this process's
 * note of one kind, so through them a process keeps at most one note per kind. cutConversions
 * picks the notes whose process has ended, and forgetConversionNotes drops them. With no file set,
 * every call does nothing and reads give no notes.
 */
#include "tools/core/ConversionNotes.h"

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <cerrno>

#include "core/AtomicFile.h"
#include "core/Log.h"

namespace ravo::tools {
namespace {

QString notesFile;
constexpr long long kMaxNotesBytes = 256 * 1024;

// Signal 0 only probes. kill succeeds for a live process, and EPERM means the process exists but
// may not be signalled, so both count as running. Zero or negative pids never count, since kill
// would address process groups there.
bool processRuns(long long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Cells go in the order decode expects: pid, kind tag, done, total, source, target. The paths are
// percent-encoded so a tab or newline in a name cannot split a cell or a line, and done -1 is
// written as "-1".
QByteArray encode(const ConversionNote& n) {
    return QByteArray::number(n.pid) + '\t' +
           (n.kind == ConversionNote::Kind::VideoToPictures ? "V2I" : "I2V") + '\t' +
           QByteArray::number(n.done) + '\t' + QByteArray::number(n.total) + '\t' +
           n.source.toUtf8().toPercentEncoding() + '\t' + n.target.toUtf8().toPercentEncoding() +
           '\n';
}

// A line is kept only with exactly six cells, a known kind tag, numeric pid, done and total, and a
// non-empty target. Otherwise n may be partly filled, and the caller drops it.
bool decode(const QByteArray& line, ConversionNote& n) {
    const QList<QByteArray> cells = line.split('\t');
    if (cells.size() != 6) return false;
    bool okPid = false, okDone = false, okTotal = false;
    n.pid = cells[0].toLongLong(&okPid);
    if (cells[1] == "V2I")
        n.kind = ConversionNote::Kind::VideoToPictures;
    else if (cells[1] == "I2V")
        n.kind = ConversionNote::Kind::PicturesToVideo;
    else
        return false;
    n.done = cells[2].toInt(&okDone);
    n.total = cells[3].toInt(&okTotal);
    n.source = QString::fromUtf8(QByteArray::fromPercentEncoding(cells[4]));
    n.target = QString::fromUtf8(QByteArray::fromPercentEncoding(cells[5]));
    return okPid && okDone && okTotal && !n.target.isEmpty();
}

// The newline after the last note leaves an empty piece, which is skipped like any unreadable
// line. Any outcome other than Read gives no notes, so an absent record reads as empty.
std::vector<ConversionNote> readNotes() {
    std::vector<ConversionNote> notes;
    if (notesFile.isEmpty()) return notes;
    const files::FileStart start = files::readFileStart(notesFile, kMaxNotesBytes);
    if (start.outcome != files::FileStart::Outcome::Read) return notes;
    for (const QByteArray& line : start.bytes.split('\n')) {
        ConversionNote n;
        if (!line.isEmpty() && decode(line, n)) notes.push_back(std::move(n));
    }
    return notes;
}

// An empty list still replaces the file, leaving it empty. A failed write is only logged, and
// callers go on as if it was written.
void writeNotes(const std::vector<ConversionNote>& notes) {
    if (notesFile.isEmpty()) return;
    QByteArray bytes;
    for (const ConversionNote& n : notes) bytes += encode(n);
    const files::WriteResult written = files::replaceFile(notesFile, bytes);
    if (!written) log::append("Conversion notes not written: " + written.error.toStdString());
}

// The pid is compared with this process's own, so notes that other running copies wrote are never
// matched.
bool ours(const ConversionNote& n, ConversionNote::Kind kind) {
    return n.kind == kind && n.pid == static_cast<long long>(::getpid());
}

}  // namespace

void setConversionNotesFile(const QString& file) {
    notesFile = file;
}

void noteConversion(const ConversionNote& note) {
    if (notesFile.isEmpty()) return;
    std::vector<ConversionNote> notes = readNotes();
    std::erase_if(notes, [&](const ConversionNote& n) { return ours(n, note.kind); });
    ConversionNote mine = note;
    // Whatever pid the caller put in the note is replaced with this process's.
    mine.pid = ::getpid();
    notes.push_back(mine);
    writeNotes(notes);
}

void clearConversionNote(ConversionNote::Kind kind) {
    if (notesFile.isEmpty()) return;
    std::vector<ConversionNote> notes = readNotes();
    const auto before = notes.size();
    std::erase_if(notes, [&](const ConversionNote& n) { return ours(n, kind); });
    // The file is rewritten only when a note was actually removed.
    if (notes.size() != before) writeNotes(notes);
}

std::vector<ConversionNote> cutConversions() {
    std::vector<ConversionNote> cut;
    // Read at a start: a note of this process's number is one an ended process left.
    const long long self = ::getpid();
    // The record is not changed here, and the notes returned stay in it until
    // forgetConversionNotes.
    for (ConversionNote& n : readNotes())
        if (n.pid == self || !processRuns(n.pid)) cut.push_back(std::move(n));
    return cut;
}

void forgetConversionNotes(const std::vector<ConversionNote>& told) {
    if (told.empty() || notesFile.isEmpty()) return;
    std::vector<ConversionNote> notes = readNotes();
    const auto before = notes.size();
    // A note is forgotten when its pid, kind and target match a told one. Source, done and total
    // are not compared, so a note rewritten with new progress since it was read still matches.
    std::erase_if(notes, [&](const ConversionNote& n) {
        for (const ConversionNote& t : told)
            if (t.pid == n.pid && t.kind == n.kind && t.target == n.target) return true;
        return false;
    });
    if (notes.size() != before) writeNotes(notes);
}

}  // namespace ravo::tools
