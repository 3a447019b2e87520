// The recording branch of a CapturePipeline: started beside the preview, finished with
// an end of stream (or cut short by an error), and the clip's header made final.
#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "platform/avi/AviFinalise.h"
#include "platform/avi/AviRepair.h"
#include "platform/avi/ClipNotes.h"
#include "platform/media/CapturePipelineImpl.h"
#include "platform/media/Compressors.h"
#include "platform/media/MediaSystem.h"
#include "platform/system/WorkWithProgress.h"

namespace ravo::media {

// Defined in Compressors.cpp: creates the encoder element with the remembered settings.
GstElement* createConfiguredEncoder(const QString& element);

namespace {

// A finishing branch that writes nothing for this long is given up.
constexpr int kFinaliseTimeoutMs = 10000;
// A finish that waits (a disconnect, an unplug, the program's end) lets a compressor that
// is behind the camera encode what was queued for it for up to this long in all.
constexpr int kDrainLimitMs = 30000;
// How long a stop that may finish later waits before it lets the program go on.
constexpr int kForegroundWaitMs = 150;
// How often a clip finishing behind the program is looked at.
constexpr int kFinishingLookMs = 1000;

// Makes the clip's file, never opening one that is there: the recording never cuts short
// a file that appeared under its name. With replace the file is made under a hidden name
// beside path (".<name>.new-XXXXXX", which the next start removes should a kill leave it),
// to be renamed over the old file once the recording runs. Either way the file gets the
// mode of a new file (0644 under the user's umask). -1 with error.
int createClipFile(const QString& path, bool replace, QString& made, QString& error) {
    const QFileInfo info(path);
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        if (replace) {
            static const char letters[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            for (int i = 0; i < 6; ++i)
                suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        }
        made = replace ? info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".new-") + suffix
                       : path;
        fd = ::open(QFile::encodeName(made).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0644);
        if (fd >= 0 || !replace || errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errno == EEXIST ? QStringLiteral("%1 exists already").arg(path)
                                : QStringLiteral("Could not open %1: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    return fd;
}

}  // namespace

bool CapturePipeline::startRecording(const QString& path, int compressorIndex,
                                     bool replaceExisting) {
    if (!d->open) {
        fail(MediaError::NotRunning, QStringLiteral("The camera is not connected"));
        return false;
    }
    // A clip still being finished from the last stop is not waited for here.
    if (recordState_ == RecordState::Finishing) {
        fail(MediaError::Busy, QStringLiteral("The last clip is still being finished"));
        return false;
    }
    if (recordState_ != RecordState::Idle) {
        fail(MediaError::Busy, QStringLiteral("A recording is running"));
        return false;
    }
    QString encoderName;
    if (compressorIndex > 0) {
        const std::vector<CompressorInfo> all = allCompressors();
        if (compressorIndex > int(all.size())) {
            fail(MediaError::Compressor,
                 QStringLiteral("No compressor number %1").arg(compressorIndex));
            return false;
        }
        encoderName = all[compressorIndex - 1].element;
    }
    static std::atomic<quint64> counter{0};
    const quint64 number = ++counter;
    GstElement* bin = gst_bin_new(QStringLiteral("recbin-%1").arg(number).toUtf8().constData());
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    // fdsink writes each piece straight to the file the recording made (below): nothing
    // waits in a buffer of the program's own, so a kill loses nothing already encoded.
    GstElement* sink = gst_element_factory_make("fdsink", nullptr);
    std::vector<GstElement*> chain{queue};
    bool made = queue && mux && sink;
    if (!encoderName.isEmpty()) {
        if (d->format.isMjpg()) chain.push_back(gst_element_factory_make("jpegdec", nullptr));
        chain.push_back(gst_element_factory_make("videoconvert", nullptr));
        chain.push_back(createConfiguredEncoder(encoderName));
    }
    chain.push_back(mux);
    chain.push_back(sink);
    for (GstElement* e : chain) made = made && e;
    if (!made) {
        for (GstElement* e : chain)
            if (e) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        fail(encoderName.isEmpty() ? MediaError::Build : MediaError::Compressor,
             QStringLiteral("Could not create the recording elements %1").arg(encoderName));
        return false;
    }
    // One picture of the camera's size goes through the encoder on its own first: some
    // encoders take only some sizes, or fail on a setting when they open. Fed the camera
    // in the recording branch, the refusal would travel up the tee and stop the live
    // picture. Refused here, nothing is written and the live picture goes on.
    lastEncoderCheck_ = {};
    if (!encoderName.isEmpty()) {
        lastEncoderCheck_ = checkEncoder(encoderName, d->format.width, d->format.height,
                                         encoderSettings(encoderName));
    }
    if (!lastEncoderCheck_.takes()) {
        for (GstElement* e : chain) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        const EncoderCheck& c = lastEncoderCheck_;
        fail(MediaError::Compressor,
             c.verdict == EncoderCheck::Verdict::RefusesFormat
                 ? QStringLiteral("The compressor %1 cannot take the format %2: %3")
                       .arg(encoderName, d->format.describe(), c.reason)
                 : QStringLiteral("The compressor %1 refused its setting %2=%3: %4")
                       .arg(encoderName, c.properties.join(QLatin1Char(',')), c.valueText,
                            c.reason));
        return false;
    }
    // A clip another writer is writing (a conversion, another copy of the program) is not
    // recorded over, whoever asked for the replace.
    if (replaceExisting && ravo::avi::clipBeingWritten(path)) {
        for (GstElement* e : chain) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        fail(MediaError::Write, QStringLiteral("%1 is being written").arg(path));
        return false;
    }
    // Noted before the file exists, so a kill at any later moment leaves it found at the
    // next start should it be left unfinished.
    ravo::avi::noteClipWriting(path, ravo::avi::ClipSource::Recording);
    QString created, createError;
    const int fd = createClipFile(path, replaceExisting, created, createError);
    // The file made (which takes the clip's name when it replaces a file) is what the next
    // start may repair, and nothing else at that name: it carries the recorder's tag.
    if (fd >= 0) ravo::avi::noteClipCreated(path, fd, ravo::avi::ClipSource::Recording, true);
    if (fd < 0) {
        ravo::avi::noteClipFinished(path);
        for (GstElement* e : chain) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        fail(MediaError::Write, createError);
        return false;
    }
    // A start that fails after this leaves nothing behind: the file made is empty.
    auto dropFile = [fd, created, path] {
        ::close(fd);
        ::unlink(QFile::encodeName(created).constData());
        ravo::avi::noteClipFinished(path);
    };
    // The branch holds up to three seconds of the camera's frames for a compressor that is
    // behind it, counted in frames: a live camera held up by a full queue stamps its next
    // frame with the time it was taken, so a limit by time would see that gap as queued and
    // take the next frame only once the whole queue was encoded.
    int fps = 0;
    for (const auto& rate : d->format.rates)
        if (rate.num > 0 && rate.den > 0) fps = std::max(fps, rate.num / rate.den);
    if (fps <= 0) fps = 30;  // a driver that lists no rate
    g_object_set(queue, "max-size-buffers", guint(3 * fps), "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    g_object_set(sink, "fd", fd, "sync", FALSE, "async", FALSE, nullptr);
    // The header names the program, so an unfinished clip is known as ours at the next start.
    gst_tag_setter_add_tags(GST_TAG_SETTER(mux), GST_TAG_MERGE_REPLACE, GST_TAG_ENCODER,
                            ravo::avi::kRecorderTag, nullptr);
    for (GstElement* e : chain) gst_bin_add(GST_BIN(bin), e);
    bool linked = true;
    for (std::size_t i = 0; linked && i + 2 < chain.size(); ++i) {
        if (chain[i + 1] == mux) {
            // Ask avimux for a video input explicitly: the queue's caps would also fit audio.
            GstPad* out = gst_element_get_static_pad(chain[i], "src");
            GstPad* in = gst_element_request_pad_simple(mux, "video_%u");
            linked = in && gst_pad_link(out, in) == GST_PAD_LINK_OK;
            if (in) {
                // The frames that came out of the compressor (or all, without one).
                gst_pad_add_probe(
                    in, GST_PAD_PROBE_TYPE_BUFFER,
                    [](GstPad*, GstPadProbeInfo*, gpointer self) {
                        static_cast<Impl*>(self)->recEncoded.fetch_add(1);
                        return GST_PAD_PROBE_OK;
                    },
                    d.get(), nullptr);
            }
            gst_object_unref(out);
            if (in) gst_object_unref(in);
        } else {
            linked = gst_element_link(chain[i], chain[i + 1]);
        }
    }
    linked = linked && gst_element_link(mux, sink);
    if (!linked) {
        gst_object_unref(gst_object_ref_sink(bin));
        dropFile();
        fail(MediaError::Compressor,
             QStringLiteral("The compressor %1 cannot feed an AVI file").arg(encoderName));
        return false;
    }
    GstPad* qsink = gst_element_get_static_pad(queue, "sink");
    GstPad* ghost = gst_ghost_pad_new("sink", qsink);
    gst_pad_add_probe(
        qsink, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer self) {
            auto* di = static_cast<Impl*>(self);
            // After a write error the branch only waits to be detached: its frames are
            // dropped here, so its error never flows back into the tee and stops the preview.
            if (di->recFailed.load()) return GST_PAD_PROBE_DROP;
            di->recFrames.fetch_add(1);
            return GST_PAD_PROBE_OK;
        },
        d.get(), nullptr);
    gst_object_unref(qsink);
    gst_element_add_pad(bin, ghost);
    GstPad* fsink = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        fsink, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
        [](GstPad*, GstPadProbeInfo* info, gpointer self) {
            auto* di = static_cast<Impl*>(self);
            if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
                di->recWritten.fetch_add(1);
                return GST_PAD_PROBE_OK;
            }
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                quint64 number = 0;
                {
                    std::lock_guard lock(di->recMutex);
                    di->recEos = true;
                    number = di->recNumber;
                    di->recCv.notify_all();
                }
                // A stop that returned before the end hears of it on the UI thread.
                if (di->finishingLater.load()) {
                    CapturePipeline* q = di->q;
                    QMetaObject::invokeMethod(
                        q, [q, number] { q->lookAtFinishing(number); }, Qt::QueuedConnection);
                }
            }
            return GST_PAD_PROBE_OK;
        },
        d.get(), nullptr);
    gst_object_unref(fsink);

