#include "platform/system/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ravo::sys {
namespace {
QString overrideFolder;
}

QString programFolder() {
    if (!overrideFolder.isEmpty()) return overrideFolder;
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty() && QCoreApplication::instance()) exe = QCoreApplication::applicationFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

void setProgramFolderForTests(const QString& folder) {
    overrideFolder = folder;
    if (!overrideFolder.isEmpty() && !overrideFolder.endsWith('/')) overrideFolder += '/';
}

}  // namespace ravo::sys
