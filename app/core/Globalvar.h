// Program-wide state values shared by the subsystems.
//
// The subsystems coordinate through these values: a mode switch changes them,
// and the main window's idle update derives the enabled, visible and pressed
// state of its controls from them. This record is the one reference for their
// names, types and start values; resetGlobals() gives the start values.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

struct ProgramState {
    bool CameraConnected = false;
    bool VideoRecording = false;
    bool VideoPlaying = false;
    bool ImageEditMode = false;
    bool ImageProcessMode = false;
    bool DevicePresent = false;
    bool WideVideo = false;
    bool AutoSaveEnabled = false;
    std::int32_t JpegQuality = 90;
    std::int32_t JpegQualityIndex = 1;
    std::int32_t ActiveListTab = 1;
    // Raised by the streaming thread when the camera's still button was pressed.
    std::atomic<bool> StillTriggerPending{false};
    bool TimingCapStillRunning = false;
    bool TimingCapVideoRunning = false;
    bool AppClosing = false;
    std::int32_t UndoStepCount = 0;
    bool QZ32Enabled = false;
    bool QZ33Enabled = false;
    bool QZ32RemoteMode = false;
    bool CrossCompareOverlay = false;
    bool CompareReferenceReady = false;
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    bool HotKeyLatch = false;
    // Running state and new-files flags of the capture tools; the list tabs do not
    // change tabs while a tool runs and rebuild the active tab when a conversion
    // has written files.
    bool TimingCapWorkRunning = false;
    bool Vid2ImgRunning = false;
    bool Img2VidRunning = false;
    bool Vid2ImgNewFiles = false;
    bool Img2VidNewFiles = false;
    std::uint8_t LanguageChanged = 0;
    std::string MagnificationCaption;
};

extern ProgramState Globals;

// Gives every value its start value (program start, and between tests).
void resetGlobals();

// Capture file types: the list-tab index and the file-type choice of the tools.
enum CaptureFileType : int { CaptureBmp = 0, CaptureJpg = 1, CaptureAvi = 2 };

// Fixed texts of the capture tools, indexed by CaptureFileType.
extern const std::array<const char*, 3> CaptureFileTypeName;      // "BMP", "JPG", "AVI"
extern const std::array<const char*, 3> TimingCapFolderPrefix;    // "TCbmp", "TCjpg", "TCavi"
extern const std::array<const char*, 2> Vid2ImgFolderPrefix;      // "V2Ibmp", "V2Ijpg"
extern const char* const Img2VidFolderPrefix;                     // "I2Vvid"