    {
        std::lock_guard lock(d->recMutex);
        d->recNumber = number;
        d->recEos = false;
        d->recError.clear();
        d->recDiskFull = false;
        d->recFailed = false;
    }
    d->recFrames = 0;
    d->recEncoded = 0;
    d->recWritten = 0;
    d->finishingLater = false;
    d->recPath = path;
    d->recBin = bin;
    gst_bin_add(GST_BIN(d->pipeline), bin);
    gst_object_ref(bin);  // kept until the branch is torn down
    if (!gst_element_sync_state_with_parent(bin)) {
        QString why;
        {
            std::lock_guard lock(d->recMutex);
            why = d->recError;
        }
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(d->pipeline), bin);
        gst_object_unref(bin);
        d->recBin = nullptr;
        dropFile();
        fail(MediaError::Write,
             why.isEmpty() ? QStringLiteral("Could not open %1").arg(path) : why);
        return false;
    }
    // The user chose to replace the file: the new clip takes its name now that it runs.
    if (created != path && ::rename(QFile::encodeName(created).constData(),
                                    QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(d->pipeline), bin);
        gst_object_unref(bin);
        d->recBin = nullptr;
        dropFile();
        fail(MediaError::Write, QStringLiteral("Could not replace %1: %2").arg(path, why));
        return false;
    }
    d->recFd = fd;
    d->recSync = ClipFileSync::watch(fd);
    d->recLock = std::make_unique<ravo::avi::RecordingLock>(path);
    d->teePad = gst_element_request_pad_simple(d->tee, "src_%u");
    GstPad* binSink = gst_element_get_static_pad(bin, "sink");
    const bool ok = gst_pad_link(d->teePad, binSink) == GST_PAD_LINK_OK;
    gst_object_unref(binSink);
    if (!ok) {
        gst_element_release_request_pad(d->tee, d->teePad);
        gst_object_unref(d->teePad);
        d->teePad = nullptr;
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(d->pipeline), bin);
        gst_object_unref(bin);
        d->recBin = nullptr;
        d->recLock.reset();
        d->recSync.reset();
        d->recFd = -1;
        dropFile();
        fail(MediaError::Build, QStringLiteral("Could not attach the recording"));
        return false;
    }
    recordState_ = RecordState::Recording;
    return true;
}

