// The ruler-scale dialog's scale file: reading it into the dialog's list (a damaged file
// kept as a copy and rebuilt, a file closed to the user left as it is), and saving it.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "measure/SetRulerDlg.h"

using namespace ravo::ruler;

namespace {

// A message of the language in use by key, with %1, %2 filled in; a backslash and an "n" in
// the language file's text make a line break.
QString scaleMessage(const char* key, const char* english, const QString& a1,
                     const QString& a2 = QString()) {
    QString text = ravo::lang::languageText(key, english);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return a2.isNull() ? text.arg(a1) : text.arg(a1, a2);
}

void tellError(const QString& text) {
    TMessageBoxDlg::ShowMessageDlg(text, MessgeBoxData[MsgBox::ErrorTitle], MsgBoxOK, MsgIconError);
}

// What a failed write of the scale file at `path` left on disk: its earlier records, or no
// scale file at all when there was none yet; with the system's reason.
QString saveFailureText(const QString& path, const QString& error) {
    const bool kept = QFileInfo(path).isFile();
    return (kept ? ravo::lang::languageText("ScaleFileNotSaved_MsgBox",
                                            "The ruler scales could not be saved. The "
                                            "scale file keeps its earlier content:")
                 : ravo::lang::languageText("ScaleFileNotCreated_MsgBox",
                                            "The ruler scales could not be saved. No "
                                            "scale file was created:")) +
           QStringLiteral("\n") + QDir::toNativeSeparators(path) + QStringLiteral("\n") + error;
}

}  // namespace

bool TSetRulerDlg::SaveScaleFile(bool tell, const QString& then) {
    auto told = [&](const QString& why) {
        return then.isEmpty() ? why : why + QStringLiteral("\n\n") + then;
    };
    if (!unreadable_.isEmpty()) {
        // The user's scales in a file that cannot be read would be lost by a save.
        ravo::log::append("SaveScaleFile refused, file unreadable: " + ScaleFilePath.toStdString());
        if (tell) tellError(told(unreadableText()));
        return false;
    }
    QString error;
    if (writeScaleFile(ScaleFilePath, ScaleData_Memo.lines, &error)) return true;
    ravo::log::append("Exception Error at SaveScaleFile: " + error.toStdString());
    if (tell) tellError(told(saveFailureText(ScaleFilePath, error)));
    return false;
}

QString TSetRulerDlg::notStoredText() {
    return ravo::lang::languageText("ScaleNotStored_MsgBox",
                                    "The scale is used until the program ends, but it is not "
                                    "stored.");
}

QString TSetRulerDlg::unreadableText() const {
    return scaleMessage("ScaleFileUnreadable_MsgBox",
                        "The ruler-scale file cannot be read:\n%1\n%2\nThe built-in scales "
                        "are used, and the file is left as it is; no scale is saved into it.",
                        QDir::toNativeSeparators(ScaleFilePath), unreadable_);
}

TSetRulerDlg::Saved TSetRulerDlg::saved() const {
    return {ScaleData_Memo.lines, CurrentRulerScale, ScaleFile_CB->currentIndex()};
}

void TSetRulerDlg::restore(const Saved& before) {
    ScaleData_Memo.lines = before.lines;
    CurrentRulerScale = before.scale;
    refillList(before.index);
}

bool TSetRulerDlg::readFileIntoMemo(bool* damaged) {
    *damaged = false;
    QStringList lines;
    bool whole = true;
    QByteArray bytes;
    const bool exists = QFile::exists(ScaleFilePath);
    if (readScaleFile(ScaleFilePath, lines, &whole, &bytes, &unreadable_) && whole &&
        lines.size() >= kMinimumLines) {
        ScaleData_Memo.lines = lines;
        return true;
    }
    BuildPresetScales(false);
    if (!unreadable_.isEmpty()) {
        // A file this user cannot read (left by a run as another user) holds scales that are
        // not lost: it is left as it is, and the built-in scales serve meanwhile.
        *damaged = true;
        ravo::log::append("ScaleFile cannot read: " + ScaleFilePath.toStdString() + ": " +
                          unreadable_.toStdString());
        tellError(unreadableText());
        return false;
    }
    if (!exists) return false;
    // The file is there but not whole: nothing of it may be lost.
    *damaged = true;
    ravo::log::append("Lines Count error");
    // The file itself is kept (whole, also beyond what was read of it); a pipe or a device
    // in its place gave no bytes and is only replaced.
    const QString copy =
        bytes.isEmpty() ? QString() : ravo::files::keepFileBeside(ScaleFilePath, &bytes);
    const int kept = ScaleData_Memo.appendRecovered(lines);
    refillList(0);
    // What could be rebuilt is saved before the user is told, so nothing waits on the answer.
    // A save that fails too (a folder in the file's place) is told in the same message; a
    // profile folder found unwritable at start was told already.
    QString saveError;
    const bool saved = writeScaleFile(ScaleFilePath, ScaleData_Memo.lines, &saveError);
    if (!saved) ravo::log::append("Exception Error at SaveScaleFile: " + saveError.toStdString());
    QString text = scaleMessage("ScaleFileDamaged_MsgBox",
                                "The ruler-scale file could not be read whole:\n%1\nThe "
                                "built-in scales were restored, with %2 of your own scales.",
                                QDir::toNativeSeparators(ScaleFilePath), QString::number(kept));
    if (!copy.isEmpty())
        text += QStringLiteral("\n") + scaleMessage("ScaleFileCopyKept_MsgBox",
                                                    "A copy of the damaged file was kept:\n%1",
                                                    QDir::toNativeSeparators(copy));
    if (!saved && UserDataProblem.isEmpty())
        text += QStringLiteral("\n") + saveFailureText(ScaleFilePath, saveError);
    tellError(text);
    return false;
}
