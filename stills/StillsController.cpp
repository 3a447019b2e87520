// The still-file commands: day counters and photo numbers, saving the still
// (automatic names or the save dialog), opening, printing and deleting.
#include "stills/StillsController.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <exception>
#include <filesystem>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/AtomicFile.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/media/ClipReader.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/HeldKeys.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ListTabs.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/PictureLoader.h"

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
    explicit SettingsWriteAfterPicture(StillsWindowSeams& window) : window_(window) {
        window_.holdSettingsWrite();
    }
    ~SettingsWriteAfterPicture() { release(); }
    void release() {
        if (held_) {
            held_ = false;
            window_.releaseSettingsWrite();
        }
    }
    SettingsWriteAfterPicture(const SettingsWriteAfterPicture&) = delete;
    SettingsWriteAfterPicture& operator=(const SettingsWriteAfterPicture&) = delete;

private:
    StillsWindowSeams& window_;
    bool held_ = true;
};

using ui::showError;

}  // namespace

// ---- Day counters ----------------------------------------------------------

bool StillsController::CheckPhotoDate() {
    auto counters = ui::photoCounters();
    return st::checkPhotoDate(counters, st::shortDateText(ui::now()));
}

QString StillsController::GetPhotoNumber(int kind) {
    return GetPhotoNumber(kind, Globals.ActiveListTab);
}

QString StillsController::GetPhotoNumber(int kind, int listTab) {
    try {
        const st::LocalDateTime when = ui::now();
        auto counters = ui::photoCounters();
        const std::int32_t value =
            st::takePhotoNumber(counters, kind, listTab, st::shortDateText(when));
        seams_.window.writeSettings();
        return fromUtf8(st::photoNumberText(when, value));
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at GetPhotoNumber");
        return {};
    }
}

// ---- Saving ----------------------------------------------------------------

bool StillsController::Save_ImageFile() {
    // The picture, never the marks of the editor's tool in use.
    return Save_ImageFile(seams_.editor.cleanStillPicture());
}

bool StillsController::Save_ImageFile(const QImage& graphic) {
    if (graphic.isNull()) return false;
    return Save_ImageFile(ui::toImage24(graphic));
}

bool StillsController::Save_ImageFile(st::Image24 picture, const ravo::EncodedJpeg* jpeg,
                                      const ravo::ReducedPicture* thumbnailBase) {
    return savePicture(std::move(picture), jpeg, true, thumbnailBase);
}

bool StillsController::SaveShownStill(const ravo::EncodedJpeg* jpeg,
                                      const ravo::ReducedPicture* thumbnailBase) {
    const QImage shown = seams_.editor.cleanStillPicture();
    if (shown.isNull()) return false;
    return savePicture(st::Image24(), jpeg, true, thumbnailBase, shown);
}

bool StillsController::SaveCaptureAside(st::Image24 picture, const QImage& shown,
                                        const ravo::EncodedJpeg* jpeg,
                                        const ravo::ReducedPicture* thumbnailBase) {
    return savePicture(std::move(picture), jpeg, false, thumbnailBase, shown);
}

bool StillsController::SaveStillPart(const QImage& part) {
    if (part.isNull()) return false;
    return savePicture(ui::toImage24(part), nullptr, false);
}

namespace {

// The picture of a picture-and-table pair while the pair is written: the old picture set aside
// until the table is written too. Left without keep() or undo(), the spare name goes.
class PairedPicture {
public:
    explicit PairedPicture(std::string path) : path_(std::move(path)) {}
    ~PairedPicture() { ravo::files::dropAside(aside_); }
    PairedPicture(const PairedPicture&) = delete;
    PairedPicture& operator=(const PairedPicture&) = delete;

    // False when an existing picture could not be set aside (nothing was written then).
    bool setOldAside(std::string* error) {
        if (!st::pathExists(path_)) return true;
        aside_ = ravo::files::setAside(path_, error);
        return !aside_.empty();
    }
    // The pair could not be written whole: the old picture back, or the new one away.
    void undo() {
        std::string error;
        if (aside_.empty()) {
            ::unlink(path_.c_str());
        } else {
            // A spare that cannot be put back is the only copy of the old picture: it stays.
            if (!ravo::files::restoreAside(aside_, path_, &error))
                ravo::log::append(path_ + ": " + error + "; the earlier picture is kept as " +
                                  aside_);
            aside_.clear();
        }
    }
    void keep() {
        ravo::files::dropAside(aside_);
        aside_.clear();
    }

private:
    std::string path_;
    std::string aside_;
};

}  // namespace