bool CapturePipeline::stopRecording(bool mayFinishLater) {
    if (recordState_ == RecordState::Idle) return true;
    // A clip finishing already goes on finishing, unless the caller waits for its end.
    if (recordState_ == RecordState::Finishing && mayFinishLater) return true;
    if (!mayFinishLater) return finishRecording(true, QString());
    beginFinishing(true, QString());
    if (!d->finishAwaitsEos || waitForBranchEnd(kForegroundWaitMs)) return completeFinishing();
    // The branch is behind the camera: it finishes while the program goes on. A look each
    // second gives it up only when no frame has reached the file for the finalise time.
    d->finishingLater = true;
    d->writtenAtLastLook = d->recWritten.load();
    d->idleLooks = 0;
    // The end may have come between the wait and the flag: look at once as well.
    const quint64 number = d->recNumber;
    QMetaObject::invokeMethod(
        this, [this, number] { lookAtFinishing(number); }, Qt::QueuedConnection);
    return true;
}

void CapturePipeline::lookAtFinishing(quint64 number) {
    if (recordState_ != RecordState::Finishing || !d->finishingLater || d->recNumber != number)
        return;
    bool ended = false;
    {
        std::lock_guard lock(d->recMutex);
        ended = d->recEos || !d->recError.isEmpty();
    }
    if (!ended) {
        const std::uint64_t written = d->recWritten.load();
        if (written != d->writtenAtLastLook) {
            d->writtenAtLastLook = written;
            d->idleLooks = 0;
        } else if (++d->idleLooks * kFinishingLookMs >= kFinaliseTimeoutMs) {
            ended = true;  // given up: completeFinishing tells why
        }
    }
    if (ended) {
        completeFinishing();
        return;
    }
    QTimer::singleShot(kFinishingLookMs, this, [this, number] { lookAtFinishing(number); });
}

