// A picture reduced by a whole factor d: each d x d block of pixels (partial blocks at the
// right and bottom edges) becomes its average, as a JPEG decode's DCT reduction by d
// would give it. Made a band of rows at a time, so it can be made on the core that has
// just encoded or decoded those rows, while they are in its cache.
#pragma once

#include <cstdint>

#include "core/Image24.h"

namespace ravo {

// A picture reduced by a factor, asked for by the factor before a decode and filled by it
// (an empty picture: none made).
struct ReducedPicture {
    int factor = 0;
    Image24 picture;
};

// The reduced size of a side (partial blocks count).
inline int reducedSide(int side, int factor) {
    return factor > 0 ? (side + factor - 1) / factor : 0;
}

// Whether factor is one averageBlocks makes (2 to 8: the column sums stay within 16 bits).
inline bool isBlockFactor(int factor) {
    return factor >= 2 && factor <= 8;
}

// Rows [firstRow, endRow) of picture (BGR or BGRX rows) into their rows of reduced, which
// has the reduced size already. firstRow is a multiple of factor, and endRow too unless it
// is the picture's height. Bands of rows that do not overlap may be made on several
// threads at once.
void averageBlocks(const PictureRows& picture, int factor, int firstRow, int endRow,
                   Image24& reduced);

}  // namespace ravo
