// The main buttons' glyphs: a light pictogram on a rounded slate tile,
// 80 x 60, with a grey twin for the disabled look of the eleven main buttons.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <vector>

#include "Kit.h"

namespace art {

// Draws one pictogram into the 48 x 48 design square at the origin.
using PictogramFn = void (*)(QPainter&, const Palette&);

struct GlyphSpec {
    const char* stem;  // file name without ".bmp", exact case
    PictogramFn draw;
    bool grayTwin;  // a "<stem>_Gray.bmp" disabled twin is shipped too
};

// Every glyph of the main-button folder, in the buttons' order, followed by
// the state glyphs that the modes swap in.
const std::vector<GlyphSpec>& glyphSpecs();

// The 80 x 60 tile with the pictogram centred on it.
QImage renderGlyph(const GlyphSpec& spec, const Palette& pal);

// Draws a pictogram (on its own transparent layer, so its cut-outs show the
// background) into target, scaled from the 48 x 48 design square.
void paintPictogram(QPainter& p, PictogramFn draw, const Palette& pal, const QRectF& target);

// Pictograms reused by other pictures.
void drawPlayVideo(QPainter& p, const Palette& c);

}  // namespace art