bool CapturePipeline::finishRecording(bool sendEos, const QString& failure) {
    if (recordState_ == RecordState::Idle || !d->recBin) return true;
    if (recordState_ == RecordState::Recording) beginFinishing(sendEos, failure);
    if (d->finishAwaitsEos) drainBranch();
    return completeFinishing();
}

// Waits up to ms for the branch's EOS (or its error); true when it came.
bool CapturePipeline::waitForEndOf(Impl& d, int ms) {
    std::unique_lock lock(d.recMutex);
    return d.recCv.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return d.recEos || !d.recError.isEmpty(); });
}

// Waits for the branch's end for as long as frames still reach the file: the frames queued
// for a compressor that is behind the camera are encoded into the clip. Given up when the
// branch wrote nothing for the finalise time, or after the drain limit in all.
void CapturePipeline::drain(Impl& d, ravo::sys::WorkProgress* progress) {
    const auto start = std::chrono::steady_clock::now();
    auto moved = start;
    std::uint64_t written = d.recWritten.load();
    const auto tell = [&] {
        if (!progress) return;
        const std::uint64_t recorded = d.recFrames.load();
        progress->set(qint64(std::min(d.recEncoded.load(), recorded)), qint64(recorded));
    };
    tell();
    while (!waitForEndOf(d, kFinishingLookMs / 4)) {
        tell();
        const auto now = std::chrono::steady_clock::now();
        if (d.recWritten.load() != written) {
            written = d.recWritten.load();
            moved = now;
        }
        if (now - moved >= std::chrono::milliseconds(kFinaliseTimeoutMs) ||
            now - start >= std::chrono::milliseconds(kDrainLimitMs))
            return;
    }
}

void CapturePipeline::drainBranch() {
    drain(*d);
}

// Detaches the branch from the tee between two buffers, then ends its stream.
void CapturePipeline::beginFinishing(bool sendEos, const QString& failure) {
    recordState_ = RecordState::Finishing;
    GstElement* bin = d->recBin;
    QString error = failure;
    {
        std::lock_guard lock(d->recMutex);
        if (error.isEmpty()) error = d->recError;
    }
    struct Detach {
        GstPad* binSink;
        bool eos;
    };
    auto* detach = new Detach{gst_element_get_static_pad(bin, "sink"), sendEos && error.isEmpty()};
    gst_pad_add_probe(
        d->teePad, GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad* pad, GstPadProbeInfo*, gpointer data) {
            auto* dt = static_cast<Detach*>(data);
            gst_pad_unlink(pad, dt->binSink);
            if (dt->eos) gst_pad_send_event(dt->binSink, gst_event_new_eos());
            return GST_PAD_PROBE_REMOVE;
        },
        detach,
        [](gpointer data) {
            auto* dt = static_cast<Detach*>(data);
            gst_object_unref(dt->binSink);
            delete dt;
        });
    d->finishError = error;
    d->finishAwaitsEos = sendEos && error.isEmpty();
}

