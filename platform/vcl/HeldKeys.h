// The keys that act on a dialog act once per press. Return and Enter press its default (or
// focused) button and Escape cancels it; while such a key is held, the window system sends
// it again and again as auto-repeat, and those repeats would press the button again, or,
// once the dialog has closed, the buttons of the dialog below it (a held Return that named
// a new ruler scale would go on to make scale after scale). Other keys keep their repeats:
// arrows step a spin box, letters and Backspace type.
#pragma once

class QWidget;

namespace ravo::vcl {
// Swallows the auto-repeats of Return, Enter and Escape aimed at `window` or any widget in
// it, and of Space aimed at a button of it, for the life of the window; also the repeats
// the window system does not mark as such.
void actOncePerPress(QWidget* window);
}  // namespace ravo::vcl
