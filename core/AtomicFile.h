// Whole-file writes that either land completely or leave the target as it was: the one
// way the program replaces a file it owns (settings, scale file, measurement tables,
// spreadsheets, stills).
//
// The bytes go to a temporary file in the target's own folder (same file system, so the
// final rename is atomic): an unnamed one (O_TMPFILE) where the file system has them, so
// that a writer killed half-way leaves nothing behind, else a hidden named one. Every
// write, the flush to the disk (fsync) and the close are checked, and only then is the
// temporary file renamed onto the target. A target that is a symbolic link is written
// through: the file the link names is replaced (the temporary file lies in that file's
// folder) and the link stays; a link that leads nowhere (a missing file, a loop) is
// reported and left as it is, and so is a link that the kernel's rule for shared folders
// would not follow (mayFollowLink), whether or not the system has that rule switched on.
// What lies in the target's place and is no regular file (a pipe, a device) is left too.
// A replaced file's rights are kept, without set-user-ID and set-group-ID. The first write
// into a folder in a run removes the named temporary files of the user's that writers
// ended by force left there. A full disk, a
// file-size limit, an unwritable folder or any other error removes the temporary file
// and reports the failure with a short English reason; an existing target is never
// truncated or lost on the way.
//
// Qt's buffered QSaveFile is not used on purpose: its commit() can report success after
// the final flush failed, renaming an empty file over the old one.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravo::files {

enum class ExistingFile {
    Replace,  // an existing target is replaced (after the new bytes are safely on disk)
    Keep,     // an existing target is left alone and the write fails
};

// When the bytes are flushed to the disk.
enum class Durability {
    Now,       // before the rename: the file is on disk when the call returns
    Deferred,  // not by this call (neither the file nor its folder entry): a batch of files
               // is made durable at its end by syncFolder; each file still appears whole or
               // not at all
};

// Writes size bytes to path as described above. error (optional) receives the reason of
// a failure, for example "write: No space left on device"; diskFull (optional) is set
// when the failure was a full disk, a quota or the file-size limit; leftAlone (optional)
// when the target is not one this user's writes replace (a link that leads nowhere or
// that is not followed, something that is no regular file): no later write mends that.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         ExistingFile existing = ExistingFile::Replace,
                         std::string* error = nullptr, bool* diskFull = nullptr,
                         Durability durability = Durability::Now, bool* leftAlone = nullptr);

// The same for bytes that lie in several pieces (a header and picture rows), written in
// order without first being copied together.
struct ByteSpan {
    const void* data;
    std::size_t size;
};
bool writeFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces,
                         ExistingFile existing = ExistingFile::Replace,
                         std::string* error = nullptr, bool* diskFull = nullptr,
                         Durability durability = Durability::Now, bool* leftAlone = nullptr);

// The kernel's rule for following a symbolic link: in a folder that is sticky and writable
// by everyone, only a link of the user's own or of the folder's owner is followed.
bool mayFollowLink(unsigned folderMode, unsigned folderOwner, unsigned linkOwner, unsigned user);

// Sets the file at `path` aside under a temporary name of this helper in its own folder, so
// that a write replacing it can be undone: a second name of the same file where the file
// system has them, nothing copied, else a copy of the file. For a symbolic link the file it
// names is set aside, beside that file (links followed as a write follows them).
// restoreAside puts it back over whatever `path` (or the file its link names) holds then;
// dropAside removes the spare name. Returns the name set aside, or empty (reason in error)
// when none could be made.
std::string setAside(const std::string& path, std::string* error = nullptr);
bool restoreAside(const std::string& aside, const std::string& path, std::string* error = nullptr);
void dropAside(const std::string& aside);

// An empty file of this helper's own, under a temporary name beside the file a write to
// `path` lands in, for a writer that must write by name before its bytes replace `path`.
// The caller removes it; one a kill leaves behind is removed like any other temporary
// file. Empty (reason in error) when none could be made.
std::string makeScratchFile(const std::string& path, std::string* error = nullptr);

// Flushes to the disk everything written into folder's file system, and the folder's own
// entries: the end of a batch written with Durability::Deferred.
bool syncFolder(const std::string& folder, std::string* error = nullptr);

// Removes from folder the temporary files of this helper (regular files of the user's own)
// that a writer ended by force left behind (between their creation and their rename), when the process that made
// them runs no more. Returns how many went.
int removeStaleTemporaryFiles(const std::string& folder);

// Reads a whole regular file into bytes. Fails (false, reason in error) for a missing or
// unreadable file, a folder, a pipe or a device, or a file larger than maxBytes (tooLarge,
// when given, is then set: the size is checked before a byte is read).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                   std::string* error = nullptr, bool* tooLarge = nullptr);

// The start of a regular file (a link to one followed): at most maxBytes from its
// beginning. The open never waits (a named pipe in the file's place would wait for a
// writer), and only a regular file is read, so a pipe or a device never hangs or floods
// the reader. A file longer than maxBytes gives its first maxBytes, with its size.
struct FileStart {
    enum class Outcome {
        Read,        // bytes holds the file's first min(fileSize, maxBytes) bytes
        Missing,     // not there (a link that leads nowhere included)
        OpenFailed,  // there but not opened (error): closed to this user, a loop...
        NotRegular,  // a folder, a pipe, a device
        ReadFailed,  // a read failed half-way (error); bytes holds what came before
    };
    Outcome outcome = Outcome::Missing;
    int error = 0;
    long long fileSize = 0;
    QByteArray bytes;
};
FileStart readFileStart(const QString& path, long long maxBytes);

struct WriteResult {
    bool ok = false;
    // Why the write failed, empty on success.
    QString error;
    // True when the failure was a full disk or a file-size limit.
    bool diskFull = false;
    // True when the target is not one this user's writes replace (see writeFileAtomically).
    bool leftAlone = false;
    explicit operator bool() const { return ok; }
};

// Replaces (or creates) `path` with `bytes` through writeFileAtomically.
WriteResult replaceFile(const QString& path, const QByteArray& bytes);

// How often `path` has been written through this helper since the program started (for
// the benchmarks and tests that check how often a command writes a file).
unsigned long long replaceCount(const QString& path);

// How many copies of one damaged file are kept beside it.
constexpr int kDamagedCopies = 20;

// Puts a copy of `path` holding `bytes` beside it, named "<name>.damaged" (or
// "<name>.damaged-2", ...). A free name is taken first; once all kDamagedCopies names are
// in use the copy kept longest ago is replaced, so a file damaged again and again never
// stops the writes that follow. Returns the copy's path, or empty when no copy could be
// made.
QString keepCopyBeside(const QString& path, const QByteArray& bytes);

// The largest file keepFileBeside copies when no second name can be made.
constexpr std::size_t kMaxCopyBytes = std::size_t(64) << 20;

// The same for the file itself, whole: a second name for the same bytes where the file
// system has them (nothing copied, so a full disk cannot stop it, and a file larger than
// what was read of it is kept whole), else a copy of `bytesRead` (read from the file, up to
// kMaxCopyBytes, when not given). For a symbolic link the file it names is kept, beside
// that file.
QString keepFileBeside(const QString& path, const QByteArray* bytesRead = nullptr);

}  // namespace ravo::files
