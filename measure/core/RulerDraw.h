// RulerDraw: the on-screen rulers and the magnification text of a camera view.
//
// From a ruler scale it draws into a Canvas (the ruler layer, the drawing layer
// over running video, or a full-resolution copy for saving) a horizontal and a
// vertical ruler whose length is the physical width and height of the whole
// picture: major ticks (40 px) numbered, half ticks (20 px), tenth ticks (10 px),
// a "0" at the origin and a total label ("H=1.280cm") in a unit chosen by size;
// then the screen magnification S (picture shown on this monitor) and the
// printing magnification P (one pixel printed at 96 dots per inch).
//
// All coordinates are pixels of the canvas; the physical sizes come from the
// scale record.
#pragma once

#include <optional>
#include <string>

#include "measure/core/Canvas.h"
#include "measure/core/RulerScale.h"

namespace ravo::ruler {

// RulerLayoutCode: 0 when the ruler is not shown, else position + 3 x origin (1..9).
int rulerLayoutCode(int position, int origin);

// One row of the unit table: how a view width in a scale unit is counted and labelled.
struct RulerUnitRow {
    double factor = 1;       // major intervals = width x factor
    int labelUnit = 20;      // unit code of the total label (10 cm, 20 mm, 30 um, 40 in, 50 mil)
    double labelFactor = 1;  // label value = width x labelFactor
    int decimals = 0;
    const char* templ = "";  // text whose width reserves room for the total label
};
RulerUnitRow rulerUnitRow(int scaleUnit, float width);

// What drawing the rulers does to the magnification caption (menu item mmMagniShow).
struct CaptionUpdate {
    std::optional<std::string> menuCaption;    // set on the menu item when present
    bool storeAsMagnificationCaption = false;  // also the remembered MagnificationCaption
};

struct RulerDrawContext {
    bool rulerHidden = false;        // DrawObjectBackup.RulerHidden
    bool drawToOutputImage = false;  // a full-resolution copy is being drawn for saving
    int panelWidth = 0;              // the camera view's width
};

// Draws both rulers and the magnification of scale `s` (DrawScale).
CaptionUpdate DrawScale(ravo::measure::Canvas& c, const RulerScaleControl& s,
                        const RulerDrawContext& ctx);
// Draws only the magnification (DrawMagnification).
CaptionUpdate DrawMagnification(ravo::measure::Canvas& c, const RulerScaleControl& s,
                                const RulerDrawContext& ctx);

// One tick (DrawHV): direction 0 horizontal from (start, position), 1 vertical from
// (position, start), of the given length (may be negative); other directions draw nothing.
void DrawHV(ravo::measure::Canvas& c, int direction, float position, float start, int length);

// Screen and printing magnification of a picture `pixels` wide showing `viewWidth` in
// `scaleUnit`, on a screen of `mmPerPixel`.
struct Magnification {
    double screen = 0, printing = 0;
};
Magnification magnification(int scaleUnit, float viewWidth, int pixels, float mmPerPixel);

}  // namespace ravo::ruler
