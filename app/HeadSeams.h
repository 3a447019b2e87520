// The head controller's calls into the ruler scales: the ruler dialog and the measuring controller.
#pragma once

#include <memory>

#include "devices/HeadController.h"

class TMainForm;

std::unique_ptr<HeadSeams> makeHeadSeams(TMainForm& form);
