// The stills' name for the program's one atomic file writer (core/AtomicFile.h).
#pragma once

#include "core/AtomicFile.h"

namespace ravo::stills {
using ravo::files::ByteSpan;
using ravo::files::Durability;
using ravo::files::ExistingFile;
using ravo::files::readWholeFile;
using ravo::files::syncFolder;
using ravo::files::writeFileAtomically;
}  // namespace ravo::stills
