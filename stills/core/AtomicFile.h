// Whole-file writes that either land completely or leave the target as it was.
//
// The bytes go to a temporary file in the target's own folder (same file
// system, so the final rename is atomic), are flushed to the disk, and only
// then is the temporary file renamed onto the target. A full disk, an
// unwritable folder or any other error removes the temporary file and
// reports false with a short English reason; an existing target is never
// truncated or lost on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravo::stills {

enum class ExistingFile {
    Replace,  // an existing target is replaced (after the new bytes are safely on disk)
    Keep,     // an existing target is left alone and the write fails
};

// When the bytes are flushed to the disk.
enum class Durability {
    Now,       // before the rename: the file is on disk when the call returns
    Deferred,  // not by this call: a batch of files is made durable at its end by syncFolder;
               // each file still appears whole or not at all
};

// Writes size bytes to path as described above. error (optional) receives the
// reason of a failure, for example "No space left on device".
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         ExistingFile existing = ExistingFile::Replace,
                         std::string* error = nullptr, Durability durability = Durability::Now);

// The same for bytes that lie in several pieces (a header and picture rows), written in
// order without first being copied together.
struct ByteSpan {
    const void* data;
    std::size_t size;
};
bool writeFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces,
                         ExistingFile existing = ExistingFile::Replace,
                         std::string* error = nullptr, Durability durability = Durability::Now);

// Flushes to the disk everything written into folder's file system, and the folder's own
// entries: the end of a batch written with Durability::Deferred.
bool syncFolder(const std::string& folder, std::string* error = nullptr);

// Reads a whole regular file into bytes. Fails (false, reason in error) for a
// missing or unreadable file, a folder, or a file larger than maxBytes.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                   std::string* error = nullptr);

}  // namespace ravo::stills
