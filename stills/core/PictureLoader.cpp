/*
 * Loads BMP and JPEG pictures from disk into 24-bit images and scales them to thumbnail size. A
 * load reads the whole file, capped at kMaxPictureFileBytes, picks the decoder from the first two
 * bytes, falls back to the caller's hint, and decodes. The target size is passed on so the JPEG
 * decoder can decode the picture already reduced. Each thumbnail ends in stretchPicture, which
 * builds a tap table per axis with makeTaps and resamples in two separable passes.
 * thumbnailOfPicture first averages d x d blocks when thumbnailReduction gives d > 1, and
 * thumbnailOfReduced accepts an already reduced picture only when its factor and sizes match that
 * reduction.
 */
#include "stills/core/PictureLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/AtomicFile.h"
#include "core/BlockAverage.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "core/ParallelRows.h"
#include "core/PictureLimits.h"

namespace ravo::stills {

namespace {

// The bytes outrank the hint, so a file named .jpg that starts with "BM" is decoded as BMP. The
// hint is used only when the bytes match neither format.
PictureFormat decoderFor(const std::vector<std::uint8_t>& bytes, PictureFormat hint) {
    const PictureFormat sniffed = pictureFormatOf(bytes.data(), bytes.size());
    return sniffed != PictureFormat::Unknown ? sniffed : hint;
}

bool decode(const std::vector<std::uint8_t>& bytes, PictureFormat format, int targetWidth,
            int targetHeight, Image24& image, std::string* error, bool* damaged) {
    // Reset first so a BMP or unknown format never leaves a stale true behind. Only the JPEG
    // branch passes damaged on to a decoder.
    if (damaged) *damaged = false;
    switch (format) {
        case PictureFormat::Bmp:
            return decodeBmp(bytes.data(), bytes.size(), image, error);
        case PictureFormat::Jpeg:
            return decodeJpegToFit(bytes.data(), bytes.size(), targetWidth, targetHeight, image,
                                   error, damaged);
        default:
            image.clear();
            if (error) *error = "unknown picture format";
            return false;
    }
}

bool load(const std::string& path, PictureFormat hint, int targetWidth, int targetHeight,
          Image24& image, std::string* error, PictureFormat* used, bool* damaged) {
    std::vector<std::uint8_t> bytes;
    if (damaged) *damaged = false;
    // On a read failure the image is cleared and used reports Unknown, so a caller never keeps a
    // previous picture or format.
    if (!files::readWholeFile(path, bytes, kMaxPictureFileBytes, error)) {
        image.clear();
        if (used) *used = PictureFormat::Unknown;
        return false;
    }
    const PictureFormat format = decoderFor(bytes, hint);
    if (used) *used = format;
    return decode(bytes, format, targetWidth, targetHeight, image, error, damaged);
}

// Source taps of one output sample along one axis.
struct Taps {
    std::vector<int> first;      // first source index per output index
    std::vector<int> count;      // number of taps per output index
    std::vector<float> weights;  // count[i] weights per output index, summing to 1
    std::vector<int> offset;     // start of output index i in weights
};

Taps makeTaps(int src, int dst) {
    Taps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.offset.resize(dst);
    const double scale = static_cast<double>(src) / dst;
    for (int i = 0; i < dst; ++i) {
        t.offset[i] = static_cast<int>(t.weights.size());
        if (src >= dst) {  // area average over [i*scale, (i+1)*scale)
            const double a = i * scale;
            const double b = std::min<double>(src, (i + 1) * scale);
            int s0 = static_cast<int>(a);
            int s1 = std::min(src, static_cast<int>(std::ceil(b)));
            // Guarantees at least one tap even when a and b round to the same source index.
            if (s1 <= s0) s1 = s0 + 1;
            t.first[i] = s0;
            t.count[i] = s1 - s0;
            for (int s = s0; s < s1; ++s) {
                const double lo = std::max<double>(a, s);
                const double hi = std::min<double>(b, s + 1);
                t.weights.push_back(static_cast<float>(std::max(0.0, hi - lo) / (b - a)));
            }
        } else {  // bilinear between the two nearest source centres
            // Maps the output centre to source coordinates and clamps it at the edges. For src 2
            // and dst 4, scale is 0.5. Output 1 gives c = 0.25, so the weights are 0.75 and 0.25.
            // Output 3 gives c = 1.25, which clamps to 1.
            double c = (i + 0.5) * scale - 0.5;
            c = std::clamp(c, 0.0, static_cast<double>(src - 1));
            const int s0 = static_cast<int>(c);
            const int s1 = std::min(s0 + 1, src - 1);
            const float f = static_cast<float>(c - s0);
            t.first[i] = s0;
            // At the last source sample s1 is clamped to s0, so a single full-weight tap replaces
            // a pair that would read past the row.
            if (s1 == s0) {
                t.count[i] = 1;
                t.weights.push_back(1.0f);
            } else {
                t.count[i] = 2;
                t.weights.push_back(1.0f - f);
                t.weights.push_back(f);
            }
        }
    }
    return t;
}

}  // namespace

PictureFormat pictureFormatOf(const std::uint8_t* data, std::size_t size) {
    // A null pointer or fewer than two bytes can hold neither mark.
    if (!data || size < 2) return PictureFormat::Unknown;
    if (data[0] == 'B' && data[1] == 'M') return PictureFormat::Bmp;
    if (data[0] == 0xFF && data[1] == 0xD8) return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

bool loadPicture(const std::string& path, PictureFormat hint, Image24& image, std::string* error,
                 PictureFormat* used, bool* damaged) {
    return load(path, hint, 0, 0, image, error, used, damaged);
}

bool loadPictureToFit(const std::string& path, PictureFormat hint, int targetWidth,
                      int targetHeight, Image24& image, std::string* error) {
    return load(path, hint, targetWidth, targetHeight, image, error, nullptr, nullptr);
}

bool loadThumbnail(const std::string& path, PictureFormat hint, int width, int height,
                   Image24& thumbnail, std::string* error, bool* damaged) {
    // Decodes into a separate image, so thumbnail is only written once the load has succeeded and
    // is cleared otherwise.
    Image24 decoded;
    if (!load(path, hint, width, height, decoded, error, nullptr, damaged)) {
        thumbnail.clear();
        return false;
    }
    // A JPEG may come back already reduced because of the target size. The stretch brings any
    // result to exactly width x height.
    thumbnail = stretchPicture(decoded, width, height);
    return true;
}

Image24 thumbnailOfPicture(const Image24& picture, int width, int height) {
    if (picture.empty() || width <= 0 || height <= 0) return {};
    const int d = thumbnailReduction(picture.width(), picture.height(), width, height);
    // With no block reduction the stretch alone does the downscale by area averaging.
    if (d <= 1) return stretchPicture(picture, width, height);
    // Each d x d block (partial at the right and bottom edges) to its average, as the
    // DCT reduction gives it. Two cores at most: the pass only streams the picture through
    // once, and more cores wait on the same memory.
    Image24 reduced(reducedSide(picture.width(), d), reducedSide(picture.height(), d));
    // Each worker averages its own band of reduced rows, reading source rows first*d up to end*d,
    // so the workers never write the same row.
    parallelRows(
        reduced.height(),
        [&](int first, int end) { averageBlocks(picture, d, first * d, end * d, reduced); }, 2);
    return stretchPicture(reduced, width, height);
}

int thumbnailReduction(int pictureWidth, int pictureHeight, int width, int height) {
    return jpegScaleDenominatorFor(pictureWidth, pictureHeight, width, height);
}

Image24 thumbnailOfReduced(int pictureWidth, int pictureHeight, const Image24& reduced, int factor,
                           int width, int height) {
    // Returns an empty image unless factor > 1, the factor equals the reduction for this size, and
    // the reduced image has the matching dimensions. A caller gets no thumbnail from an input that
    // does not fit.
    const bool fits = !reduced.empty() && factor > 1 &&
                      factor == thumbnailReduction(pictureWidth, pictureHeight, width, height) &&
                      reduced.width() == reducedSide(pictureWidth, factor) &&
                      reduced.height() == reducedSide(pictureHeight, factor);
    return fits ? stretchPicture(reduced, width, height) : Image24();
}

Image24 stretchPicture(const Image24& source, int width, int height) {
    Image24 out;
    if (source.empty() || width <= 0 || height <= 0) return out;
    // A picture already at the target size is returned unchanged, without resampling.
    if (source.width() == width && source.height() == height) return source;
    const Taps tx = makeTaps(source.width(), width);
    const Taps ty = makeTaps(source.height(), height);

    // Horizontal pass into floats (width x source height), then vertical pass.
    std::vector<float> mid(static_cast<std::size_t>(width) * 3 * source.height());
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* src = source.row(y);
        float* dst = &mid[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            float b = 0, g = 0, r = 0;
            const float* w = &tx.weights[tx.offset[x]];
            const std::uint8_t* p = src + tx.first[x] * 3;
            for (int k = 0; k < tx.count[x]; ++k, p += 3) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            dst[x * 3 + 0] = b;
            dst[x * 3 + 1] = g;
            dst[x * 3 + 2] = r;
        }
    }
    out.resize(width, height);
    std::vector<float> acc(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = &ty.weights[ty.offset[y]];
        for (int k = 0; k < ty.count[y]; ++k) {
            const float* src = &mid[static_cast<std::size_t>(ty.first[y] + k) * width * 3];
            for (int i = 0; i < width * 3; ++i) acc[i] += w[k] * src[i];
        }
        std::uint8_t* dst = out.row(y);
        for (int i = 0; i < width * 3; ++i)
            dst[i] = static_cast<std::uint8_t>(std::clamp(acc[i] + 0.5f, 0.0f, 255.0f));
    }
    return out;
}

}  // namespace ravo::stills
