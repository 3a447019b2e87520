// The main window's still-file commands: day counters and photo numbers, saving
// the still (automatic names or the save dialog), opening, printing and deleting.
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <exception>

#include "app/LanguageText.h"
#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/core/Globalvar.h"
#include "core/Log.h"
#include "measure/core/MeasureRecords.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ListTabs.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "core/BmpFile.h"
#include "stills/core/CaptureFileNaming.h"
#include "core/JpegFile.h"
#include "stills/core/PictureLoader.h"
#include "tools/core/TimingSchedule.h"

namespace st = ravo::stills;
namespace ui = ravo::stills::ui;

namespace {

const QStringList kPictureFilters = {QStringLiteral("Bitmaps (*.bmp)"),
                                     QStringLiteral("JPEG Image File (*.jpg)")};

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// Holds the settings write for the life of a save: the counters are written once, right
// after the picture (or on any way out before it), and before a dialog can wait on the user.
class SettingsWriteAfterPicture {
public:
    explicit SettingsWriteAfterPicture(TMainForm& form) : form_(form) { ++form_.SettingsWriteHold; }
    ~SettingsWriteAfterPicture() { release(); }
    void release() {
        if (held_) {
            held_ = false;
            form_.ReleaseSettingsWrite();
        }
    }
    SettingsWriteAfterPicture(const SettingsWriteAfterPicture&) = delete;
    SettingsWriteAfterPicture& operator=(const SettingsWriteAfterPicture&) = delete;

private:
    TMainForm& form_;
    bool held_ = true;
};

bool stillModified() {
    return Globals.UndoStepCount > 1 || ui::imageProcessPending();
}

using ui::showError;

}  // namespace

// ---- Day counters ----------------------------------------------------------

bool TMainForm::CheckPhotoDate() {
    auto counters = ui::photoCounters();
    return st::checkPhotoDate(counters, st::shortDateText(ui::now()));
}

QString TMainForm::GetPhotoNumber(int kind) {
    try {
        const st::LocalDateTime when = ui::now();
        auto counters = ui::photoCounters();
        const std::int32_t value =
            st::takePhotoNumber(counters, kind, Globals.ActiveListTab, st::shortDateText(when));
        SysInfoUserSet();
        return fromUtf8(st::photoNumberText(when, value));
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at GetPhotoNumber");
        return {};
    }
}

// ---- Saving ----------------------------------------------------------------

bool TMainForm::Save_ImageFile() {
    // The picture, never the marks of the editor's tool in use.
    return Save_ImageFile(CleanStillPicture());
}

bool TMainForm::Save_ImageFile(const QImage& graphic) {
    if (graphic.isNull()) return false;
    return Save_ImageFile(ui::toImage24(graphic));
}

