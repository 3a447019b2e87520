// StillsController: the still and its file (photo numbers, saving under automatic or
// chosen names, opening, printing, deleting) and the three list tabs (listing a tab's
// folder in pages of five thumbnails, paging, the pop-up menu, the folder commands and
// the list timer's work). The window builds the widgets it draws on and hands them over
// as a StillsView; every call it makes into the window or another subsystem goes
// through the seam of that collaborator (StillsCollaborators).
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/BlockAverage.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/ImageList.h"
#include "stills/core/PictureLoader.h"
#include "stills/core/StillDocument.h"

class QImage;
class QPixmap;
class QPrinter;
class QWidget;
class TImage;
class TMemo;
class TToolBar;
class TTntLabel;
class TTntPageControl;
class TUpDown;
namespace ravo::media {
class ClipReader;
}
namespace ravo::sys {
class Job;
}

// The widgets the stills subsystem shows its work on; the window builds and owns them.
// Index 0 BMP, 1 JPG, 2 AVI; slot k at [k - 1].
struct StillsView {
    QWidget* window = nullptr;        // parent of the file, folder and print dialogs
    TImage* still = nullptr;          // the still (its tool tip shows the still's file)
    TTntPageControl* tabs = nullptr;  // the list tabs
    std::array<std::array<TImage*, 5>, 3> thumbnails{};
    std::array<TTntLabel*, 3> pageLabels{};
    std::array<TUpDown*, 3> pageSteppers{};
    TMemo* listMemo = nullptr;  // hidden: the sorted file list of the last rebuild
};

// The calls the stills subsystem makes outside itself, one seam per collaborator; the
// window (app/) implements them all.

// The window: the settings file, the image viewer, the printer set-up, the list timer's
// window checks.
struct StillsWindowSeams {
    virtual ~StillsWindowSeams() = default;
    virtual void writeSettings() = 0;
    // While a still is saved the settings write waits until the picture is on disk.
    virtual void holdSettingsWrite() = 0;
    virtual void releaseSettingsWrite() = 0;
    virtual void trimProcessMemory() = 0;
    virtual bool imageViewerOpen() const = 0;
    virtual void setImageViewerOpen(bool open) = 0;
    virtual void labelImageViewer() = 0;
    // Asks whether to save a modified still before the image viewer closes.
    virtual void offerToSaveBeforeViewerCloses() = 0;
    // The printer and its options as the user set them up.
    virtual QPrinter& setupPrinter() = 0;
    virtual void tickConnectBusy() = 0;
    virtual void checkScreenSize() = 0;
};

// The still editor: its undo ring, its edit and filter modes and the filter tool bar.
struct StillsEditorSeams {
    virtual ~StillsEditorSeams() = default;
    virtual QImage cleanStillPicture() const = 0;
    virtual void restartUndoRing(ravo::Image24* still) = 0;
    virtual void resetUndoRingFromStill() = 0;
    // The still is gone: the undo ring holds nothing to undo.
    virtual void forgetUndoSteps() = 0;
    virtual void exitImageEdit() = 0;
    virtual void exitImageProcess() = 0;
    virtual void imageProcessClick() = 0;
    virtual TToolBar* imageProcessToolBar() const = 0;
    virtual QWidget* imageProcessToolBarHome() const = 0;
};

// The measurement: the scale a picture is named after and the table saved beside it.
struct StillsMeasureSeams {
    virtual ~StillsMeasureSeams() = default;
    // A picture saved with the drawings and the scale burnt in is named after the scale:
    // true, with the scale's unit and sizes, when the drawings are being burnt into the
    // picture and a ruler scale is current.
    virtual bool burntInScaleSizes(int& unit, ravo::stills::ScaleSizes& sizes) = 0;
    // Before a picture saved with its figures is written: true when the table that goes
    // beside it replaces nothing or the user agreed to replace the one there.
    virtual bool mayReplaceMeasureTable(const QString& tableBase) = 0;
    // Writes the table beside a picture just written; false (the user told) when it could not.
    // undoPicture runs on a failure before the user is told, so that the message's word that
    // the picture stayed as it was is already true while it is shown.
    virtual bool saveMeasureTable(const QString& tableBase,
                                  const std::function<void()>& undoPicture) = 0;
    virtual void refreshMeasureFileList(const QString& folder) = 0;
};

