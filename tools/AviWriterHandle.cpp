#include "tools/AviWriterHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/avi/ClipNotes.h"
#include "platform/media/Compressors.h"
#include "stills/core/PictureLoader.h"

namespace {

int failWith(AviWriterHandle* h, int code, const std::string& why) {
    h->WriterError = true;
    if (h->ErrorText.empty()) h->ErrorText = why;
    return code;
}

// The quality the encoder "jpegenc" is set to in the compressor settings (its default
// when nobody changed it).
int jpegEncoderQuality(int fallback) {
    for (const ravo::media::EncoderProperty& p : ravo::media::encoderProperties("jpegenc"))
        if (p.name == QLatin1String("quality")) return p.value.toInt();
    return fallback;
}

bool startStream(AviWriterHandle* h, const ravo::Image24& first) {
    const int fd = h->Fd;
    h->Fd = -1;  // taken over by the writer from here on, even when it fails
    const std::string& encoder = h->Options.encoder;
    if (!encoder.empty() && encoder != "jpegenc") {
        // Encoders take even sizes only (chroma subsampling): a picture of an odd size loses
        // its last column or row.
        const int w = std::max(2, first.width() & ~1), hgt = std::max(2, first.height() & ~1);
        h->EncodedFile = std::make_unique<ravo::media::EncoderAviWriter>();
        if (!h->EncodedFile->open(fd, QString::fromStdString(encoder), w, hgt, h->FramePeriodMs))
            return false;
        h->Width = w;
        h->Height = hgt;
        h->VideoStream = true;
        return true;
    }
    ravo::avi::VideoFormat f;
    f.width = first.width();
    f.height = first.height();
    f.scale = h->FramePeriodMs;
    f.rate = 1000;
    const bool dib = encoder.empty() && std::memcmp(h->Options.fccHandler, "DIB ", 4) == 0;
    f.codec = dib ? ravo::avi::VideoCodec::Dib : ravo::avi::VideoCodec::Mjpg;
    f.jpegQuality =
        encoder == "jpegenc" ? jpegEncoderQuality(h->Options.quality) : h->Options.quality;
    if (!h->AviFile.open(h->Path, f, fd)) return false;
    h->Width = f.width;
    h->Height = f.height;
    h->VideoStream = true;
    return true;
}

std::string streamError(const AviWriterHandle* h) {
    return h->EncodedFile ? h->EncodedFile->errorText() : h->AviFile.errorText();
}

}  // namespace

AviWriterHandle* AviWriter_Open(const std::string& path, std::uint32_t periodMs, const void*) {
    if (periodMs == 0) return nullptr;
    // Noted before the file exists, so a video the program is killed in the middle of is
    // found and finished at the next start.
    const QString name = QString::fromStdString(path);
    ravo::avi::noteClipWriting(name, ravo::avi::ClipSource::Conversion);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        ravo::avi::noteClipFinished(name);
        errno = error;
        return nullptr;
    }
    // The file made is the one the next start may repair, and nothing else at that name.
    ravo::avi::noteClipCreated(name, fd, ravo::avi::ClipSource::Conversion, false);
    auto* h = new AviWriterHandle;
    h->Lock = std::make_unique<ravo::avi::RecordingLock>(name);
    h->Fd = fd;
    h->Path = path;
    h->FramePeriodMs = periodMs;
    return h;
}

int AviWriter_SetCompression(AviWriterHandle* h, const ravo::Image24* bitmap,
                             const AviCompressOptions* options, bool, QWidget*) {
    if (!h) return AVIERR_BADHANDLE;
    if (!bitmap || bitmap->empty()) return AVIERR_BADPARAM;
    if (h->WriterError) return AVIERR_ERROR;
    if (h->CompressedStream) return AVIERR_COMPRESSOR;
    AviCompressOptions o = options ? *options : AviCompressOptions{};
    if (o.encoder.empty() && std::memcmp(o.fccHandler, "DIB ", 4) != 0)
        std::memcpy(o.fccHandler, "MJPG", 4);
    h->Options = o;
    if (!startStream(h, *bitmap)) return failWith(h, AVIERR_FILEWRITE, streamError(h));
    h->CompressedStream = true;
    return AVIERR_OK;
}

bool AviWriter_ReadyForFrame(AviWriterHandle* h) {
    return !h || !h->EncodedFile || h->EncodedFile->readyForFrame();
}

int AviWriter_AddFrame(AviWriterHandle* h, const ravo::Image24* bitmap) {
    if (!h) return AVIERR_BADHANDLE;
    if (!bitmap || bitmap->empty()) return AVIERR_BADPARAM;
    if (h->WriterError) return AVIERR_ERROR;
    if (!h->VideoStream) {
        if (!startStream(h, *bitmap)) return failWith(h, AVIERR_FILEWRITE, streamError(h));
        h->CompressedStream = true;
    }
    const bool sameSize = bitmap->width() == h->Width && bitmap->height() == h->Height;
    const ravo::Image24 scaled =
        sameSize ? ravo::Image24() : ravo::stills::stretchPicture(*bitmap, h->Width, h->Height);
    const ravo::Image24& frame = sameSize ? *bitmap : scaled;
    const bool ok = h->EncodedFile ? h->EncodedFile->addFrame(frame) : h->AviFile.addFrame(frame);
    if (!ok) return failWith(h, AVIERR_FILEWRITE, streamError(h));
    ++h->FrameCount;
    return AVIERR_OK;
}

int AviWriter_Close(AviWriterHandle* h, std::string* error) {
    if (!h) return AVIERR_BADHANDLE;
    int result = AVIERR_OK;
    if (h->EncodedFile) {
        if (!h->EncodedFile->close()) result = failWith(h, AVIERR_FILEWRITE, streamError(h));
    } else if (h->AviFile.isOpen()) {
        if (!h->AviFile.close()) result = failWith(h, AVIERR_FILEWRITE, streamError(h));
    }
    if (h->Fd >= 0) ::close(h->Fd);
    // No frame was ever written: leave no empty or frameless file behind.
    if (h->FrameCount == 0) std::remove(h->Path.c_str());
    h->Lock.reset();
    ravo::avi::noteClipFinished(QString::fromStdString(h->Path));
    if (error) *error = h->ErrorText;
    delete h;
    return result;
}
