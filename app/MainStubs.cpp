// Smallest working bodies of main-window methods whose full behaviour lives with
// other subsystems. Each is replaced by its subsystem's implementation.
#include "app/MainForm.h"
#include "app/core/Globalvar.h"

// Loaders and follow-ups of the re-labelling whose windows are labelled elsewhere.