bool CapturePipeline::waitForBranchEnd(int ms) {
    return waitForEndOf(*d, ms);
}

// Ends the branch's file: the branch taken down, the clip's file closed and, when its end
// did not come, what reached the disk made a playable clip. Any thread; touches only the
// branch's own state.
CapturePipeline::BranchEnd CapturePipeline::finishBranchOf(Impl& dd) {
    Impl* d = &dd;
    GstElement* bin = d->recBin;
    QString error = d->finishError;
    // A finish cut short tells how many frames recorded are not in the clip; the count is
    // taken from the finished file below, which is what the user will play.
    std::uint64_t recordedWhenCut = 0;
    if (d->finishAwaitsEos) {
        std::lock_guard lock(d->recMutex);
        if (!d->recError.isEmpty())
            error = d->recError;
        else if (!d->recEos) {
            // Told with what it cost: the frames recorded that never reached the clip.
            const std::uint64_t recorded = d->recFrames.load();
            const std::uint64_t encoded = std::min(d->recEncoded.load(), recorded);
            recordedWhenCut = recorded;
            error = QStringLiteral(
                        "The recording could not be finalised in time: %1 of the %2 "
                        "frames recorded were still waiting for the compressor and "
                        "are not in the clip")
                        .arg(recorded - encoded)
                        .arg(recorded);
        }
    }
    d->finishingLater = false;
    gst_element_set_locked_state(bin, FALSE);
    gst_element_set_state(bin, GST_STATE_NULL);  // the EOS and the final header are written
    d->recSync.reset();
    if (d->recFd >= 0) ::close(d->recFd);
    d->recFd = -1;
    quint64 number = 0;
    {
        std::lock_guard lock(d->recMutex);
        if (error.isEmpty()) error = d->recError;  // a write error while finishing
        number = std::exchange(d->recNumber, 0);
    }
    gst_bin_remove(GST_BIN(d->pipeline), bin);
    gst_object_unref(bin);
    gst_element_release_request_pad(d->tee, d->teePad);
    gst_object_unref(d->teePad);
    d->teePad = nullptr;
    d->recBin = nullptr;
    const bool ok = error.isEmpty();
    bool diskFull = false;
    if (!ok) {
        {
            std::lock_guard lock(d->recMutex);
            diskFull = d->recDiskFull;
        }
        // The multiplexer never wrote its index and sizes: what reached the disk is made
        // a finished, playable clip.
        const ravo::avi::FinaliseResult kept = ravo::avi::finaliseInterruptedAvi(d->recPath);
        ravo::log::append(
            "Record finalise " + d->recPath.toStdString() + ": " +
            (kept.ok ? std::to_string(kept.frames) + " frames kept" : kept.error.toStdString()));
        if (recordedWhenCut > 0 && kept.ok) {
            const std::uint64_t inClip =
                std::min<std::uint64_t>(std::uint64_t(kept.frames), recordedWhenCut);
            error = QStringLiteral(
                        "The recording could not be finalised in time: %1 of the %2 "
                        "frames recorded are not in the clip")
                        .arg(recordedWhenCut - inClip)
                        .arg(recordedWhenCut);
        }
        // A file that never got a frame (the disk was full from the start) holds nothing
        // of the user's: the file opened for this recording is removed rather than left
        // as an empty clip the list cannot play.
        const QFileInfo file(d->recPath);
        if (file.exists() && ((kept.ok && kept.frames == 0) || file.size() == 0) &&
            QFile::remove(d->recPath))
            ravo::log::append("Record removed empty file " + d->recPath.toStdString());
    }
    ravo::avi::noteClipFinished(d->recPath);
    // The clip is left to others (a repair at another program's start) only now that the
    // recorder's own finish is done.
    d->recLock.reset();
    return {ok, diskFull, number, d->recPath, error};
}

