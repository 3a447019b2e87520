// Helpers shared by the player's and the video-control tool bars of the main window.
#pragma once

#include <QIcon>
#include <functional>

class QPainter;
class QWidget;

namespace ravo::camera {

// Gives each tool button and track bar of bar the "<name>->Hint" text of the language in
// use. The tool bars are built after the start-up re-labelling, so they take their
// texts here; a later change of language re-labels them with the rest of the window.
// Without a chosen language the built-in English hints stay.
void applyLanguageHints(QWidget* bar);

// A 20 x 20 tool-button glyph drawn by draw (pen: dark grey, 1.5 px, antialiased).
QIcon paintedGlyph(const std::function<void(QPainter&)>& draw);

}  // namespace ravo::camera
