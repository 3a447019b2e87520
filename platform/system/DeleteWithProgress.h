// Deleting a whole list of files (a folder's pictures, a folder's tables) off the UI thread
// with a progress window: thousands of files take seconds, and the window stays served.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ravo::sys {

struct DeleteAllResult {
    std::vector<QString> deleted;   // the files that went, or were gone already
    QString failure;                // why the file the run stopped at stayed; empty when none did
    QStringList companionFailures;  // why companions that stayed could not go
};

// Deletes the files listFiles gives (to the trash with toTrash, as deleteFile does), one by
// one on a thread of its own, while a progress window titled `title` shows which file is
// going; returns when all are done. listFiles runs on that thread too (a listing of a large
// folder takes time), as does companionsOf, which names the files that go with one of them
// (a table beside a picture); it may be empty. A file already gone counts as deleted. The run
// stops at the first file that stays, so the user hears of it once and the rest stay listed;
// a companion that stays is noted and the run goes on.
DeleteAllResult deleteAllWithProgress(
    const QString& title, const std::function<QStringList()>& listFiles,
    const std::function<QStringList(const QString&)>& companionsOf = {}, bool toTrash = true);

}  // namespace ravo::sys
