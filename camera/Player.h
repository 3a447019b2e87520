// Helpers shared by the player's and the video-control tool bars of the main window.
#pragma once

#include <QIcon>
#include <functional>

class QPainter;
class QWidget;

namespace ravo::camera {

// A 20 x 20 tool-button glyph drawn by draw (pen: dark grey, 1.5 px, antialiased).
QIcon paintedGlyph(const std::function<void(QPainter&)>& draw);

}  // namespace ravo::camera
