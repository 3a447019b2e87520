// Shared drawing kit of the picture generator: the colour scheme and the
// motifs used by more than one picture (button tile, microscope, badge).
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace art {

// Colours of one look. The enabled look is a dark slate tile with a light
// pictogram; the grey look (disabled twins) uses the same shapes with
// desaturated, low-contrast colours.
struct Palette {
    QColor tileTop;
    QColor tileBottom;
    QColor tileEdge;
    QColor tileShine;
    QColor ink;     // main pictogram colour
    QColor accent;  // teal highlights
    QColor alert;   // red: record, stop recording, leave a mode
    QColor paper;   // light parts drawn over ink (printer paper, labels)
    QColor window;  // window colour around the rounded tile corners
};

Palette enabledPalette();
Palette grayPalette();

// Brand colours used by the splash, logo, about picture and icon.
namespace brand {
inline const QColor deep{0x14, 0x1d, 0x28};
inline const QColor slate{0x2a, 0x3a, 0x4d};
inline const QColor steel{0x3b, 0x50, 0x68};
inline const QColor light{0xec, 0xf1, 0xf5};
inline const QColor teal{0x3c, 0xc8, 0xb8};
inline const QColor tealDark{0x1f, 0x8f, 0x84};
inline const QColor mist{0x9d, 0xb0, 0xc2};
}  // namespace brand

// Sets the usual render hints on a painter.
void prepare(QPainter& p);

// Fills the rounded button tile over the whole 80 x 60 picture area.
void drawTile(QPainter& p, const QRectF& area, const Palette& c);

// Draws the microscope motif into box (drawn in a 100 x 100 design square
// scaled to the box). `simple` drops the small details for tiny sizes.
struct MicroscopeColours {
    QColor body;
    QColor accent;
    QColor shade;  // stage, base and other darker body parts
};
void drawMicroscope(QPainter& p, const QRectF& box, const MicroscopeColours& c,
                    bool simple = false);

// Faint concentric lens rings used as a background motif.
void drawLensRings(QPainter& p, QPointF centre, qreal radius, const QColor& colour);

// A four-pointed sparkle centred at c with arm length r.
void drawSparkle(QPainter& p, QPointF c, qreal r, const QColor& colour);

// The "leave this mode" badge: a filled disc with a cross, with a ring cut
// into the pictogram layer so it reads on top of any shape.
void drawLeaveBadge(QPainter& p, QPointF c, qreal r, const Palette& pal);

}  // namespace art
