// The head controller's calls into the ruler scales, served by the window.
#pragma once

#include <memory>

#include "devices/HeadController.h"

class TMainForm;

std::unique_ptr<HeadSeams> makeHeadSeams(TMainForm& form);
