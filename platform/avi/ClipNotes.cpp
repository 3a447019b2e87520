#include "platform/avi/ClipNotes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/Log.h"

namespace ravo::avi {
namespace {

// A record larger than this (kMaxClipNotes notes of the longest paths take less) is not
// ours or damaged beyond use: it is not read, and the next note replaces it.
constexpr std::size_t kMaxRecordBytes = 8 * 1024 * 1024;
constexpr int kMaxPathBytes = 4096;

std::mutex notesMutex;
QString notesFile;

QByteArray encodePath(const QString& path) {
    return path.toUtf8().toPercentEncoding("/");
}

bool parseNumber(const QByteArray& text, std::uint64_t& out) {
    if (text.isEmpty() || text.size() > 20) return false;
    bool ok = false;
    out = text.toULongLong(&ok);
    return ok;
}
bool parsePid(const QByteArray& text, std::int64_t& pid) {
    std::uint64_t n = 0;
    if (!parseNumber(text, n) || n == 0 || n >= (1u << 30)) return false;
    pid = std::int64_t(n);
    return true;
}
bool parseSource(const QByteArray& text, ClipSource& source) {
    if (text == "r")
        source = ClipSource::Recording;
    else if (text == "c")
        source = ClipSource::Conversion;
    else if (text == "u")
        source = ClipSource::Unknown;
    else
        return false;
    return true;
}
QByteArray sourceText(ClipSource source) {
    return source == ClipSource::Recording ? "r" : source == ClipSource::Conversion ? "c" : "u";
}
bool parseFlag(const QByteArray& text, bool& flag) {
    if (text != "0" && text != "1") return false;
    flag = text == "1";
    return true;
}

// The lines, one a note, the path last:
//   W <pid> <path>                                   a writer (an earlier version's note)
//   C <pid> <source> <dev> <ino> <tagged> <path>     a writer (an earlier version's note)
//   D <pid> <started> <source> <dev> <ino> <born s> <born ns> <tagged> <path>
//                                                    a writer, and the file it created
//   R <pid> <source> <dev> <ino> <size> <ok> <frames> <given up> <in place> <error> <path>
//   T <dev> <ino> <size> <path>
bool parseLine(const QByteArray& line, ClipNote& note) {
    const QList<QByteArray> f = line.split('\t');
    if (f.isEmpty()) return false;
    const QByteArray path = QByteArray::fromPercentEncoding(f.back());
    if (path.isEmpty() || path.size() > kMaxPathBytes || !path.startsWith('/') ||
        path.contains('\0'))
        return false;
    note.path = QString::fromUtf8(path);
    if (note.path.toUtf8() != path) return false;  // not valid UTF-8
    std::uint64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    if (f[0] == "W" && f.size() == 3 && parsePid(f[1], note.pid)) {
        note.kind = ClipNote::Kind::Writing;
        return true;
    }
    if (f[0] == "C" && f.size() == 7 && parsePid(f[1], note.pid) &&
        parseSource(f[2], note.source) && parseNumber(f[3], a) && parseNumber(f[4], b) &&
        parseFlag(f[5], note.tagged)) {
        note.kind = ClipNote::Kind::Writing;
        note.dev = a;
        note.ino = b;
        return true;
    }
    std::uint64_t g = 0, h = 0;
    if (f[0] == "D" && f.size() == 10 && parsePid(f[1], note.pid) && parseNumber(f[2], a) &&
        parseSource(f[3], note.source) && parseNumber(f[4], b) && parseNumber(f[5], c) &&
        parseNumber(f[6], g) && g < (1ull << 62) && parseNumber(f[7], h) && h < 1000000000u &&
        parseFlag(f[8], note.tagged)) {
        note.kind = ClipNote::Kind::Writing;
        note.started = a;
        note.dev = b;
        note.ino = c;
        note.bornSec = std::int64_t(g);
        note.bornNsec = std::uint32_t(h);
        return true;
    }
    if (f[0] == "R" && f.size() == 12 && parsePid(f[1], note.pid) &&
        parseSource(f[2], note.source) && parseNumber(f[3], a) && parseNumber(f[4], b) &&
        parseNumber(f[5], c) && parseFlag(f[6], note.ok) && parseNumber(f[7], d) &&
        d < (1u << 31) && parseNumber(f[8], e) && e < (1u << 31) && parseFlag(f[9], note.inPlace) &&
        f[10].size() <= 9 * 1024) {
        note.kind = ClipNote::Kind::Repaired;
        note.dev = a;
        note.ino = b;
        note.size = c;
        note.frames = int(d);
        note.framesGivenUp = int(e);
        note.error = QString::fromUtf8(QByteArray::fromPercentEncoding(f[10]));
        return true;
    }
    if (f[0] == "T" && f.size() == 5 && parseNumber(f[1], a) && parseNumber(f[2], b) &&
        parseNumber(f[3], c)) {
        note.kind = ClipNote::Kind::Told;
        note.dev = a;
        note.ino = b;
        note.size = c;
        return true;
    }
    return false;
}

QByteArray lineOf(const ClipNote& n) {
    auto num = [](std::uint64_t v) { return QByteArray::number(qulonglong(v)); };
    const QByteArray t("\t");
    switch (n.kind) {
        case ClipNote::Kind::Writing:
            return "D\t" + num(std::uint64_t(n.pid)) + t + num(n.started) + t +
                   sourceText(n.source) + t + num(n.dev) + t + num(n.ino) + t +
                   num(std::uint64_t(std::max<std::int64_t>(n.bornSec, 0))) + t +
                   num(n.bornNsec) + t + (n.tagged ? "1" : "0") + t + encodePath(n.path) + "\n";
        case ClipNote::Kind::Repaired:
            return "R\t" + num(std::uint64_t(n.pid)) + t + sourceText(n.source) + t + num(n.dev) +
                   t + num(n.ino) + t + num(n.size) + t + (n.ok ? "1" : "0") + t +
                   num(std::uint64_t(std::max(n.frames, 0))) + t +
                   num(std::uint64_t(std::max(n.framesGivenUp, 0))) + t + (n.inPlace ? "1" : "0") +
                   t + n.error.left(1000).toUtf8().toPercentEncoding() + t + encodePath(n.path) +
                   "\n";
        case ClipNote::Kind::Told:
            break;
    }
    return "T\t" + num(n.dev) + t + num(n.ino) + t + num(n.size) + t + encodePath(n.path) + "\n";
}

std::vector<ClipNote> readNotes(const QString& file) {
    std::vector<ClipNote> notes;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ravo::files::readWholeFile(QFile::encodeName(file).toStdString(), bytes, kMaxRecordBytes,
                                    &why))
        return notes;
    const QByteArray all(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    for (const QByteArray& line : all.split('\n')) {
        ClipNote n;
        if (!line.isEmpty() && parseLine(line, n)) notes.push_back(std::move(n));
    }
    return notes;
}

// Holds the record's lock file (shared by every program that uses the record).
struct RecordLock {
    int fd = -1;
    explicit RecordLock(const QString& file) {
        fd = ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
            if (errno != EINTR) break;
    }
    ~RecordLock() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void setClipNotesFile(const QString& file) {
    std::lock_guard guard(notesMutex);
    notesFile = file;
}

QString clipNotesFile() {
    std::lock_guard guard(notesMutex);
    return notesFile;
}

std::vector<ClipNote> readClipNotes() {
    std::lock_guard guard(notesMutex);
    if (notesFile.isEmpty()) return {};
    RecordLock lock(notesFile);
    return readNotes(notesFile);
}

bool rewriteClipNotes(const std::function<bool(std::vector<ClipNote>&)>& change, bool durable) {
    std::lock_guard guard(notesMutex);
    // No record without the user's data folder (gone, or never made).
    if (notesFile.isEmpty() || !QFileInfo(notesFile).absoluteDir().exists()) return false;
    RecordLock lock(notesFile);
    std::vector<ClipNote> notes = readNotes(notesFile);
    if (!change(notes)) return true;  // nothing to change
    // Bounded: the oldest notes of clips already told of go first, then the oldest others.
    for (auto kind : {ClipNote::Kind::Told, ClipNote::Kind::Repaired, ClipNote::Kind::Writing})
        for (auto it = notes.begin(); int(notes.size()) > kMaxClipNotes && it != notes.end();)
            it = it->kind == kind ? notes.erase(it) : it + 1;
    QByteArray bytes;
    for (const ClipNote& n : notes) bytes += lineOf(n);
    std::string why;
    // Replaced whole by a rename, so a kill leaves the old record or the new one; and on the
    // disk before the call returns, as the record is there for a power cut, unless the change
    // only drops notes (a note a power cut brings back names a finished clip, which the
    // repair passes over).
    const bool ok = ravo::files::writeFileAtomically(
        QFile::encodeName(notesFile).toStdString(), bytes.constData(), std::size_t(bytes.size()),
        ravo::files::ExistingFile::Replace, &why, nullptr,
        durable ? ravo::files::Durability::Now : ravo::files::Durability::Deferred);
    if (!ok) ravo::log::append("Clip notes not written: " + why);
    return ok;
}

bool updateClipNotes(const std::function<bool(const ClipNote&)>& drop,
                     const std::vector<ClipNote>& add) {
    return rewriteClipNotes(
        [&](std::vector<ClipNote>& notes) {
            const std::size_t before = notes.size();
            if (drop) std::erase_if(notes, drop);
            if (notes.size() == before && add.empty()) return false;
            notes.insert(notes.end(), add.begin(), add.end());
            return true;
        },
        !add.empty());
}

namespace {

// This process's note of `path` is replaced by `note` (or removed, without one), the record
// flushed to the disk when `durable`.
void replaceOwnNote(const QString& path, const ClipNote* note, bool durable) {
    const std::int64_t pid = ::getpid();
    rewriteClipNotes(
        [&](std::vector<ClipNote>& notes) {
            const std::size_t before = notes.size();
            std::erase_if(notes, [&](const ClipNote& o) {
                return o.kind == ClipNote::Kind::Writing && o.path == path && o.pid == pid;
            });
            if (note) notes.push_back(*note);
            return note || notes.size() != before;
        },
        durable);
}

std::uint64_t ownStartTime() {
    static const std::uint64_t started = processStartTime(::getpid());
    return started;
}

}  // namespace

std::uint64_t processStartTime(std::int64_t pid) {
    if (pid <= 0) return 0;
    // /proc/<pid>/stat: "<pid> (<name>) <state> ..." with the start time the 22nd field; the
    // name may hold spaces and parentheses, so the fields are counted after its last ')'.
    const QByteArray file = "/proc/" + QByteArray::number(qlonglong(pid)) + "/stat";
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    ssize_t n;
    do n = ::read(fd, buffer, sizeof buffer - 1);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return 0;
    const QByteArray text(buffer, qsizetype(n));
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Fields from the state (the 3rd) on: the start time is the 20th of them.
    if (fields.size() < 20) return 0;
    std::uint64_t started = 0;
    return parseNumber(fields[19], started) ? started : 0;
}

bool processRuns(std::int64_t pid, std::uint64_t started) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
    if (started == 0) return true;
    const std::uint64_t now = processStartTime(pid);
    // A process whose start cannot be read (another user's, /proc hidden) is taken as running.
    return now == 0 || now == started;
}

bool writerRuns(const ClipNote& note) {
    return processRuns(note.pid, note.started);
}

bool fileBirth(int fd, std::int64_t& sec, std::uint32_t& nsec) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return false;
    sec = sx.stx_btime.tv_sec;
    nsec = sx.stx_btime.tv_nsec;
    return sec != 0 || nsec != 0;
}

bool clipBeingWritten(const QString& path) {
    const QFileInfo clip(path);
    const QString absolute = clip.absoluteFilePath();
    const QString canonical = clip.canonicalFilePath();
    for (const ClipNote& n : readClipNotes()) {
        if (n.kind != ClipNote::Kind::Writing) continue;
        const bool same = n.path == absolute ||
                          (!canonical.isEmpty() && QFileInfo(n.path).canonicalFilePath() == canonical);
        if (same && writerRuns(n)) return true;
    }
    // A writer holds a shared lock on its file while it writes it (and a repair an exclusive
    // one): whoever holds one, the file is in use.
    const int fd = ::open(QFile::encodeName(absolute).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool held = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    }
    ::close(fd);
    return held;
}

QString clipNotesFileProblem() {
    const QString file = clipNotesFile();
    if (file.isEmpty()) return {};
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("a link to a file that is not there")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("a named pipe");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a regular file");
    if (std::uint64_t(st.st_size) > kMaxRecordBytes)
        return QStringLiteral("far larger than a record of clips can be (%1 bytes)")
            .arg(qulonglong(st.st_size));
    // Opened without waiting: what is there may change into a pipe meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return {};
}

void noteClipWriting(const QString& clip, ClipSource source) {
    ClipNote n;
    n.kind = ClipNote::Kind::Writing;
    n.path = QFileInfo(clip).absoluteFilePath();
    n.pid = ::getpid();
    n.started = ownStartTime();
    n.source = source;
    // Not waited for on the disk: the note stands for a kill until the file is made, and the
    // note of the file made, which follows at once, is.
    replaceOwnNote(n.path, &n, false);
}

void noteClipCreated(const QString& clip, int fd, ClipSource source, bool tagged) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;  // the note without identity stays
    ClipNote n;
    n.kind = ClipNote::Kind::Writing;
    n.path = QFileInfo(clip).absoluteFilePath();
    n.pid = ::getpid();
    n.source = source;
    n.started = ownStartTime();
    n.dev = std::uint64_t(st.st_dev);
    n.ino = std::uint64_t(st.st_ino);
    (void)fileBirth(fd, n.bornSec, n.bornNsec);
    n.tagged = tagged;
    replaceOwnNote(n.path, &n, true);
}

void noteClipFinished(const QString& clip) {
    if (clipNotesFile().isEmpty()) return;
    replaceOwnNote(QFileInfo(clip).absoluteFilePath(), nullptr, false);
}

}  // namespace ravo::avi
