#include "tools/PicturesToVideoRun.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/PictureLoader.h"
#include "tools/ToolFolders.h"
#include "tools/ToolWidgets.h"
#include "tools/ToolsController.h"

using namespace ravo::tools::ui;

namespace {
constexpr auto kPicturesToVideo = ToolsController::Conversion::PicturesToVideo;
}

bool loadConversionPicture(const QString& path, bool jpg, ravo::Image24& out) {
    std::string why;
    if (!ravo::stills::loadPicture(
            path.toStdString(),
            jpg ? ravo::stills::PictureFormat::Jpeg : ravo::stills::PictureFormat::Bmp, out,
            &why)) {
        ravo::log::append(jpg ? "I2V convert jpg error" : "I2V convert bmp error");
        return false;
    }
    return true;
}

PicturesToVideoRun::PicturesToVideoRun(ToolsController& tools) : tools_(tools) {
    TickTimer = new QTimer(this);
    TickTimer->setSingleShot(true);
    TickTimer->setTimerType(Qt::PreciseTimer);
    connect(TickTimer, &QTimer::timeout, this, [this] { onTick(); });
}

PicturesToVideoRun::~PicturesToVideoRun() {
    waitForJob(FinishJob);
    CloseVideo();
}

void PicturesToVideoRun::onTick() {
    Step();
    if (Info.Running && !Finishing) TickTimer->start(TickPeriod);
}

void PicturesToVideoRun::StopTicks() {
    if (TickTimer && TickTimer->isActive()) {
        TickTimer->stop();
        ravo::log::append("I2V Thread Terminate");
    }
}

AviWriterHandle* PicturesToVideoRun::CreateVideo(const QString& folder) {
    const QString stem = Info.FileName.chopped(4);
    auto nameFor = [&](std::int32_t n) {
        return n == 0 ? Info.FileName : QStringLiteral("%1_%2.avi").arg(stem).arg(n);
    };
    std::int32_t from = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto free = ravo::stills::firstFreeNumber(
            from, [&](std::int32_t n) { return joinPath(folder, nameFor(n)).toStdString(); },
            ravo::stills::pathExists);
        if (!free) return nullptr;
        // Created exclusively: a file that appeared since the look is never truncated.
        AviWriterHandle* h = AviWriter_Open(joinPath(folder, nameFor(*free)).toStdString(),
                                            static_cast<std::uint32_t>(Info.FramePeriod));
        if (h) {
            Info.FileName = nameFor(*free);
            return h;
        }
        if (errno != EEXIST) return nullptr;
        from = *free + 1;
    }
    return nullptr;
}

void PicturesToVideoRun::Start(const QStringList& files, bool jpg, AviWriterHandle* writer) {
    JobFiles = files;
    jobJpg_ = jpg;
    Writer = writer;
    tools_.SetConversionRange(kPicturesToVideo, int(JobFiles.size()) - 1);
    // The status is this run's from the start, not what the last run came to.
    PercentText = QStringLiteral("0%");
    showStatus("TCOM_Ready", 0, int(JobFiles.size()));
    LastFrame = 0;
    Info.FramesWritten = 0;
    Processed = 0;
    Skipped.clear();
    Info.Running = 1;
    tools_.SetImg2VidRunning(true);
    tools_.ShowRunningStates();
    tools_.WindowSeams().clearLogList();
    TickPeriod = 16;
    TickTimer->start(TickPeriod);
    ravo::log::append("I2V New Thread");
}

bool PicturesToVideoRun::CloseVideo() {
    if (!Writer) return true;
    const bool failedBefore = Writer->WriterError;
    const QString path = QString::fromStdString(Writer->Path);
    std::string why;
    const int r = AviWriter_Close(Writer, &why);
    Writer = nullptr;
    return closeOutcome(failedBefore, path, r, why);
}

