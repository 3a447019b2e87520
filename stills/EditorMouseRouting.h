// The mouse events of the still and of the text box, routed to the editor's handlers.
#pragma once

class QObject;
class StillEditor;
class TImage;
class TMemo;

namespace ravo::stills::editor {
// The still's presses, moves and releases go to the editor's mouse tools (and no further).
void routeStillMouse(QObject* owner, StillEditor& editor, TImage* still);
// The text box's presses, moves and releases go to the editor's box moving and sizing;
// those that move or size the box go no further, text editing goes on as usual.
void routeTextBoxMouse(QObject* owner, StillEditor& editor, TMemo* box);
}  // namespace ravo::stills::editor
