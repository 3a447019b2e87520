// Helpers shared by the camera's tool bars (player, video control, overlay tools).
#pragma once

#include <QIcon>
#include <functional>

class QPainter;
class QWidget;
class TToolBar;
class TTntToolButton;

namespace ravo::camera {

// A 20 x 20 tool-button glyph drawn by draw (pen: dark grey, 1.5 px, antialiased).
QIcon paintedGlyph(const std::function<void(QPainter&)>& draw);

// The flip glyph: a letter F as the picture would show it, mirrored and/or upside down.
QIcon flipGlyph(bool mirror, bool upside);

// A tool button of the camera's tool bars: 23 x 25 at x on bar, flat, with its glyph,
// hint and whether it stays down.
TTntToolButton* makeToolButton(TToolBar* bar, const char* name, int x, const QIcon& icon,
                               const char* hint, bool check);

}  // namespace ravo::camera
