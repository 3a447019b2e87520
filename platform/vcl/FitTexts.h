// Room for the words of every language in windows placed by fixed geometry.
//
// The dialogs keep their English layout (places and sizes in pixels). A language with
// longer words gets wider controls: fitTexts widens each control whose text needs more
// room, moves what stands to its right along (column by column, so aligned controls
// stay aligned), stretches controls that span the widened column, and grows the
// containers and the window to hold the result. The English geometry is the minimum:
// every call starts again from the geometry the window had at its first call, so a
// switch back to a language with shorter words gives the English layout back.
// Controls placed by a Qt layout are left to that layout.
#pragma once

#include <QRect>
#include <QSize>

class QBoxLayout;
class QWidget;

namespace ravo::vcl {

void fitTexts(QWidget* window);

// Marks a control whose group (the marked controls of one parent, such as OK and Cancel)
// fitTexts keeps centred in the parent's width. A bare frame around controls widens with
// them without being marked.
void keepCentred(QWidget* control);

// Places a fitted control, or sizes a fitted window, as a window's own layout step after
// fitTexts; the next fitTexts still starts from the English geometry.
void placeFitted(QWidget* control, const QRect& geometry);
void resizeFitted(QWidget* window, const QSize& size);

// Keeps a dialog inside the available area of its screen: a window larger than the
// area is shrunk to it and its contents scroll (the dialog's layout must hold them in
// a scroll area made by scrollableContents).
void capToScreen(QWidget* window);

// A scroll area added to layout, for the part of a dialog that may be taller than the
// screen (its buttons stay outside); returns the widget to put that part in. Scrolls up and
// down only: it is as wide as its contents.
QWidget* addScrollArea(QBoxLayout* layout, QWidget* owner);

}  // namespace ravo::vcl
