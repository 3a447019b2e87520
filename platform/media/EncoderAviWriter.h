// EncoderAviWriter: an AVI file written through one of the recording compressors (a
// GStreamer video encoder, Compressors.h), picture by picture, for the pictures-to-video
// tool. The pictures go the way a recording's frames go: converted, encoded with the
// encoder's remembered settings and multiplexed by avimux; each picture lasts one frame
// period (rate 1000 / scale periodMs, as the stream header stores it).
//
// The writer takes over a file descriptor the caller created (exclusively, so that no
// existing file is ever truncated); close() finishes the file and closes the descriptor.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Image24.h"

namespace ravo::media {

class EncoderAviWriter {
public:
    EncoderAviWriter();
    ~EncoderAviWriter();  // an open writer is finished as close() would
    EncoderAviWriter(const EncoderAviWriter&) = delete;
    EncoderAviWriter& operator=(const EncoderAviWriter&) = delete;

    // Starts the encoding into fd (an empty, seekable file; taken over even on failure)
    // for pictures of width x height. False with errorText() when the encoder does not
    // exist or refuses that size.
    bool open(int fd, const QString& encoder, int width, int height, std::uint32_t periodMs);
    bool isOpen() const;

    // True when a picture can be appended without waiting for the encoder to take the
    // pictures queued before it, or when appending would fail at once (the encoding
    // failed, or the encoder has taken nothing for a long time): a caller on the UI thread
    // asks first and tries again later instead of waiting.
    bool readyForFrame();

    // Appends one picture of the stream's size. False once the encoding or the file
    // failed (errorText() tells).
    bool addFrame(const Image24& frame);

    // Ends the stream, waits until the file is finished and closes it. False when the
    // encoding or a write failed on the way.
    bool close();

    std::uint32_t frameCount() const;
    const std::string& errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace ravo::media