// The tools: the timed capture's schedule and failures, the conversions' new files.
struct StillsToolsSeams {
    virtual ~StillsToolsSeams() = default;
    // The still a running schedule is taking now: its file type (0 BMP, 1 JPG), -1 when
    // no timed still is being taken.
    virtual int timedStillType() const = 0;
    // The folder a running schedule of stills of fileType (0 BMP, 1 JPG) writes into,
    // chosen when it started; empty when no such schedule runs.
    virtual std::string scheduleSaveFolder(int fileType) const = 0;
    virtual bool tellTimedCaptureFailure() = 0;
    virtual void clearNewFilesFlags() = 0;
};

// The camera: the clip player and the camera's still button.
struct StillsCameraSeams {
    virtual ~StillsCameraSeams() = default;
    virtual void playClip(const QString& path) = 0;
    virtual void exitMediaPlayer() = 0;
    // The camera's still button was pressed: its frame becomes the still (after the
    // still's question).
    virtual void stillButtonCapture() = 0;
};

// The seams the stills controller calls through; whoever composes the window owns them
// and keeps them alive as long as the controller.
struct StillsCollaborators {
    StillsWindowSeams& window;
    StillsEditorSeams& editor;
    StillsMeasureSeams& measure;
    StillsToolsSeams& tools;
    StillsCameraSeams& camera;
};

class StillsController {
public:
    explicit StillsController(const StillsCollaborators& seams);
    ~StillsController();
    StillsController(const StillsController&) = delete;
    StillsController& operator=(const StillsController&) = delete;

    // The widgets, once the window has built them; starts the clip thumbnail reader.
    void AttachView(const StillsView& view);
    const StillsView& View() const { return view_; }

    // ---- Settings the menus and the settings file set ----
    void SetAutoSave(bool on);
    void SetJpegQuality(int quality, int index);

    // ---- Still files ----
    bool CheckPhotoDate();
    // kind 1: a video number; any other kind: a still number (JPG counter unless the
    // BMP tab is active). Empty text when no number could be made.
    QString GetPhotoNumber(int kind);
    // The same for a still of the given list tab's type.
    QString GetPhotoNumber(int kind, int listTab);
    // Writes the still (its picture without the editor's marks); true only when a file
    // was written.
    bool Save_ImageFile();
    // Writes graphic (the still's own picture, or a copy with drawings burnt in) as
    // BMP or JPEG; the still then shows the file written.
    bool Save_ImageFile(const QImage& graphic);
    // Writes a part of the still (a selection) as a file of its own: the still keeps its
    // file and its changes.
    bool SaveStillPart(const QImage& part);
    // The same for a picture the program holds as Image24 (a grabbed frame): written as
    // it is, without a round trip through the still's pixmap.
    // jpeg, when it holds bytes at the quality in use, is the picture's JPEG encoded
    // already: a JPEG file is written from it. thumbnailBase, when it is the picture
    // reduced by the thumbnail's factor, makes the list's thumbnail.
    bool Save_ImageFile(ravo::Image24 picture, const ravo::EncodedJpeg* jpeg = nullptr,
                        const ravo::ReducedPicture* thumbnailBase = nullptr);
    // The still as shown (its pixmap's picture) with its JPEG and its thumbnail's reduced
    // copy, both made when it was grabbed: written without converting its pixels.
    bool SaveShownStill(const ravo::EncodedJpeg* jpeg, const ravo::ReducedPicture* thumbnailBase);
    // A grabbed picture (or, when picture is empty, the pixmap's picture shown) written as
    // a file of its own under an automatic name: the still keeps its file and its changes.
    bool SaveCaptureAside(ravo::Image24 picture, const QImage& shown, const ravo::EncodedJpeg* jpeg,
                          const ravo::ReducedPicture* thumbnailBase);
    void SaveFileClick();
    void SaveImage_BtnClick();
    void SavePictureDialog1TypeChange(int filterIndex);
    // Every path that replaces or lets go of the still asks this first: an open text box
    // is burnt in, a modified still is offered for saving (Save, Don't Save); false when
    // the user stopped (Esc, the question's close box) or chose to save it and nothing was
    // written (the dialog cancelled, the write failed): the still then stays as it is.
    bool MayReplaceStill(ravo::stills::StillDocument::Replacement by =
                             ravo::stills::StillDocument::Replacement::AnotherPicture);
    // The still holds changes no file has (edits, a kept or pending filter result, a
    // picture never written); for a capture taking its place, a capture as it was taken
    // does not count.
    bool StillModified(ravo::stills::StillDocument::Replacement by =
                           ravo::stills::StillDocument::Replacement::AnotherPicture) const;
    void OpenFileClick();
    bool OpenBmpFileCom(const QString& path);
    bool OpenJpgFileCom(const QString& path);
    void PrintImageClick();
    void PrinterImage_BtnClick();
    void PrintImageCom();
    void DelViewVideo_BtnClick();
    void DeleteImage();
    // Empties the still image (no file, not modified).
    void ClearStillImage();
    // Pictures deleted by another window (the measurement window's table list): a still
    // showing one of them is cleared, and the picture tabs are listed again.
    void PicturesDeleted(const QStringList& paths);

