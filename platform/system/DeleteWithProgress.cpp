#include "platform/system/DeleteWithProgress.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/system/WorkWithProgress.h"

namespace ravo::sys {

bool deleteAllWithProgress(Job& job, const QString& title,
                           const std::function<QStringList()>& listFiles,
                           const std::function<QStringList(const QString&)>& companionsOf,
                           bool toTrash, std::function<void(const DeleteAllResult&)> done) {
    auto result = std::make_shared<DeleteAllResult>();
    return job.start(
        title,
        [result, listFiles, companionsOf, toTrash, title](WorkProgress& progress) {
            result->failure = title;  // until the listing is done: a listing that breaks off
            const QStringList files = listFiles();
            result->failure.clear();
            const auto total = static_cast<qint64>(files.size());
            for (qint64 i = 0; i < total; ++i) {
                if (progress.cancelled()) {
                    result->cancelled = true;
                    return;
                }
                const QString& path = files[static_cast<qsizetype>(i)];
                progress.set(i, total);
                progress.setText(QDir::toNativeSeparators(path));
                result->working = QDir::toNativeSeparators(path);
                // A file that went away since the listing is simply gone already.
                const DeleteResult r = deleteFile(path, toTrash);
                if (!r.ok && !r.missing) {
                    result->failure = r.error;
                    break;
                }
                result->deleted.push_back(path);
                if (!companionsOf) continue;
                for (const QString& companion : companionsOf(path)) {
                    const DeleteResult c = deleteFile(companion, toTrash);
                    if (!c.ok && !c.missing) result->companionFailures << c.error;
                }
            }
            result->working.clear();
            progress.set(total, total);
        },
        [result, done = std::move(done)](JobEnd how) {
            // A run that broke off stopped at the file it was on (or at the listing): that
            // file stays, as after any other failure, and the rest stay listed.
            if (how == JobEnd::Failed && result->failure.isEmpty())
                result->failure = result->working;
            if (how == JobEnd::Failed && result->failure.isEmpty())
                result->failure = QStringLiteral("?");
            result->cancelled = result->cancelled || how == JobEnd::Cancelled;
            if (done) done(*result);
        });
}

bool trashInOrder(Job& job, const QStringList& paths,
                  std::function<void(const std::vector<DeleteResult>&)> done) {
    if (job.running()) return false;
    auto results = std::make_shared<std::vector<DeleteResult>>();
    qsizetype next = 0;
    for (; next < paths.size(); ++next) {
        const DeleteResult r = deleteFile(paths[next], true, false);
        if (r.needsCopy) break;
        results->push_back(r);
        if (!r.ok && !r.missing) break;
    }
    if (next >= paths.size() ||
        (!results->empty() && !results->back().ok && !results->back().missing)) {
        if (done) done(*results);
        return true;
    }
    const QStringList rest = paths.mid(next);
    return job.start(
        QFileInfo(rest.front()).fileName(),
        [results, rest](WorkProgress& progress) {
            for (const QString& path : rest) {
                if (progress.cancelled()) return;
                progress.setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
                const DeleteResult r = deleteFile(
                    path, true, true,
                    [&progress](qint64 done, qint64 total) { progress.set(done, total); });
                results->push_back(r);
                if (!r.ok && !r.missing) return;
            }
        },
        [results, paths, done = std::move(done)](JobEnd how) {
            // A move that broke off stopped at the file it was on: that one is told as a file
            // that stayed (the copy keeps the original until it is whole), and the files
            // after it were not tried.
            const auto at = static_cast<qsizetype>(results->size());
            if (how == JobEnd::Failed && at < paths.size())
                results->push_back({false, QDir::toNativeSeparators(paths[at])});
            if (done) done(*results);
        });
}

}  // namespace ravo::sys
