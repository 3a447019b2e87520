// The small AVI writer the images-to-video tool drives: open a file with a frame
// period, choose the compression from the first picture, append pictures as key
// frames, close. Built on platform/avi's RIFF writer. Results are 0 or an error code;
// after any failure the handle refuses every later call with AVIERR_ERROR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Image24.h"
#include "platform/avi/AviRepair.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/EncoderAviWriter.h"

class QWidget;

enum AviWriterResult : int {
    AVIERR_OK = 0,
    AVIERR_BADHANDLE = 1,
    AVIERR_BADPARAM = 2,
    AVIERR_ERROR = 3,
    AVIERR_COMPRESSOR = 4,
    AVIERR_USERABORT = 5,
    AVIERR_FILEWRITE = 6,
};

// Compression options: the compressor code ("DIB " none, "MJPG" Motion-JPEG, both
// written by our own AVI writer) and its quality, or one of the recording compressors by
// its encoder element name (encoder, taking the place of the code; "jpegenc" is written
// as Motion-JPEG by our own writer with the encoder's quality setting).
struct AviCompressOptions {
    char fccHandler[4] = {'D', 'I', 'B', ' '};
    int quality = 90;
    std::string encoder;
};

struct AviWriterHandle {
    ravo::avi::AviWriter AviFile;
    std::unique_ptr<ravo::media::EncoderAviWriter> EncodedFile;  // through an encoder
    int Fd = -1;  // the file created by AviWriter_Open, until a writer takes it over
    std::string Path;
    // Held while the file is written, so the repair of unfinished clips leaves it alone.
    std::unique_ptr<ravo::avi::RecordingLock> Lock;
    std::uint32_t FramePeriodMs = 0;
    bool VideoStream = false;       // the stream's format is fixed (file written)
    bool CompressedStream = false;  // a compression was chosen
    AviCompressOptions Options;
    int Width = 0, Height = 0;
    std::uint32_t FrameCount = 0;
    bool WriterError = false;
    std::string ErrorText;
};

// Creates path for writing; nullptr when it cannot. The file is created exclusively: an
// existing file is never replaced or truncated (errno is then EEXIST, and the caller
// may try the next free name).
AviWriterHandle* AviWriter_Open(const std::string& path, std::uint32_t periodMs,
                                const void* audioFormat = nullptr);
int AviWriter_SetCompression(AviWriterHandle* h, const ravo::Image24* bitmap,
                             const AviCompressOptions* options, bool show, QWidget* owner);
// False while the compressor is still busy with the pictures handed to it before: the
// next AviWriter_AddFrame would wait for it. The caller tries again a moment later.
bool AviWriter_ReadyForFrame(AviWriterHandle* h);
// A picture of another size than the first is scaled to the video's size.
int AviWriter_AddFrame(AviWriterHandle* h, const ravo::Image24* bitmap);
// Finishes the file and frees the handle. A file that got no frame is removed. error
// (optional) receives what went wrong on the way, when anything did.
int AviWriter_Close(AviWriterHandle* h, std::string* error = nullptr);
