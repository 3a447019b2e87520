// Where the program's own files are: the folder of the executable, found through
// /proc/self/exe so the program works from any current folder.
#pragma once

#include <QString>

namespace ravo::sys {

// The executable's folder with a trailing '/'. Tests may override it.
QString programFolder();
void setProgramFolderForTests(const QString& folder);

}  // namespace ravo::sys
