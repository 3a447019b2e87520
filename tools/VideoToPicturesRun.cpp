#include "tools/VideoToPicturesRun.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <memory>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "platform/media/MediaDetector.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "tools/ToolWidgets.h"
#include "tools/ToolsController.h"
#include "tools/core/ConversionNotes.h"

using namespace ravo::tools::ui;
namespace sui = ravo::stills::ui;

namespace {
// A microsecond past a frame's time: a time such as 7 / (1000 / 33) s lands a hair before
// the frame's own start in floating point and would give the frame before it.
constexpr double kPastFrameStart = 1e-6;
// How long one tick runs steps before the window's events come in between.
constexpr qint64 kTickBudgetMs = 30;
void logLine(const std::string& line) {
    ravo::log::append(line);
}
}  // namespace

VideoToPicturesRun::VideoToPicturesRun(ToolsController& tools) : tools_(tools) {
    TickTimer = new QTimer(this);
    TickTimer->setSingleShot(true);
    connect(TickTimer, &QTimer::timeout, this, [this] {
        // Steps follow each other for up to a tick's budget, then the window has its turn
        // (its events, its paints) and the next tick comes as soon as it is through: the
        // conversion runs at the pace of its own work, and the window answers within a
        // step or two.
        QElapsedTimer budget;
        budget.start();
        do {
            Step();
        } while (Info.Running && !Finishing && TickTimer && !TickTimer->isActive() &&
                 budget.elapsed() < kTickBudgetMs);
        if (Info.Running && !Finishing && !TickTimer->isActive()) TickTimer->start(TickPeriod);
    });
}

VideoToPicturesRun::~VideoToPicturesRun() {
    waitForJob(FinishJob);
}

void VideoToPicturesRun::Reset() {
    MediaDetector.reset();
    StepState = 0;
    Aborted = 0;
    Failed = 0;
}

void VideoToPicturesRun::Start() {
    // The status is this run's from the start, not what the last run came to.
    CurrentFile = 0;
    SkippedPictures.clear();
    PercentText = QStringLiteral("0%");
    tools_.SetConversionPosition(ToolsController::Conversion::VideoToPictures, 0);
    showStatus("TCOM_Ready");
    Info.Running = 1;
    tools_.SetVid2ImgRunning(true);
    tools_.ShowRunningStates();
    tools_.WindowSeams().clearLogList();
    TickPeriod = 0;
    TickTimer->start(TickPeriod);
    logLine("Run Thread");
    Info.FirstStep = 1;
    StepState = 0;
    Aborted = 0;
    Failed = 0;
    // Noted until it finishes: a program killed meanwhile tells of it at its next start.
    ravo::tools::noteConversion({ravo::tools::ConversionNote::Kind::VideoToPictures, Info.VideoPath,
                                 QString::fromStdString(Info.SaveFolder), -1, Info.TotalFiles});
}

bool VideoToPicturesRun::writePicture(const std::string& folder, const std::string& name,
                                      const ravo::Image24& frame,
                                      const std::vector<std::uint8_t>* jpeg, std::string& written,
                                      std::string& why) {
    const std::string ext = Info.FileType == 1 ? ".jpg" : ".bmp";
    auto nameFor = [&](std::int32_t n) {
        return folder + "/" + name + (n == 0 ? std::string() : "_" + std::to_string(n)) + ext;
    };
    // Each picture appears whole or not at all, and never in place of a file that is there
    // (an earlier run's picture the user may have edited). The batch is flushed to the disk
    // once, at its end (the release step), instead of once a picture.
    const auto later = ravo::files::Durability::Deferred;
    const auto keep = ravo::files::ExistingFile::Keep;
    std::int32_t from = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto free = ravo::stills::firstFreeNumber(from, nameFor, ravo::stills::pathExists);
        if (!free) {
            written = nameFor(from);
            why = "no free file name";
            return false;
        }
        written = nameFor(*free);
        why.clear();
        const bool ok =
            jpeg ? ravo::files::writeFileAtomically(written, jpeg->data(), jpeg->size(), keep, &why,
                                                    nullptr, later)
            : Info.FileType == 1
                ? ravo::writeJpegFile(written, frame, Globals.JpegQuality, keep, &why, later)
                : ravo::writeBmpFile(written, frame, keep, &why, later);
        if (ok) return true;
        // Taken between the look and the write: the next free name; any other failure ends.
        if (!ravo::stills::pathExists(written)) return false;
        from = *free + 1;
    }
    return false;
}

