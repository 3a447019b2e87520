#include "platform/system/WorkingSet.h"

#include <malloc.h>

namespace ravo::sys {
void trimWorkingSet() { malloc_trim(0); }
}  // namespace ravo::sys
