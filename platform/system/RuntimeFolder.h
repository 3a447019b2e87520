// The per-user run-time folder (XDG_RUNTIME_DIR) when the session named none.
//
// A program started through su, ssh or cron often has no XDG_RUNTIME_DIR. The media
// libraries then put files they map into memory (the run-time code of the video
// converters) under the home folder; on a full disk the first write into such a mapping
// ends the program with SIGBUS. Before the toolkit and the media system start, a folder of
// the user's own on a memory-backed or otherwise roomy file system is named instead.
#pragma once

#include <string>

namespace ravo::sys {

// When XDG_RUNTIME_DIR is unset or empty, sets it to the first usable folder of:
// /run/user/<uid> (the session's usual one, when it exists), /dev/shm/ravo-runtime-<uid>,
// $TMPDIR/ravo-runtime-<uid>, /tmp/ravo-runtime-<uid>. A folder is usable when it is a real
// folder (not a link) owned by this user with no rights for others, on a file system that
// allows mapped code and has room. The names are fixed per user, so repeated starts reuse
// one folder. Returns the folder set, or empty when the session's own was kept or no
// folder was usable.
std::string ensureRuntimeFolder();

}  // namespace ravo::sys
