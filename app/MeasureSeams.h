// The measuring's calls into the window and the other parts of the program: one adapter
// per seam, each holding the controller it serves and the window only for its widgets.
#pragma once

#include <memory>

#include "measure/MeasureSeams.h"

class TMainForm;

namespace ravo::app {

// They live as long as the measuring controller that calls them.
struct MeasureSeamAdapters {
    std::unique_ptr<MeasureWindowSeams> window;
    std::unique_ptr<MeasureCameraSeams> camera;
    std::unique_ptr<MeasureHeadSeams> head;
    std::unique_ptr<MeasureStillSeams> still;
    std::unique_ptr<MeasureStillEditorSeam> editor;
    std::unique_ptr<MeasureListsSeams> lists;

    MeasureSeams collaborators() const {
        return {*window, *camera, *head, *still, *editor, *lists};
    }
};

std::unique_ptr<MeasureSeamAdapters> makeMeasureSeams(TMainForm& form);

}  // namespace ravo::app
