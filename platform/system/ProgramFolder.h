// Where the program's own files are: the folder of the executable, found through
// /proc/self/exe so the program works from any current folder.
#pragma once

#include <QString>

namespace ravo::sys {

// The folder the program's own files are read from, with a trailing '/': the executable's
// folder unless another was set.
QString programFolder();
// Reads the program's own files (Lang/, Bitmap/, Sys/) from `folder` in place of the
// executable's; an empty text goes back to the executable's folder.
void setProgramFolder(const QString& folder);

}  // namespace ravo::sys