void VideoToPicturesRun::showStatus(const char* wordKey) {
    tools_.SetConversionStatus(ToolsController::Conversion::VideoToPictures, wordKey,
                               QStringLiteral("%1(%2/%3)")
                                   .arg(PercentText)
                                   .arg(CurrentFile - SkippedPictures.size())
                                   .arg(Info.TotalFiles));
}

int VideoToPicturesRun::Step() {
    if (!Info.Running) return 0;
    if (Finishing) return 1;  // the pictures are being flushed
    if (StepState == 0) {
        logLine("V2I Initial");
        FrameWidth = FrameHeight = 0;
        if (Info.FirstStep) {
            Info.FailCount = 0;
            CurrentFile = 0;
            CurrentTime = 0;
            Info.FirstStep = 0;
            tools_.SetConversionPosition(ToolsController::Conversion::VideoToPictures, 0);
            PercentText = QStringLiteral("0%");
            showStatus("TCOM_Ready");
        } else {
            if (++Info.FailCount > 16) {
                Aborted = 1;
                Failed = 1;
                StepState = 2;
                return 1;
            }
            MediaDetector.reset();
        }
        auto d = std::make_unique<ravo::media::MediaDetector>();
        // Each picture is named after its frame: a frame that cannot be read is skipped,
        // never replaced by its neighbour.
        d->setOwnFramesOnly(true);
        if (!d->open(Info.VideoPath) || d->width() <= 0 || d->height() <= 0) {
            logLine("VFW_E_INVALIDMEDIATYPE");
            return 0;
        }
        FrameWidth = d->width();
        FrameHeight = d->height();
        MediaDetector = std::move(d);
        ReencodeFrames = Info.FileType == 1 && MediaDetector->readsDirectly();
        // The first picture's frame is made ready here, so every step that writes a picture
        // finds its frame decoded (a frame that is re-encoded is read when its step comes:
        // reading its bytes is quick).
        if (!ReencodeFrames) MediaDetector->readAhead(CurrentTime + kPastFrameStart);
        logLine("V2I Processing");
        StepState = 1;
        return 1;
    }
    if (StepState == 1) {
        if (CurrentFile >= Info.TotalFiles) {
            StepState = 2;
            logLine("V2I Convert Finished");
            return 1;
        }
        const std::string name = ravo::stills::videoToPicturesFileName(
            Info.VideoName.toStdString(), CurrentFile, Info.TotalFiles);
        const double at = CurrentTime + kPastFrameStart;
        // A JPG picture of a Motion-JPEG clip: the frame's coefficients carried to the
        // quality's steps, a fraction of a decode and encode's work.
        std::vector<std::uint8_t> jpeg;
        bool reencoded = false;
        if (ReencodeFrames) {
            std::vector<std::uint8_t> bytes;
            int w = 0, h = 0;
            const bool sameSize = MediaDetector->frameBytesAt(at, bytes) &&
                                  ravo::peekJpegSize(bytes.data(), bytes.size(), w, h) &&
                                  w == FrameWidth && h == FrameHeight;
            // Frames of another size are decoded from now on; a frame that is not re-encoded
            // is decoded, and left out when its data is damaged.
            ReencodeFrames = sameSize;
            reencoded = sameSize && ravo::transcodeVideoFrame(bytes.data(), bytes.size(),
                                                              Globals.JpegQuality, jpeg);
        }
        ravo::Image24 frame;
        if (!reencoded) {
            bool read = MediaDetector->frameAt(at, frame);
            if (!read && MediaDetector->error() != ravo::media::MediaError::FrameDamaged) {
                logLine("WriteBitmapBits1 error");
                read = MediaDetector->frameAt(at, frame);
                if (!read && MediaDetector->error() != ravo::media::MediaError::FrameDamaged) {
                    logLine("WriteBitmapBits2 error");
                    StepState = 0;  // the next tick opens the video again
                    return 0;
                }
            }
            if (!read) {
                // This frame cannot be read as itself: its picture is left out, named at
                // the end, and no other frame is written under its name.
                logLine("V2I Frame unreadable: " + MediaDetector->errorText().toStdString());
                SkippedPictures << QString::fromStdString(name) +
                                       QLatin1String(Info.FileType == 1 ? ".jpg" : ".bmp");
                return nextPicture();
            }
            // A whole frame that could not be re-encoded: the clip is not in the layout
            // that allows it, and its frames are decoded from now on.
            ReencodeFrames = false;
        }
        std::string target, why;
        if (!writePicture(Info.SaveFolder, name, frame, reencoded ? &jpeg : nullptr, target, why)) {
            // A full disk or a vanished folder: stop here, keep what was written, say why.
            logLine("V2I Convert error");
            Aborted = 1;
            Failed = 1;
            StepState = 2;
            TMessageBoxDlg::ShowMessageDlg(
                sui::messageText("SaveImageFailed_MsgBox") + QStringLiteral("\n") +
                    QString::fromStdString(target) + QStringLiteral("\n") +
                    QString::fromStdString(why),
                toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
            return 0;
        }
        return nextPicture();
    }
    // Release.
    logLine("V2I Release");
    MediaDetector.reset();
    if (CurrentFile > 0) {
        // The batch of pictures is flushed to the disk once, at its end; that can take long
        // (hundreds of large pictures), so it runs off the UI thread and no tick comes
        // meanwhile. The conversion ends when it is done.
        Finishing = 1;
        StopTicks();
        auto synced = std::make_shared<bool>(true);
        FinishJob = runOffUiThread(
            this, [synced, folder = Info.SaveFolder] { *synced = ravo::files::syncFolder(folder); },
            [this, synced] {
                FinishJob = nullptr;
                if (!*synced) logLine("V2I Sync error");
                finishRelease();
            });
        return 1;
    }
    finishRelease();
    return 1;
}

int VideoToPicturesRun::nextPicture() {
    // The next picture's frame is decoded right after this one was written (or left out),
    // on this thread: a step costs the same whether the next tick follows at once or later.
    if (!ReencodeFrames && CurrentFile + 1 < Info.TotalFiles)
        MediaDetector->readAhead(CurrentTime + Info.IntervalSeconds + kPastFrameStart);
    CurrentTime += Info.IntervalSeconds;
    ++CurrentFile;
    Info.FailCount = 0;
    tools_.SetConversionPosition(ToolsController::Conversion::VideoToPictures, CurrentFile);
    PercentText =
        QString::number(progressPercent(CurrentFile, Info.TotalFiles)) + QStringLiteral("%");
    showStatus("TCOM_Processing");
    logLine("V2I File Count" + std::to_string(CurrentFile));
    return 1;
}

void VideoToPicturesRun::finishRelease() {
    Finishing = 0;
    // A conversion that ran to its end without one picture written (every frame it came to
    // could not be read) failed: it is not told as finished.
    const bool nonWritten = !Aborted && CurrentFile - SkippedPictures.size() <= 0;
    showStatus(Failed || nonWritten ? "ToolFailed_Status"
               : Aborted            ? "TCOM_Disable"
                                    : "TCOM_Finished");
    Info.FailCount = 0;
    Info.Running = 0;
    ravo::tools::clearConversionNote(ravo::tools::ConversionNote::Kind::VideoToPictures);
    tools_.SetVid2ImgRunning(false);
    Aborted = 0;
    Failed = 0;
    StopTicks();
    StepState = 0;
    Info.NewFilesReady = 1;
    tools_.NoteVid2ImgNewFiles();
    tools_.ShowRunningStates();
    tools_.WindowSeams().trimProcessMemory();
    if (!SkippedPictures.isEmpty()) {
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("FramesNotReadable_MsgBox",
                                     "These pictures were not written: their frames of the "
                                     "video cannot be read (the video is damaged or cut "
                                     "short there).") +
                QStringLiteral("\n") + SkippedPictures.join(QLatin1Char('\n')),
            toolMessage("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
    }
}

void VideoToPicturesRun::StopTicks() {
    if (TickTimer && TickTimer->isActive()) {
        TickTimer->stop();
        logLine("V2I Thread Terminate");
    }
}

void VideoToPicturesRun::Abort() {
    if (!Info.Running || Finishing) return;  // every picture is written already
    Aborted = 1;
    StepState = 2;
}
