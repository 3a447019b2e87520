// The camera's calls into the window and the other subsystems, answered by the window.
#pragma once

#include <memory>

#include "camera/CameraSeams.h"

class TMainForm;

namespace ravo::app {

// The window's answer to each of the camera's seams, one object per collaborator; they
// live as long as the camera controller that calls them.
struct CameraSeamAdapters {
    std::unique_ptr<CameraWindowSeams> window;
    std::unique_ptr<CameraStillSeams> still;
    std::unique_ptr<CameraListSeams> lists;
    std::unique_ptr<CameraEditorSeams> editor;
    std::unique_ptr<CameraToolsSeams> tools;
    std::unique_ptr<CameraMeasureSeams> measure;
    std::unique_ptr<CameraCalibrationSeams> calibration;
    std::unique_ptr<CameraHeadSeams> head;

    CameraCollaborators collaborators() const {
        return {*window, *still, *lists, *editor, *tools, *measure, *calibration, *head};
    }
};

std::unique_ptr<CameraSeamAdapters> makeCameraSeams(TMainForm& form);

}  // namespace ravo::app
