// The camera's calls into the window and the other subsystems, answered by the window.
#pragma once

#include <memory>

class TMainForm;
struct CameraSeams;

namespace ravo::app {
std::unique_ptr<CameraSeams> makeCameraSeams(TMainForm& form);
}
