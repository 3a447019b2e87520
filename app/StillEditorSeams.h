// The still editor of the main window: its widgets and its calls into the window and
// the stills subsystem.
#pragma once

#include <memory>

#include "app/ControllerRef.h"
#include "stills/StillEditor.h"

class TMainForm;
class StillsController;

// The editor's calls: one adapter answers the seams of every collaborator, the stills
// through their controller and the window for its widgets.
class StillEditorSeamsAdapter final : public StillEditorStillSeams,
                                      public StillEditorViewerSeams,
                                      public StillEditorWindowSeams {
public:
    explicit StillEditorSeamsAdapter(TMainForm& form);

    // The editor's view of this adapter, one seam per collaborator.
    StillEditorCollaborators collaborators() { return {*this, *this, *this}; }

    ravo::stills::StillDocument& document() override;
    bool mayReplaceStill() override;
    bool saveStillPart(const QImage& part) override;
    void saveImageButton() override;
    void deleteStill() override;

    bool imageViewerOpen() override;
    void imageViewerUpdateMenu(bool empty, bool processBarShown, bool modified,
                               bool normalSize) override;
    void imageViewerReload() override;

    void setButtonGlyph(TTntBitBtn* button, const char* file) override;
    void trimProcessMemory() override;
    bool normalScreen() override;
    void repaintWindow() override;
    QWidget* dialogOwner() override;

private:
    TMainForm& f;
    ravo::app::ControllerRef<StillsController> stills_;
};

namespace ravo::app {
// The editor over the window's widgets; seams must outlive it.
std::unique_ptr<StillEditor> makeStillEditor(TMainForm& form, StillEditorSeamsAdapter& seams);
}  // namespace ravo::app
