// Glyphs of the main buttons and their grey twins, from Bitmap/MainButton/.
#include <QPixmap>

#include "app/MainForm.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/ProgramPicture.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"

namespace {
// Loads one glyph file; a missing or unreadable file is logged, noted for the user and
// gives no picture (the button then shows its hint text instead, see TTntBitBtn).
QPixmap loadGlyph(TMainForm& form, const QString& dir, const char* file) {
    // loadProgramPicture fills why with the failure reason, and only the log line uses it.
    QString why;
    QPixmap pix = ravo::common::loadProgramPicture(dir + QString::fromLatin1(file), &why);
    if (pix.isNull()) {
        ravo::log::append(std::string("Load Glyph Error: ") + file + ": " + why.toStdString());
        // The full path is queued, not just the file name; NoteDamagedPicture drops repeats, so a
        // glyph that fails on every mode switch is listed once.
        form.NoteDamagedPicture(dir + QString::fromLatin1(file));
    }
    return pix;
}

void setButtonGlyph(TTntBitBtn* button, const QPixmap& pix) {
    // A failed load sets an empty icon, which clears any earlier glyph rather than leaving a stale
    // one on the button.
    button->setIcon(pix.isNull() ? QIcon() : QIcon(pix));
    button->setIconSize(QSize(80, 60));
}
}  // namespace

void TMainForm::NoteDamagedPicture(const QString& path) {
    // A path already shown to the user stays in DamagedPicturesReported and is never queued again,
    // so each damaged file is reported at most once.
    if (!DamagedPicturesPending.contains(path) && !DamagedPicturesReported.contains(path))
        DamagedPicturesPending.append(path);
}

void TMainForm::ReportDamagedPictures() {
    if (DamagedPicturesPending.isEmpty()) return;
    // The batch moves to the reported list and pending is emptied before the dialog opens, so a
    // load that fails again while the dialog is up is not queued a second time.
    const QStringList files = DamagedPicturesPending;
    DamagedPicturesReported += files;
    DamagedPicturesPending.clear();
    TMessageBoxDlg::ShowMessageDlg(
        ravo::lang::languageText("DamagedPicture_MsgBox",
                                 "A picture of the program is damaged or missing; the buttons "
                                 "concerned show their names instead:") +
            QStringLiteral("\n") + files.join(QStringLiteral("\n")),
        MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK, MsgIconAttention);
}

void TMainForm::LoadMainButtonIcon() {
    struct Row {
        TTntBitBtn* button;
        const char* glyph;
        const char* grey;
    };
    const Row rows[] = {
        {Connect_Btn, "connect.bmp", "connect_Gray.bmp"},
        {CaptureImage_Btn, "capture.bmp", "capture_Gray.bmp"},
        {SaveImage_Btn, "Save.bmp", "Save_Gray.bmp"},
        {EditorImage_Btn, "edit.bmp", "edit_Gray.bmp"},
        {DelViewVideo_Btn, "delete.bmp", "delete_Gray.bmp"},
        {RecordVideo_Btn, "videorecord.bmp", "videorecord_Gray.bmp"},
        {PlayVideo_Btn, "playvideo.bmp", "playvideo_Gray.bmp"},
        {ImageProcess_Btn, "imageprocess.bmp", "imageprocess_Gray.bmp"},
        {PrinterImage_Btn, "printer.bmp", "printer_Gray.bmp"},
        {Exit_Btn, "exit.bmp", "exit_Gray.bmp"},
    };
    // The bound 10 must match the row count, and ImageBitbtn[i] is the grey image for rows[i], so
    // both change together when a row is added.
    for (int i = 0; i < 10; ++i) {
        setButtonGlyph(rows[i].button, loadGlyph(*this, MainButtonDir, rows[i].glyph));
        // The grey twin goes to a separate image widget, not the button; failures here are only
        // queued, and the dialog comes later from ReportDamagedPictures.
        ImageBitbtn[i]->setPixmap(loadGlyph(*this, MainButtonDir, rows[i].grey));
    }
}

void TMainForm::LoadVideoCtlButtonIcon() {}

void TMainForm::LoadSubMainButtonIcon() {
    setButtonGlyph(ReturnMain_Btn, loadGlyph(*this, MainButtonDir, "returntomain.bmp"));
    ReturnMain_Image->setPixmap(loadGlyph(*this, MainButtonDir, "returntomain_Gray.bmp"));
}

// Replaces a button's glyph from the glyph folder (mode switches swap in state glyphs).
void TMainForm::SetButtonGlyph(TTntBitBtn* button, const char* file) {
    setButtonGlyph(button, loadGlyph(*this, MainButtonDir, file));
    // While the window is hidden, failures stay queued, so no dialog appears before the window
    // does.
    if (isVisible()) ReportDamagedPictures();
}
