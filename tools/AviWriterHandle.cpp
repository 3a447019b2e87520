#include "tools/AviWriterHandle.h"

#include <cstdio>
#include <cstring>

#include "stills/core/PictureLoader.h"

namespace {

int failWith(AviWriterHandle* h, int code, const std::string& why) {
    h->WriterError = true;
    if (h->ErrorText.empty()) h->ErrorText = why;
    return code;
}

bool startStream(AviWriterHandle* h, const ravo::Image24& first) {
    ravo::avi::VideoFormat f;
    f.width = first.width();
    f.height = first.height();
    f.scale = h->FramePeriodMs;
    f.rate = 1000;
    f.codec = std::memcmp(h->Options.fccHandler, "DIB ", 4) == 0 ? ravo::avi::VideoCodec::Dib
                                                                 : ravo::avi::VideoCodec::Mjpg;
    f.jpegQuality = h->Options.quality;
    if (!h->AviFile.open(h->Path, f)) return false;
    h->Width = f.width;
    h->Height = f.height;
    h->VideoStream = true;
    return true;
}

}  // namespace

AviWriterHandle* AviWriter_Open(const std::string& path, std::uint32_t periodMs, const void*) {
    if (periodMs == 0) return nullptr;
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (!probe) return nullptr;
    std::fclose(probe);
    auto* h = new AviWriterHandle;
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
    if (std::memcmp(o.fccHandler, "DIB ", 4) != 0) std::memcpy(o.fccHandler, "MJPG", 4);
    h->Options = o;
    if (!startStream(h, *bitmap)) return failWith(h, AVIERR_FILEWRITE, h->AviFile.errorText());
    h->CompressedStream = true;
    return AVIERR_OK;
}

int AviWriter_AddFrame(AviWriterHandle* h, const ravo::Image24* bitmap) {
    if (!h) return AVIERR_BADHANDLE;
    if (!bitmap || bitmap->empty()) return AVIERR_BADPARAM;
    if (h->WriterError) return AVIERR_ERROR;
    if (!h->VideoStream) {
        if (!startStream(h, *bitmap)) return failWith(h, AVIERR_FILEWRITE, h->AviFile.errorText());
        h->CompressedStream = true;
    }
    bool ok;
    if (bitmap->width() != h->Width || bitmap->height() != h->Height)
        ok = h->AviFile.addFrame(ravo::stills::stretchPicture(*bitmap, h->Width, h->Height));
    else
        ok = h->AviFile.addFrame(*bitmap);
    if (!ok) return failWith(h, AVIERR_FILEWRITE, h->AviFile.errorText());
    ++h->FrameCount;
    return AVIERR_OK;
}

int AviWriter_Close(AviWriterHandle* h) {
    if (!h) return AVIERR_BADHANDLE;
    int result = AVIERR_OK;
    if (h->AviFile.isOpen()) {
        if (!h->AviFile.close()) result = AVIERR_FILEWRITE;
    } else {
        // No frame was ever written: leave no empty file behind.
        std::remove(h->Path.c_str());
    }
    delete h;
    return result;
}
