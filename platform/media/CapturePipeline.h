// CapturePipeline: the live camera graph of one camera view.
//
//   source (v4l2src, or the virtual camera's appsrc)
//     -> caps (640x480 in the device's current pixel format, or MJPG 1600x1200)
//     -> tee -> queue (leaky) -> decode -> videoconvert -> appsink (BGRx, newest only)
//            (MJPG: queue (leaky) -> appsink of the JPEG bytes, decoded at the view's size)
//            -> [recording branch: queue -> (decode -> encoder) -> avimux -> filesink]
//
// HOW THE CAMERA VIEW USES IT
//
//   auto* pipe = new CapturePipeline(this);          // one per view, lives with it
//   connect(pipe, &CapturePipeline::frameReady, view, qOverload<>(&QWidget::update));
//   connect(pipe, &CapturePipeline::deviceLost, ...);   // camera vanished: disconnect
//   connect(pipe, &CapturePipeline::streamError, ...);
//   connect(pipe, &CapturePipeline::recordingFinished, ...);
//   connect(pipe, &CapturePipeline::stillButtonPressed, ...);  // optional; or poll
//
//   PreviewOptions o; o.mjpg1600 = MJPGPreviewDefault;
//   if (!pipe->open(devicePath, o)) show(pipe->lastError(), pipe->lastErrorText());
//   VideoFormat f = pipe->format();                  // GetResolution / WideVideo
//
//   pipe->setPreviewSize(view->width(), view->height());   // at open and on resize
//   paintEvent:  if (FramePtr f = pipe->previewFrame())
//                    QImage img(f->bgrx(), f->width(), f->height(), f->stride(),
//                               QImage::Format_RGB32);    // no copy; keep f alive while painting
//   snapshot:    Image24 still; pipe->grab(still, FlipMode);   // software flip applied
//   list timer:  if (pipe->takeStillTrigger()) { Image24 s; pipe->grabStill(s); ... }
//   record:      pipe->startRecording(path, compressorIndex);  ... pipe->stopRecording();
//   disconnect:  pipe->close();                      // also finalises a running recording
//                                                    // (one behind a slow compressor drains
//                                                    // on as a job, off the UI thread)
//
// Threads: every public function is for the UI thread except latestFrame(), frameNumber(),
// stillTriggerPending() and takeStillTrigger(), which any thread may call. GStreamer's
// streaming threads only store the newest frame (mutex-guarded shared pointer) and set
// atomics; frameReady is a queued signal coalesced to at most one pending call, and bus
// messages are delivered by queued calls that are dropped if this object is gone.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/media/Compressors.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/PreviewLayer.h"

namespace ravo::sys {
class WorkProgress;
}

namespace ravo::media {

struct PreviewOptions {
    // Open the camera as MJPG 1600 x 1200 instead of 640 x 480 in its current format.
    bool mjpg1600 = false;
    // An explicit format (the format dialog's choice); overrides the two above when set.
    std::optional<VideoFormat> format;
    // Log "Still Pin Not To Found!" when the camera has no still button (a connect does
    // not log it; a restart of the graph does).
    bool logMissingStillButton = false;
    // How long open() waits for the first frame before it reports a failed start.
    int firstFrameTimeoutMs = 5000;
};

// The source of the last capture pipeline built: its element, the device node it reads
// (empty for the virtual camera's appsrc) and the caps asked of the camera. Kept after a
// failed start so the failure can be told apart from a wrong description.
struct SourceDescription {
    QString element;
    QString device;
    QString caps;
};

// The recording's life: Idle -> Recording -> Finishing -> Idle (recordingFinished sent).
enum class RecordState { Idle, Recording, Finishing };

class CapturePipeline : public QObject {
    Q_OBJECT
public:
    explicit CapturePipeline(QObject* parent = nullptr);
    ~CapturePipeline() override;  // finalises a recording, state NULL, then frees

