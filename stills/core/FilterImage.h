// The image filters of the image-process mode, on whole 24-bit pictures.
//
// Every filter starts from the source picture (filters never stack) and writes a
// new picture of the same size. Neighbourhood filters wrap around the picture:
// the row above the first row is the last row, the column left of the first
// column is the last column.
#pragma once

#include <cstdint>

#include "core/Image24.h"

namespace ravo::stills {

// ImageProcessFilter values. LowPassFilter belongs to a button that is never shown.
enum ImageFilterKind : std::uint8_t {
    GrayLevelFilter = 0,
    ComplementFilter = 1,
    EdgeDetectionFilter = 2,
    BinaryFilter = 3,
    LowPassFilter = 4,
    HightPassFilter = 5,
    NoFilter = 6,
};

// Gray value of a pixel: red, green and blue times 0.299, 0.587 and 0.114 summed in
// extended precision and truncated. The weights add up to slightly less than 1, so a
// neutral (v, v, v) gives v - 1 for v >= 1 and black gives 0.
std::uint8_t grayValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Runs filter at level (Complement: |255 - level - c| per channel; Binary: white when
// the gray value is above level). An empty source, LowPassFilter and NoFilter give a
// copy of the source.
Image24 applyImageFilter(int filter, int level, const Image24& source);
// The same into out, whose memory is reused when it already has the source's size (a
// level bar dragged runs the filter again and again). out must not be source.
void applyImageFilter(int filter, int level, const Image24& source, Image24& out);

}  // namespace ravo::stills
