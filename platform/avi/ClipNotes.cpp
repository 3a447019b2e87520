#include "platform/avi/ClipNotes.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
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

bool parseLine(const QByteArray& line, ClipNote& note) {
    const QList<QByteArray> f = line.split('\t');
    if (f.isEmpty()) return false;
    const QByteArray path = QByteArray::fromPercentEncoding(f.back());
    if (path.isEmpty() || path.size() > kMaxPathBytes || !path.startsWith('/') ||
        path.contains('\0'))
        return false;
    note.path = QString::fromUtf8(path);
    if (note.path.toUtf8() != path) return false;  // not valid UTF-8
    std::uint64_t a = 0, b = 0, c = 0;
    if (f[0] == "W" && f.size() == 3 && parseNumber(f[1], a) && a > 0 && a < (1u << 30)) {
        note.kind = ClipNote::Kind::Writing;
        note.pid = std::int64_t(a);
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
    if (n.kind == ClipNote::Kind::Writing)
        return "W\t" + QByteArray::number(qlonglong(n.pid)) + "\t" + encodePath(n.path) + "\n";
    return "T\t" + QByteArray::number(qulonglong(n.dev)) + "\t" +
           QByteArray::number(qulonglong(n.ino)) + "\t" + QByteArray::number(qulonglong(n.size)) +
           "\t" + encodePath(n.path) + "\n";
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

bool updateClipNotes(const std::function<bool(const ClipNote&)>& drop,
                     const std::vector<ClipNote>& add) {
    std::lock_guard guard(notesMutex);
    // No record without the user's data folder (gone, or never made).
    if (notesFile.isEmpty() || !QFileInfo(notesFile).absoluteDir().exists()) return false;
    RecordLock lock(notesFile);
    const std::vector<ClipNote> before = readNotes(notesFile);
    std::vector<ClipNote> notes;
    for (const ClipNote& n : before)
        if (!drop || !drop(n)) notes.push_back(n);
    if (notes.size() == before.size() && add.empty()) return true;  // nothing to change
    notes.insert(notes.end(), add.begin(), add.end());
    // Bounded: the oldest notes of clips already told of go first, then the oldest others.
    for (auto kind : {ClipNote::Kind::Told, ClipNote::Kind::Writing})
        for (auto it = notes.begin(); int(notes.size()) > kMaxClipNotes && it != notes.end();)
            it = it->kind == kind ? notes.erase(it) : it + 1;
    QByteArray bytes;
    for (const ClipNote& n : notes) bytes += lineOf(n);
    std::string why;
    // Replaced whole by a rename, so a kill leaves the old record or the new one. It is not
    // flushed to the disk here: a kill leaves it in the system's cache, and writers call this
    // on the user-interface thread, which must not wait for the disk.
    const bool ok = ravo::files::writeFileAtomically(
        QFile::encodeName(notesFile).toStdString(), bytes.constData(), std::size_t(bytes.size()),
        ravo::files::ExistingFile::Replace, &why, nullptr, ravo::files::Durability::Deferred);
    if (!ok) ravo::log::append("Clip notes not written: " + why);
    return ok;
}

void noteClipWriting(const QString& clip) {
    ClipNote n;
    n.kind = ClipNote::Kind::Writing;
    n.path = QFileInfo(clip).absoluteFilePath();
    n.pid = ::getpid();
    const QString path = n.path;
    const std::int64_t pid = n.pid;
    updateClipNotes(
        [&](const ClipNote& o) {
            return o.kind == ClipNote::Kind::Writing && o.path == path && o.pid == pid;
        },
        {n});
}

void noteClipFinished(const QString& clip) {
    const QString path = QFileInfo(clip).absoluteFilePath();
    const std::int64_t pid = ::getpid();
    if (clipNotesFile().isEmpty()) return;
    updateClipNotes(
        [&](const ClipNote& o) {
            return o.kind == ClipNote::Kind::Writing && o.path == path && o.pid == pid;
        },
        {});
}

}  // namespace ravo::avi