    // ---- List tabs ----
    void FileList(int tab);
    void PageControl1Change(int index);
    void ListBmp_UpDownClick(bool next);
    void ListJpg_UpDownClick(bool next);
    void ListAvi_UpDownClick(bool next);
    void ListImageDblClick(int tab, int slot);
    void ListImageContextPopup(int tab, int slot);
    void OpenFile1Click();
    void DeleteFile1Click();
    void DeleteAllFile1Click();
    void ListBmpPath_BtnClick();
    void ListJpgPath_BtnClick();
    void ListAviPath_BtnClick();
    void BmpDirClick();
    void JpgDirClick();
    void AviDirClick();
    void RestoreDefaultPathClick();
    void ListImage_TimerTimer();
    void UpdateListStatus();
    // A clip just recorded to path opens its tab at the clip's page on the next rebuild.
    void MarkSaved(int tab, const std::string& path);
    // The folder the list shows last (the tools' dialogs propose it).
    const QString& CurrentListPath() const { return currentListPath_; }
    void SetCurrentListPath(const QString& folder) { currentListPath_ = folder; }
    // Clip reads under way are called off (at the exit) and their workers joined (at the end).
    void CancelClipReads();
    void DeleteClipReader();

    // ---- The image viewer's commands and what it shows ----
    bool StillEmpty() const;
    QImage CleanStillPicture() const;
    TToolBar* ImageProcessToolBar() const;
    QWidget* ImageProcessToolBarHome() const;
    void ViewerShown();
    void ViewerClosing();
    void ImageProcessClick();

    // ---- State ----
    // The still as a document: its file and whether it holds unsaved changes.
    ravo::stills::StillDocument Still;
    // FileListDate per tab (index 0 BMP, 1 JPG, 2 AVI).
    std::array<ravo::stills::FileListDate, 3> ListDate{};
    std::uint64_t Memo1Listing = 0;  // the listing the list memo holds (refilled only on change)
    // The AVI tab's thumbnails are read off the UI thread and shown when they arrive; an
    // answer meant for an earlier rebuild of the tab than the last is dropped.
    ravo::media::ClipReader* ClipThumbnails = nullptr;
    std::uint64_t ClipListRebuilds = 0;
    bool ListPagingBusy = false;
    int SavePictureFilterIndex = 2;  // the save dialog's file type: 1 BMP, 2 JPEG

private:
    void showTab(int tab);
    void pageTab(int tab, bool next);
    bool loadStill(const QString& path, ravo::stills::PictureFormat hint);
    bool savePicture(ravo::Image24 picture, const ravo::EncodedJpeg* jpeg, bool ofTheStill,
                     const ravo::ReducedPicture* thumbnailBase = nullptr,
                     const QImage& shown = QImage());
    void clearStillAfterDelete(const std::set<QString>& deleted);
    void chooseListFolder(int tab);
    QPixmap clipThumbnail(int slot, const std::string& path, std::set<QString>& wanted);

    void finishDeleteImage();
    // The still's picture was deleted: the still is let go with everything lying on it
    // (an open text box, a filter result) thrown away, nothing burnt into the picture
    // that went, and the editor and filter bars left.
    void dropDeletedStill();

    StillsCollaborators seams_;
    StillsView view_;
    QString currentListPath_;
    bool stillButtonTaking_ = false;  // a still button's still is being taken
    // Deleting files (Delete All, a copy into another file system's trash) runs as this
    // job, off the UI thread; one at a time.
    std::unique_ptr<ravo::sys::Job> fileJob_;
};
