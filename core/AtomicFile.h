// Replacing a file the program owns (settings, scale file, measurement tables) in one
// step, so that a full disk, a size limit or an I/O error never leaves a half-written
// or empty file behind.
//
// The bytes go into a temporary file beside the target. Every write, the flush to the
// disk (fsync) and the close are checked; only when all of them succeeded is the
// temporary renamed over the target. On any failure the temporary is removed, the
// target keeps its old content and the result says what went wrong.
//
// Qt's buffered QSaveFile is not used on purpose: its commit() can report success after
// the final flush failed, renaming an empty file over the old one.
#pragma once

#include <QByteArray>
#include <QString>

namespace ravo::files {

struct WriteResult {
    bool ok = false;
    // Why the write failed ("No space left on device", ...), empty on success.
    QString error;
    // True when the failure was a full disk or a file-size limit.
    bool diskFull = false;
    explicit operator bool() const { return ok; }
};

// Replaces `path` with `bytes` as described above. The folder must exist. A new file gets
// the usual permissions for the user's umask; an existing one keeps its permissions.
WriteResult replaceFile(const QString& path, const QByteArray& bytes);

// How often replaceFile has replaced `path` since the program started (for the benchmarks
// and tests that check how often a command writes a file).
unsigned long long replaceCount(const QString& path);

// Puts a copy of `path` beside it, named "<name>.damaged" (or "<name>.damaged-2", ...,
// never replacing an earlier copy). Returns the copy's path, or empty when no copy
// could be made.
QString keepCopyBeside(const QString& path, const QByteArray& bytes);

}  // namespace ravo::files
