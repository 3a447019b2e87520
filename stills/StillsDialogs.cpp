#include "stills/StillsDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/LanguageFile.h"
#include "common/MessageBox.h"
#include "core/Log.h"
#include "core/ParallelRows.h"
#include "core/PixelRows.h"
#include "platform/avi/ClipNotes.h"
#include "platform/system/DeleteWithProgress.h"
#include "platform/system/Shell.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/HeldKeys.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"

namespace ravo::stills::ui {

namespace {

// Widens the dialog (within the screen) so that the columns of its file list (name, size,
// type, date) show their headings and usual contents whole. The list's share of the
// dialog is known once the dialog is laid out for showing, so the width is set then.
class FileColumnsFitter : public QObject {
public:
    FileColumnsFitter(QFileDialog& dialog, QTreeView* tree)
        : QObject(&dialog), dialog_(dialog), tree_(tree) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) fit();
        return false;
    }

private:
    void fit() {
        QHeaderView* header = tree_->header();
        const QFontMetrics headerFm(header->font());
        const QFontMetrics fm(tree_->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Each column's widest usual content: a long name, a size, a type, a date as the
        // list writes it (the month may be a word).
        const QDateTime late(QDate(2026, 12, 28), QTime(23, 58, 58));
        const QString samples[] = {
            QStringLiteral("Capture_20261213-235959_h2900v2175mm.jpg"),
            QStringLiteral("1023.99 KiB"),
            QStringLiteral("JPEG image"),
            QLocale::system().toString(late, QLocale::ShortFormat) + QStringLiteral("  "),
        };
        const int dateFull = fm.horizontalAdvance(
            QLocale::system().toString(late, QStringLiteral("dd MMM yyyy hh:mm:ss")));
        int total = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const QString heading = header->model()
                                        ? header->model()->headerData(i, Qt::Horizontal).toString()
                                        : QString();
            int need = headerFm.horizontalAdvance(heading) + 2 * margin + 16;  // sort arrow
            if (i < 4) need = std::max(need, fm.horizontalAdvance(samples[i]) + 2 * margin + 12);
            if (i == 0) need += 24;  // the file's icon
            if (i == 3) need = std::max(need, dateFull + 2 * margin + 12);
            if (header->sectionSize(i) < need) header->resizeSection(i, need);
            total += need;
        }
        const int lack = total + tree_->verticalScrollBar()->sizeHint().width() +
                         2 * tree_->frameWidth() - tree_->width();
        if (lack <= 0) return;
        QSize size(dialog_.width() + lack, dialog_.height());
        if (QScreen* screen = dialog_.screen()) {
            const QRect area = screen->availableGeometry();
            size = size.boundedTo(area.size());
        }
        dialog_.resize(size);
    }

    QFileDialog& dialog_;
    QTreeView* tree_;
};

void fitFileDialogColumns(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->header()) return;  // the desktop's own dialog sizes itself
    dialog.installEventFilter(new FileColumnsFitter(dialog, tree));
}

}  // namespace

QString dialogDefaultSuffix(const FileDialogRequest& request) {
    // "JPEG Image File (*.jpg)" -> "jpg": the type the user picked names the extension
    // a bare file name gets.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
        static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = pattern.match(request.filters[request.filterIndex - 1]);
        if (m.hasMatch()) return m.captured(1);
    }
    return request.defaultSuffix;
}

static QString dialogChosenPath(const FileDialogRequest& request, const QString& typed) {
    if (typed.isEmpty()) return {};
    QString path = QDir::isAbsolutePath(typed) ? typed : QDir(request.folder).filePath(typed);
    // As the dialog does: a name without any dot gets the suffix of the chosen type.
    const QString suffix = dialogDefaultSuffix(request);
    if (!suffix.isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')) &&
        !QFileInfo(path).isDir())
        path += QLatin1Char('.') + suffix;
    return path;
}

QString localizedFilter(const QString& filter) {
    // The program's own type names, by their English form; the patterns in brackets stay.
    static const std::pair<const char*, const char*> kNames[] = {
        {"Bitmaps", "FileTypeBitmaps_Dlg"},
        {"JPEG Image File", "FileTypeJpeg_Dlg"},
        {"Audio Video Interleave", "FileTypeAvi_Dlg"},
        {"Pictures", "FileTypePictures_Dlg"},
    };
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    if (open <= 0) return filter;
    const QString name = filter.left(open).trimmed();
    for (const auto& [english, key] : kNames)
        if (name == QLatin1String(english))
            return ravo::lang::textOr(QString::fromLatin1(key), name) + QLatin1Char(' ') +
                   filter.mid(open);
    return filter;
}

