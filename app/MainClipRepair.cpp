// Clips left unfinished by a recording or a conversion that was cut off (the program
// killed, a crash, a power cut) are finished at start, off the user-interface thread, and
// the user is told once which clips were finished or could not be. The leftovers of writes
// cut off the same way (hidden copies and temporary files) are removed first.
#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#include "app/LanguageText.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "platform/avi/AviRepair.h"
#include "platform/avi/ClipNotes.h"

void TMainForm::StartClipRepair() {
    if (ClipRepairThread) return;
    // Every AVI file the program starts writing from here on is noted in the user's folder.
    ravo::avi::setClipNotesFile(UserDataDir + QStringLiteral("ClipsBeingWritten.txt"));
    // The clip folder in use and the default one (where automatic recordings go); the clips
    // noted as being written are found wherever they lie.
    const QStringList folders{ListPath[2], DefaultListPath[2]};
    // Where the program replaces files of its own (settings, scale file, stills and tables).
    QStringList ownFolders{UserDataDir, UserDataDir + QStringLiteral("DATA")};
    for (int i = 0; i < 3; ++i) ownFolders << ListPath[i] << DefaultListPath[i];
    ownFolders.removeDuplicates();
    auto results = std::make_shared<std::vector<ravo::avi::ClipRepair>>();
    ClipRepairThread = QThread::create([folders, ownFolders, results] {
        for (const QString& folder : ownFolders)
            ravo::files::removeStaleTemporaryFiles(QFile::encodeName(folder).toStdString());
        *results = ravo::avi::repairUnfinishedRecordings(folders);
    });
    ClipRepairThread->setObjectName(QStringLiteral("ClipRepair"));
    connect(ClipRepairThread, &QThread::finished, this, [this, results] {
        QStringList finished, failed;
        for (const ravo::avi::ClipRepair& r : *results) {
            ravo::log::append(
                "Unfinished clip " + r.path.toStdString() + ": " +
                (r.ok ? std::to_string(r.frames) + " frames kept" + (r.inPlace ? " in place" : "")
                      : r.error.toStdString()));
            if (r.wasFinished) continue;
            if (r.ok && r.frames > 0)
                finished << QDir::toNativeSeparators(r.path);
            else
                failed << QDir::toNativeSeparators(r.path) + QStringLiteral(": ") + r.error;
        }
        ClipRepairDone = true;
        if (finished.isEmpty() && failed.isEmpty()) return;
        QStringList parts;
        if (!finished.isEmpty())
            parts << ravo::lang::languageText(
                         "ClipsRepaired_MsgBox",
                         "These clips were left unfinished when the program stopped while "
                         "recording; they were finished and can be played:") +
                         QStringLiteral("\n") + finished.join(QStringLiteral("\n"));
        if (!failed.isEmpty())
            parts << ravo::lang::languageText(
                         "ClipsNotRepaired_MsgBox",
                         "These clips were left unfinished when the program stopped while "
                         "recording and could not be finished; they were left as they are:") +
                         QStringLiteral("\n") + failed.join(QStringLiteral("\n"));
        ClipRepairPending = parts.join(QStringLiteral("\n\n"));
        // The clip list shows the finished clips with their length.
        if (Globals.ActiveListTab == 2 && !Globals.AppClosing) FileList(2);
        if (isVisible()) ReportClipRepairs();
    });
    ClipRepairThread->start(QThread::LowPriority);
}

void TMainForm::ReportClipRepairs() {
    if (ClipRepairPending.isEmpty() || Globals.AppClosing) return;
    const QString text = ClipRepairPending;
    ClipRepairPending.clear();
    TMessageBoxDlg::ShowMessageDlg(text, MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK,
                                   MsgIconAttention);
}
