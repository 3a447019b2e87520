#include "platform/system/DeleteWithProgress.h"

#include <QDir>

#include "platform/system/Shell.h"
#include "platform/system/WorkWithProgress.h"

namespace ravo::sys {

DeleteAllResult deleteAllWithProgress(
    const QString& title, const std::function<QStringList()>& listFiles,
    const std::function<QStringList(const QString&)>& companionsOf, bool toTrash) {
    DeleteAllResult result;
    runWithProgress(title, [&](WorkProgress& progress) {
        const QStringList files = listFiles();
        const auto total = static_cast<qint64>(files.size());
        for (qint64 i = 0; i < total; ++i) {
            const QString& path = files[static_cast<qsizetype>(i)];
            progress.set(i, total);
            progress.setText(QDir::toNativeSeparators(path));
            // A file that went away since the listing is simply gone already.
            const DeleteResult r = deleteFile(path, toTrash);
            if (!r.ok && !r.missing) {
                result.failure = r.error;
                break;
            }
            result.deleted.push_back(path);
            if (!companionsOf) continue;
            for (const QString& companion : companionsOf(path)) {
                const DeleteResult c = deleteFile(companion, toTrash);
                if (!c.ok && !c.missing) result.companionFailures << c.error;
            }
        }
        progress.set(total, total);
    });
    return result;
}

}  // namespace ravo::sys