bool TMainForm::Save_ImageFile(st::Image24 picture, const ravo::EncodedJpeg* jpeg) {
    if (picture.empty()) return false;
    bool result = false;
    const bool automatic = Globals.AutoSaveEnabled || Globals.TimingCapStillRunning;
    SettingsWriteAfterPicture settingsWrite(*this);
    try {
        // 1. One still number; the counter used is the one the number came from.
        if (GetPhotoNumber(0).isEmpty()) return false;
        const st::LocalDateTime when = ui::now();
        auto counters = ui::photoCounters();
        std::int32_t& counter =
            st::photoCounter(counters, st::photoCounterType(0, Globals.ActiveListTab));

        // 2, 3. Names for this number. An automatic name is never one that is already
        // taken: the counter moves on to the first free name of the same form.
        st::StillNameRequest request;
        // A timed capture writes into the folder its schedule chose, whatever folder the
        // list shows by now (a conversion or the user may have moved it elsewhere).
        auto folderOf = [](int tab) {
            const std::string scheduled = Globals.TimingCapStillRunning
                                              ? ravo::tools::scheduleSaveFolder(tab)
                                              : std::string();
            return scheduled.empty() ? utf8(ui::listFolder(tab)) : scheduled;
        };
        request.bmpFolder = folderOf(0);
        request.jpgFolder = folderOf(1);
        request.activeListTab = Globals.ActiveListTab;
        // A picture with the drawings and the scale burnt in is named after the scale.
        int scaleUnit = 0;
        st::ScaleSizes scaleSizes;
        if (ravo::measure::sharedRecords().DrawObject.DrawToOutputImage &&
            CurrentRulerScaleSizes(scaleUnit, scaleSizes)) {
            request.withScale = true;
            request.scaleTag = st::scaleFileNameTag(scaleUnit, scaleSizes);
        }
        st::StillSaveNames names;
        const std::int32_t issued = counter;
        if (!st::chooseFreeStillNames(request, when, counter,
                                      automatic ? st::SaveMode::Automatic : st::SaveMode::Dialog,
                                      st::pathExists, names)) {
            ravo::log::append("Exception Error at Save_ImageFile of 1");
            showError("SaveImageFailed_MsgBox", QString());
            return false;
        }
        if (counter != issued) SysInfoUserSet();
        SavePictureFilterIndex = names.filterIndex;
        if (names.switchToJpgTab) {
            Globals.ActiveListTab = 1;
            PageControl1->blockSignals(true);
            PageControl1->setCurrentIndex(1);
            PageControl1->blockSignals(false);
            FileList(1);
        }

        // 4, 5. Where the picture goes.
        st::StillSaveTarget target;
        if (automatic) {
            target = st::automaticSaveTarget(names);
        } else {
            settingsWrite.release();  // the counter is kept before the dialog waits
            ui::FileDialogRequest dialog;
            dialog.save = true;
            dialog.folder = fromUtf8(names.initialFolder);
            dialog.fileName = fromUtf8(names.proposedName);
            dialog.filters = kPictureFilters;
            dialog.filterIndex = names.filterIndex;
            dialog.typeChanged = [this](int index) { SavePictureDialog1TypeChange(index); };
            const QString chosen = ui::askFileName(this, dialog);
            if (chosen.isEmpty()) return false;
            const std::int32_t before = counter;
            target =
                st::dialogSaveTarget(request, names, utf8(chosen), when, counter, st::pathExists);
            if (counter != before) SysInfoUserSet();
        }
        if (!target.write) return false;

        // The write itself: a file is never replaced unless the user chose its name.
        const ravo::files::ExistingFile existing =
            target.mayReplace ? ravo::files::ExistingFile::Replace : ravo::files::ExistingFile::Keep;
        std::string error;
        const bool encodedAlready =
            jpeg && !jpeg->bytes.empty() && jpeg->quality == Globals.JpegQuality;
        const bool written =
            target.format == st::PictureFormat::Bmp
                ? ravo::writeBmpFile(target.path, picture, existing, &error)
            : encodedAlready
                ? ravo::files::writeFileAtomically(target.path, jpeg->bytes.data(), jpeg->bytes.size(),
                                          existing, &error)
                : ravo::writeJpegFile(target.path, picture, Globals.JpegQuality, existing, &error);
        settingsWrite.release();
        if (!written) {
            // The still stays as it was (and modified); the user learns why.
            ravo::log::append(automatic ? "Exception Error at Save_ImageFile of 2"
                                        : "Exception Error at Save_ImageFile");
            if (TellTimedCaptureFailure())
                showError("SaveImageFailed_MsgBox",
                          fromUtf8(target.path) + QStringLiteral("\n") + fromUtf8(error));
            else
                ravo::log::append(target.path + ": " + error);
            return false;
        }

        // Written: the still now shows this file, its tab opens at the file's page and
        // the undo ring starts again from the still.
        const int tab = target.listTab;
        ui::rememberThumbnail(tab, target.path, picture);
        ViewImage_RW->setToolTip(fromUtf8(target.path));
        st::markSaved(ListDate[tab], target.path);
        Globals.ActiveListTab = tab;
        PageControl1->blockSignals(true);
        PageControl1->setCurrentIndex(tab);
        PageControl1->blockSignals(false);
        FileList(tab);
        // A grabbed still (handed over with its encoding) is the picture shown.
        RestartUndoRing(jpeg ? &picture : nullptr);
        result = true;
        // A save with the scale burnt in writes the measurement table beside the picture.
        if (!target.tableBase.empty()) SaveMeasureTable(fromUtf8(target.tableBase));
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at Save_ImageFile");
    }
    return result;
}

void TMainForm::SaveFileClick() {
    Save_ImageFile();
}

void TMainForm::SaveImage_BtnClick() {
    if (ToolBar_ImageProcess && !ToolBar_ImageProcess->isHidden()) {
        // A pending filter result is kept before it is saved: it becomes the picture the
        // next filter starts from.
        if (!ViewImage_RW->pixmap().isNull()) ProcessSourceBitmap = ui::toImage24(StillPicture());
        ui::imageProcessPending() = false;
        ImaProToolBtn_Reset();
    }
    Save_ImageFile();
}

void TMainForm::SavePictureDialog1TypeChange(int filterIndex) {
    if (filterIndex == 2)
        Globals.ActiveListTab = 1;
    else if (filterIndex == 1)
        Globals.ActiveListTab = 0;
    else
        return;
    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(Globals.ActiveListTab);
    PageControl1->blockSignals(false);
}

// ---- Opening ---------------------------------------------------------------

void TMainForm::OfferToSaveModifiedStill() {
    if (ViewImage_RW->pixmap().isNull() || !stillModified()) return;
    if (TMessageBoxDlg::ShowMessageDlg(ui::messageText("WhetherSaveImage_MsgBox"),
                                       ui::messageText("AttentionTitle_MsgBox"), MsgBoxOKCancel,
                                       MsgIconQuestion) == 1)
        Save_ImageFile();
}

