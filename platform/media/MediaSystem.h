// Start-up of the media framework and the check that the program's elements exist.
#pragma once

#include <QStringList>

namespace ravo::media {

// Initialises GStreamer once (any thread; later calls do nothing). False when it fails.
bool initialize();

// The renderer capability check: true when every GStreamer element the live view,
// grabbing and recording need is installed. missing (optional) receives the absent names.
bool checkRequiredElements(QStringList* missing = nullptr);

// True when a GStreamer element of that name is installed.
bool hasElement(const char* name);

}  // namespace ravo::media
