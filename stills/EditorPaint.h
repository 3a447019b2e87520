// Painting helpers of the still editor: colours, brush styles, the draw-style icons,
// the working copies of pictures the tools draw on and the clipboard's picture test.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <cstdint>

class QPainter;
class TMemo;

namespace ravo::stills::editor {

QColor qColour(std::uint32_t c);  // from 0x00BBGGRR
// Whether the clipboard holds a picture (asked again only after the clipboard changed).
bool clipboardHasImage();
// Icons of the draw-style items by EditToolMode value.
QIcon drawStyleIcon(int tool);
Qt::BrushStyle brushStyle(int style);
// A 24-bit working copy of a picture that QPainter can draw on.
QImage paintable(const QImage& picture);
void dottedFrame(QPainter& p, const QRect& r);
// The text box's text and background colours (0x00BBGGRR).
void setBoxColours(TMemo* box, std::uint32_t text, std::uint32_t background);

}  // namespace ravo::stills::editor
