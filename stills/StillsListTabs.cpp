// The three list tabs (BMP, JPG, AVI): thumbnails of the tab's folder in pages of
// five, paging, the pop-up menu, the folder buttons and the 500 ms list timer's work.
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/ProgramPicture.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/media/ClipReader.h"
#include "platform/system/DeleteWithProgress.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Shell.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/Components.h"
#include "stills/ListTabs.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/ImageList.h"
#include "stills/core/PictureLoader.h"

namespace st = ravo::stills;
namespace ui = ravo::stills::ui;
using ravo::vcl::make;

namespace {

constexpr int kAviThumbnailFrame = 30;

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

QRect toQRect(const st::ListRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Shown for a picture that cannot be read: a grey card with a cross.
QPixmap unreadablePicture() {
    QImage card(st::kThumbnailWidth, st::kThumbnailHeight, QImage::Format_RGB32);
    card.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter p(&card);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 3));
    p.drawLine(40, 24, 88, 72);
    p.drawLine(88, 24, 40, 72);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(0, 0, card.width() - 1, card.height() - 1);
    return QPixmap::fromImage(card);
}

// Shown for a clip whose frame cannot be read.
QPixmap clipPlaceholder() {
    QPixmap pix = ravo::common::loadProgramPicture(ravo::sys::programFolder() +
                                                   QStringLiteral("Bitmap/ShowMap/Recording.bmp"));
    if (pix.isNull()) {
        ravo::log::append("Load Recording.bmp Error");
        return unreadablePicture();
    }
    return pix;
}