bool PicturesToVideoRun::closeOutcome(bool failedBefore, const QString& path, int r,
                                      const std::string& why) {
    if (!failedBefore && r == AVIERR_OK) return true;
    // The frames written before a failure (a full disk) stay a finished video; a video
    // that never got a frame is not kept. Either way the message names the file.
    if (!Globals.AppClosing)
        TMessageBoxDlg::ShowMessageDlg(
            (QFileInfo::exists(path)
                 ? ravo::lang::languageText("I2VStopped_MsgBox",
                                            "The video could not be written to the end. The "
                                            "frames written until then are kept in:")
                 : ravo::lang::languageText("I2VNotWritten_MsgBox",
                                            "The video could not be written:")) +
                QStringLiteral("\n") + path + QStringLiteral("\n") + QString::fromStdString(why),
            toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
    return false;
}

void PicturesToVideoRun::TellSkippedPictures(const QStringList& skipped, int framesWritten) {
    if (skipped.isEmpty() || Globals.AppClosing) return;
    // A long list is cut: the first names tell which pictures, the count how many.
    constexpr int kNamesShown = 20;
    QStringList names;
    for (int i = 0; i < skipped.size() && i < kNamesShown; ++i)
        names << QDir::toNativeSeparators(skipped[i]);
    if (skipped.size() > kNamesShown) names << QStringLiteral("... (%1)").arg(skipped.size());
    const QString text =
        framesWritten == 0
            ? ravo::lang::languageText("I2VNoVideo_MsgBox",
                                       "No video was made: none of the selected pictures could "
                                       "be read:")
            : ravo::lang::languageText("I2VSkipped_MsgBox",
                                       "These pictures could not be read and are not in the "
                                       "video:");
    TMessageBoxDlg::ShowMessageDlg(text + QStringLiteral("\n") + names.join(QLatin1Char('\n')),
                                   toolMessage("AttentionTitle_MsgBox"), MsgBoxOK,
                                   MsgIconAttention);
}

int PicturesToVideoRun::Step() {
    if (!Info.Running) return 1;
    const int count = int(JobFiles.size());
    auto status = [&](const char* key) { showStatus(key, Info.FramesWritten, count); };
    if (Finishing) return 1;  // the video is being finished
    if (LastFrame) {
        LastFrame = 0;
        // Finishing the video can take long (an encoder drains the pictures it holds, the
        // file is flushed to the disk): it runs off the UI thread, no tick comes meanwhile,
        // and the conversion ends when it is done.
        Finishing = 1;
        StopTicks();
        struct Closing {
            AviWriterHandle* writer = nullptr;
            bool failedBefore = false;
            QString path;
            int result = AVIERR_OK;
            std::string why;
        };
        auto c = std::make_shared<Closing>();
        c->writer = Writer;
        c->failedBefore = Writer && Writer->WriterError;
        if (Writer) c->path = QString::fromStdString(Writer->Path);
        Writer = nullptr;
        FinishJob = runOffUiThread(
            this,
            [c] {
                if (c->writer) c->result = AviWriter_Close(c->writer, &c->why);
            },
            [this, c] {
                FinishJob = nullptr;
                finishConversion(closeOutcome(c->failedBefore, c->path, c->result, c->why));
            });
        return 1;
    }
    if (Info.CurrentIndex < 0 || Info.CurrentIndex >= count) {
        LastFrame = 1;
        return 1;
    }
    // A compressor still busy with the pictures before: this picture waits for a later tick
    // instead of the window waiting for the compressor.
    if (!AviWriter_ReadyForFrame(Writer)) return 1;
    const QString file = JobFiles[Info.CurrentIndex];
    tools_.SetConversionPosition(kPicturesToVideo, Processed);
    PercentText = QString::number(progressPercent(Processed, count - 1)) + QStringLiteral("%");
    status("TCOM_Processing");
    ravo::Image24 bitmap;
    if (loadConversionPicture(file, jobJpg_, bitmap)) {
        const int r = AviWriter_AddFrame(Writer, &bitmap);
        if (r == AVIERR_OK) {
            ++Info.FramesWritten;
        } else if (r == AVIERR_FILEWRITE || r == AVIERR_ERROR) {
            // A full disk or a failed encoder: end here; the frames written so far stay a
            // valid video.
            Aborted = 1;
            LastFrame = 1;
            return 1;
        } else {
            Skipped << file;
        }
    } else {
        Skipped << file;
    }
    ++Processed;
    // JobFiles is already in writing order (reversed for REV).
    if (Info.CurrentIndex >= count - 1)
        LastFrame = 1;
    else
        ++Info.CurrentIndex;
    ravo::log::append("I2V Convert" + std::to_string(Info.FramesWritten));
    return 1;
}

void PicturesToVideoRun::finishConversion(bool closed) {
    const int written = Info.FramesWritten;
    // The status counts the frames in the video, and says when there is none (unless the
    // user stopped it before the first frame).
    const bool failed = !closed || (written == 0 && !Aborted);
    showStatus(failed    ? "ToolFailed_Status"
               : Aborted ? "TCOM_Disable"
                         : "TCOM_Finished",
               written, int(JobFiles.size()));
    // A run through to its end fills the bar, a one-picture run too.
    if (!failed && !Aborted) tools_.FillConversionBar(kPicturesToVideo);
    Finishing = 0;
    Info.Running = 0;
    tools_.SetImg2VidRunning(false);
    Aborted = 0;
    Info.NewFilesReady = 1;
    tools_.NoteImg2VidNewFiles();
    ravo::log::append("I2V Convert Finished");
    tools_.ShowRunningStates();
    if (closed) TellSkippedPictures(Skipped, written);
    Info.FramesWritten = 0;
    tools_.WindowSeams().trimProcessMemory();
}

void PicturesToVideoRun::Abort() {
    if (!Info.Running || Finishing) return;  // every frame is in the video already
    Aborted = 1;
    LastFrame = 1;
}

void PicturesToVideoRun::showStatus(const char* wordKey, int done, int count) {
    tools_.SetConversionStatus(kPicturesToVideo, wordKey,
                               QStringLiteral("%1(%2/%3)").arg(PercentText).arg(done).arg(count));
}
