// PlayerPipeline: the file player of one camera view.
//
//   filesrc -> decodebin -> [video] queue -> videoconvert -> appsink (BGRx, paced by the clock)
//                        -> [audio and any other decoded stream] queue -> fakesink
//
// A file counts as playable only when every stream in it found a decoder and at least
// one of them is video; a file that can be played only in part (a stream without a
// decoder) is refused, as is a missing, corrupt or video-less file.
//
// HOW THE CAMERA VIEW USES IT
//
//   auto* player = new PlayerPipeline(this);
//   connect(player, &PlayerPipeline::frameReady, view, ...update...);
//   connect(player, &PlayerPipeline::endOfStream, view, ...);      // the end of the file
//   if (!player->open(path)) show(player->lastErrorText());       // cued on the first frame
//   player->play(); player->pause();
//   player->stop();                 // paused at position 0, the first frame cued
//   paintEvent: FramePtr f = player->latestFrame();
//   player->close();
//
// Threads: every public function is for the UI thread except latestFrame() and
// frameNumber(). GStreamer's streaming threads only store the newest frame under a mutex;
// frameReady is coalesced to one pending queued call, and bus messages (end of stream,
// errors) reach the UI thread by queued calls that are dropped when this object is gone
// or the file was closed meanwhile.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/media/MediaTypes.h"

namespace ravo::media {

class PlayerPipeline : public QObject {
    Q_OBJECT
public:
    explicit PlayerPipeline(QObject* parent = nullptr);
    ~PlayerPipeline() override;  // state NULL, then frees

    // Opens path and waits (bounded) until the first frame is cued; the player is then
    // paused at the start. False (lastError()/lastErrorText() set, nothing left open) when
    // the file cannot be played whole.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    QString path() const;

    bool play();
    bool pause();
    // Stops and rewinds: paused at position 0 with the first frame cued.
    bool stop();
    // Restarts from position 0 and plays (the repeat at the end of the file).
    bool restart();
    // Moves to positionNs (accurate); keeps running or paused as it was.
    bool seek(std::int64_t positionNs);
    std::int64_t position() const;  // ns; -1 when unknown
    std::int64_t duration() const;  // ns; -1 when unknown
    bool isPlaying() const { return playing_; }

    // --- frames (any thread) ---
    FramePtr latestFrame() const;
    std::uint64_t frameNumber() const;  // frames shown since open, 0 before the first
    // The latest frame as a 24-bit picture with the software flip of flipMode
    // (VideoFlipMode coding); false when no frame has arrived.
    bool grab(Image24& out, int flipMode = 3) const;

    MediaError lastError() const { return lastError_; }
    QString lastErrorText() const { return lastErrorText_; }

signals:
    void frameReady();
    // The end of the file was reached while playing.
    void endOfStream();
    // A streaming error after the file was opened (the player stays open, stopped).
    void streamError(const QString& message);

private:
    struct Impl;
    bool fail(MediaError e, const QString& text);
    bool setState(int state);

    std::unique_ptr<Impl> d;
    bool playing_ = false;
    MediaError lastError_ = MediaError::None;
    QString lastErrorText_;
};

}  // namespace ravo::media