    // Builds and starts the preview of the device with that path, and waits (bounded) for
    // the first frame. On failure nothing stays open; lastError()/lastErrorText() say why.
    // A format the device cannot give logs "SetFormat Error" and gives MediaError::SetFormat.
    bool open(const QString& devicePath, const PreviewOptions& options = {});
    // Stops the preview (finalising a running recording first). Safe when not open.
    void close();
    bool isOpen() const;
    QString devicePath() const;
    // The negotiated capture format (fourcc, width, height, rate); empty when not open.
    VideoFormat format() const;
    bool hasStillButton() const;
    SourceDescription lastSource() const;

    // --- frames (any thread) ---
    // The newest frame at full size. For an MJPG camera this decodes the frame's JPEG
    // bytes when asked (kept for further calls until the next frame): a view paints
    // previewFrame() instead.
    FramePtr latestFrame() const;
    // The newest frame as the view shows it: for an MJPG camera decoded at the smallest
    // scale that still covers the size given to setPreviewSize (full size before that);
    // otherwise the same frame as latestFrame().
    FramePtr previewFrame() const;
    // The size the view paints at; frames decoded from now on cover it (0 x 0: full size).
    void setPreviewSize(int width, int height);
    // What the view lays over the frames it shows: MJPG frames decoded from now on at the
    // layer's size come composed with it, as the view shows them (their shownLayer()).
    void setPreviewLayer(std::shared_ptr<const PreviewLayer> layer);
    // previewFrame() as the view shows it with layer (null: the camera's picture as it
    // is): the newest frame, decoded again with layer when it was composed with another
    // (a layer changed since). A frame that cannot be composed (not MJPG, or another size)
    // comes as the camera gave it (shownLayer() 0); null when none is there.
    FramePtr previewFrameWith(const PreviewLayer* layer) const;
    std::uint64_t frameNumber() const;  // number of the latest frame, 0 before the first
    // Copies the latest frame into a 24-bit picture with the software flip of flipMode
    // (VideoFlipMode coding); false when no frame has arrived.
    bool grab(Image24& out, int flipMode = 3) const;
    // The same, telling rowReady(y) as soon as each row of out holds its final pixels
    // (out is sized before the first call), so work on the picture can begin while the
    // frame is still being decoded. On failure out may hold a part of the picture.
    bool grab(Image24& out, int flipMode, const std::function<void(int)>& rowReady) const;
    // The latest frame as B G R X rows (X 0xFF: a toolkit's RGB32 picture) with the
    // software flip, into memory memoryFor gives once the size is known, telling
    // rowReady(y) as each row holds its final pixels. On failure the memory may hold a
    // part of the picture.
    bool grabBgrx(int flipMode, const BgrxMemoryFor& memoryFor,
                  const std::function<void(int)>& rowReady) const;

    // --- still button (the flag: any thread) ---
    // Set when the camera's still button was pressed; the frame of that moment is kept.
    bool stillTriggerPending() const { return stillPending_.load(); }
    // Returns the flag and clears it.
    bool takeStillTrigger() { return stillPending_.exchange(false); }
    // Copies the frame kept at the last still-button press (no flip); false when none.
    bool grabStill(Image24& out) const;
    // The same, telling rowReady(y) as each row of out holds its final pixels (as grab).
    bool grabStill(Image24& out, const std::function<void(int)>& rowReady) const;
    // The frame kept at the last still-button press as B G R X rows (no flip), as
    // grabBgrx gives the latest frame.
    bool grabStillBgrx(const BgrxMemoryFor& memoryFor,
                       const std::function<void(int)>& rowReady) const;

