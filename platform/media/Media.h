// The media layer in one include: devices and their formats and controls, the virtual
// camera, the live capture pipeline with grabbing, still button and AVI recording,
// compressors, the media detector and the capability check.
//
// See CapturePipeline.h for how a camera view drives a pipeline, Devices.h for the
// device list (bind to DeviceInfo::devicePath, never to a list position), and
// platform/devices/DeviceMonitor.h for hot-plug notices.
#pragma once

#include "platform/media/CapturePipeline.h"
#include "platform/media/Compressors.h"
#include "platform/media/Devices.h"
#include "platform/media/MediaDetector.h"
#include "platform/media/MediaSystem.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/VirtualCamera.h"