bool CapturePipeline::completeFinishing() {
    const BranchEnd end = finishBranchOf(*d);
    recordState_ = RecordState::Idle;
    reportEnd(end);
    return end.ok;
}

void CapturePipeline::reportEnd(const BranchEnd& end) {
    if (!end.ok) fail(end.diskFull ? MediaError::DiskFull : MediaError::Write, end.error);
    emit recordingFinished(end.number, end.ok, end.path, end.error);
}

// The camera's graph closes while its clip still drains into a compressor that is behind
// the camera: the branch's state is locked, so the graph stops and lets the camera go while
// the branch goes on encoding what was queued for it. A job of this pipeline waits for the
// branch's end off the UI thread, its progress window naming the clip being finished, and
// finishes the clip; recordingFinished follows from the event loop. The pipeline is ready
// for the next open at once.
void CapturePipeline::finishBehindClose() {
    std::shared_ptr<Impl> old(d.release());
    d = std::make_unique<Impl>();
    d->q = this;
    d->viewWidth = old->viewWidth.load();
    d->viewHeight = old->viewHeight.load();
    d->source = old->source;
    d->recFrames = old->recFrames.load();  // no frame enters the branch any more
    old->finishingLater = false;
    gst_element_set_locked_state(old->recBin, TRUE);
    if (old->stillListener && old->virt) old->virt->removeStillListener(old->stillListener);
    old->stillListener = 0;
    delete old->button;
    old->button = nullptr;
    if (old->vstream) old->vstream->stop();
    ++old->generation;  // queued bus calls of the old graph are dropped from now on
    d->generation = old->generation.load() + 1;
    gst_element_set_state(old->pipeline, GST_STATE_NULL);
    // The branch's errors still reach its state through the old graph's bus.
    GstBus* bus = gst_element_get_bus(old->pipeline);
    gst_bus_set_flushing(bus, FALSE);
    gst_object_unref(bus);
    old->vstream.reset();
    old->virt.reset();
    recordState_ = RecordState::Idle;
    ravo::log::append("Record finishing behind the close: " + old->recPath.toStdString());

    auto* job = new ravo::sys::Job(this);
    auto end = std::make_shared<BranchEnd>();
    const QString shown = QDir::toNativeSeparators(old->recPath);
    job->start(
        QFileInfo(old->recPath).fileName(),
        [old, end, shown](ravo::sys::WorkProgress& progress) {
            // The clip is finished whatever else ends meanwhile: the drain is bounded.
            progress.setText(shown);
            drain(*old, &progress);
            *end = finishBranchOf(*old);
            GstBus* oldBus = gst_element_get_bus(old->pipeline);
            gst_bus_set_sync_handler(oldBus, nullptr, nullptr, nullptr);
            gst_object_unref(oldBus);
            gst_object_unref(old->pipeline);
            old->pipeline = old->tee = old->appsink = old->caps = nullptr;
        },
        [this, job, end](ravo::sys::JobEnd how) {
            job->deleteLater();
            // A finishing that broke off is a clip that may not play: told as a failure.
            if (how == ravo::sys::JobEnd::Failed) {
                end->ok = false;
                if (end->error.isEmpty())
                    end->error = QStringLiteral("Finishing the clip broke off");
            }
            reportEnd(*end);
        });
}

void CapturePipeline::handleBusError(quint64 generation, bool fromRecording, bool deviceLost,
                                     const QString& text) {
    if (generation != d->generation.load() || !d->open) return;
    if (fromRecording) {
        // A write error (or a compressor that failed): the preview goes on.
        if (recordState_ == RecordState::Recording) finishRecording(false, text);
        // A clip finishing behind the program ends with the error at once.
        if (recordState_ == RecordState::Finishing && d->finishingLater)
            lookAtFinishing(d->recNumber);
        return;
    }
    // The clip's end is sent; a close that follows lets it drain behind the program.
    if (recordState_ == RecordState::Recording) stopRecording(true);
    if (deviceLost) {
        fail(MediaError::DeviceLost, text);
        emit this->deviceLost(text);
    } else {
        fail(MediaError::Stream, text);
        emit streamError(text);
    }
}

void CapturePipeline::handleEos(quint64 generation) {
    if (generation != d->generation.load() || !d->open) return;
    if (recordState_ == RecordState::Recording) stopRecording(true);
    emit endOfStream();
}

}  // namespace ravo::media
