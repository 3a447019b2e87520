// The capture tools' calls into the camera, the still list and the window, made on the
// main window's published names.
#pragma once

#include <memory>

class TMainForm;
struct ToolsSeams;

std::unique_ptr<ToolsSeams> makeToolsSeams(TMainForm& window);
