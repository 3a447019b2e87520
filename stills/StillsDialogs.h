// File dialogs of the still-file commands, and the picture conversions between
// the widgets and the core picture type.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/Image24.h"

namespace ravo::sys {
class Job;
}

class QFileDialog;
class QWidget;

namespace ravo::stills::ui {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString folder;         // initial folder
    QString fileName;       // proposed name (save)
    QStringList filters;    // "Bitmaps (*.bmp)", ...
    int filterIndex = 1;    // 1-based, in and out
    QString defaultSuffix;  // for a type whose pattern names no extension
    // Called when the user picks another file type while the dialog is open.
    std::function<void(int filterIndex)> typeChanged;
};

// Shows the dialog; the chosen full path, or an empty text for a cancel. A name
// typed without an extension gets the one of the type chosen in the dialog. In the
// scripted test mode a scripted file answer (a typed name and a picked type) answers
// as the user would, else the next scripted text is taken as the whole path (no
// answer is a cancel).
QString askFileName(QWidget* owner, FileDialogRequest& request);

// Sets the file dialog up for the request: title, folder, mode, the file types named in the
// language in use, the proposed name, and a size that shows its columns whole (within the
// screen). askFileName shows it; the windows test looks at it.
void prepareFileDialog(QFileDialog& dialog, FileDialogRequest& request);

// A file-type filter ("JPEG Image File (*.jpg)") with its name in the language in use; the
// patterns stay as they are.
QString localizedFilter(const QString& filter);

// The extension the dialog adds to a bare name: that of the chosen type's pattern
// ("JPEG Image File (*.jpg)" gives "jpg"), else request.defaultSuffix.
QString dialogDefaultSuffix(const FileDialogRequest& request);

// Shows an error: the language text of key, then detail on its own line.
void showError(const char* key, const QString& detail);

enum class TrashOutcome { Trashed, AlreadyGone, Failed };

// Whether the clip at `path` is being written now, by this program or another copy of it (a
// recording, a timed clip, a conversion's video, a recording still being finished): such a
// clip is not deleted.
bool clipBeingWritten(const QString& path);
// Moves files to the trash in order, stopping at the first that stays. A failed trash
// leaves the file where it is: it is logged and shown, never turned into a permanent
// delete. A file that is no longer there gives AlreadyGone without a message; the caller
// tells the user where the still or a list showed it (tellFileAlreadyGone). A file that
// must be copied into a trash on another file system goes, with the files after it, as
// the owner's job; done gets one outcome per file tried, at once when no copy was needed,
// else once the job has ended. False, and done is not called, while that job still runs.
bool moveFilesToTrash(ravo::sys::Job& job, const QStringList& paths,
                      std::function<void(const std::vector<TrashOutcome>&)> done);
void tellFileAlreadyGone(const QString& path);

// Conversions: a 24-bit QImage (BGR888) and Image24 share the row layout.
QImage toQImage(const Image24& picture);
Image24 toImage24(const QImage& image);
// The picture as a QImage::Format_RGB32 copy: the format a pixmap keeps, so showing it
// and reading it back take no further conversion.
QImage toPixmapImage(const Image24& picture);

// Printing a still: the page scale is the printer's resolution over 96 dots per
// inch, each axis from its own resolution; products truncated toward zero.
inline QRect printTargetRect(int width, int height, int dpiX, int dpiY) {
    const float fx = static_cast<float>(dpiX) / 96.0f;
    const float fy = static_cast<float>(dpiY) / 96.0f;
    return {0, 0, static_cast<int>(static_cast<float>(width) * fx),
            static_cast<int>(static_cast<float>(height) * fy)};
}

}  // namespace ravo::stills::ui