namespace {
// Loads path into the still; the decoder follows the file's content, the hint
// only decides for a file that is neither BMP nor JPEG.
bool loadStill(TMainForm* form, const QString& path, st::PictureFormat hint) {
    st::Image24 picture;
    std::string error;
    bool damaged = false;
    if (!st::loadPicture(utf8(path), hint, picture, &error, nullptr, &damaged)) {
        ravo::log::append("Open Image Error: " + error);
        showError("OpenImageFailed_MsgBox", path + QStringLiteral("\n") + fromUtf8(error));
        return false;
    }
    form->ViewImage_RW->setPixmap(QPixmap::fromImage(ui::toQImage(picture)));
    form->ViewImage_RW->setScaledContents(true);
    // The current file is set only once the picture is in.
    form->ViewImage_RW->setToolTip(path);
    form->Initial_And_Reset_ImageList();
    ui::imageProcessPending() = false;
    // The picture shows what could be decoded; the user learns it is damaged.
    if (damaged) {
        ravo::log::append("Open Image Damaged: " + utf8(path));
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("PictureDamaged_MsgBox",
                                     "The picture file is damaged: parts of the picture may be "
                                     "missing or wrong.") +
                QStringLiteral("\n") + path,
            ui::messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
    }
    return true;
}
}  // namespace

bool TMainForm::OpenBmpFileCom(const QString& path) {
    return loadStill(this, path, st::PictureFormat::Bmp);
}

bool TMainForm::OpenJpgFileCom(const QString& path) {
    return loadStill(this, path, st::PictureFormat::Jpeg);
}

void TMainForm::OpenFileClick() {
    if (ImageViewerOpen && Globals.ActiveListTab == 2) {
        Globals.ActiveListTab = 1;
        PageControl1->blockSignals(true);
        PageControl1->setCurrentIndex(1);
        PageControl1->blockSignals(false);
    }
    ui::FileDialogRequest dialog;
    if (Globals.ActiveListTab == 2) {
        dialog.folder = ui::userDataDir() + QStringLiteral("DATA/Video");
        dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
        dialog.defaultSuffix = QStringLiteral("avi");
        const QString chosen = ui::askFileName(this, dialog);
        if (!chosen.isEmpty()) PlayerVideoCom(chosen);
        return;
    }
    OfferToSaveModifiedStill();
    const bool bmpTab = Globals.ActiveListTab == 0;
    dialog.folder = ui::userDataDir() + (bmpTab ? QStringLiteral("DATA/Image/Bmp/")
                                                : QStringLiteral("DATA/Image/Jpg/"));
    dialog.filters = kPictureFilters;
    dialog.filterIndex = bmpTab ? 1 : 2;
    const QString chosen = ui::askFileName(this, dialog);
    if (chosen.isEmpty()) return;
    if (dialog.filterIndex == 1)
        OpenBmpFileCom(chosen);
    else
        OpenJpgFileCom(chosen);
}

// ---- Printing --------------------------------------------------------------

void TMainForm::PrintImageClick() {
    PrintImageCom();
}
void TMainForm::PrinterImage_BtnClick() {
    PrintImageCom();
}

void TMainForm::PrintImageCom() {
    const QImage picture = CleanStillPicture();
    if (picture.isNull()) return;
    QPrinter scripted(QPrinter::HighResolution);
    scripted.setFullPage(true);  // the picture sits at the paper's corner, no margins
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // The printer and options of the printer set-up are where printing starts.
    QPrinter& printer = script.enabled() ? scripted : SetupPrinter();
    if (script.enabled()) {
        // Tests print into a PDF file named by the scripted answer; none is a cancel.
        script.record({QStringLiteral("print"), QString(), QString(), 0, 0});
        const QString pdf = script.takeText().value_or(QString());
        if (pdf.isEmpty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    const QRect target = ui::printTargetRect(picture.width(), picture.height(),
                                             printer.logicalDpiX(), printer.logicalDpiY());
    QPainter painter;
    if (!painter.begin(&printer)) {
        ravo::log::append("Print Error");
        showError("PrintFailed_MsgBox", QString());
        return;
    }
    painter.drawImage(target, picture, QRect(0, 0, picture.width(), picture.height()));
    painter.end();
}

// ---- Deleting --------------------------------------------------------------

void TMainForm::DelViewVideo_BtnClick() {
    DeleteImage();
}

void TMainForm::DeleteImage() {
    const QString path = ViewImage_RW->toolTip();
    if (TMessageBoxDlg::ShowMessageDlg(ui::messageText("WhetherDeleteImage_MsgBox"),
                                       ui::messageText("AttentionTitle_MsgBox"), MsgBoxOKCancel,
                                       MsgIconInformation) != 1)
        return;
    if (!path.isEmpty()) {
        const ui::TrashOutcome outcome = ui::moveFileToTrash(path);
        if (outcome == ui::TrashOutcome::Failed) return;  // still and file stay as they were
        // A file removed behind the program's back: the still and the tabs still go.
        if (outcome == ui::TrashOutcome::AlreadyGone) ui::tellFileAlreadyGone(path);
    }
    ui::imageProcessPending() = false;
    Globals.UndoStepCount = 1;
    ClearStillImage();
    ExitImageEdit();
    ExitImageProcess();
    FileList(0);
    FileList(1);
}

void TMainForm::ClearStillImage() {
    ViewImage_RW->clear();
    ViewImage_RW->setToolTip(QString());
    ViewImage_RW->update();
}