// Writes picture under an automatic or chosen name. ofTheStill: the picture is the still
// (or what takes its place), which then shows the file written and counts as saved;
// otherwise it is a part of the still, written as a file of its own.
bool StillsController::savePicture(st::Image24 picture, const ravo::EncodedJpeg* jpeg,
                                   bool ofTheStill, const ravo::ReducedPicture* thumbnailBase,
                                   const QImage& shown) {
    // A still given as the pixmap's picture only is converted where a write needs its
    // pixels (a BMP, a JPEG of another quality, a thumbnail not made yet).
    if (picture.empty() && shown.isNull()) return false;
    const auto pixels = [&]() -> const st::Image24& {
        if (picture.empty()) picture = ui::toImage24(shown);
        return picture;
    };
    bool result = false;
    const bool automatic = Globals.AutoSaveEnabled || Globals.TimingCapStillRunning;
    SettingsWriteAfterPicture settingsWrite(seams_.window);
    // The list tab shown before the save: a save that writes nothing (a cancelled dialog,
    // a name of another type, a failed write) leaves it shown, whatever tab the file
    // type in the dialog pointed to meanwhile.
    const int tabBefore = Globals.ActiveListTab;
    struct TabBack {
        StillsController& self;
        int tab;
        const bool& saved;
        ~TabBack() {
            if (saved || Globals.ActiveListTab == tab || !self.view_.tabs) return;
            Globals.ActiveListTab = tab;
            self.view_.tabs->blockSignals(true);
            self.view_.tabs->setCurrentIndex(tab);
            self.view_.tabs->blockSignals(false);
        }
    } tabBack{*this, tabBefore, result};
    // A timed still is of its schedule's type; any other still goes by the tab shown.
    const int timedType = seams_.tools.timedStillType();
    const int saveTab = timedType >= 0 ? timedType : Globals.ActiveListTab;
    try {
        // 1. One still number; the counter used is the one the number came from.
        if (GetPhotoNumber(0, saveTab).isEmpty()) return false;
        const st::LocalDateTime when = ui::now();
        auto counters = ui::photoCounters();
        std::int32_t& counter = st::photoCounter(counters, st::photoCounterType(0, saveTab));

        // 2, 3. Names for this number. An automatic name is never one that is already
        // taken: the counter moves on to the first free name of the same form.
        st::StillNameRequest request;
        // A timed capture writes into the folder its schedule chose, whatever folder the
        // list shows by now (a conversion or the user may have moved it elsewhere).
        auto folderOf = [this](int tab) {
            const std::string scheduled = Globals.TimingCapStillRunning
                                              ? seams_.tools.scheduleSaveFolder(tab)
                                              : std::string();
            return scheduled.empty() ? utf8(ui::listFolder(tab)) : scheduled;
        };
        request.bmpFolder = folderOf(0);
        request.jpgFolder = folderOf(1);
        request.activeListTab = saveTab;
        // A picture with the drawings and the scale burnt in is named after the scale.
        int scaleUnit = 0;
        st::ScaleSizes scaleSizes;
        if (seams_.measure.burntInScaleSizes(scaleUnit, scaleSizes)) {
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
        if (counter != issued) seams_.window.writeSettings();
        SavePictureFilterIndex = names.filterIndex;
        if (names.switchToJpgTab) {
            Globals.ActiveListTab = 1;
            view_.tabs->blockSignals(true);
            view_.tabs->setCurrentIndex(1);
            view_.tabs->blockSignals(false);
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
            const QString chosen = ui::askFileName(view_.window, dialog);
            if (chosen.isEmpty()) return false;
            const std::int32_t before = counter;
            target =
                st::dialogSaveTarget(request, names, utf8(chosen), when, counter, st::pathExists);
            if (counter != before) seams_.window.writeSettings();
            if (!target.write) {
                // The dialog closed on a name the program cannot write: the user learns
                // that nothing was saved.
                showError("SaveImageWrongType_MsgBox", chosen);
                return false;
            }
        }
        if (!target.write) return false;
        // The picture and its table are one pair: the user is asked about replacing the
        // table before either file is written, and a Cancel leaves both as they were.
        if (!target.tableBase.empty() &&
            !seams_.measure.mayReplaceMeasureTable(fromUtf8(target.tableBase)))
            return false;

        // The write itself: a file is never replaced unless the user chose its name.
        const ravo::files::ExistingFile existing = target.mayReplace
                                                       ? ravo::files::ExistingFile::Replace
                                                       : ravo::files::ExistingFile::Keep;
        std::string error;
        // A picture written with its table replaces an old picture only together with the
        // table: the old one is set aside first and put back when the table cannot be written.
        PairedPicture pair{target.path};
        if (!target.tableBase.empty() && existing == ravo::files::ExistingFile::Replace &&
            !pair.setOldAside(&error)) {
            ravo::log::append("Exception Error at Save_ImageFile");
            showError("SaveImageFailed_MsgBox",
                      fromUtf8(target.path) + QStringLiteral("\n") + fromUtf8(error));
            return false;
        }
        const bool encodedAlready =
            jpeg && !jpeg->bytes.empty() && jpeg->quality == Globals.JpegQuality;
        const bool written =
            target.format == st::PictureFormat::Bmp
                ? ravo::writeBmpFile(target.path, pixels(), existing, &error)
            : encodedAlready
                ? ravo::files::writeFileAtomically(target.path, jpeg->bytes.data(),
                                                   jpeg->bytes.size(), existing, &error)
                : ravo::writeJpegFile(target.path, pixels(), Globals.JpegQuality, existing, &error);
        settingsWrite.release();
        if (!written) {
            // The still stays as it was (and modified); the user learns why.
            ravo::log::append(automatic ? "Exception Error at Save_ImageFile of 2"
                                        : "Exception Error at Save_ImageFile");
            if (seams_.tools.tellTimedCaptureFailure())
                showError("SaveImageFailed_MsgBox",
                          fromUtf8(target.path) + QStringLiteral("\n") + fromUtf8(error));
            else
                ravo::log::append(target.path + ": " + error);
            return false;
        }

        // The table beside the picture. When it cannot be written the picture goes back to
        // what it was (or away, when it is new): both files stay as they were.
        if (!target.tableBase.empty()) {
            if (!seams_.measure.saveMeasureTable(fromUtf8(target.tableBase),
                                                 [&pair] { pair.undo(); }))
                return false;
            pair.keep();
        }

        // Written: its tab opens at the file's page. A still written now shows this file
        // and the undo ring starts again from it; a part written leaves the still as it
        // was, with its own file and its changes.
        const int tab = target.listTab;
        const bool thumbnailMade =
            thumbnailBase &&
            ui::rememberThumbnail(
                tab, target.path, picture.empty() ? shown.width() : picture.width(),
                picture.empty() ? shown.height() : picture.height(), *thumbnailBase);
        if (!thumbnailMade) ui::rememberThumbnail(tab, target.path, pixels());
        st::markSaved(ListDate[tab], target.path);
        Globals.ActiveListTab = tab;
        view_.tabs->blockSignals(true);
        view_.tabs->setCurrentIndex(tab);
        view_.tabs->blockSignals(false);
        FileList(tab);
        if (ofTheStill) {
            Still.showsFile(target.path);
            // A grabbed still (handed over with its encoding) is the picture shown.
            seams_.editor.restartUndoRing(jpeg && !picture.empty() ? &picture : nullptr);
        } else if (!Still.file().empty()) {
            // A part written over the still's own file: that file no longer holds the
            // still, which therefore has changes no file holds.
            std::error_code ec;
            if (std::filesystem::equivalent(target.path, Still.file(), ec)) Still.markUnsaved();
        }
        result = true;
    } catch (const std::exception&) {
        ravo::log::append("Exception Error at Save_ImageFile");
    }
    return result;
}

void StillsController::SaveFileClick() {
    // The text the user is typing is part of the picture written.
    Still.commitTextBox();
    Save_ImageFile();
}

void StillsController::SaveImage_BtnClick() {
    Still.commitTextBox();
    // A pending filter result is kept before it is saved: it becomes the picture the
    // next filter starts from, and the still holds it unsaved until a file does.
    Still.keepFilterResult();
    Save_ImageFile();
}

void StillsController::SavePictureDialog1TypeChange(int filterIndex) {
    if (filterIndex == 2)
        Globals.ActiveListTab = 1;
    else if (filterIndex == 1)
        Globals.ActiveListTab = 0;
    else
        return;
    view_.tabs->blockSignals(true);
    view_.tabs->setCurrentIndex(Globals.ActiveListTab);
    view_.tabs->blockSignals(false);
}

// ---- Opening ---------------------------------------------------------------

bool StillsController::StillModified(st::StillDocument::Replacement by) const {
    return !StillEmpty() && Still.modified(Globals.UndoStepCount, by);
}

namespace {
// What the still's document asks of the window before the still is replaced.
class ReplaceQuestions final : public st::StillDocument::Questions {
public:
    explicit ReplaceQuestions(StillsController& stills) : stills_(stills) {}
    bool stillEmpty() const override { return stills_.StillEmpty(); }
    int undoSteps() const override { return Globals.UndoStepCount; }
    st::StillDocument::Answer askWhetherToSave() override {
        const int answer = TMessageBoxDlg::ShowMessageDlg(
            ui::messageText("WhetherSaveImage_MsgBox"), ui::messageText("AttentionTitle_MsgBox"),
            MsgBoxSaveDontSave, MsgIconQuestion);
        return answer == 1                ? st::StillDocument::Answer::Save
               : answer == MsgBoxDontSave ? st::StillDocument::Answer::DontSave
                                          : st::StillDocument::Answer::Stop;
    }
    bool save() override { return stills_.Save_ImageFile(); }

private:
    StillsController& stills_;
};
}  // namespace

bool StillsController::MayReplaceStill(st::StillDocument::Replacement by) {
    ReplaceQuestions questions(*this);
    return Still.mayReplace(questions, by);
}

// Loads path into the still; the decoder follows the file's content, the hint
// only decides for a file that is neither BMP nor JPEG.
bool StillsController::loadStill(const QString& path, st::PictureFormat hint) {
    st::Image24 picture;
    std::string error;
    bool damaged = false;
    if (!st::loadPicture(utf8(path), hint, picture, &error, nullptr, &damaged)) {
        ravo::log::append("Open Image Error: " + error);
        showError("OpenImageFailed_MsgBox", path + QStringLiteral("\n") + fromUtf8(error));
        return false;
    }
    view_.still->setPixmap(QPixmap::fromImage(ui::toQImage(picture)));
    view_.still->setScaledContents(true);
    // The current file is set only once the picture is in.
    Still.showsFile(utf8(path));
    seams_.editor.resetUndoRingFromStill();
    Still.dropFilterResult();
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

bool StillsController::OpenBmpFileCom(const QString& path) {
    return loadStill(path, st::PictureFormat::Bmp);
}

bool StillsController::OpenJpgFileCom(const QString& path) {
    return loadStill(path, st::PictureFormat::Jpeg);
}

void StillsController::OpenFileClick() {
    if (seams_.window.imageViewerOpen() && Globals.ActiveListTab == 2) {
        Globals.ActiveListTab = 1;
        view_.tabs->blockSignals(true);
        view_.tabs->setCurrentIndex(1);
        view_.tabs->blockSignals(false);
    }
    ui::FileDialogRequest dialog;
    if (Globals.ActiveListTab == 2) {
        dialog.folder = ui::userDataDir() + QStringLiteral("DATA/Video");
        dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
        dialog.defaultSuffix = QStringLiteral("avi");
        const QString chosen = ui::askFileName(view_.window, dialog);
        if (!chosen.isEmpty()) seams_.camera.playClip(chosen);
        return;
    }
    if (!MayReplaceStill()) return;
    const bool bmpTab = Globals.ActiveListTab == 0;
    dialog.folder = ui::userDataDir() + (bmpTab ? QStringLiteral("DATA/Image/Bmp/")
                                                : QStringLiteral("DATA/Image/Jpg/"));
    dialog.filters = kPictureFilters;
    dialog.filterIndex = bmpTab ? 1 : 2;
    const QString chosen = ui::askFileName(view_.window, dialog);
    if (chosen.isEmpty()) return;
    if (dialog.filterIndex == 1)
        OpenBmpFileCom(chosen);
    else
        OpenJpgFileCom(chosen);
}

// ---- Printing --------------------------------------------------------------

void StillsController::PrintImageClick() {
    PrintImageCom();
}
void StillsController::PrinterImage_BtnClick() {
    PrintImageCom();
}

void StillsController::PrintImageCom() {
    // The text the user is typing is part of the picture printed.
    Still.commitTextBox();
    const QImage picture = seams_.editor.cleanStillPicture();
    if (picture.isNull()) return;
    QPrinter scripted(QPrinter::HighResolution);
    scripted.setFullPage(true);  // the picture sits at the paper's corner, no margins
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // The printer and options of the printer set-up are where printing starts.
    QPrinter& printer = script.enabled() ? scripted : seams_.window.setupPrinter();
    if (script.enabled()) {
        // Tests print into a PDF file named by the scripted answer; none is a cancel.
        script.record({QStringLiteral("print"), QString(), QString(), 0, 0});
        const QString pdf = script.takeText().value_or(QString());
        if (pdf.isEmpty()) return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        QPrintDialog dialog(&printer, view_.window);
        ravo::vcl::actOncePerPress(&dialog);  // a held key never prints for the user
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

void StillsController::DelViewVideo_BtnClick() {
    DeleteImage();
}

void StillsController::DeleteImage() {
    const QString path = fromUtf8(Still.file());
    if (TMessageBoxDlg::ShowMessageDlg(ui::messageText("WhetherDeleteImage_MsgBox"),
                                       ui::messageText("AttentionTitle_MsgBox"), MsgBoxOKCancel,
                                       MsgIconInformation) != 1)
        return;
    if (path.isEmpty()) {
        finishDeleteImage();
        return;
    }
    ui::moveFilesToTrash(*fileJob_, {path}, [this, path](const std::vector<ui::TrashOutcome>& o) {
        // A failed or stopped move: the still and the file stay as they were.
        if (o.empty() || o.front() == ui::TrashOutcome::Failed) return;
        // A file removed behind the program's back: the still and the tabs still go.
        if (o.front() == ui::TrashOutcome::AlreadyGone) ui::tellFileAlreadyGone(path);
        // The still may show another file by now only if the user opened one meanwhile.
        if (fromUtf8(Still.file()) == path) finishDeleteImage();
    });
}

void StillsController::finishDeleteImage() {
    dropDeletedStill();
    FileList(0);
    FileList(1);
}

void StillsController::PicturesDeleted(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const auto same = [](const QString& p) {
        return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    };
    const QString shown = fromUtf8(Still.file());
    bool showsDeleted = false;
    for (const QString& p : paths)
        showsDeleted = showsDeleted || (!shown.isEmpty() && same(p) == same(shown));
    // A deleted still ends as the still's own delete does; otherwise only the lists follow.
    if (showsDeleted) {
        finishDeleteImage();
        return;
    }
    FileList(0);
    FileList(1);
}

void StillsController::dropDeletedStill() {
    // Leaving the editor burns an open box into the picture shown: the box goes first,
    // with the picture it lies on.
    Still.dropTextBox();
    Still.dropFilterResult();
    ClearStillImage();
    seams_.editor.exitImageEdit();
    seams_.editor.exitImageProcess();
}

void StillsController::ClearStillImage() {
    view_.still->clear();
    view_.still->update();
    // Nothing is left to save: no file, no steps.
    Still.showsNothingToSave();
    seams_.editor.forgetUndoSteps();
}

// ---- Construction, settings and the image viewer ----------------------------

StillsController::StillsController(const StillsCollaborators& seams)
    : seams_(seams), fileJob_(std::make_unique<ravo::sys::Job>()) {}

StillsController::~StillsController() = default;

void StillsController::AttachView(const StillsView& view) {
    view_ = view;
    // The still's hint shows its file.
    Still.fileChanged = [this](const std::string& path) {
        if (view_.still) view_.still->setToolTip(fromUtf8(path));
    };
    // Two readers: one clip that takes long to read holds up no more than its own slot.
    ClipThumbnails = new ravo::media::ClipReader(2, view_.window);
}

void StillsController::SetAutoSave(bool on) {
    Globals.AutoSaveEnabled = on;
}

void StillsController::SetJpegQuality(int quality, int index) {
    Globals.JpegQualityIndex = index;
    Globals.JpegQuality = quality;
}

bool StillsController::StillEmpty() const {
    return !view_.still || view_.still->pixmap().isNull();
}

QImage StillsController::CleanStillPicture() const {
    return seams_.editor.cleanStillPicture();
}

TToolBar* StillsController::ImageProcessToolBar() const {
    return seams_.editor.imageProcessToolBar();
}

QWidget* StillsController::ImageProcessToolBarHome() const {
    return seams_.editor.imageProcessToolBarHome();
}

void StillsController::ViewerShown() {
    seams_.window.setImageViewerOpen(true);
    seams_.window.labelImageViewer();
}

void StillsController::ViewerClosing() {
    seams_.window.offerToSaveBeforeViewerCloses();
    seams_.window.setImageViewerOpen(false);
}

void StillsController::ImageProcessClick() {
    seams_.editor.imageProcessClick();
}
