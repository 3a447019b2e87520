// Clips left unfinished by a recording or a conversion that was cut off (the program
// killed, a crash, a power cut) are finished at start, off the user-interface thread, and
// the user is told once which clips were finished or could not be, and what each was. The leftovers
// of writes cut off the same way (hidden copies and temporary files) are removed first.
#include <QDir>
#include <QFile>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "platform/avi/AviRepair.h"
#include "platform/avi/ClipNotes.h"
#include "platform/media/EncoderScratch.h"
#include "tools/ToolsController.h"

void TMainForm::StartClipRepair() {
    if (ClipRepairThread) return;
    // Every AVI file the program starts writing from here on is noted in the user's folder.
    ravo::avi::setClipNotesFile(UserDataDir + QStringLiteral("ClipsBeingWritten.txt"));
    // So is every conversion a quit or a kill may cut short; those an earlier run left are
    // told at the first activation.
    ravo::tools::setConversionNotesFile(UserDataDir + QStringLiteral("ConversionsCut.txt"));
    CutConversionsToTell = ravo::tools::cutConversions();
    // The clip folder in use and the default one (where automatic recordings go); the clips
    // noted as being written are found wherever they lie.
    const QStringList folders{ListPath[2], DefaultListPath[2]};
    // Where the program replaces files of its own (settings, scale file, stills and tables).
    QStringList ownFolders{UserDataDir, UserDataDir + QStringLiteral("DATA")};
    for (int i = 0; i < 3; ++i) ownFolders << ListPath[i] << DefaultListPath[i];
    ownFolders.removeDuplicates();
    auto results = std::make_shared<std::vector<ravo::avi::ClipRepair>>();
    auto notesProblem = std::make_shared<QString>();
    ClipRepairThread = QThread::create([folders, ownFolders, results, notesProblem] {
        // A record that cannot be used (a folder or a pipe in its place, a file that cannot be
        // read) keeps no note: the user hears of it once, with the clips.
        *notesProblem = ravo::avi::clipNotesFileProblem();
        for (const QString& folder : ownFolders)
            ravo::files::removeStaleTemporaryFiles(QFile::encodeName(folder).toStdString());
        // The encoders' folders of runs that were killed.
        ravo::media::removeStaleEncoderFolders(QDir::tempPath());
        *results = ravo::avi::repairUnfinishedRecordings(folders);
    });
    ClipRepairThread->setObjectName(QStringLiteral("ClipRepair"));
    connect(ClipRepairThread, &QThread::finished, this, [this, results, notesProblem] {
        // Each kind of clip is told in its own words: a recording, or a video made from
        // pictures; and a clip finished in place says what it gave up.
        QStringList finished[2], failed[2];
        for (const ravo::avi::ClipRepair& r : *results) {
            ravo::log::append(
                "Unfinished clip " + r.path.toStdString() + ": " +
                (r.ok ? std::to_string(r.frames) + " frames kept" + (r.inPlace ? " in place" : "") +
                            (r.framesGivenUp > 0
                                 ? ", " + std::to_string(r.framesGivenUp) + " given up"
                                 : std::string())
                      : r.error.toStdString()));
            if (r.wasFinished || r.notOurs) continue;
            const int kind = r.source == ravo::avi::ClipSource::Conversion ? 1 : 0;
            QString line = QDir::toNativeSeparators(r.path);
            if (r.ok && r.frames > 0) {
                if (r.framesGivenUp > 0)
                    line += QStringLiteral(" ") +
                            ravo::lang::languageText(
                                "ClipFramesGivenUp_MsgBox",
                                "(finished where it lies, as the disk had no room for a copy; to "
                                "make room for its index, %1 frame(s) at its end were given up)")
                                .arg(r.framesGivenUp);
                finished[kind] << line;
            } else {
                failed[kind] << line + QStringLiteral(": ") + r.error;
            }
        }
        ClipRepairDone = true;
        QStringList parts;
        auto add = [&](const QStringList& clips, const char* key, const char* english) {
            if (!clips.isEmpty())
                parts << ravo::lang::languageText(key, english) + QStringLiteral("\n") +
                             clips.join(QStringLiteral("\n"));
        };
        add(finished[0], "ClipsRepaired_MsgBox",
            "These clips were left unfinished when the program stopped while recording; they "
            "were finished and can be played:");
        add(finished[1], "VideosRepaired_MsgBox",
            "These videos were left unfinished when the program stopped while making them from "
            "pictures; they were finished and can be played:");
        add(failed[0], "ClipsNotRepaired_MsgBox",
            "These clips were left unfinished when the program stopped while recording and "
            "could not be finished; they were left as they are:");
        add(failed[1], "VideosNotRepaired_MsgBox",
            "These videos were left unfinished when the program stopped while making them from "
            "pictures and could not be finished; they were left as they are:");
        if (!notesProblem->isEmpty()) {
            const QString file = QDir::toNativeSeparators(ravo::avi::clipNotesFile());
            ravo::log::append("Clip notes unusable: " + file.toStdString() + ": " +
                              notesProblem->toStdString());
            parts << ravo::lang::languageText(
                         "ClipNotesUnusable_MsgBox",
                         "The list of the clips being written cannot be used. Should the program "
                         "stop while it writes a clip saved outside the clip folders, that clip "
                         "cannot be found and finished at the next start:") +
                         QStringLiteral("\n") + file + QStringLiteral("\n") + *notesProblem;
        }
        if (parts.isEmpty()) return;
        ClipRepairPending = parts.join(QStringLiteral("\n\n"));
        ClipRepairsToTell = *results;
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
    // The clips are noted as told once the message is on the screen (the first turn of the
    // box's event loop) or, at the latest, when the box returns; never before, so that a start
    // cut off earlier tells them at the next start.
    auto told = std::make_shared<std::vector<ravo::avi::ClipRepair>>(std::move(ClipRepairsToTell));
    ClipRepairsToTell.clear();
    auto markTold = [told] {
        if (told->empty()) return;
        ravo::avi::markClipRepairsTold(*told);
        told->clear();
    };
    QTimer::singleShot(0, this, markTold);
    TMessageBoxDlg::ShowMessageDlg(text, MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK,
                                   MsgIconAttention);
    markTold();
}

void TMainForm::ReportCutConversions() {
    if (CutConversionsToTell.empty() || Globals.AppClosing) return;
    const std::vector<ravo::tools::ConversionNote> told = std::move(CutConversionsToTell);
    CutConversionsToTell.clear();
    // Forgotten once the message is on the screen, as the repaired clips are.
    QTimer::singleShot(0, this, [told] { ravo::tools::forgetConversionNotes(told); });
    TMessageBoxDlg::ShowMessageDlg(ToolsController::CutConversionsMessage(told),
                                   MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK,
                                   MsgIconAttention);
    ravo::tools::forgetConversionNotes(told);
}
