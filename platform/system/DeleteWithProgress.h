// Deleting files off the UI thread as a job of their owner, with a progress window:
// thousands of files take seconds, and so does one file copied into a trash on another
// file system; the window stays served meanwhile.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/system/Shell.h"

namespace ravo::sys {

class Job;

struct DeleteAllResult {
    std::vector<QString> deleted;   // the files that went, or were gone already
    QString failure;                // why the file the run stopped at stayed; empty when none did
    QStringList companionFailures;  // why companions that stayed could not go
    bool cancelled = false;         // the run was stopped before its end (the program ends)
    QString working;  // the file the run is on (the one it stopped at, if it broke off)
};

// Deletes the files listFiles gives (to the trash with toTrash, as deleteFile does), one by
// one, as `job` titled `title`: the progress window shows which file is going. done gets the
// result on the UI thread once the run has ended. listFiles runs on the job's thread too (a
// listing of a large folder takes time), as does companionsOf, which names the files that go
// with one of them (a table beside a picture); it may be empty. A file already gone counts
// as deleted. The run stops at the first file that stays, so the user hears of it once and
// the rest stay listed; a companion that stays is noted and the run goes on. A cancelled job
// stops between two files. A run that breaks off (the work threw) is a failure at the file it
// was on. False when the job runs already (nothing is deleted).
bool deleteAllWithProgress(Job& job, const QString& title,
                           const std::function<QStringList()>& listFiles,
                           const std::function<QStringList(const QString&)>& companionsOf,
                           bool toTrash, std::function<void(const DeleteAllResult&)> done);

// Moves the files to the trash in order and stops at the first that stays (one already gone
// counts as moved). Each is tried by a rename on the calling thread; from the first that
// could only be copied into a trash on another file system on, the rest go as `job`, with
// a progress window of the copy. done gets one result per file tried, on the UI thread: at
// once when no copy was needed. False when the job runs already (nothing is moved).
bool trashInOrder(Job& job, const QStringList& paths,
                  std::function<void(const std::vector<DeleteResult>&)> done);

}  // namespace ravo::sys
