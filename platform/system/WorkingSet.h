// Gives unused heap memory back to the system after heavy mode changes.
#pragma once

namespace ravo::sys {
void trimWorkingSet();
}
