/*
 * Defines the single shared ProgramState and resets it by copying each field from a default-built
 * record. This keeps the start values in one place: the member initializers in the header.
 */
#include "app/core/Globalvar.h"

ProgramState Globals;

void resetGlobals() {
    // ProgramState holds a std::atomic, whose copy assignment is deleted, so the record cannot be
    // assigned whole and each field is copied on its own.
    ProgramState fresh;
    Globals.CameraConnected = fresh.CameraConnected;
    Globals.VideoRecording = fresh.VideoRecording;
    Globals.VideoPlaying = fresh.VideoPlaying;
    Globals.ImageEditMode = fresh.ImageEditMode;
    Globals.ImageProcessMode = fresh.ImageProcessMode;
    Globals.DevicePresent = fresh.DevicePresent;
    Globals.WideVideo = fresh.WideVideo;
    Globals.AutoSaveEnabled = fresh.AutoSaveEnabled;
    Globals.JpegQuality = fresh.JpegQuality;
    Globals.JpegQualityIndex = fresh.JpegQualityIndex;
    Globals.ActiveListTab = fresh.ActiveListTab;
    // The atomic flag takes false directly, since assigning one atomic from another does not
    // compile.
    Globals.StillTriggerPending = false;
    Globals.TimingCapStillRunning = fresh.TimingCapStillRunning;
    Globals.TimingCapVideoRunning = fresh.TimingCapVideoRunning;
    Globals.AppClosing = fresh.AppClosing;
    Globals.UndoStepCount = fresh.UndoStepCount;
    Globals.QZ32Enabled = fresh.QZ32Enabled;
    Globals.QZ33Enabled = fresh.QZ33Enabled;
    Globals.QZ32RemoteMode = fresh.QZ32RemoteMode;
    Globals.CrossCompareOverlay = fresh.CrossCompareOverlay;
    Globals.CompareReferenceReady = fresh.CompareReferenceReady;
    Globals.UndoAvailable = fresh.UndoAvailable;
    Globals.RedoAvailable = fresh.RedoAvailable;
    Globals.HotKeyLatch = fresh.HotKeyLatch;
    Globals.TimingCapWorkRunning = fresh.TimingCapWorkRunning;
    Globals.Vid2ImgRunning = fresh.Vid2ImgRunning;
    Globals.Img2VidRunning = fresh.Img2VidRunning;
    Globals.Vid2ImgNewFiles = fresh.Vid2ImgNewFiles;
    Globals.Img2VidNewFiles = fresh.Img2VidNewFiles;
    Globals.LanguageChanged = fresh.LanguageChanged;
    // Clearing the caption matches the string's empty default.
    Globals.MagnificationCaption.clear();
}

const std::array<const char*, 3> CaptureFileTypeName = {"BMP", "JPG", "AVI"};
const std::array<const char*, 3> TimingCapFolderPrefix = {"TCbmp", "TCjpg", "TCavi"};
// Indexed by CaptureFileType like the two arrays above, but this one has only two entries, so only
// CaptureBmp and CaptureJpg may index it.
const std::array<const char*, 2> Vid2ImgFolderPrefix = {"V2Ibmp", "V2Ijpg"};
const char* const Img2VidFolderPrefix = "I2Vvid";
