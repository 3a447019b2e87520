// Loading a still or a thumbnail whatever the file's name says.
//
// The decoder is chosen by the file's first bytes ("BM" for BMP, FF D8 for
// JPEG); only when they match neither does the caller's hint (for example the
// file type chosen in the open dialog) pick the decoder. Every failure is a
// false return with a reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Image24.h"

namespace ravo::stills {

using ravo::Image24;  // the picture type of the whole program, also reachable from here

enum class PictureFormat { Unknown, Bmp, Jpeg };

// Format told by the first bytes of a file (Unknown for fewer than two bytes).
PictureFormat pictureFormatOf(const std::uint8_t* data, std::size_t size);

// Loads a still at full size. used (optional) receives the decoder that was tried;
// damaged (optional) is set for a picture that loaded from corrupt data (JpegFile.h).
bool loadPicture(const std::string& path, PictureFormat hint, Image24& image,
                 std::string* error = nullptr, PictureFormat* used = nullptr,
                 bool* damaged = nullptr);

// Loads a picture for display at about targetWidth x targetHeight: JPEG files
// are decoded at the largest DCT reduction that still covers the target, BMP
// files at full size. The result is not resized further.
bool loadPictureToFit(const std::string& path, PictureFormat hint, int targetWidth,
                      int targetHeight, Image24& image, std::string* error = nullptr);

// Loads a list thumbnail: as loadPictureToFit, then stretched to exactly
// width x height (the aspect ratio is not kept, as the list tabs show it).
bool loadThumbnail(const std::string& path, PictureFormat hint, int width, int height,
                   Image24& thumbnail, std::string* error = nullptr, bool* damaged = nullptr);

// The thumbnail loadThumbnail gives for a JPEG file of this picture, made from the
// picture itself without a file: averaged over the blocks the decode's DCT reduction
// would take, then stretched to exactly width x height. A still just saved gets its
// list thumbnail this way.
Image24 thumbnailOfPicture(const Image24& picture, int width, int height);
// The reduction factor (1, 2, 4 or 8) those blocks have for a picture of this size.
int thumbnailReduction(int pictureWidth, int pictureHeight, int width, int height);
// The same thumbnail of a pictureWidth x pictureHeight picture from its copy reduced by
// that factor already (made while the picture was decoded); empty for a copy of another
// factor or size.
Image24 thumbnailOfReduced(int pictureWidth, int pictureHeight, const Image24& reduced, int factor,
                           int width, int height);

// Resamples source to exactly width x height: area average when shrinking,
// bilinear when enlarging. An empty source or size gives an empty picture.
Image24 stretchPicture(const Image24& source, int width, int height);

}  // namespace ravo::stills