    // --- recording ---
    // Starts an AVI recording into path. compressorIndex: 0 none (the stream as the camera
    // gives it: MJPG unchanged, YUY2 raw), n the (n-1)-th entry of allCompressors().
    // On failure the preview keeps running and a later start may succeed.
    // The file is made new: a path that names a file already fails, unless replaceExisting
    // (the user chose to replace it), when the old file is replaced only once the recording
    // runs. What is recorded reaches the disk within about a second.
    bool startRecording(const QString& path, int compressorIndex = 0, bool replaceExisting = false);
    // Ends the recording: EOS through the branch and a bounded wait until the AVI has its
    // header sizes and index. Returns whether the file was finalised without error.
    // recordingFinished is emitted (synchronously) in every case.
    //
    // mayFinishLater: the wait is only a moment. A branch that still has frames to encode
    // then (a slow compressor runs behind the camera) goes on in recordState() Finishing,
    // this returns true, and recordingFinished comes from the event loop once the AVI is
    // complete (or, should the branch stop moving, once it is given up). A later
    // stopRecording(true) leaves it finishing; stopRecording(false) waits for it; close()
    // lets it finish behind the graph's close, off the UI thread (recordingFinished then
    // follows from the event loop); startRecording is refused while it finishes.
    bool stopRecording(bool mayFinishLater = false);
    RecordState recordState() const { return recordState_; }
    // The number of the recording being made or finished here (0 when none): each
    // recording has its own, and recordingFinished names the one it is the end of.
    quint64 recordingNumber() const;
    bool isRecording() const { return recordState_ != RecordState::Idle; }
    QString recordingPath() const;
    std::uint64_t recordedFrames() const;  // frames that entered the recording so far
    // Frames of the recording that reached the multiplexer so far: while a clip is being
    // finished, how far the compressor has come through the recorded frames.
    std::uint64_t encodedFrames() const;

    MediaError lastError() const { return lastError_; }
    QString lastErrorText() const { return lastErrorText_; }
    // What the compressor made of a test picture at the last recording start (Takes when
    // none was used): tells a refused format from a refused setting.
    const EncoderCheck& lastEncoderCheck() const { return lastEncoderCheck_; }

signals:
    // A new frame is available (coalesced: at most one pending call at a time).
    void frameReady();
    // The camera vanished while streaming; a recording has been finalised already.
    void deviceLost(const QString& message);
    // Any other bus error of the preview; a recording has been finalised already.
    void streamError(const QString& message);
    void endOfStream();
    // The recording numbered number ended (stop, close, device lost, write error); a clip
    // finished behind the program ends after a later recording may have begun, so a
    // listener tells its own recording by the number. ok = the file is complete.
    void recordingFinished(quint64 number, bool ok, const QString& path, const QString& error);
    // The camera's still button was pressed (after the flag was raised).
    void stillButtonPressed();

private:
    static bool grabFrame(const FramePtr& frame, Image24& out, int flipMode,
                          const std::function<void(int)>* rowReady = nullptr);
    static bool grabFrameBgrx(const FramePtr& frame, int flipMode, const BgrxMemoryFor& memoryFor,
                              const std::function<void(int)>& rowReady);
    FramePtr stillFrame() const;
    struct Impl;
    friend struct Impl;
    void fail(MediaError e, const QString& text);
    void handleBusError(quint64 generation, bool fromRecording, bool deviceLost,
                        const QString& text);
    void handleEos(quint64 generation);
    bool finishRecording(bool sendEos, const QString& failure);
    void beginFinishing(bool sendEos, const QString& failure);
    bool waitForBranchEnd(int ms);
    void drainBranch();
    bool completeFinishing();
    struct BranchEnd {
        bool ok = false;
        bool diskFull = false;
        quint64 number = 0;
        QString path, error;
    };
    static bool waitForEndOf(Impl& d, int ms);
    // progress, when given, is told the frames encoded of those recorded as they move.
    static void drain(Impl& d, ravo::sys::WorkProgress* progress = nullptr);
    static BranchEnd finishBranchOf(Impl& d);
    void reportEnd(const BranchEnd& end);
    void finishBehindClose();
    void lookAtFinishing(quint64 number);

    std::unique_ptr<Impl> d;
    std::atomic<bool> stillPending_{false};
    RecordState recordState_ = RecordState::Idle;
    MediaError lastError_ = MediaError::None;
    QString lastErrorText_;
    EncoderCheck lastEncoderCheck_;
};

}  // namespace ravo::media
