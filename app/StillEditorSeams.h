// The still editor of the main window: its widgets and its calls into the window and
// the stills subsystem.
#pragma once

#include <memory>

class TMainForm;
class StillEditor;

namespace ravo::app {
std::unique_ptr<StillEditor> makeStillEditor(TMainForm& form);
}  // namespace ravo::app
