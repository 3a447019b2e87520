/*
 * Gives the folder the program's own files are read from, ending in '/': one set at run time, or
 * else the executable's folder.
 */
#include "platform/system/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ravo::sys {
namespace {
QString chosenFolder;
}

QString programFolder() {
    if (!chosenFolder.isEmpty()) return chosenFolder;
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Uses the application's own path when the link cannot be read.
    if (exe.isEmpty() && QCoreApplication::instance()) exe = QCoreApplication::applicationFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

void setProgramFolder(const QString& folder) {
    chosenFolder = folder;
    if (!chosenFolder.isEmpty() && !chosenFolder.endsWith('/')) chosenFolder += '/';
}

}  // namespace ravo::sys