// A thumbnail of a picture that loaded from damaged data: what could be decoded, with
// a red band across its foot that says so.
QPixmap markedDamaged(const QImage& thumb) {
    QImage card = thumb.convertToFormat(QImage::Format_RGB32);
    QPainter p(&card);
    const int band = card.height() / 4;
    const QRect foot(0, card.height() - band, card.width(), band);
    p.fillRect(foot, QColor(0xC0, 0x10, 0x10));
    QFont f = p.font();
    f.setPixelSize(std::max(8, band * 2 / 3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(foot, Qt::AlignCenter, ravo::lang::languageText("ThumbnailDamaged_Text", "Damaged"));
    return QPixmap::fromImage(card);
}

// The last thumbnails made, by path and by what the file system says of the file, so
// that a rebuild (after each capture, when paging back) decodes only new or changed
// files. A placeholder for an unreadable file is not kept: the next rebuild tries again.
class ThumbnailCache {
public:
    struct Key {
        ino_t ino{};
        off_t size{};
        timespec mtime{}, ctime{};
    };
    static bool keyOf(const std::string& path, Key& key) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return false;
        key = {st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        return true;
    }
    bool find(int tab, const std::string& path, const Key& key, QPixmap& out) const {
        auto it = entries_.find({tab, path});
        if (it == entries_.end() || !same(it->second.key, key)) return false;
        out = it->second.pixmap;
        return true;
    }
    void store(int tab, const std::string& path, const Key& key, const QPixmap& pixmap) {
        if (entries_.size() >= kMaxEntries) entries_.clear();
        entries_[{tab, path}] = {key, pixmap};
    }

private:
    static constexpr std::size_t kMaxEntries = 64;
    static bool same(const Key& a, const Key& b) {
        return a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
               a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
               a.ctime.tv_nsec == b.ctime.tv_nsec;
    }
    struct Entry {
        Key key;
        QPixmap pixmap;
    };
    std::map<std::pair<int, std::string>, Entry> entries_;
};

ThumbnailCache& thumbnails() {
    static ThumbnailCache cache;
    return cache;
}

QPixmap decodeThumbnail(int tab, const std::string& path, bool& readable);

QPixmap thumbnailOf(int tab, const std::string& path) {
    ThumbnailCache::Key key;
    const bool known = ThumbnailCache::keyOf(path, key);
    QPixmap pixmap;
    if (known && thumbnails().find(tab, path, key, pixmap)) return pixmap;
    bool readable = false;
    pixmap = decodeThumbnail(tab, path, readable);
    if (known && readable) thumbnails().store(tab, path, key, pixmap);
    return pixmap;
}

}  // namespace

void ui::rememberThumbnail(int tab, const std::string& path, const st::Image24& picture) {
    ThumbnailCache::Key key;
    if ((tab != 0 && tab != 1) || picture.empty() || !ThumbnailCache::keyOf(path, key)) return;
    const st::Image24 thumb =
        st::thumbnailOfPicture(picture, st::kThumbnailWidth, st::kThumbnailHeight);
    if (!thumb.empty()) thumbnails().store(tab, path, key, QPixmap::fromImage(ui::toQImage(thumb)));
}

bool ui::rememberThumbnail(int tab, const std::string& path, int width, int height,
                           const ravo::ReducedPicture& reduced) {
    const st::Image24 thumb = st::thumbnailOfReduced(width, height, reduced.picture, reduced.factor,
                                                     st::kThumbnailWidth, st::kThumbnailHeight);
    ThumbnailCache::Key key;
    if (thumb.empty()) return false;
    if ((tab == 0 || tab == 1) && ThumbnailCache::keyOf(path, key))
        thumbnails().store(tab, path, key, QPixmap::fromImage(ui::toQImage(thumb)));
    return true;
}

namespace {

QPixmap decodeThumbnail(int tab, const std::string& path, bool& readable) {
    readable = false;
    st::Image24 thumb;
    std::string error;
    const st::PictureFormat hint = tab == 0 ? st::PictureFormat::Bmp : st::PictureFormat::Jpeg;
    bool damaged = false;
    if (!st::loadThumbnail(path, hint, st::kThumbnailWidth, st::kThumbnailHeight, thumb, &error,
                           &damaged)) {
        ravo::log::append("Thumbnail Error: " + path + ": " + error);
        return unreadablePicture();
    }
    readable = true;
    if (damaged) return markedDamaged(ui::toQImage(thumb));
    return QPixmap::fromImage(ui::toQImage(thumb));
}

}  // namespace

// A clip's thumbnail is its frame 30 (the last frame of a shorter clip), stretched to the
// thumbnail's size. Reading it means asking the media framework, which can take seconds,
// so it is read off the UI thread: the slot shows the clip placeholder until the picture
// arrives, and keeps it when the frame cannot be read. A known thumbnail of the file as
// it is now is shown at once.

QPixmap StillsController::clipThumbnail(int slot, const std::string& path,
                                        std::set<QString>& wanted) {
    ThumbnailCache::Key key;
    QPixmap pixmap;
    if (!ThumbnailCache::keyOf(path, key)) return clipPlaceholder();
    if (thumbnails().find(2, path, key, pixmap)) return pixmap;
    // The file as it is now: a clip rewritten since (one being recorded) is read anew.
    const QString readKey = QStringLiteral("%1\n%2 %3 %4.%5 %6.%7")
                                .arg(fromUtf8(path))
                                .arg(key.ino)
                                .arg(key.size)
                                .arg(key.mtime.tv_sec)
                                .arg(key.mtime.tv_nsec)
                                .arg(key.ctime.tv_sec)
                                .arg(key.ctime.tv_nsec);
    wanted.insert(readKey);
    ravo::media::ClipReader::Request request;
    request.path = fromUtf8(path);
    request.frame = kAviThumbnailFrame;
    request.aviOnly = true;  // content that is not an AVI is not handed to the framework
    auto shape = [](ravo::media::ClipReader::Answer& a) {
        a.picture = st::stretchPicture(a.picture, st::kThumbnailWidth, st::kThumbnailHeight);
        a.ok = !a.picture.empty();
    };
    const std::uint64_t rebuild = ClipListRebuilds;
    ClipThumbnails->read(readKey, std::move(request), shape,
                         [this, rebuild, slot, path, key](ravo::media::ClipReader::Answer a) {
                             // Only for the rebuild that asked last, and while the slot still shows
                             // the clip.
                             TImage* image = view_.thumbnails[2][slot];
                             if (rebuild != ClipListRebuilds || image->toolTip() != fromUtf8(path))
                                 return;
                             QPixmap shown = clipPlaceholder();
                             if (a.ok) {
                                 shown = QPixmap::fromImage(ui::toQImage(a.picture));
                                 thumbnails().store(2, path, key, shown);
                             }
                             image->setPixmap(shown);
                             image->update();
                         });
    return clipPlaceholder();
}

void StillsController::showTab(int tab) {
    Globals.ActiveListTab = tab;
    view_.tabs->blockSignals(true);
    view_.tabs->setCurrentIndex(tab);
    view_.tabs->blockSignals(false);
}

namespace {

// A slot shows a file when its hint names one (an emptied slot has no hint).
bool slotHoldsFile(const TImage* image) {
    return !image->toolTip().isEmpty();
}

// The measurement tables written beside a picture: same path without the extension.
QStringList measureTablesBeside(const QString& picturePath) {
    const int dot = static_cast<int>(picturePath.lastIndexOf(QLatin1Char('.')));
    const int slash = static_cast<int>(picturePath.lastIndexOf(QLatin1Char('/')));
    const QString base = dot > slash ? picturePath.left(dot) : picturePath;
    QStringList tables;
    for (const char* ext : {".txt", ".xls", ".xlsx"}) {
        const QString table = base + QLatin1String(ext);
        if (QFileInfo(table).isFile()) tables << table;
    }
    return tables;
}

}  // namespace

// ---- Rebuilding a tab ----------------------------------------------------------

void StillsController::FileList(int tab) {
    if (tab < 0 || tab > 2 || !view_.thumbnails[tab][0]) return;
    try {
        const QString folder = ui::listFolder(tab);
        const std::string folderText = utf8(folder);
        bool allTested = false;
        std::shared_ptr<const st::TabListing> listing =
            st::listTabFiles(tab, folderText, &allTested);
        // The verdicts of the listing are kept between rebuilds; the five files about to
        // be shown are type-tested again, so one rewritten in place since its verdict
        // (another program's picture under the old name) is never shown as a picture.
        // A listing whose every file was tested just now needs no second look.
        if (tab != 2 && !allTested) {
            st::FileListDate probe = ListDate[tab];
            bool forgot = false;
            for (const std::string& shown : st::FileListPage(probe, listing->files)) {
                if (shown.empty() || st::CheckImageFileType(shown, tab == 0 ? 2 : 1)) continue;
                st::forgetListedFile(tab, folderText, shown);
                forgot = true;
            }
            if (forgot) listing = st::listTabFiles(tab, folderText);
        }
        const std::vector<std::string>& files = listing->files;
        currentListPath_ = folder;
        st::FileListDate& state = ListDate[tab];
        const bool jumping = state.JumpToSaved != 0;
        const auto page = st::FileListPage(state, files);
        if (jumping) view_.pageSteppers[tab]->setPosition(state.CurrentPage);
        std::set<QString> clipsWanted;
        if (tab == 2) ++ClipListRebuilds;
        for (int k = 0; k < st::kThumbnailsPerPage; ++k) {
            TImage* image = view_.thumbnails[tab][k];
            if (page[k].empty()) {
                if (!image->pixmap().isNull()) image->clear();
                image->setToolTip(QString());
                image->update();
                continue;
            }
            // One unreadable file shows a placeholder; the rest of the page goes on.
            image->setPixmap(tab == 2 ? clipThumbnail(k, page[k], clipsWanted)
                                      : thumbnailOf(tab, page[k]));
            image->setGeometry(toQRect(st::thumbnailRect(k + 1)));
            image->setToolTip(fromUtf8(page[k]));
            image->update();
        }
        // Reads for clips no longer on the page are called off.
        if (tab == 2) ClipThumbnails->retain(clipsWanted);
        // The hidden list memo follows the list; its text (thousands of lines in a big
        // folder) is made only when it is read.
        if (Memo1Listing != listing->generation) {
            view_.listMemo->setDeferredText([listing] {
                QStringList lines;
                lines.reserve(static_cast<qsizetype>(listing->files.size()));
                for (const std::string& f : listing->files) lines << fromUtf8(f);
                return lines.join(QLatin1Char('\n'));
            });
            Memo1Listing = listing->generation;
        }
    } catch (const std::bad_alloc&) {
        ravo::log::append("InvalidPointer at FileList");
    } catch (const std::exception&) {
        ravo::log::append("InvalidOperation at FileList");
    }
}

void StillsController::PageControl1Change(int index) {
    if (index < 0 || index > 2) return;
    if (Globals.TimingCapWorkRunning || Globals.Vid2ImgRunning || Globals.Img2VidRunning) {
        // A running tool keeps its tab.
        showTab(Globals.ActiveListTab);
        return;
    }
    FileList(index);
    if (index == 0)
        SavePictureFilterIndex = 1;
    else if (index == 1)
        SavePictureFilterIndex = 2;
    Globals.ActiveListTab = index;
    seams_.window.trimProcessMemory();
}

void StillsController::pageTab(int tab, bool next) {
    if (Globals.ActiveListTab != tab || ListPagingBusy) return;
    ListPagingBusy = true;
    st::FileListDate& state = ListDate[tab];
    if (next ? st::pageNext(state) : st::pagePrevious(state)) FileList(tab);
    ListPagingBusy = false;
}

void StillsController::ListBmp_UpDownClick(bool next) {
    pageTab(0, next);
}
void StillsController::ListJpg_UpDownClick(bool next) {
    pageTab(1, next);
}
void StillsController::ListAvi_UpDownClick(bool next) {
    pageTab(2, next);
}

// ---- Thumbnails and the pop-up menu ----------------------------------------

void StillsController::ListImageDblClick(int tab, int slot) {
    if (tab < 0 || tab > 2 || slot < 1 || slot > st::kThumbnailsPerPage) return;
    const TImage* image = view_.thumbnails[tab][slot - 1];
    if (!slotHoldsFile(image)) return;  // an empty slot does nothing
    const QString path = fromUtf8(ListDate[tab].ShownPath[slot - 1]);
    if (tab == 2) {
        seams_.camera.playClip(path);
        return;
    }
    if (!MayReplaceStill()) return;
    if (tab == 0)
        OpenBmpFileCom(path);
    else
        OpenJpgFileCom(path);
}

void StillsController::ListImageContextPopup(int tab, int slot) {
    if (tab < 0 || tab > 2 || slot < 1 || slot > st::kThumbnailsPerPage) return;
    const TImage* image = view_.thumbnails[tab][slot - 1];
    CommonData.ListPopupPath = image->toolTip();
    CommonData.ListPopupTab = tab;
    CommonData.ListPopupBitmap =
        tab == 2 ? ravo::Image24() : ui::toImage24(image->pixmap().toImage());
}

void StillsController::OpenFile1Click() {
    const QString path = ui::listPopupPath();
    const int tab = ui::listPopupTab();
    if (tab == 2) {
        seams_.camera.playClip(path);
        return;
    }
    if (ui::listPopupBitmap().empty() || path.isEmpty()) return;
    if (!MayReplaceStill()) return;
    if (tab == 0)
        OpenBmpFileCom(path);
    else
        OpenJpgFileCom(path);
    CommonData.ListPopupBitmap = ravo::Image24();
    Still.dropFilterResult();
}

// After files were deleted from a still tab: the still is cleared when it shows one
// of them, or when it holds nothing unsaved; an unsaved picture stays.
void StillsController::clearStillAfterDelete(const std::set<QString>& deleted) {
    const QString shown = fromUtf8(Still.file());
    const bool showsDeleted = !shown.isEmpty() && deleted.count(shown) != 0;
    if (!showsDeleted && StillModified()) return;
    dropDeletedStill();
}

void StillsController::DeleteFile1Click() {
    const int tab = ui::listPopupTab();
    if (tab == 2 && Globals.VideoPlaying) seams_.camera.exitMediaPlayer();
    const QString path = ui::listPopupPath();
    if (path.isEmpty()) return;
    // The clip being recorded stays where its recording goes on writing it.
    if (tab == 2 && ui::clipBeingWritten(path)) {
        ravo::log::append("Delete File refused, clip being recorded: " + path.toStdString());
        ui::showError("ClipBeingRecorded_MsgBox", QDir::toNativeSeparators(path));
        return;
    }
    if (TMessageBoxDlg::ShowMessageDlg(ui::messageText("WhetherDeleteImage_MsgBox"),
                                       ui::messageText("AttentionTitle_MsgBox"), MsgBoxOKCancel,
                                       MsgIconInformation) != 1)
        return;
    // The picture first, then the measurement tables written beside it.
    const QStringList files = QStringList{path} + measureTablesBeside(path);
    ui::moveFilesToTrash(
        *fileJob_, files, [this, tab, path](const std::vector<ui::TrashOutcome>& o) {
            std::set<QString> deleted;
            if (!o.empty() && o.front() != ui::TrashOutcome::Failed) {
                // A file already gone is treated as deleted: the tab and the still
                // drop it.
                if (o.front() == ui::TrashOutcome::AlreadyGone) ui::tellFileAlreadyGone(path);
                deleted.insert(path);
                CommonData.ListPopupPath = QString();
            }
            if (tab != 2 && !deleted.empty()) clearStillAfterDelete(deleted);
            // The measurement window lists the tables of that folder, which may
            // have just gone.
            if (tab != 2) seams_.measure.refreshMeasureFileList(QFileInfo(path).absolutePath());
            FileList(tab);
        });
}

void StillsController::DeleteAllFile1Click() {
    const int tab = ui::listPopupTab();
    if (tab == 2 && Globals.VideoPlaying) seams_.camera.exitMediaPlayer();
    if (TMessageBoxDlg::ShowMessageDlg(ui::messageText("WhetherDeleteAllImage_MsgBox"),
                                       ui::messageText("AttentionTitle_MsgBox"), MsgBoxOKCancel,
                                       MsgIconInformation) != 1)
        return;
    // Thousands of files take seconds: they are found and go to the trash as the stills'
    // file job, the progress shown under the menu item's caption; the list follows once all
    // are done (or, should the program end meanwhile, once the job stopped). Only the
    // folder of the tab that was right-clicked.
    const std::string folder = utf8(ui::listFolder(tab));
    const QAction* item = view_.window
                              ? view_.window->findChild<QAction*>(QStringLiteral("DeleteAllFile1"))
                              : nullptr;
    // A clip being recorded is left out (and named afterwards).
    auto kept = std::make_shared<QStringList>();
    ravo::sys::deleteAllWithProgress(
        *fileJob_, item ? item->text() : QStringLiteral("Delete All Files"),
        [tab, folder, kept] {
            QStringList files;
            for (const std::string& path : st::collectTabFilesUncached(tab, folder)) {
                const QString file = fromUtf8(path);
                if (tab == 2 && ui::clipBeingWritten(file))
                    *kept << QDir::toNativeSeparators(file);
                else
                    files << file;
            }
            return files;
        },
        measureTablesBeside, true,
        [this, tab, kept](const ravo::sys::DeleteAllResult& run) {
            for (const QString& clip : *kept)
                ravo::log::append("Delete File refused, clip being recorded: " +
                                  clip.toStdString());
            for (const QString& error : run.companionFailures)
                ravo::log::append("Delete File Error: " + error.toStdString());
            if (!run.failure.isEmpty()) {
                ravo::log::append("Delete File Error: " + run.failure.toStdString());
                ui::showError("DeleteFileFailed_MsgBox", run.failure);
                ravo::log::append("Exception Error at DeleteAllFile1Click");
            } else if (!run.companionFailures.isEmpty()) {
                ui::showError("DeleteFileFailed_MsgBox", run.companionFailures.first());
            }
            if (!kept->isEmpty()) ui::showError("ClipBeingRecorded_MsgBox", kept->join(u'\n'));
            const std::set<QString> deleted(run.deleted.begin(), run.deleted.end());
            CommonData.ListPopupPath = QString();
            if (tab != 2 && !deleted.empty()) clearStillAfterDelete(deleted);
            if (tab != 2) seams_.measure.refreshMeasureFileList(ui::listFolder(tab));
            FileList(tab);
        });
}

// ---- Folders -------------------------------------------------------------------

void StillsController::chooseListFolder(int tab) {
    QString display, folder;
    const QString title =
        PathOptionInfoText.isEmpty() ? QStringLiteral("Choose a folder:") : PathOptionInfoText;
    if (BrowseForFolder(view_.window, title, ui::listFolder(tab), false, &display, &folder)) {
        ui::setListFolder(tab, folder);
        currentListPath_ = folder;
        FileList(tab);
    } else {
        currentListPath_ = ui::listFolder(tab);
    }
}

namespace {
void openFolder(int tab) {
    const QString folder = ui::listFolder(tab);
    if (ravo::sys::openInShell(folder)) return;
    // No file browser took it: the user at least learns where the files are.
    ravo::log::append("Open Folder Error: " + utf8(folder));
    TMessageBoxDlg::ShowMessageDlg(ui::messageText("OpenFolderFailed_MsgBox") +
                                       QStringLiteral("\n") + QDir::toNativeSeparators(folder),
                                   ui::messageText("AttentionTitle_MsgBox"), MsgBoxOK,
                                   MsgIconInformation);
}
}  // namespace

void StillsController::ListBmpPath_BtnClick() {
    chooseListFolder(0);
}
void StillsController::ListJpgPath_BtnClick() {
    chooseListFolder(1);
}
void StillsController::ListAviPath_BtnClick() {
    chooseListFolder(2);
}
void StillsController::BmpDirClick() {
    openFolder(0);
}
void StillsController::JpgDirClick() {
    openFolder(1);
}
void StillsController::AviDirClick() {
    openFolder(2);
}

void StillsController::RestoreDefaultPathClick() {
    for (int t = 0; t < 3; ++t) ui::setListFolder(t, ui::defaultListFolder(t));
    for (int t = 0; t < 3; ++t) FileList(t);
}

// ---- The list timer ------------------------------------------------------------

void StillsController::ListImage_TimerTimer() {
    if (Globals.AppClosing) return;
    seams_.window.tickConnectBusy();
    if (Globals.Vid2ImgNewFiles || Globals.Img2VidNewFiles) {
        FileList(Globals.ActiveListTab);
        seams_.tools.clearNewFilesFlags();
    }
    UpdateListStatus();
}

void StillsController::UpdateListStatus() {
    const int tab = Globals.ActiveListTab;
    if (tab >= 0 && tab <= 2 && view_.pageLabels[tab]) {
        const QString label = fromUtf8(st::pageLabel(ListDate[tab]));
        if (view_.pageLabels[tab]->text() != label) view_.pageLabels[tab]->setText(label);
    }
    seams_.window.checkScreenSize();
    // The press stays pending while its still is taken, so presses meanwhile (and ticks
    // while the still's question is open) add nothing.
    if (Globals.StillTriggerPending && !stillButtonTaking_) {
        stillButtonTaking_ = true;
        seams_.camera.stillButtonCapture();
        stillButtonTaking_ = false;
        Globals.StillTriggerPending = false;
    }
}

void StillsController::MarkSaved(int tab, const std::string& path) {
    st::markSaved(ListDate[tab], path);
}

void StillsController::CancelClipReads() {
    if (ClipThumbnails) ClipThumbnails->cancelAll();
}

void StillsController::DeleteClipReader() {
    delete ClipThumbnails;
    ClipThumbnails = nullptr;
}
