// BMP pictures: whatever decodes is written by our writer and must read back the same.
#include "core/BmpFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo;
    int w = 0, h = 0;
    // The peek alone must agree with a full decode: a decoded picture needs sized true and the
    // same width and height.
    const bool sized = peekBmpSize(data, size, w, h);
    Image24 image;
    // A failed decode must leave the image empty.
    if (!decodeBmp(data, size, image)) {
        FUZZ_CHECK(image.empty());
        return 0;
    }
    // The height is compared as std::abs(h) because a BMP header may store a negative height for a
    // top-down picture.
    FUZZ_CHECK(sized && image.width() == w && image.height() == std::abs(h));
    std::vector<std::uint8_t> again;
    FUZZ_CHECK(encodeBmp(image, again));
    Image24 back;
    FUZZ_CHECK(decodeBmp(again.data(), again.size(), back));
    FUZZ_CHECK(back.width() == image.width() && back.height() == image.height());
    // Rows are compared byte for byte: three bytes per pixel, width pixels per row.
    for (int y = 0; y < image.height(); ++y)
        FUZZ_CHECK(std::equal(image.row(y), image.row(y) + 3 * image.width(), back.row(y)));
    return 0;
}
