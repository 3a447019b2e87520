// MediaDetector: facts and pictures of a video file (an AVI clip in practice):
// size, frame rate, length, frame count, and the picture at a given time, returned
// in memory. A corrupt, truncated or missing file gives a clear failure, never a crash.
//
// Motion-JPEG AVI clips (ours and other makers' alike) are read straight from the file:
// the frame a time falls on is found from the stream's rate and the file's chunks, and
// its JPEG decoded into the picture, which costs a fraction of a pipeline's accurate
// seek and gives the same frame for every time. Every other clip, and a frame that
// cannot be read that way, goes through the media framework's pipeline.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/media/MediaTypes.h"

namespace ravo::media {

class MediaDetector {
public:
    MediaDetector();
    ~MediaDetector();
    MediaDetector(const MediaDetector&) = delete;
    MediaDetector& operator=(const MediaDetector&) = delete;

    // Reads the file's first video stream. False (errorText() set) when the file is missing,
    // unreadable or has no video.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return open_; }

    int width() const { return width_; }
    int height() const { return height_; }
    double frameRate() const { return frameRate_; }  // frames per second
    double lengthSeconds() const { return length_; }
    // length x rate, truncated (with a small tolerance for rounding of the stored length).
    int frameCount() const { return frameCount_; }

    // The picture shown at seconds (accurate seek). A time at or past the end gives the
    // last frame; a negative time the first.
    bool frameAt(double seconds, Image24& out);
    // With own frames only, frameAt gives the frame a time falls on or fails with
    // MediaError::FrameDamaged when that frame cannot be read (a clip cut short in it, a
    // damaged picture): never a neighbouring frame in its place, which a reader that
    // numbers its pictures by frame would write under the wrong number. Off by default:
    // a picture of a clip may then come from the last readable frame before the time.
    void setOwnFramesOnly(bool on) { ownFramesOnly_ = on; }
    // The picture of frame n (0-based): n is capped at the frame count, so a number at or
    // past the end gives the last frame.
    bool frameNumbered(int n, Image24& out);

    // The JPEG bytes of the frame frameAt(seconds) shows, as the file stores them, for a
    // clip read straight from the file (a Motion-JPEG AVI); false for other clips and a
    // frame that cannot be read that way (frameAt then still gives its picture).
    bool frameBytesAt(double seconds, std::vector<std::uint8_t>& bytes);

    // Reads and decodes the picture at seconds now, on the calling thread alone, where the
    // clip is read straight from the file; the frameAt of the same frame that follows then
    // finds it ready. Nothing happens for other clips. A caller stepping through the clip
    // asks for its next time once it is done with the current picture, so every step does
    // the same work whether the next one follows at once or after a pause.
    void readAhead(double seconds);

    // Whether this clip's frames are read straight from the file. setDirectReading(false)
    // makes every frame go through the pipeline (a comparison of the two ways).
    bool readsDirectly() const { return direct_ != nullptr; }
    void setDirectReading(bool on);
    // How many frames since open() were found ready from a readAhead.
    int framesReadAhead() const { return framesReadAhead_; }

    // Ends the waits of open() and of the frame reads early once stop is requested: the
    // call then fails with MediaError::Cancelled. A detector working on a worker thread
    // gets its worker's token, so a clip that takes long to read never holds up the
    // program's exit or a list rebuilt meanwhile.
    void setStopToken(std::stop_token stop) { stop_ = std::move(stop); }

    MediaError error() const { return error_; }
    QString errorText() const { return errorText_; }

    // Told of the start of every discovery, on the thread that discovers, with the file
    // and the detector's stop token; the discovery goes on when it returns. Empty (the
    // default) for none.
    using DiscoveryWatcher = std::function<void(const QString& path, std::stop_token stop)>;
    static void setDiscoveryWatcher(DiscoveryWatcher hook);

private:
    struct Impl;
    struct Direct;
    double clampedTime(double seconds) const;
    bool startPipeline();
    bool pipelineFrame(double seconds, Image24& out);
    bool frameDamaged(double seconds);
    bool cancelled();
    Impl* d = nullptr;
    std::unique_ptr<Direct> direct_;
    bool directAllowed_ = true;
    bool ownFramesOnly_ = false;
    int framesReadAhead_ = 0;
    bool open_ = false;
    QString path_;
    int width_ = 0, height_ = 0, frameCount_ = 0;
    double frameRate_ = 0, length_ = 0;
    MediaError error_ = MediaError::None;
    QString errorText_;
    std::stop_token stop_;
};

}  // namespace ravo::media
