// The program's own folder for what encoders write besides the clip (statistics or log
// files some encoders make by default): made on first use in the system's temporary folder
// as "ravo-encoder-<process>-XXXXXX", readable by this user only, locked while the process
// runs and removed when it ends. A process killed leaves its folder: the folders of this
// user's processes that run no more are removed by the next program that looks.
#pragma once

#include <QString>

namespace ravo::media {

// This process's folder, made on first use (stale folders of ended processes removed
// first). Empty when none could be made. The compressor check makes its clips in a folder
// of its own inside it.
QString encoderScratchFolder();

// Removes from `tempFolder` this user's encoder folders whose process ended (with the files
// the encoders left in them). Returns how many went.
int removeStaleEncoderFolders(const QString& tempFolder);

}  // namespace ravo::media
