// JPEG pictures: full and reduced decodes, the header size read alone, the thumbnail
// path's size rule, a video frame decoded in bands giving the one-pass pixels, and a
// video frame re-encoded without a decode.
#include "core/JpegFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ravo::fuzz::startPoolThreadsForGood();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo;
    int w = 0, h = 0;
    const bool sized = peekJpegSize(data, size, w, h);
    for (int denominator : {8, 1}) {
        Image24 image;
        bool damaged = false;
        std::string error;
        if (!decodeJpeg(data, size, image, denominator, &error, &damaged)) {
            FUZZ_CHECK(image.empty());
            FUZZ_CHECK(!error.empty());
            continue;
        }
        FUZZ_CHECK(sized);
        FUZZ_CHECK(image.width() == jpegScaledSide(w, denominator));
        FUZZ_CHECK(image.height() == jpegScaledSide(h, denominator));
    }
    // A video frame: in bands where its restart intervals allow, the one pass's pixels.
    Image24 onePass, frame;
    JpegImageSink sink(onePass);
    const bool onePassOk = decodeVideoFrameInto(data, size, 0, 0, JpegPixelLayout::Bgr, sink);
    if (decodeVideoFrame(data, size, frame)) {
        if (onePassOk) FUZZ_CHECK(frame == onePass);
    } else {
        FUZZ_CHECK(!onePassOk && frame.empty());
    }
    // Re-encoded without a decode: a whole JPEG of the same size, or nothing.
    std::vector<std::uint8_t> reencoded;
    if (transcodeVideoFrame(data, size, 50, reencoded)) {
        int rw = 0, rh = 0;
        FUZZ_CHECK(sized && peekJpegSize(reencoded.data(), reencoded.size(), rw, rh));
        FUZZ_CHECK(rw == w && rh == h);
    } else {
        FUZZ_CHECK(reencoded.empty());
    }
    return 0;
}