void prepareFileDialog(QFileDialog& dialog, FileDialogRequest& request) {
    // Without a title of its own the dialog is captioned as the system's dialogs are, in the
    // language in use.
    dialog.setWindowTitle(!request.title.isEmpty() ? request.title
                          : request.save           ? QFileDialog::tr("Save As")
                                                   : QFileDialog::tr("Open"));
    dialog.setDirectory(request.folder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    QStringList shown;
    for (const QString& f : request.filters) shown << localizedFilter(f);
    dialog.setNameFilters(shown);
    if (request.filterIndex >= 1 && request.filterIndex <= shown.size())
        dialog.selectNameFilter(shown[request.filterIndex - 1]);
    dialog.setDefaultSuffix(dialogDefaultSuffix(request));
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request, shown](const QString& filter) {
                         request.filterIndex = static_cast<int>(shown.indexOf(filter)) + 1;
                         // The extension added to a bare name follows the type now chosen.
                         dialog.setDefaultSuffix(dialogDefaultSuffix(request));
                         if (request.typeChanged) request.typeChanged(request.filterIndex);
                     });
    dialog.setProperty("ravoShownFilters", shown);
    fitFileDialogColumns(dialog);
}

QString askFileName(QWidget* owner, FileDialogRequest& request) {
    // No file dialog opens over a job's progress window: it counts as cancelled.
    if (ravo::sys::Job::anyRunning()) {
        ravo::log::append("No file dialog while " + ravo::sys::Job::runningTitle().toStdString() +
                          " runs");
        return {};
    }
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (script.enabled()) {
        script.record({QStringLiteral("file"), request.folder + QLatin1Char('|') + request.fileName,
                       request.title, request.filterIndex, request.save ? 1 : 0});
        if (auto answer = script.takeFile()) {
            // The type is picked first, then the name is typed and the dialog accepted.
            if (answer->type >= 1 && answer->type <= request.filters.size() &&
                answer->type != request.filterIndex) {
                request.filterIndex = answer->type;
                if (request.typeChanged) request.typeChanged(request.filterIndex);
            }
            return dialogChosenPath(request, answer->name);
        }
        return script.takeText().value_or(QString());
    }
    QFileDialog dialog(owner, request.title, request.folder);
    prepareFileDialog(dialog, request);
    ravo::vcl::actOncePerPress(&dialog);  // the name is chosen, not taken by a held key
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    request.filterIndex = static_cast<int>(dialog.property("ravoShownFilters")
                                               .toStringList()
                                               .indexOf(dialog.selectedNameFilter())) +
                          1;
    return dialog.selectedFiles().first();
}

void showError(const char* key, const QString& detail) {
    QString text = messageText(key);
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    TMessageBoxDlg::ShowMessageDlg(text, messageText("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
}

bool clipBeingWritten(const QString& path) {
    return ravo::avi::clipBeingWritten(path);
}

bool moveFilesToTrash(ravo::sys::Job& job, const QStringList& paths,
                      std::function<void(const std::vector<TrashOutcome>&)> done) {
    return ravo::sys::trashInOrder(
        job, paths, [done = std::move(done)](const std::vector<ravo::sys::DeleteResult>& results) {
            std::vector<TrashOutcome> outcomes;
            for (const ravo::sys::DeleteResult& r : results) {
                if (r.ok) {
                    outcomes.push_back(TrashOutcome::Trashed);
                } else if (r.missing) {
                    outcomes.push_back(TrashOutcome::AlreadyGone);
                } else {
                    ravo::log::append("Delete File Error: " + r.error.toStdString());
                    showError("DeleteFileFailed_MsgBox", r.error);
                    outcomes.push_back(TrashOutcome::Failed);
                }
            }
            if (done) done(outcomes);
        });
}

void tellFileAlreadyGone(const QString& path) {
    TMessageBoxDlg::ShowMessageDlg(
        messageText("FileAlreadyGone_MsgBox") + QStringLiteral("\n") + path,
        messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconInformation);
}

QImage toQImage(const Image24& picture) {
    if (picture.empty()) return {};
    QImage view(picture.bits(), picture.width(), picture.height(), picture.stride(),
                QImage::Format_BGR888);
    return view.copy();  // owns its pixels
}

QImage toPixmapImage(const Image24& picture) {
    if (picture.empty()) return {};
    QImage out(picture.width(), picture.height(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    // Bands of rows on several cores: a captured still is converted while the user waits.
    std::uint8_t* const bits = out.bits();  // detached once, before the bands share it
    const qsizetype stride = out.bytesPerLine();
    parallelRows(picture.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y)
            pixels::bgrToBgrx(picture.row(y), reinterpret_cast<std::uint32_t*>(bits + y * stride),
                              picture.width());
    });
    return out;
}

Image24 toImage24(const QImage& image) {
    Image24 out;
    if (image.isNull()) return out;
    if (image.format() == QImage::Format_RGB32) {
        // The still's own format (what a pixmap holds): one pass, no intermediate picture.
        out.resize(image.width(), image.height());
        parallelRows(image.height(), [&](int first, int end) {
            for (int y = first; y < end; ++y)
                pixels::bgrxToBgr(image.constScanLine(y), out.row(y), image.width());
        });
        return out;
    }
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    out.resize(bgr.width(), bgr.height());
    const std::size_t rowBytes = static_cast<std::size_t>(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y) std::memcpy(out.row(y), bgr.constScanLine(y), rowBytes);
    return out;
}

}  // namespace ravo::stills::ui
